#include <cstdlib>
#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/live/cards/card_play_panels.hpp"
#include "client/live/cards/card_stack_big.hpp"
#include "client/live/cards/cards_dialog.hpp"
#include "client/live/cards/cards_panel.hpp"
#include "client/live/cards/received_cards_dialog.hpp"
#include "client/live/dialogs/attack_transfer_dialog.hpp"
#include "client/live/dialogs/deployment_slider.hpp"
#include "client/live/dialogs/order_entry.hpp"
#include "client/live/live_screen.hpp"
#include "client/live/map/live_map.hpp"
#include "client/live/orders/order_panel.hpp"
#include "client/live/orders/orders_list_panel.hpp"
#include "client/live/panels/building_turn_status.hpp"
#include "client/live/panels/picking_status.hpp"
#include "client/live/panels/playing_status.hpp"
#include "client/ui/cards/card_render.hpp"
#include "client/ui/dialogs/prompts.hpp"
#include "client/ui/navigation/animate_ui.hpp"
#include "client/ui/navigation/event_utility.hpp"
#include "client/ui/navigation/shell_hooks.hpp"
#include "client/ui/widgets/slider_helpers.hpp"
#include "engine/canvas/canvas_passes.hpp"
#include "engine/graphics/bitmap.hpp"
#include "engine/ui/ui.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/foundation/markup/rich_text.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/cards/card_type.hpp"
#include "shared/model/game/game_player.hpp"
#include "shared/model/orders/all_orders.hpp"
#include "shared/model/orders/hand_orders.hpp"
#include "shared/model/orders/teammate_orders.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/standing/game_standing.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/model/units/special_unit.hpp"
#include "shared/viewmodels/live/cards/card_stack_vm.hpp"
#include "shared/viewmodels/live/cards/cards_playing_state.hpp"
#include "shared/viewmodels/live/game_links.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/states/building_turn_state.hpp"
#include "shared/viewmodels/map/map_render_vm.hpp"
#include "shared/viewmodels/singleplayer/spe_manager.hpp"
#include "tests/support/app/level_player.hpp"
#include "tests/support/app/test_app.hpp"
#include "tests/support/client/sounds_heard.hpp"
#include "tests/support/model/card_builders.hpp"

namespace quorvel {
namespace {

using namespace engine;

/// A built-in level on which every player starts with one card of each kind, under an id of its own.
GameTemplate WithEveryCard(TemplateIDType builtIn, int id) {
    GameTemplate level = BuiltInTemplate::GetBuiltInTemplate(builtIn).Template();
    level.ID = TemplateIDType(id);
    level.MaxCardsHold = 20;
    level.Cards = test::EveryCardInHand();
    return level;
}

/// The first level, with a card of each kind in hand.
GameTemplate AllCardsLevel() {
    return WithEveryCard(BuiltInTemplate::First, 900071);
}

/// The campaign's commerce level, in which a bot fights on the player's side, with a card of each kind in hand.
GameTemplate AllCardsTeamLevel() {
    return WithEveryCard(BuiltInTemplate::Comm, 900072);
}

struct LiveCards : testing::Test, test::TestApp {
    const ScopedRandomSeed Seed{1};
    test::LevelPlayer Player{*this};

    Live* Screen() const { return Showing<Live>(); }
    LiveVM& VM() const { return *Screen()->VM(); }
    const GameStanding& Standing() const { return VM().Links.LatestStanding(); }
    const MapDetails& Map() const { return *VM().Links.Map; }
    PlayerIDType Us() const { return VM().Links.RequireUs().ID(); }

    void OpenGame(const GameTemplate& level = AllCardsLevel()) {
        SPEManager::StartLevelWithoutSaveCheck(Stack(), level);
        Ui.WaitUntil([this] { return Screen() && Screen()->IsLoaded(); });
        Player.PlayPastTheIntro();
    }

    void ClickOn(TerritoryIDType id) { Player.ClickOn(id); }

    std::vector<TerritoryIDType> Ours() const {
        std::vector<TerritoryIDType> ours;
        for (const auto& [id, territory] : Standing().Territories) {
            if (territory.OwnerPlayerID == Us()) {
                ours.push_back(id);
            }
        }
        return ours;
    }

    /// A territory that is neither ours nor next to one of ours, if there is one, for a card that looks far away.
    TerritoryIDType NeighbourOf(TerritoryIDType ours, bool neutral) const {
        for (const TerritoryIDType next : Keys(Map().Territories.at(ours).ConnectedTo)) {
            const TerritoryStanding& territory = Standing().Territories.at(next);
            if (territory.OwnerPlayerID != Us() && (!neutral || territory.IsNeutral())) {
                return next;
            }
        }
        throw std::runtime_error("No neighbour");
    }

