/*
 * Builds and wires the small status views shown before the first turn, when the viewer cannot act,
 * and over a teammate's orders, along with the dialog that starts the first turn. Each view's Init
 * keeps a pointer to its state and returns a view model; in the first two views that model carries
 * callbacks into the view, so the state can drive it without knowing its widgets. Clicks go the
 * other way, from button to state. The dialog borrows the first-turn clock from the live screen
 * while it is up, and must hand it back on every way out.
 */
#include "client/live/panels/simple_status_panels.hpp"

#include "client/live/live_screen.hpp"
#include "client/platform/openers/live_game.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/links.hpp"
#include "engine/layout/layout_element.hpp"
#include "engine/layout/layout_pass.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/breadcrumb.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/web/links.hpp"
#include "shared/model/game/game_player.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/states/begin_first_turn_state.hpp"
#include "shared/viewmodels/live/states/static_state.hpp"
#include "shared/viewmodels/live/states/viewing_teammate_orders_state.hpp"
#include "shared/viewmodels/live/visuals/teammates_faded_orders.hpp"

namespace quorvel {

using namespace engine;

namespace {

constexpr float kBeginDialogWidth = 380;
constexpr float kTimerFlightSeconds = 0.5f;

// Gives a point to one decimal for the log line about the flight: (12, 3.5, 0) reads "(12.0, 3.5,
// 0.0)".
std::string Text(Vector3 point) {
    return fmt::format("({:.1f}, {:.1f}, {:.1f})", point.x, point.y, point.z);
}

// An ignored object keeps the position it is given, because its parent's layout no longer places
// it. The flight needs this, and turns it off again on landing.
void IgnoreLayout(Object& object, bool ignore) {
    object.GetOrAdd<LayoutElement>().SetIgnoreLayout(ignore);
}

/// Flies the clock from the dialog back to the title bar, where it is put back in its place.
class TimerFlight final : public Component {
public:
    /// The flight runs on `host`, which stays active: the clock itself is hidden in games that do not show it.
    void Fly(const Component& host, Vector3 from, Vector3 to, ObjectRef parent, int index) {
        Tween flight = Vector3TweenZk(kTimerFlightSeconds, EaseType::Linear, from, to,
                                      [this](Vector3 position) { Owner().Transform().SetPosition(position); });
        // The parent is tested on landing, not at take-off, since it may go away during the half
        // second between. If it has gone, the clock stays where it landed, but layout may place it
        // again either way.
        flight.OnFinish = [this, parent, index] {
            Object& timer = Owner();
            if (parent) {
                timer.SetParent(parent.Get());
                timer.SetSiblingIndex(index);
            }
            IgnoreLayout(timer, false);
        };
        _runner.StartTween(std::move(flight), &host);
    }

private:
    TweenRunnerZk _runner;
};

}  // namespace

// Begin first turn.

void BeginFirstTurnCurrentStatus::Build() {
    Content(Row(Glyph("hourglass_top"),
                Paragraph(Label, "Your first turn has not begun.  The map shows once you press Begin.").Share())
                .Named("BeginFirstTurnCurrentStatus"));
}

// The caller owns the returned view model. The view keeps a bare pointer to it, from which
// PresentBeginDialog reads the instruction text, so the model has to live for as long as that can
// be called.
std::unique_ptr<BeginFirstTurnCurrentStatusVM> BeginFirstTurnCurrentStatus::Init(Live& live,
                                                                                 BeginFirstTurnState& state) {
    _live = &live;
    _state = &state;
    auto vm = std::make_unique<BeginFirstTurnCurrentStatusVM>(this, Bind([this] { PresentBeginDialog(); }),
                                                              Bind([this] { CloseDialogIfOpen(); }));
    _vm = vm.get();
    return vm;
}

// Closes an earlier dialog first, so a repeated call replaces it and two never compete for the one
// clock. Before Init has run, nothing opens.
void BeginFirstTurnCurrentStatus::PresentBeginDialog() {
    CloseDialogIfOpen();
    if (!_live || !_state || !_vm) {
        return;
    }
    // The instruction is read as the dialog is made, and the dialog holds it in a string of its
    // own: a later change to the view model does not reach a dialog that is already up.
    BeginFirstTurnDialog& dialog = MakeDialog<BeginFirstTurnDialog>(_live->GenericContainer(), _live->Stack(), *_live,
                                                                    *_state, _vm->InstructionLabel);
    dialog.StartDialog();
    const Rect rect = dialog.Owner().RectTransform().ScreenRect();
    const Vector2 position = dialog.Owner().RectTransform().AnchoredPosition();
    LoggingVM::Log("BeginFirstTurnDialog",
                   "Init rect=(x:{:.1f}, y:{:.1f}, width:{:.1f}, height:{:.1f}) pos=({:.1f}, {:.1f})", rect.X, rect.Y,
                   rect.Width, rect.Height, position.x, position.y);
    DialogOpt = dialog;
}

// Can be called with no dialog open. Clearing the handle afterwards keeps a second call from
// closing the same dialog twice.
void BeginFirstTurnCurrentStatus::CloseDialogIfOpen() {
    if (DialogOpt) {
        DialogOpt->CloseDialog();
    }
    DialogOpt = nullptr;
}

BeginFirstTurnDialog::BeginFirstTurnDialog(StackRef stack, Live& live, BeginFirstTurnState& state,
                                           std::string instructionLabel)
    : Dialog(std::move(stack)), _live(live), _state(&state), _instructionLabel(std::move(instructionLabel)) {
    IsModal = false;
}

void BeginFirstTurnDialog::Build() {
    DialogWindow(
        "Your first turn", Paragraph(HeaderLabel, RichTextUtility::Literal(_instructionLabel)),
        Row(Spacer(), Row().Named("TimerContainer").As(TimerContainer), Spacer()),
        Actions(IconButton(WikiBtn, "help_outline"), Spacer(), PrimaryButton(BeginBtn, "Begin").WithIcon("play_arrow")))
        .Width(kBeginDialogWidth)
        .Named("BeginFirstTurnDialog");
    // Only Begin ends it.
    CloseBtn->Owner().SetActive(false);
    BeginBtn->Clicked.Add([this] { BeginClicked(); });
    WikiBtn->Owner().Add<ExternalLinkButton>().Init(ZkUtility::WikiURL("Begin dialog"));

    // The clock of the first turn sits in the dialog until the turn begins.
    Object& timer = _live.FirstTurnTimer->Owner();
    // Parent and index are noted before the clock moves, since the move changes both.
    // GiveTimerBack and OnDestroy put it back from these two.
    _origTimerParent = timer.Parent();
    _origTimerIndex = timer.SiblingIndex();
    // A filled _timer means that the dialog still holds the clock. Whoever gives the clock back
    // empties it first, so it goes home once.
    _timer = timer;
    timer.SetParent(TimerContainer.Get());
    ForceLayoutPass();
}

// An empty _timer also marks a turn that has already begun: the first press empties it through
// GiveTimerBack, and a second press stops here, before the state is told again.
void BeginFirstTurnDialog::BeginClicked() {
    if (!_timer) {
        return;
    }
    Breadcrumb::Set("BeginClicked.start");
    Assert::Fatal(_state != nullptr, "_state is null");
    // The clock leaves before the state hears of the click. Should the dialog close as a result,
    // OnDestroy finds _timer empty and does not disturb the flight.
    GiveTimerBack();
    Breadcrumb::Set("BeginClicked.1");
    // The callback captures the live screen through a local reference, not the dialog's `this`,
    // and is bound to the screen's token, so it does not need the dialog to be there still when it
    // runs.
    Live& live = _live;
    _state->BeginClicked(live.Owner().Token().Bind([&live] { live.FadedOrders().Refresh(); }));
    Breadcrumb::Set("BeginClicked.end");
}

// Finds the landing place by trying it out: the clock goes home, a layout pass settles it, its
// position is read, and then it is lifted out again and set back to where it started. All of this
// happens within one call, before the tween begins.
void BeginFirstTurnDialog::GiveTimerBack() {
    Object* timer = std::exchange(_timer, nullptr).Get();
    if (!timer) {
        return;
    }
    const Vector3 from = timer->Transform().Position();
    timer->SetParent(_origTimerParent.Get());
    timer->SetSiblingIndex(_origTimerIndex);
    // Without a pass here the clock would not have been laid out in its old parent yet, and the
    // position read next would be no good as the end of the flight.
    ForceLayoutPass();
    const Vector3 to = timer->Transform().Position();
    // It flies over everything, on the screen's own object, which outlives the dialog.
    timer->SetParent(&_live.Owner(), true);
    // The screen's own layout could otherwise place the clock as one of its children and pull it
    // off its path.
    IgnoreLayout(*timer, true);
    LoggingVM::Log("BeginFirstTurnDialog", "Animating timer from " + Text(from) + " to " + Text(to));
    // Measuring left the clock at its destination, so it is returned to its place in the dialog
    // before it takes off.
    timer->Transform().SetPosition(from);
    timer->GetOrAdd<TimerFlight>().Fly(_live, from, to, _origTimerParent, _origTimerIndex);
}

// After a Begin, _timer is empty and only the base class has work to do. Otherwise the clock is
// put back without a flight, before the base class tears down the dialog that it sits in.
void BeginFirstTurnDialog::OnDestroy() {
    // Closed without a Begin: the clock goes straight home.
    if (Object* timer = std::exchange(_timer, nullptr).Get()) {
        timer->SetParent(_origTimerParent.Get());
        timer->SetSiblingIndex(_origTimerIndex);
    }
    Dialog::OnDestroy();
}

// Static.

void StaticCurrentStatus::Build() {
    Content(Column(Row(Subheading(TurnNumberLabel, "Turn 1"), Spacer()), Paragraph(Label, ""),
                   Row(Spacer(), SecondaryButton(GameSummaryBtn, "Game summary").WithIcon("emoji_events").Hidden(),
                       SecondaryButton(RedoBtn, "Redo").WithIcon("undo"),
                       SecondaryButton(TakeoverButton, "Take over").WithIcon("sports_esports")))
                .Gap(Theme::kItemGap)
                .Named("StaticCurrentStatus"));
}

std::unique_ptr<StaticCurrentStatusVM> StaticCurrentStatus::Init(Live& live, StaticState& state) {
    _live = &live;
    _state = &state;
    RedoBtn->Clicked.Add([this] {
        if (_state) {
            _state->RedoClicked();
        }
    });
    TakeoverButton->Clicked.Add([this] {
        if (_state) {
            _state->TakeOverFromAIClicked();
        }
    });
    GameSummaryBtn->Clicked.Add(state.Root, [this] { GameSummaryClicked(); });
    state.EnteredWith.Add(*this, [this](const GamePlayer* us) { EnterStateCB(us); });
    // The callbacks let the state set the label and show or hide the two buttons. The last one is
    // empty, as this view has nothing to do for it.
    return std::make_unique<StaticCurrentStatusVM>(this, Bind([this](const std::string& text) { SetLabel(text); }),
                                                   Bind([this](bool v) { SetRedoButtonVisible(v); }),
                                                   Bind([this](bool v) { SetTakeoverButtonVisible(v); }), [] {});
}

// Refreshes the turn number along with the text, and hides the paragraph when the text is empty so
// that it takes no room. A count of -1 reads "Distributing", 0 reads "Turn 1" and 4 reads "Turn
// 5", the turn after those already played.
void StaticCurrentStatus::SetLabel(const std::string& text) {
    Label->SetText(RichTextUtility::Literal(text));
    Label->Owner().SetActive(!text.empty());
    const int turns = _state ? _state->Root.Links.GameDetails().NumberOfTurns : 0;
    TurnNumberLabel->SetText(turns == -1 ? std::string("Distributing") : fmt::format("Turn {}", turns + 1));
}

void StaticCurrentStatus::SetRedoButtonVisible(bool visible) {
    RedoBtn->Owner().SetActive(visible);
}

void StaticCurrentStatus::SetTakeoverButtonVisible(bool visible) {
    TakeoverButton->Owner().SetActive(visible);
}

// A viewer who is not in the game comes as null and gets no summary button; nor does a player who
// was removed at the lobby.
void StaticCurrentStatus::EnterStateCB(const GamePlayer* us) {
    // The window at the end of the game, again, for a player whose part in it is over.
    GameSummaryBtn->Owner().SetActive(us && us->State != GamePlayerState::Playing &&
                                      !ZkUtility::RemovedAtLobby(us->State));
}

// Relies on _state, which Init sets before it wires the button.
void StaticCurrentStatus::GameSummaryClicked() {
    Open::GameSummary(_state->Root.Stack, _state->Root);
}

// Viewing a teammate's orders.

void ViewingTeammateOrdersCurrentStatus::Build() {
    Content(Row(Glyph("group"), Paragraph(Label, "").Share(), PrimaryButton(ResumeBtn, "Resume").WithIcon("undo"))
                .Named("ViewingTeammateOrdersCurrentStatus"));
}

std::unique_ptr<ViewingTeammateOrdersCurrentStatusVM> ViewingTeammateOrdersCurrentStatus::Init(
    Live&, ViewingTeammateOrdersState& state) {
    _state = &state;
    ResumeBtn->Clicked.Add([this] { ResumeClicked(); });
    // The name is looked up each time orders are shown, so the label follows when the player moves
    // from one teammate to another.
    state.OrdersShown.Add(*this, [this](PlayerIDType teammate) {
        if (_state) {
            Label->SetText(
                RichTextUtility::Literal("Viewing the orders of " + _state->Root.Links.PlayerName(teammate)));
        }
    });
    return std::make_unique<ViewingTeammateOrdersCurrentStatusVM>(this, [] {});
}

void ViewingTeammateOrdersCurrentStatus::ResumeClicked() {
    if (_state) {
        _state->ResumeClicked();
    }
}

}  // namespace quorvel
