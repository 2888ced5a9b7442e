/*
 * Lays out the history panel and keeps its texts, slider and choosers in step with the history
 * state. Control runs in a circle: buttons and slider call the state, and the view model's
 * callbacks bring the new position back to the Update methods, which write the heading, the date,
 * the thumb and the choosers. _updatingSlider breaks that circle, so that a thumb moved by code is
 * not taken for one moved by the user. Slider positions depend on the game: with manual
 * distribution, position 0 is the distribution and everything else moves up by one.
 */
#include "client/live/panels/history_status.hpp"

#include "client/live/live_screen.hpp"
#include "client/live/panels/history_choosers.hpp"
#include "client/platform/application/device.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/input_helpers.hpp"
#include "client/ui/widgets/slider_helpers.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/model/game/game_turn.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/states/current_status.hpp"
#include "shared/viewmodels/live/states/history_state.hpp"

namespace quorvel {

using namespace engine;

namespace {

constexpr Color kTickColor = Theme::kText;
/// Enough for a letter or a turn's number.
constexpr float kTickLabelWidth = 36;

}  // namespace

// The blank row is one gap shorter than the ticks because the column already puts a gap between
// the slider and the row. Together they make up the ticks' full height.
void HistoryCurrentStatus::Build() {
    Content(
        Column(Row(Subheading(HistoryInfoLabel, "History").Share(),
                   SecondaryButton(PlayButton, "Play").WithIcon("play_arrow").Small(),
                   IconButton(ExitHistoryBtn, "close")),
               Row(Caption(TurnDateLabel, "").Share(), SecondaryButton(ViewPicksButton, "View picks").Small(),
                   SecondaryButton(ViewPerspectiveButton, "Perspective: All").Small())
                   .Gap(Theme::kItemGap),
               SliderBar(HistorySlider, 0, 1, 1),
               // The lettered ticks hang under the slider.
               Blank("SliderTickSpace").Height(SliderTickMarks::kHeight - Theme::kItemGap),
               Row(IconButton(FirstTurnButton, "first_page"), IconButton(PrevTurnButton, "keyboard_double_arrow_left"),
                   IconButton(PrevOrderButton, "chevron_left"), Spacer(), IconButton(NextOrderButton, "chevron_right"),
                   IconButton(NextTurnButton, "keyboard_double_arrow_right"), IconButton(LastTurnButton, "last_page")))
            .Gap(Theme::kItemGap)
            .Named("HistoryCurrentStatus"));
}

// Hands the caller a view model whose callbacks drive this panel, then wires the controls to the
// state. Leaving the state reuses UpdateFinal, so the panel goes back to its look for the present,
// with both choosers hidden.
std::unique_ptr<HistoryCurrentStatusVM> HistoryCurrentStatus::Init(Live& live, HistoryState& state) {
    _live = &live;
    // Set before the slider calls below, since without a state UpdateMaxTurns returns at once and
    // MaxPosition gives 0.
    _state = &state;
    auto vm = std::make_unique<HistoryCurrentStatusVM>(
        this, HistoryCurrentStatusVM::Callbacks{.ClearState = Bind([this] { ClearState(); }),
                                                .AreOrdersHidden = [] { return false; },
                                                .UpdateDistributionState = Bind([this] { UpdateDistributionState(); }),
                                                .UpdateGameStartState = Bind([this] { UpdateGameStart(); }),
                                                .UpdateFinalState = Bind([this] { UpdateFinal(); }),
                                                .UpdateTurn = Bind([this](const GameTurn& turn) { UpdateTurn(turn); }),
                                                .SetPlayButtonLabel = Bind([this](const std::string& label) {
                                                    PlayButton->SetText(RichTextUtility::Literal(label));
                                                    // The icon is chosen by the label's exact text, so
                                                    // the wording "Stop" matters here: any other label
                                                    // gets the play arrow.
                                                    PlayButton->SetIcon(label == "Stop" ? "stop" : "play_arrow");
                                                }),
                                                .LeaveState = Bind([this] { UpdateFinal(); }),
                                                .Dispose = [] {}});

    LiveVM& root = state.Root;
    ExitHistoryBtn->Clicked.Add([&root] { root.ChangeToInitialState(); });
    UpdateMaxTurns();
    SetSliderValue(static_cast<float>(MaxPosition()));
    FirstTurnButton->Clicked.Add([&state] { state.FirstTurnClick(); });
    LastTurnButton->Clicked.Add([&state] { state.LastTurnClick(); });
    PlayButton->Clicked.Add([&state] { state.PlayPauseClick(); });
    PrevTurnButton->Clicked.Add([&state] { state.PrevTurnClick(); });
    PrevOrderButton->Clicked.Add([&state] { state.PrevOrderClick(); });
    NextTurnButton->Clicked.Add([&state] { state.NextTurnClick(); });
    NextOrderButton->Clicked.Add([&state] { state.NextOrderClick(); });
    HistorySlider->SetWholeNumbers(true);
    HistorySlider->ValueChanged.Add([this](float value) { SliderChanged(value); });
    ViewPicksButton->Clicked.Add(root, [this, &root] { HistoryChoosers::ViewPicksClicked(*this, root); });
    ViewPerspectiveButton->Clicked.Add(root, [this, &root] { HistoryChoosers::ViewPerspectiveClicked(*this, root); });
    // Both choosers start hidden, and the Update methods bring them out at the positions where
    // they apply.
    ShowChoosers(false, false);
    HistoryChoosers::RefreshPerspectiveLabel(*this, root);
    // While a turn plays back, the screen stays awake.
    root.PlayingChanged.Add(*this, [](bool playing) { Utility::SuspendScreenTimeout(playing); });
    return vm;
}

bool HistoryCurrentStatus::ManualDistribution() const {
    return _state && !_state->Root.Links.Settings->AutomaticTerritoryDistribution;
}

// Positions count from 0, so 6 visible turns give a last position of 5. No visible turns, or no
// state yet, gives 0 instead of a negative end to the range.
int HistoryCurrentStatus::MaxPosition() const {
    return _state ? std::max(0, _state->NumVisibleTurns() - 1) : 0;
}

void HistoryCurrentStatus::UpdateMaxTurns() {
    if (!_state) {
        return;
    }
    // Setting the range can move the thumb to fit, and the flag keeps SliderChanged from sending
    // that on as a jump to another turn.
    _updatingSlider = true;
    HistorySlider->SetRange(0, static_cast<float>(MaxPosition()));
    _updatingSlider = false;
    PmqExtenz::SetSliderTicks(
        *HistorySlider, true, 10, 16, [this](int position) { return TickLabel(position); }, kTickColor);
    if (SliderTickMarks* ticks = HistorySlider->Owner().GetInChildren<SliderTickMarks>()) {
        ticks->MostLabelWidth = kTickLabelWidth;
    }
    if (!_state->IsCurrent()) {
        SetSliderValue(static_cast<float>(MaxPosition()));
    }
}

std::string HistoryCurrentStatus::TickLabel(int position) const {
    // The last position is tested first, so it reads "e" even where it is also the distribution,
    // the start or a numbered turn.
    if (position == MaxPosition()) {
        return "e";
    }
    if (ManualDistribution()) {
        // Position 2 is turn 1 here, because the distribution and the start take 0 and 1. Without
        // manual distribution, position 1 is turn 1.
        return position == 0 ? "d" : position == 1 ? "s" : std::to_string(position - 1);
    }
    return position == 0 ? "s" : std::to_string(position);
}

void HistoryCurrentStatus::SetSliderValue(float value) {
    _updatingSlider = true;
    try {
        HistorySlider->SetValueSilently(value);
    } catch (...) {
        // The flag is cleared on a throw as well, or SliderChanged would ignore the user from then
        // on.
        _updatingSlider = false;
        throw;
    }
    _updatingSlider = false;
}

void HistoryCurrentStatus::SliderChanged(float value) {
    // Moves made by code are dropped here, and so are the user's while a wait dialog is up.
    if (_updatingSlider || !_state || WaitDialogVM::IsActive(_state->Root.Stack)) {
        return;
    }
    // The slider is set to whole numbers, so the cast cuts nothing off.
    const int position = static_cast<int>(value);
    // The state counts the start as 0 in both kinds of game, which puts the distribution at -1.
    // With manual distribution, positions 0, 1 and 2 become -1, 0 and 1.
    _state->SetByTurnCounter(ManualDistribution() ? position - 1 : position);
}

void HistoryCurrentStatus::ClearState() {
    HistoryInfoLabel->SetText("History");
    TurnDateLabel->SetText("");
    SetSliderValue(static_cast<float>(MaxPosition()));
    ShowChoosers(false, false);
}

void HistoryCurrentStatus::ShowChoosers(bool picks, bool perspective) {
    ViewPicksButton->Owner().SetActive(picks);
    ViewPerspectiveButton->Owner().SetActive(perspective);
    // The perspective may have changed while the button was hidden, so its label is refreshed each
    // time it is shown.
    if (perspective && _state) {
        HistoryChoosers::RefreshPerspectiveLabel(*this, _state->Root);
    }
}

void HistoryCurrentStatus::UpdateDistributionState() {
    HistoryInfoLabel->SetText("History: Territory Distribution");
    TurnDateLabel->SetText("");
    SetSliderValue(0);
    ViewPicksButton->SetText("View picks");
    ShowChoosers(true, false);
    // A viewer who plays in the game sees their own picks first. No callback is passed, so the
    // button keeps reading "View picks" until a player is chosen from the prompt. For other
    // viewers nothing is requested.
    if (const GamePlayer* us = _state ? _state->Root.Links.Us() : nullptr) {
        _state->ShowPlayersPicks(us->ID());
    }
}

void HistoryCurrentStatus::UpdateGameStart() {
    if (!_state) {
        return;
    }
    HistoryInfoLabel->SetText("History: Game Start");
    TurnDateLabel->SetText(ToString(_state->Root.Links.GameDetails().Started.ToLocalTime()));
    // The start comes after the distribution when there is one, and is otherwise the first
    // position.
    SetSliderValue(ManualDistribution() ? 1.f : 0.f);
    ShowChoosers(false, _state->Root.Links.IsFinished());
}

void HistoryCurrentStatus::UpdateTurn(const GameTurn& turn) {
    if (!_state) {
        return;
    }
    // TurnNumber counts from 0, so the first turn is shown as "Turn 1".
    HistoryInfoLabel->SetText(
        fmt::format("Turn {} of {}", turn.TurnNumber + 1, _state->Root.Links.GameDetails().NumberOfTurns));
    TurnDateLabel->SetText(ToString(turn.TurnTime.ToLocalTime()));
    // The first turn, number 0, stands at position 2 after the distribution and the start, or at 1
    // when there is only the start. This has to stay in step with TickLabel and SliderChanged.
    SetSliderValue(static_cast<float>(turn.TurnNumber + (ManualDistribution() ? 2 : 1)));
    ShowChoosers(false, _state->Root.Links.IsFinished());
    UpdateMaxTurns();
}

void HistoryCurrentStatus::UpdateFinal() {
    HistoryInfoLabel->SetText("History: Current");
    TurnDateLabel->SetText("");
    SetSliderValue(static_cast<float>(MaxPosition()));
    ShowChoosers(false, false);
}

}  // namespace quorvel