    const GamePlayer& Opponent() const {
        for (const GamePlayer& player : Values(VM().Links.GameDetails().Players)) {
            if (player.ID() != Us() && player.State == GamePlayerState::Playing) {
                return player;
            }
        }
        throw std::runtime_error("No opponent");
    }

    /// Opens the cards dialog by a tap on the strip, taps the stack of that card, and plays it from its dialog.
    void PlayFromHand(std::string_view cardName) {
        if (!Showing<CardsDialog>()) {
            Click(*Screen()->CardsStrip->CardsContainer->Children().front());
        }
        CardsDialog* dialog = Showing<CardsDialog>();
        ASSERT_NE(dialog, nullptr);
        CardStackBig* big = nullptr;
        for (CardStackBig* each : dialog->Owner().GetAllInChildren<CardStackBig>()) {
            // "1 Spy Card", or for a team, whose cards are pooled, "2 Spy Cards".
            const std::string label = each->NameLabel->PlainText();
            if (each->StackOpt &&
                (label == fmt::format("1 {}", cardName) || label.ends_with(fmt::format(" {}s", cardName)))) {
                big = each;
            }
        }
        ASSERT_NE(big, nullptr) << cardName;
        Click(big->Btn);
        PlayCardDialog* play = Showing<PlayCardDialog>();
        ASSERT_NE(play, nullptr);
        Click(play->PlayCardBtn);
    }

    /// The viewer's stack of that card.
    std::shared_ptr<CardStackVM> StackOf(CardIDType kind) const {
        for (const auto& stack : Screen()->CardsStrip->VM()->PlayingState->PlayingCards) {
            if (stack->Cards.front().CardID == kind) {
                return stack;
            }
        }
        throw std::runtime_error("No such stack");
    }

    template <class Kind>
    int OrdersOf() const {
        int count = 0;
        for (const OrderRow& row : VM().BuildingTurn().Orders()) {
            count += row->Order->Is<Kind>();
        }
        return count;
    }

    /// Each click deploys one more, until all are placed.
    void DeployAllOn(TerritoryIDType territory) {
        if (Showing<CardsDialog>()) {
            Press(KeyCode::Escape);
        }
        ASSERT_EQ(Showing<CardsDialog>(), nullptr);
        Click(Screen()->BuildingTurnCurrentStatus->PlayingContainer->Phase_Deploy);
        for (int clicks = 0; clicks < 100 && VM().BuildingTurn().Deploying.IncomeTracker.RemainingUndeployed() > 0;
             ++clicks) {
            ClickOn(territory);
        }
    }

    void CommitAndWatch() {
        Click(Screen()->BuildingTurnCurrentStatus->CommitButton());
        if (Ui.Has("Yes, I don't need to attack this turn")) {
            Click("Yes, I don't need to attack this turn");
        }
        Ui.WaitUntil([this] { return VM().IsIn(LiveStateKind::WatchingLatestTurn); }, TimeSpan::FromSeconds(60));
        Ui.WaitUntil([this] { return VM().IsIn(LiveStateKind::BuildingTurn); }, TimeSpan::FromSeconds(120));
        Settle();
        // What the turn brought is told in a dialog of its own.
        while (Showing<ReceivedCardsDialog>()) {
            Showing<ReceivedCardsDialog>()->Close();
            Settle();
        }
    }

