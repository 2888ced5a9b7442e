/*
 * Keeps the strip of cards on the live screen and ties the cards' view-model to its views. Init1
 * builds the view-model with the callbacks it draws through and Init2 starts it, so they must run
 * in that order. The view-model calls CreateStack to make stacks and PresentCards to show them;
 * PresentCards rebuilds the strip and refreshes an open cards dialog. A stack's CardStack holds
 * handles to its views and passes label and playable state on to them. Panels supplies the
 * launchers that open a card's own panel.
 */
#include "client/live/cards/cards_panel.hpp"

#include "client/live/cards/card_play_panels.hpp"
#include "client/live/cards/card_stack_big.hpp"
#include "client/live/cards/cards_dialog.hpp"
#include "client/live/cards/received_cards_dialog.hpp"
#include "client/live/live_screen.hpp"
#include "client/live/panels/building_turn_status.hpp"
#include "client/live/panels/playing_status.hpp"
#include "client/ui/cards/card_render.hpp"
#include "client/ui/screen_kit.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/text/phrases.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/game/game_player.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/viewmodels/live/cards/card_stack_vm.hpp"
#include "shared/viewmodels/live/cards/cards_playing_state.hpp"
#include "shared/viewmodels/live/live_vm.hpp"

namespace quorvel {

using namespace engine;

namespace {

/// A card's panel over the map, which the map's selection reaches; one that picks on the map closes the cards'
/// dialogs first.
template <class Panel, bool PicksOnMap = true>
struct BesideMap {
    using Picker = std::remove_reference_t<decltype(std::declval<Panel&>().VM())>;

    /// Its panels go with the map's objects.
    void Clear() {}

    // Returns a pointer into the panel, so the picker is good only as long as the dialog exists.
    // If the screen has a turn status, its balloons are held until the panel closes; without one,
    // `closed` is passed on as it came.
    template <class... Pick>
    auto* Open(CardsPanel& cards, std::function<void(Pick...)> done, Action closed) {
        if (PicksOnMap) {
            cards.CloseDialogsForMap();
        }
        Live& live = cards.Screen();
        Handle<PlayingCurrentStatus> status;
        if (live.BuildingTurnCurrentStatus) {
            status = live.BuildingTurnCurrentStatus->PlayingContainer;
        }
        if (status) {
            status->HoldBalloons();
            // The capture moves the caller's callback into the new one before the assignment
            // replaces it, so both run in turn: the balloons are released, then the caller is
            // told. The handle is tested again because the status may have gone while the panel
            // was open.
            closed = [status, closed = std::move(closed)] {
                if (status) {
                    status->ReleaseBalloons();
                }
                if (closed) {
                    closed();
                }
            };
        }
        Panel& panel =
            MakeDialog<Panel>(live.GenericContainer(), live.Stack(), *live.VM(), std::move(done), std::move(closed));
        panel.StartDialog();
        return &panel.VM();
    }
};

/// A card's list over the game, which the strip keeps while it is open; a new play of the card replaces it.
template <class Panel>
struct ListOverGame {
    using Picker = std::remove_reference_t<decltype(std::declval<Panel&>().VM())>;

    // The sole owner of the panel; a picker returned by Open dies with it.
    std::unique_ptr<Panel> Shown;

    void Clear() { Shown.reset(); }

    template <class... Pick>
    auto* Open(CardsPanel& cards, std::function<void(Pick...)> done, Action closed) {
        // Destroys the old panel before the next is built; the assignment alone would build the
        // new one while the old was still there.
        Shown.reset();
        Shown = std::make_unique<Panel>(*cards.Screen().VM(), std::move(done), std::move(closed));
        return &Shown->VM();
    }
};

}  // namespace

/// The panel behind each picker of `CardPlays`, a row each.
struct CardsPanel::Panels {
    // The order of the rows doesn't matter, since FillOne finds the launcher by the row's Picker
    // type. The false on PlayDiplomacyCard leaves the cards dialogs open when its panel opens.
    std::tuple<ListOverGame<PlaySpyCard>, BesideMap<PlayEmergencyBlockadeCard>, BesideMap<PlayAirliftCard>,
               BesideMap<PlayGiftCard>, BesideMap<PlayDiplomacyCard, false>, ListOverGame<PlaySanctionsCard>,
               BesideMap<PlayReconCard>, BesideMap<PlaySurvCard>, BesideMap<PlayBlockadeCard>, BesideMap<PlayBombCard>>
        Rows;

