/*
 * Registers gallery samples of the card screens and brings each to its state by driving a test
 * app. All but the scene of card pieces start from OpenGameWithEveryCard, which starts a
 * single-player level with a full hand, and then open dialogs and click through them as a player
 * would. Order matters: a big card can be looked up only while the cards dialog is shown, and a
 * play panel only after its play button was clicked. The samples are namespace-scope constants, so
 * they register during static initialisation, and their lambdas run later with a Driver.
 */
#include "client/live/cards/card_play_panels.hpp"
#include "client/live/cards/card_stack_big.hpp"
#include "client/live/cards/cards_dialog.hpp"
#include "client/live/cards/cards_panel.hpp"
#include "client/live/cards/other_cards_dialogs.hpp"
#include "client/live/live_screen.hpp"
#include "client/live/map/live_map.hpp"
#include "client/ui/cards/card_render.hpp"
#include "client/ui/screen_kit.hpp"
#include "engine/canvas/canvas_passes.hpp"
#include "engine/ui/ui.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/standing/game_standing.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/viewmodels/live/game_links.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/map/map_render_vm.hpp"
#include "shared/viewmodels/singleplayer/spe_manager.hpp"
#include "tests/support/app/test_app.hpp"
#include "tests/support/model/card_builders.hpp"
#include "tools/gallery/sample.hpp"
#include "tools/gallery/samples/live_game.hpp"