    void ExpectTheMapShowsTheStanding() const {
        for (const auto& [id, territory] : Standing().Territories) {
            const auto& shown = VM().MapRender.Territory(id).ArmiesCurrentlyShowing();
            if (!territory.NumArmies.Fogged()) {
                ASSERT_TRUE(shown) << Map().Territories.at(id).Name;
                EXPECT_EQ(shown->NumArmies(), territory.NumArmies.NumArmies()) << Map().Territories.at(id).Name;
            }
        }
    }
};

TEST(CardRenderMask, LeavesTheShareOfTheFaceClockwiseFromTwelve) {
    // Rows count upwards, so the upper right quarter is where both x and y are high.
    const Bitmap face({8, 8}, Color32{200, 100, 50, 255});
    const auto shown = [](const Bitmap& masked, int x, int y) { return masked.At(x, y).A != 0; };
    const Bitmap quarter = CardRenderMask::Generate(face, 0.25f);
    EXPECT_TRUE(shown(quarter, 6, 6));
    EXPECT_FALSE(shown(quarter, 6, 1));
    EXPECT_FALSE(shown(quarter, 1, 1));
    EXPECT_FALSE(shown(quarter, 1, 6));
    const Bitmap threeQuarters = CardRenderMask::Generate(face, 0.75f);
    EXPECT_TRUE(shown(threeQuarters, 6, 1));
    EXPECT_TRUE(shown(threeQuarters, 1, 1));
    EXPECT_FALSE(shown(threeQuarters, 1, 6));
    EXPECT_EQ(CardRenderMask::Generate(face, 1), face);
    EXPECT_FALSE(shown(CardRenderMask::Generate(face, 0), 6, 6));
}

TEST_F(LiveCards, EachOfTheThirteenCardsIsPlayedByClicks) {
    OpenGame();
    ASSERT_TRUE(Screen()->CardsStrip->Owner().IsActiveInHierarchy());
    const std::vector<TerritoryIDType> ours = Ours();
    ASSERT_GE(ours.size(), 2u);
    // Each refresh replaces the game's record, so only the opponent's id and name are kept.
    const PlayerIDType opponent = Opponent().ID();
    const std::string opponentName = Opponent().DisplayName();

    // Without a target, a card's order goes in at once.
    PlayFromHand("Reinforcement Card");
    PlayFromHand("Order Priority Card");
    EXPECT_EQ(OrdersOf<GameOrderPlayCardReinforcement>(), 1);
    EXPECT_EQ(OrdersOf<GameOrderPlayCardOrderPriority>(), 1);

    // The cards that pick a player.
    PlayFromHand("Spy Card");
    ASSERT_NE(Showing<PromptFromList>(), nullptr);
    Click(opponentName);
    EXPECT_EQ(OrdersOf<GameOrderPlayCardSpy>(), 1);
    PlayFromHand("Sanctions Card");
    Click(opponentName);
    EXPECT_EQ(OrdersOf<GameOrderPlayCardSanctions>(), 1);
    PlayFromHand("Diplomacy Card");
    PlayDiplomacyCard* diplomacy = Showing<PlayDiplomacyCard>();
    ASSERT_NE(diplomacy, nullptr);
    for (const auto& [player, toggle] : diplomacy->Right) {
        if (player == opponent) {
            Click(toggle);
        }
    }
    Click(diplomacy->SubmitBtn);
    EXPECT_EQ(OrdersOf<GameOrderPlayCardDiplomacy>(), 1);

    DeployAllOn(ours[0]);

    // The cards that pick on the map.
    const TerritoryIDType neutral = NeighbourOf(ours[0], true);
    PlayFromHand("Bomb Card");
    PlayBombCard* bomb = Showing<PlayBombCard>();
    ASSERT_NE(bomb, nullptr);
    EXPECT_EQ(Showing<CardsDialog>(), nullptr);
    ClickOn(neutral);
    EXPECT_EQ(bomb->SelectedTerritoryLabel->PlainText(), "Selected: " + Map().Territories.at(neutral).Name);
    Click(bomb->SubmitBtn);
    EXPECT_EQ(OrdersOf<GameOrderPlayCardBomb>(), 1);

    PlayFromHand("Reconnaissance Card");
    PlayReconCard* recon = Showing<PlayReconCard>();
    ASSERT_NE(recon, nullptr);
    Click(recon->SubmitBtn);
    EXPECT_EQ(AlertText(), "You must pick a territory.");
    Click("Okay");
    ClickOn(neutral);
    Click(recon->SubmitBtn);
    EXPECT_EQ(OrdersOf<GameOrderPlayCardReconnaissance>(), 1);

    PlayFromHand("Surveillance Card");
    PlaySurvCard* surveillance = Showing<PlaySurvCard>();
    ASSERT_NE(surveillance, nullptr);
    Click(surveillance->PickFromListBtn);
    PromptFromList* bonuses = Showing<PromptFromList>();
    ASSERT_NE(bonuses, nullptr);
    Click(bonuses->Content->Children().front()->Require<Button>());
    EXPECT_EQ(OrdersOf<GameOrderPlayCardSurveillance>(), 1);

    PlayFromHand("Airlift Card");
    PlayAirliftCard* airlift = Showing<PlayAirliftCard>();
    ASSERT_NE(airlift, nullptr);
    ClickOn(ours[0]);
    ClickOn(ours[1]);
    EXPECT_TRUE(airlift->SliderContainer->IsActiveInHierarchy());
    // The whole free amount is offered, and the scale under the slider is numbered up to it.
    const int offered = static_cast<int>(airlift->Slider->Max());
    EXPECT_EQ(airlift->ArmiesBox->Text(), std::to_string(offered));
    Settle();
    const SliderTickMarks* marks = airlift->Slider->Owner().GetInChildren<SliderTickMarks>();
    ASSERT_NE(marks, nullptr);
    ASSERT_FALSE(marks->Ticks().empty());
    EXPECT_EQ(marks->Ticks().back().Value, offered);
    Fill(airlift->ArmiesBox, "2");
    Click(airlift->SubmitBtn);
    ASSERT_EQ(OrdersOf<GameOrderPlayCardAirlift>(), 1);
    EXPECT_EQ(VM().BuildingTurn()
                  .FindRow<GameOrderPlayCardAirlift>([](const auto&) { return true; })
                  ->Order->As<GameOrderPlayCardAirlift>()
                  .Armies()
                  .NumArmies(),
              2);
    CommitAndWatch();
    ExpectTheMapShowsTheStanding();

    // The next turn: the four cards that are left, around an attack for the order delay card to hold back.
    std::vector<TerritoryIDType> held = Ours();
    const auto attacker = std::ranges::find_if(held, [this](TerritoryIDType id) {
        return std::ranges::any_of(Keys(Map().Territories.at(id).ConnectedTo), [this](TerritoryIDType next) {
            return Standing().Territories.at(next).IsNeutral();
        });
    });
    ASSERT_NE(attacker, held.end());
    const TerritoryIDType from = *attacker;
    held.erase(attacker);
    ASSERT_GE(held.size(), 3u);
    PlayFromHand("Order Delay Card");
    EXPECT_EQ(OrdersOf<GameOrderPlayCardOrderDelay>(), 1);
    DeployAllOn(from);
    Click(Screen()->BuildingTurnCurrentStatus->PlayingContainer->Phase_Attack);
    ClickOn(from);
    ClickOn(NeighbourOf(from, true));
    ASSERT_NE(Screen()->Entry().AttackDialog(), nullptr);
    Click(Screen()->Entry().AttackDialog()->OkayBtn);
    EXPECT_EQ(OrdersOf<GameOrderAttackTransfer>(), 1);

    PlayFromHand("Gift Card");
    PlayGiftCard* gift = Showing<PlayGiftCard>();
    ASSERT_NE(gift, nullptr);
    ClickOn(held[0]);
    EXPECT_EQ(gift->SelectedTerritoryLabel->PlainText(), "Selected: " + Map().Territories.at(held[0]).Name);
    Click(gift->SubmitBtn);
    EXPECT_EQ(AlertText(), "Please check the player you wish to gift a territory to.");
    Click("Okay");
    Click(gift->Receivers.front().second);
    Click(gift->SubmitBtn);
    ASSERT_EQ(OrdersOf<GameOrderPlayCardGift>(), 1) << AlertText().value_or("");

    PlayFromHand("Blockade Card");
    PlayBlockadeCard* blockade = Showing<PlayBlockadeCard>();
    ASSERT_NE(blockade, nullptr);
    ClickOn(held[1]);
    Click(blockade->SubmitBtn);
    EXPECT_EQ(OrdersOf<GameOrderPlayCardBlockade>(), 1);

    PlayFromHand("Emergency Blockade Card");
    PlayEmergencyBlockadeCard* abandon = Showing<PlayEmergencyBlockadeCard>();
    ASSERT_NE(abandon, nullptr);
    ClickOn(held[0]);
    Click(abandon->SubmitBtn);
    EXPECT_EQ(AlertText(), "You cannot blockade a territory you're also gifting.  Remove the gift card first.");
    Click("Okay");
    ClickOn(held[2]);
    Click(abandon->SubmitBtn);
    EXPECT_EQ(OrdersOf<GameOrderPlayCardAbandon>(), 1);

    CommitAndWatch();
    ExpectTheMapShowsTheStanding();
    // The gift went to the opponent, and both blockades left neutral territories with more armies.
    EXPECT_EQ(Standing().Territories.at(held[0]).OwnerPlayerID, opponent);
    EXPECT_TRUE(Standing().Territories.at(held[1]).IsNeutral());
    EXPECT_TRUE(Standing().Territories.at(held[2]).IsNeutral());
}

/// A card's dialog, at each size.
struct LiveCardsAtEachSize : LiveCards, testing::WithParamInterface<engine::ScreenInfo> {
    LiveCardsAtEachSize() { Ui.Resize(GetParam()); }
};

// Without a wiki set, a card's dialog offers no help link that would lead nowhere, and reads whole.
TEST_P(LiveCardsAtEachSize, ACardsDialogOffersNoHelpLinkThatLeadsNowhere) {
    OpenGame();
    Click(*Screen()->CardsStrip->CardsContainer->Children().front());
    CardsDialog* dialog = Showing<CardsDialog>();
    ASSERT_NE(dialog, nullptr);
    for (CardStackBig* each : dialog->Owner().GetAllInChildren<CardStackBig>()) {
        if (each->StackOpt && each->NameLabel->PlainText() == "1 Sanctions Card") {
            Click(each->Btn);
            break;
        }
    }
    PlayCardDialog* play = Showing<PlayCardDialog>();
    ASSERT_NE(play, nullptr);
    EXPECT_FALSE(play->WikiBtn->Owner().IsActiveInHierarchy());
    EXPECT_FALSE(Ui.Has("How it works"));
    EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());
}

// Only a tap that opens a card's dialog ticks: the strip's entries and the second tap of a double tap, which plays
// the card, are silent.
TEST_P(LiveCardsAtEachSize, OnlyATapThatOpensACardsDialogTicks) {
    OpenGame();
    int ticks = 0;
    Shell().ButtonTick.Add(Screen()->Owner(), [&ticks] { ++ticks; });
    Click(*Screen()->CardsStrip->CardsContainer->Children().front());
    CardsDialog* dialog = Showing<CardsDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(ticks, 0);
    CardStackBig* reinforcement = nullptr;
    for (CardStackBig* each : dialog->Owner().GetAllInChildren<CardStackBig>()) {
        if (each->StackOpt && each->NameLabel->PlainText() == "1 Reinforcement Card") {
            reinforcement = each;
        }
    }
    ASSERT_NE(reinforcement, nullptr);
    Click(reinforcement->Btn);
    EXPECT_NE(Showing<PlayCardDialog>(), nullptr);
    EXPECT_EQ(ticks, 1);
    Click(reinforcement->Btn);
    EXPECT_EQ(OrdersOf<GameOrderPlayCardReinforcement>(), 1);
    EXPECT_EQ(ticks, 1);
}

// The strip and a card's view answer their own taps while the screen slides, when every other control waits; a
// card's view in a cards dialog that is closing opens and plays nothing.
TEST_P(LiveCardsAtEachSize, TheStripAndACardsViewTakeTapsWhileTheScreenSlides) {
    OpenGame();
    // Taps at once, for a click by target would wait for the slide to end.
    const auto tap = [this](const engine::Object& object) { Ui.ClickAt(object.RectTransform().ScreenRect().Center()); };
    AnimateUI::StartAnimation(Screen()->Owner(), {.AlwaysCenter = true});
    ASSERT_FALSE(EventUtility::ShouldRespondToEvent(Screen()->GameNameLabel->Owner())) << "the screen's gate is shut";
    tap(*Screen()->CardsStrip->CardsContainer->Children().front());
    CardsDialog* dialog = Showing<CardsDialog>();
    ASSERT_NE(dialog, nullptr);
    CardStackBig* spy = nullptr;
    for (CardStackBig* each : dialog->Owner().GetAllInChildren<CardStackBig>()) {
        if (each->StackOpt && each->NameLabel->PlainText() == "1 Spy Card") {
            spy = each;
        }
    }
    ASSERT_NE(spy, nullptr);
    ASSERT_FALSE(EventUtility::ShouldRespondToEvent(spy->Btn->Owner())) << "the dialog slides with the screen";
    tap(spy->Btn->Owner());
    EXPECT_NE(Showing<PlayCardDialog>(), nullptr);
    Settle();
    EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());