    void Fill(CardsPanel& cards, CardsDialogViews& views) {
        // A picker added to CardPlays::Launchers without a row here stops the build.
        static_assert(std::tuple_size_v<decltype(Rows)> == std::tuple_size_v<CardPlays::Launchers>,
                      "Every picker has a panel");
        std::apply([&](auto&... row) { (FillOne(cards, views, row), ...); }, Rows);
    }

    void Clear() {
        std::apply([](auto&... row) { (row.Clear(), ...); }, Rows);
    }

    template <class Row>
    static void FillOne(CardsPanel& cards, CardsDialogViews& views, Row& row) {
        auto& launcher = views.LauncherOf<typename Row::Picker>();
        // Holds the row by reference, which works because the rows sit in _panels. `done` must
        // arrive as a std::function, since Open deduces its Pick types from it.
        launcher = [&cards, &row](auto done, Action closed) {
            return row.Open(cards, std::move(done), std::move(closed));
        };
    }
};

void CardStack::SetLabel(const std::string& label) const {
    // A stack may have a big view in both dialogs, in one or in neither; empty handles are passed
    // over.
    for (const Handle<CardStackBig>& big : {BigInCardsDialogOpt, BigInCardsReceivedDialogOpt}) {
        if (big) {
            big->SetLabel(label);
        }
    }
}

void CardStack::SetPlayable(const std::string& message, bool playButtonDisabled) const {
    for (const Handle<CardStackBig>& big : {BigInCardsDialogOpt, BigInCardsReceivedDialogOpt}) {
        if (big) {
            // The callback says whether the button is disabled, while the big view takes whether
            // the stack is playable, so the flag is turned round: true comes in, false goes out.
            big->SetPlayable(message, !playButtonDisabled);
        }
    }
}

std::string CardStack::ToString() const {
    const auto vm = VM.lock();
    return vm ? vm->ToString() : "VM is null";
}

CardsPanel::CardsPanel() : _panels(std::make_unique<Panels>()) {}

// Defined here, where Panels is a complete type, as the unique_ptr needs that to delete it.
CardsPanel::~CardsPanel() = default;

void CardsPanel::Build() {
    // On a narrow screen the strip scrolls sideways rather than break onto a second line under the status panel.
    const Node scroll = ScrollAcross().Named("CardsScroll");
    CardsContainer = scroll.Get().Require<ScrollView>().Content();
    Content(FloatingPanel(scroll).Padding(Theme::kItemGap, Theme::kTightGap).Height(kHeight).Hug().Named("Cards"));
    // Without cards, the strip takes no room.
    Owner().SetActive(false);
}

CardsDialogVM& CardsPanel::Init1(Live& live) {
    _live = &live;
    LiveVM& root = *live.VM();
    const LifetimeToken alive = Owner().Token();
    CardsDialogViews views{
        .StateChanged = [] {},
        .SetPlayerDropDownEnabled = [](bool) {},
        .PresentCards = alive.Bind([this](const CardStacks& stacks, const CardPieces& pieces, bool latest) {
            PresentCards(stacks, pieces, latest);
        }),
        .CreateStack = [this](std::vector<CardInstance> cards) { return CreateStack(std::move(cards)); },
        .RefreshPlayedButton = [] {},
        .SetViewActiveEnabled = alive.Bind([this](bool enabled) { ViewActiveEnabled = enabled; }),
        .CardsIsOpen = [] { return true; },
    };
    // The launchers must be in `views` before it is moved into the view-model.
    _panels->Fill(*this, views);
    _vm = std::make_unique<CardsDialogVM>(root, std::move(views));
    return *_vm;
}

CardsDialogVM& CardsPanel::Init2() {
    Assert::Fatal(_vm != nullptr, "Init1 first");
    _vm->Init();
    return *_vm;
}

// Called by BesideMap::Open before a panel that picks on the map appears. Closing the cards dialog
// also closes the play-card dialog it has open.
void CardsPanel::CloseDialogsForMap() {
    if (CardsDialogOpt) {
        CardsDialogOpt->Close();
    }
    if (ReceiveCardDialogOpt) {
        ReceiveCardDialogOpt->Close();
    }
}

std::shared_ptr<CardStackVM> CardsPanel::CreateStack(std::vector<CardInstance> cards) {
    Assert::Fatal(!cards.empty(), "Assert failed");
    auto owner = std::make_shared<CardStack>(cards.front().CardID);
    // Taken before `owner` is moved into the view-model, after which the shared pointer here is
    // empty.
    CardStack* stack = owner.get();
    // The view-model keeps its screen object as long as it lives, so the callbacks may point at it.
    auto vm = std::make_shared<CardStackVM>(
        Screen().Stack(), std::move(owner), std::move(cards),
        [stack](const std::string& label) { stack->SetLabel(label); },
        [stack](const std::string& message, bool disabled) { stack->SetPlayable(message, disabled); });
    // The link back is weak: the view-model already owns the CardStack, and a second owning
    // pointer would keep both alive for good.
    stack->VM = vm;
    return vm;
}

void CardsPanel::PresentCards(const CardStacks& wholeCards, const CardPieces& partialCards, bool latest) {
    std::vector<std::string> stacks;
    for (const auto& stack : wholeCards) {
        stacks.push_back(stack->ToString());
    }
    std::vector<std::string> pieces;
    for (const auto& [cardID, count] : partialCards) {
        pieces.push_back(fmt::format("[{}, {}]", cardID.GetValue(), count));
    }
    LoggingVM::Log("Cards", "PresentCards wholeCards={}, partialCards={}", SharedUtility::JoinStrings(stacks, ","),
                   SharedUtility::JoinStrings(pieces, ","));
    // Set before the dialog is refreshed below, because CardsDialog::Refresh does nothing until it
    // is true.
    Presented = true;
    WholeCardsShowing = wholeCards;
    // When the cards shown aren't the latest, WholeCardsWeHave keeps the last latest hand. The
    // stack lookups and CloseIfNothingIsPlayable work from that list, so they don't follow what is
    // merely on view.
    if (latest) {
        WholeCardsWeHave = WholeCardsShowing;
    }
    PartialCards = partialCards;

    std::vector<Node> entries;
    for (const auto& stack : WholeCardsShowing) {
        std::vector<Node> faces;
        // Draws at most three faces, so a stack of 12 looks like one of 3. The shifts are 0, 1.7
        // and 3.4, and a face is 4 shorter than the entry, which leaves room for the largest
        // shift.
        for (int index = 0; index < std::min<int>(3, static_cast<int>(stack->Cards.size())); ++index) {
            const float shift = 1.7f * static_cast<float>(index);
            faces.push_back(
                CardRender::WholeCardFace(stack->Cards[index], kEntryHeight - 4).Pinned({0.f, 1.f}, {shift, -shift}));
        }
        const Node entry =
            CardRender::Filled(Overlay().Named("CardStackSmall").Size(kEntryWidth + 4, kEntryHeight), faces);
        entries.push_back(StripEntry(Row(entry).Padding(Theme::kTightGap, 0)));
        StackOf(*stack).SmallOpt = entry.Get();
    }
    const GameSettings& settings = *Screen().VM()->Links.Settings;
    std::vector<CardIDType> kinds = SharedUtility::ToVector(Keys(PartialCards));
    // Sorted by ID so that the pieces keep their places in the strip from one refresh to the next,
    // whatever order the map yields its keys in.
    std::ranges::stable_sort(kinds, {}, &CardIDType::GetValue);
    for (const CardIDType kind : kinds) {
        entries.push_back(StripEntry(
            Row(PartialCard(*settings.Cards.at(kind), PartialCards.at(kind), kEntryHeight - 4).Named("PartialCard"))));
    }
    CardRender::FillWith(*CardsContainer, entries);

    if (CardsDialogOpt) {
        CardsDialogOpt->Refresh();
    }
    // Undoes the hiding done in Build as soon as there is a whole card or a piece to show, and
    // hides the strip again when both lists are empty.
    Owner().SetActive(!WholeCardsShowing.empty() || !PartialCards.empty());
}

Node CardsPanel::StripEntry(Node entry) {
    entry.Named("CardStackSmallContainer").OnClick([this] { OpenCardsDialog(); });
    // A tap on the strip opens the cards dialog without a tick; the dialog's own taps make the sounds. It opens only
    // a dialog of the screen's own, so it needs no gate; a second tap finds the dialog open and does nothing.
    Button& button = entry.Get().Require<Button>();
    button.IsSilent = true;
    button.SkipsClickGate = true;
    return entry;
}

// The cast is unchecked and relies on the view-model having been made by CreateStack, which gives
// it a CardStack as its screen object.
CardStack& CardsPanel::StackOf(const CardStackVM& vm) {
    return *static_cast<CardStack*>(vm.VMImplementor.get());
}

void CardsPanel::OpenCardsDialog() {
    if (CardsDialogOpt || !_vm) {
        return;
    }
    Live& live = Screen();
    CardsDialog& dialog = MakeDialog<CardsDialog>(live.GenericContainer(), live.Stack(), *this);
    // From here on PresentCards refreshes this dialog, and a further OpenCardsDialog returns early
    // until the handle is empty again.
    CardsDialogOpt = dialog;
    dialog.StartDialog();
}

void CardsPanel::LaunchReceiveCardDialog(const ReceivedCards& receive) {
    // A newer set of received cards replaces the dialog of the one before, so the handle has a
    // single dialog to track.
    if (ReceiveCardDialogOpt) {
        ReceiveCardDialogOpt->Close();
    }
    Live& live = Screen();
    ReceivedCardsDialog& dialog =
        MakeDialog<ReceivedCardsDialog>(live.GenericContainer(), live.Stack(), *this, receive);
    ReceiveCardDialogOpt = dialog;
    dialog.StartDialog();
    dialog.PlaceBesideCards();
}

// Matches by card ID first, and a single match is returned whatever its Armies. Only when several
// stacks share the ID does Armies decide: with stacks of 5 and 8, a card of 8 finds the second and
// a card of 6 finds nothing. Each stack is judged by its front card.
std::shared_ptr<CardStackVM> CardsPanel::TryFindWholeCardStack(const CardInstance& card) const {
    std::vector<std::shared_ptr<CardStackVM>> matches;
    for (const auto& stack : WholeCardsWeHave) {
        if (stack->Cards.front().CardID == card.CardID) {
            matches.push_back(stack);
        }
    }
    if (matches.size() <= 1) {
        return matches.empty() ? nullptr : matches.front();
    }
    for (const auto& stack : matches) {
        if (stack->Cards.front().Armies == card.Armies) {
            return stack;
        }
    }
    return nullptr;
}

// For callers that count on the stack being there: a miss is a fatal assert. The message lists
// both the hand and the cards showing, since the two can differ when an earlier state is on view.
// TryFindWholeCardStack is the one to use where a miss is normal.
std::shared_ptr<CardStackVM> CardsPanel::FindWholeCardStack(const CardInstance& card) const {
    auto found = TryFindWholeCardStack(card);
    if (!found) {
        std::vector<std::string> available;
        for (const auto& stack : WholeCardsWeHave) {
            available.push_back(std::to_string(stack->Cards.front().CardID.GetValue()));
        }
        std::vector<std::string> showing;
        for (const auto& stack : WholeCardsShowing) {
            showing.push_back(stack->ToString());
        }
        Assert::Fatal(false, "No matches for card {}, available={} showing={}", card.CardID.GetValue(),
                      SharedUtility::JoinStrings(available, ","), SharedUtility::JoinStrings(showing, ","));
    }
    return found;
}

bool CardsPanel::CloseAll() {
    bool any = false;
    for (Dialog* dialog :
         {static_cast<Dialog*>(CardsDialogOpt.Get()), static_cast<Dialog*>(ReceiveCardDialogOpt.Get())}) {
        // A handle may still point at a dialog that is already closing; such a dialog is skipped
        // and doesn't count, so the result is true only if this call closed something.
        if (dialog && dialog->IsOpenOrOpening()) {
            dialog->Close();
            any = true;
        }
    }
    return any;
}

void CardsPanel::OnDestroy() {
    // The pickers of lists go with the screen; their panels of the map go with its objects.
    _panels->Clear();
    View::OnDestroy();
}

}  // namespace quorvel