// The cards of a game in progress: a player who holds one of each kind, on the first level of the campaign.
namespace quorvel::gallery {
namespace {

using test::Driver;
using test::TestApp;

TestApp& OpenGameWithEveryCard(Driver& ui) {
    // The seed is fixed before the app exists, so random choices made while the level starts
    // repeat from run to run. What Keep holds outlives this function, which is why a reference to
    // the app can be returned.
    ui.Keep<ScopedRandomSeed>(1);
    auto& game = ui.Keep<TestApp>(ui);
    GameTemplate level = BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::First).Template();
    level.ID = TemplateIDType(900071);
    level.MaxCardsHold = 20;
    level.Cards = test::EveryCardInHand();
    SPEManager::StartLevelWithoutSaveCheck(game.Stack(), level);
    WaitUntilPlayable(game);
    return game;
}

void OpenCards(TestApp& game) {
    // Takes whichever card comes first, so the strip must have at least one child.
    game.Click(*Screen(game).CardsStrip->CardsContainer->Children().front());
}

// Compares the whole label, count or fraction included, because one kind can be in the hand twice:
// "1 Bomb Card" and "2/4 of a Bomb Card" are separate entries. A label without a match throws, so
// a renamed card stops the sample.
CardStackBig& BigViewOf(TestApp& game, std::string_view label) {
    for (CardStackBig* big : game.Shown<CardsDialog>().Owner().GetAllInChildren<CardStackBig>()) {
        if (big->NameLabel->PlainText() == label) {
            return *big;
        }
    }
    throw std::runtime_error("No such card");
}

/// Opens the play panel of a card through the cards dialog, as a player would.
void Play(TestApp& game, std::string_view cardName) {
    OpenCards(game);
    // The prefix is the count on the label, so "Airlift Card" is looked up as "1 Airlift Card". A
    // card held in pieces can't be reached this way.
    game.Click(BigViewOf(game, fmt::format("1 {}", cardName)).Btn);
    game.Click(game.Shown<PlayCardDialog>().PlayCardBtn);
}

const Sample kStrip("live/cards-strip", [](Driver& ui) { OpenGameWithEveryCard(ui); });

const Sample kCardsDialog("live/cards-dialog", [](Driver& ui) {
    TestApp& game = OpenGameWithEveryCard(ui);
    Play(game, "Reinforcement Card");
});

const Sample kPlayCardDialog("live/play-card-dialog", [](Driver& ui) {
    TestApp& game = OpenGameWithEveryCard(ui);
    OpenCards(game);
    game.Click(BigViewOf(game, "1 Blockade Card").Btn);
});

const Sample kPartialCardDialog("live/play-card-dialog-pieces", [](Driver& ui) {
    TestApp& game = OpenGameWithEveryCard(ui);
    OpenCards(game);
    game.Click(BigViewOf(game, "2/4 of a Bomb Card").Btn);
});

const Sample kAirlift("live/card-airlift", [](Driver& ui) {
    TestApp& game = OpenGameWithEveryCard(ui);
    Play(game, "Airlift Card");
    const GameLinks& links = Screen(game).VM()->Links;
    std::vector<TerritoryIDType> ours;
    for (const auto& [id, territory] : links.LatestStanding().Territories) {
        if (territory.OwnerPlayerID == links.RequireUs().ID()) {
            ours.push_back(id);
        }
    }
    // The two picks are the first of our territories in the standing's own order, so the level
    // must give us at least two.
    ClickOn(game, ours[0]);
    ClickOn(game, ours[1]);
});

/// The play panels that need no more than the card and, for some, a territory picked on the map.
enum class Pick { Nothing, Ours, Theirs };
struct CardPanel {
    const char* Name;
    const char* Card;
    Pick Territory;
};
constexpr CardPanel kCardPanels[] = {
    {"live/card-blockade", "Blockade Card", Pick::Ours},
    {"live/card-emergency-blockade", "Emergency Blockade Card", Pick::Nothing},
    {"live/card-bomb", "Bomb Card", Pick::Theirs},
    {"live/card-reconnaissance", "Reconnaissance Card", Pick::Theirs},
    {"live/card-gift", "Gift Card", Pick::Ours},
    {"live/card-diplomacy", "Diplomacy Card", Pick::Nothing},
    {"live/card-spy", "Spy Card", Pick::Nothing},
    {"live/card-sanctions", "Sanctions Card", Pick::Nothing},
};
// The lambda runs once, to initialise the constant, and registers a sample per row. The Sample
// objects are temporaries, so registration must not depend on their address. Each inner lambda
// copies its row, whose pointers refer to string literals and so stay valid.
const bool kCardPanelsRegistered = [] {
    for (const CardPanel& panel : kCardPanels) {
        Sample(panel.Name, [panel](Driver& ui) {
            TestApp& game = OpenGameWithEveryCard(ui);
            Play(game, panel.Card);
            if (panel.Territory != Pick::Nothing) {
                // Front supplies one territory of each side. The bomb row clicks theirs, the gift
                // row ours, and rows with Nothing skip the map.
                const auto [ours, theirs] = Front(Screen(game));
                ClickOn(game, panel.Territory == Pick::Ours ? ours : theirs);
            }
        });
    }
    return true;
}();

// Stands outside the table because its last step is a button of the panel, not a territory on the
// map.
const Sample kSurveillance("live/card-surveillance", [](Driver& ui) {
    TestApp& game = OpenGameWithEveryCard(ui);
    Play(game, "Surveillance Card");
    game.Click(game.Shown<PlaySurvCard>().PickFromListBtn);
});

const Sample kActiveCards("live/active-cards", [](Driver& ui) {
    TestApp& game = OpenGameWithEveryCard(ui);
    Play(game, "Diplomacy Card");
    game.Click(game.Shown<PlayDiplomacyCard>().Right.back().second);
    game.Click(game.Shown<PlayDiplomacyCard>().SubmitBtn);
    game.Press(engine::KeyCode::Escape);
    // The turn is played after the card was submitted and before the dialog opens, so the dialog
    // reads a game in which the diplomacy card has been through a turn.
    PlayADeploymentTurn(game);
    game.Settle();
    ActiveCardsDialog::Open(game.Stack(), *Screen(game).VM());
    game.Settle();
});

const Sample kOtherPlayersCards("live/other-players-cards", [](Driver& ui) {
    TestApp& game = OpenGameWithEveryCard(ui);
    ViewAnotherPlayersCardsDialog::Open(game.Stack(), *Screen(game).VM());
    game.Settle();
    // The row is found by its name, built from the player's ID. Here it is the viewer's own row.
    game.Click(fmt::format("Player_{}", Screen(game).VM()->Links.RequireUs().ID().GetValue()));
});

/// Every card as a share of its pieces.
class PartialCardsScene final : public Screen {
public:
    explicit PartialCardsScene(StackRef stack) : Screen(stack, "Pieces of cards") {}

private:
    void Build() override {
        const engine::Node row = engine::Wrap().Gap(engine::Theme::kGroupGap);
        int pieces = 0;
        const CardGames cards = test::EveryCardInHand();
        for (const ClonePtr<CardGame>& card : Values(cards)) {
            // The hand is const, so each card is cloned before its number of pieces is changed to
            // four, the total that the shares below are drawn against.
            std::unique_ptr<CardGame> fourPieces = card->Clone();
            fourPieces->NumPieces = 4;
            // The share cycles through 1, 2, 3 and 4: the fourth card has 3 % 4 + 1 = 4 pieces,
            // and the fifth starts again at 4 % 4 + 1 = 1.
            PartialCard(*fourPieces, pieces++ % 4 + 1, 98).AddTo(row.Get());
        }
        ScreenPage(engine::Section("One, two, three and four pieces of a card of four", row));
    }
};

const Sample kPartialCards("live/partial-cards", [](Driver& ui) { ui.Keep<TestApp>(ui).Push<PartialCardsScene>(); });

}  // namespace
}  // namespace quorvel::gallery