    Advance(400);
    const std::size_t orders = VM().BuildingTurn().Orders().size();
    dialog->Close();
    ASSERT_TRUE(dialog->IsClosing());
    tap(spy->Btn->Owner());
    EXPECT_EQ(VM().BuildingTurn().Orders().size(), orders);
    for (const PlayCardDialog* play : Screen()->Owner().GetAllInChildren<PlayCardDialog>()) {
        EXPECT_TRUE(play->IsClosing()) << "nothing opens over a list that is closing";
    }
    Advance(1000);
    EXPECT_EQ(Showing<CardsDialog>(), nullptr);
}

// Both ends chosen, the airlift's panel offers the armies on a numbered scale and stays clear of the map's middle.
TEST_P(LiveCardsAtEachSize, AnAirliftWithBothEndsChosenOffersItsArmiesOnANumberedScale) {
    OpenGame();
    const std::vector<TerritoryIDType> ours = Ours();
    ASSERT_GE(ours.size(), 2u);
    // The armies deployed are there to be flown, and so is the commander who stands with them.
    ClickOn(ours[0]);
    Fill(Screen()->Entry().Slider()->ArmiesBox, "5");
    Click("Done");
    const auto commander = Commander::Create(Us());
    for (GameStanding* standing : {&*VM().Links.Latest->LatestStanding, VM().BuildingTurn().BuildingStanding.get()}) {
        standing->Territories.at(ours[0]).AddSpecialUnit(commander);
    }
    PlayFromHand("Airlift Card");
    PlayAirliftCard* airlift = Showing<PlayAirliftCard>();
    ASSERT_NE(airlift, nullptr);
    ClickOn(ours[0]);
    ClickOn(ours[1]);
    Settle();
    EXPECT_EQ(airlift->Slider->Max(), 5);
    // The commander is offered as the attack dialog offers a unit: ticked, with its picture from the map.
    const Object& unit = Ui.Find("SpecialUnitInATD");
    EXPECT_TRUE(unit.IsInsideOf(*airlift->SpecialUnitsContainer));
    ASSERT_NE(unit.GetInChildren<Image>(), nullptr);
    EXPECT_TRUE(unit.GetInChildren<Image>()->Sprite().Source);
    EXPECT_TRUE(unit.GetInChildren<Toggle>()->IsOn());
    ASSERT_TRUE(airlift->SliderContainer->IsActiveInHierarchy());
    const SliderTickMarks* marks = airlift->Slider->Owner().GetInChildren<SliderTickMarks>();
    ASSERT_NE(marks, nullptr);
    EXPECT_TRUE(marks->Owner().IsActiveInHierarchy());
    EXPECT_EQ(marks->Ticks().back().Value, static_cast<int>(airlift->Slider->Max()));
    // The numbers of the scale are in sight, above the buttons.
    const Rect play = airlift->SubmitBtn->Owner().RectTransform().ScreenRect();
    for (const auto& tick : marks->Ticks()) {
        if (tick.Labelled) {
            const Rect label = Ui.Find(tick.Name).RectTransform().ScreenRect();
            EXPECT_GE(label.Y, play.YMax()) << tick.Name;
        }
    }
    EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());
    if (const char* folder = std::getenv("QUORVEL_SCREENSHOTS")) {
        Ui.SaveScreenshot(std::filesystem::path(folder) /
                          fmt::format("live-airlift-{}x{}.png", GetParam().Size.x, GetParam().Size.y));
    }
}

INSTANTIATE_TEST_SUITE_P(BothSizes, LiveCardsAtEachSize, testing::Values(test::kDesktopScreen, test::kPhoneScreen),
                         [](const auto& info) { return info.index == 0 ? "Desktop" : "Phone"; });

// A big stack is let go of at once, with one sound for the lot rather than one a card.
TEST_F(LiveCards, DiscardAllDiscardsTheWholeStackWithOneSound) {
    GameTemplate level = BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::First).Template();
    level.ID = TemplateIDType(900073);
    level.MaxCardsHold = 20;
    level.Cards.clear();
    CardGameOrderDelay delays(1, 0, 1, 12);
    const CardIDType kind = delays.ID;
    level.Cards[kind] = ClonePtr<CardGame>(std::move(delays));
    OpenGame(level);

    Click(*Screen()->CardsStrip->CardsContainer->Children().front());
    CardsDialog* dialog = Showing<CardsDialog>();
    ASSERT_NE(dialog, nullptr);
    CardStackBig* big = nullptr;
    for (CardStackBig* each : dialog->Owner().GetAllInChildren<CardStackBig>()) {
        big = each->StackOpt ? each : big;
    }
    ASSERT_NE(big, nullptr);
    Click(big->Btn);
    PlayCardDialog* play = Showing<PlayCardDialog>();
    ASSERT_NE(play, nullptr);
    ASSERT_TRUE(play->DiscardAllBtn->Owner().IsActiveInHierarchy()) << "for a stack of more than nine";

    const test::SoundsHeard heard;
    Click(play->DiscardAllBtn);
    EXPECT_EQ(OrdersOf<GameOrderDiscard>(), 12);
    EXPECT_EQ(StackOf(kind)->TryFirstAvailableCard(), nullptr);
    EXPECT_EQ(heard.Count("Audio_Discard"), 1);
    EXPECT_EQ(heard.Count("Audio_ButtonTick"), 1);
}

TEST_F(LiveCards, ADeletedCardOrderGivesTheCardAndItsArmiesBack) {
    OpenGame();
    const auto cardsButton = [this] { return Screen()->BuildingTurnCurrentStatus->PlayingContainer->CardsBtn->Text(); };
    const std::string held = cardsButton();
    const int income = VM().BuildingTurn().Deploying.IncomeTracker.RemainingUndeployed();
    PlayFromHand("Reinforcement Card");
    EXPECT_EQ(VM().BuildingTurn().Deploying.IncomeTracker.RemainingUndeployed(), income + 5);
    EXPECT_FALSE(StackOf(CardType::Reinforcement.CardID)->IsPlayable());
    Press(KeyCode::Escape);
    // The button counts the cards that are left to play.
    const int count = static_cast<int>(Standing().Cards.at(Us()).WholeCards.size());
    EXPECT_EQ(held, fmt::format("Cards ({})", count));
    EXPECT_EQ(cardsButton(), fmt::format("Cards ({})", count - 1));

    Click("Order Play a reinforcement card for 5 armies");
    ASSERT_TRUE(Showing<OrderPanel>());
    Click(Showing<OrderPanel>()->DeleteOrderBtn);
    EXPECT_EQ(OrdersOf<GameOrderPlayCardReinforcement>(), 0);
    EXPECT_TRUE(StackOf(CardType::Reinforcement.CardID)->IsPlayable());
    EXPECT_EQ(VM().BuildingTurn().Deploying.IncomeTracker.RemainingUndeployed(), income);
    EXPECT_EQ(cardsButton(), held);
    // And it can be played again.
    PlayFromHand("Reinforcement Card");
    EXPECT_EQ(OrdersOf<GameOrderPlayCardReinforcement>(), 1);
}

TEST_F(LiveCards, InTheHistoryCardsAreShownButNotPlayedAndARefusedPlayLeavesTheCardInHand) {
    OpenGame();
    DeployAllOn(Ours().front());
    CommitAndWatch();
    Press(KeyCode::G);
    Ui.WaitUntil([this] { return VM().IsIn(LiveStateKind::History); });
    Settle();
    Click(*Screen()->CardsStrip->CardsContainer->Children().front());
    ASSERT_NE(Showing<CardsDialog>(), nullptr);
    Click(Showing<CardsDialog>()->Owner().GetAllInChildren<CardStackBig>().front()->Btn);
    PlayCardDialog* play = Showing<PlayCardDialog>();
    ASSERT_NE(play, nullptr);
    EXPECT_FALSE(play->PlayCardBtn->IsInteractable());
    EXPECT_EQ(play->ReasonLabel->PlainText(), "You must exit history before you can play cards");

    // Should a play get through, the building state refuses its order while another list shows, and the card is
    // not left marked as played with no order to delete.
    const auto stack = StackOf(CardType::Reinforcement.CardID);
    EXPECT_EQ(Screen()->CardsStrip->VM()->PlayingState->PlayCard(stack),
              PlayCardExternalReturn::PlayedPendingAdditionalUI);
    EXPECT_TRUE(stack->IsPlayable());
    EXPECT_TRUE(stack->Played().empty());
    EXPECT_EQ(stack->PlayableMessage, "");
}

TEST_F(LiveCards, LeavingTheGameWithCardPanelsAndListsOpenIsClean) {
    OpenGame();
    PlayFromHand("Airlift Card");
    ASSERT_NE(Showing<PlayAirliftCard>(), nullptr);
    PlayFromHand("Spy Card");
    ASSERT_NE(Showing<PromptFromList>(), nullptr);
    ASSERT_NE(Showing<PlayCardDialog>(), nullptr);
    const CardsPlayingState& playing = *Screen()->CardsStrip->VM()->PlayingState;
    EXPECT_NE(playing.Open<PickAirliftSpotsVM>(), nullptr);
    EXPECT_NE(playing.Open<PickSpyOnVM>(), nullptr);

    Screen()->CloseBtn->Clicked.Raise();
    Settle();
    Advance(3000);
    EXPECT_EQ(Screen(), nullptr);
}

TEST_F(LiveCards, ReceivedCardsShowBesideTheStripAndAReleaseOutsideClosesThem) {
    OpenGame();
    const auto received = std::make_shared<const GameOrderReceiveCard>(
        Us(), Dictionary<CardIDType, int>{{CardType::Spy.CardID, 1}}, std::vector<CardInstance>{});
    Screen()->CardsStrip->LaunchReceiveCardDialog({received});
    Settle();
    ReceivedCardsDialog* dialog = Showing<ReceivedCardsDialog>();
    ASSERT_NE(dialog, nullptr);
    const Rect strip = Screen()->CardsStrip->Owner().RectTransform().ScreenRect();
    const Rect window = dialog->DialogHitbox->RectTransform().ScreenRect();
    EXPECT_TRUE(window.X >= strip.XMax() - 1 || window.Y >= strip.YMax() - 1) << "Beside or above the cards strip";

    // A click inside leaves it; one elsewhere on the screen closes it.
    Click(dialog->TopText->Owner());
    Settle();
    ASSERT_EQ(Showing<ReceivedCardsDialog>(), dialog);
    Ui.ClickAt(Screen()->GameNameLabel->Owner().RectTransform().ScreenRect().Center());
    Advance(1000);
    EXPECT_EQ(Showing<ReceivedCardsDialog>(), nullptr);
}

TEST_F(LiveCards, WhileAGiftIsChosenTheMapMarksOnlyWhatCanBeGivenThoughAnAirliftIsChosenToo) {
    OpenGame(AllCardsTeamLevel());
    const GamePlayer& us = VM().Links.RequireUs();
    ASSERT_NE(us.Team, NoTeam);
    std::optional<TerritoryIDType> mates;
    for (const auto& [id, territory] : Standing().Territories) {
        const PlayerIDType owner = territory.OwnerPlayerID;
        if (owner != Us() && !territory.IsNeutral() && VM().Links.GameDetails().AreTeammates(Us(), owner)) {
            mates = id;
        }
    }
    ASSERT_TRUE(mates);
    const TerritoryIDType ours = Ours().front();
    const auto marked = [this](TerritoryIDType id) { return VM().MapRender.Territory(id).Selected(); };

    // Alone, the airlift marks a teammate's territory, where its armies may go.
    PlayFromHand("Airlift Card");
    ASSERT_NE(Showing<PlayAirliftCard>(), nullptr);
    ClickOn(*mates);
    EXPECT_TRUE(marked(*mates));
    VM().Deselect();
    Settle();

    PlayFromHand("Gift Card");
    PlayGiftCard* gift = Showing<PlayGiftCard>();
    ASSERT_NE(gift, nullptr);
    ASSERT_NE(Showing<PlayAirliftCard>(), nullptr) << "both are chosen at once";
    ClickOn(*mates);
    EXPECT_FALSE(marked(*mates)) << "nothing of a teammate's can be given";
    ClickOn(ours);
    EXPECT_TRUE(marked(ours));
    EXPECT_EQ(gift->SelectedTerritoryLabel->PlainText(), "Selected: " + Map().Territories.at(ours).Name);
}

// A teammate's orders that the server pushes are the team's cards' news as much as a refresh's: a pooled card that
// the teammate has used is no longer offered here.
TEST_F(LiveCards, ACardThatATeammatesPushedOrdersUseIsNoLongerOffered) {
    OpenGame(AllCardsTeamLevel());
    std::optional<PlayerIDType> mate;
    for (const GamePlayer& player : Values(VM().Links.GameDetails().Players)) {
        if (player.ID() != Us() && VM().Links.GameDetails().AreTeammates(Us(), player.ID())) {
            mate = player.ID();
        }
    }
    ASSERT_TRUE(mate);
    // A card of the team's, which the teammate may use as well, that its orders leave alone so far.
    std::shared_ptr<CardStackVM> stack;
    std::optional<CardInstance> theirs;
    for (const auto& candidate : Screen()->CardsStrip->VM()->PlayingState->PlayingCards) {
        if (candidate->TeammatePlayed().empty() && candidate->Played().empty() && candidate->Discarded().empty()) {
            stack = candidate;
            theirs = candidate->Cards.front();
            break;
        }
    }
    ASSERT_TRUE(theirs);
    const std::size_t usedBefore = stack->TeammatePlayed().size();

    OrderList pushed;
    if (const auto& known = VM().Links.Latest->TeammatesOrders; known && known->contains(*mate)) {
        for (const OrderPtr& order : known->at(*mate).Orders.value_or(OrderList())) {
            pushed.push_back(order->Clone());
        }
    }
    pushed.push_back(std::make_shared<GameOrderDiscard>(*mate, theirs->ID));
    const int revision = VM().Links.GameDetails().Players.at(*mate).OrdersRevision + 1;
    Screen()->GotTeammatesOrdersFromSocket({{*mate, TeammateOrders{.OrderRevision = revision, .Orders = pushed}}});
    Settle();

    const std::shared_ptr<CardStackVM> now = StackOf(theirs->CardID);
    EXPECT_EQ(now->TeammatePlayed().size(), usedBefore + 1);
    const CardInstance* offered = now->TryFirstAvailableCard();
    EXPECT_TRUE(offered == nullptr || offered->ID != theirs->ID);
}

TEST_F(LiveCards, PlayingTheSameCardAgainReplacesItsOpenPanel) {
    OpenGame();
    Settle();
    ASSERT_TRUE(Ui.Has("DeploymentBalloon"));
    PlayFromHand("Bomb Card");
    PlayBombCard* first = Showing<PlayBombCard>();
    ASSERT_NE(first, nullptr);
    PlayFromHand("Bomb Card");
    Settle();
    PlayBombCard* second = Showing<PlayBombCard>();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    // The panel explains what to pick, where the phase's balloon would stand.
    Ui.Advance(TimeSpan::FromSeconds(1));
    EXPECT_FALSE(Ui.Has("DeploymentBalloon"));
    EXPECT_EQ(Screen()->CardsStrip->VM()->PlayingState->Open<PickBombSpotVM>(), &second->VM());
    // Cancel tells the playing state that the panel is gone, once.
    Click(second->CancelBtn);
    EXPECT_EQ(Screen()->CardsStrip->VM()->PlayingState->Open<PickBombSpotVM>(), nullptr);
    EXPECT_FALSE(Screen()->CardsStrip->VM()->IgnoreTerritoryClicks());
    Ui.Advance(TimeSpan::FromSeconds(1));
    EXPECT_TRUE(Ui.Has("DeploymentBalloon")) << "and comes back when the panel goes";
}

}  // namespace
}  // namespace quorvel
