/*
 * Builds the playback controls for the latest turn and connects them to the state that plays it.
 * Clicks go out to the state, and the play status comes back through the two bound callbacks given
 * to the view model, which set the texts and enable stepping back. Init needs the buttons that
 * Build creates, so it has to come after it.
 */
#include "client/live/panels/watching_status.hpp"

#include "client/ui/screen_kit.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/states/current_status.hpp"
#include "shared/viewmodels/live/states/watching_latest_turn_state.hpp"

namespace quorvel {

using namespace engine;

void WatchingLatestTurnCurrentStatus::Build() {
    Content(Column(Row(Subheading(WatchingHeader, "Watch Turn").Share(),
                       SecondaryButton(ShowAllBtn, "Show all").WithIcon("visibility").Small(),
                       SecondaryButton(SkipBtn, "Skip").WithIcon("fast_forward").Small()),
                   Row(IconButton(PrevOrderBtn, "skip_previous"), Spacer(),
                       PrimaryButton(PauseResumeBtn, "Watch").WithIcon("play_arrow"), Spacer(),
                       IconButton(NextOrderBtn, "skip_next")))
                .Gap(Theme::kItemGap)
                .Named("WatchingLatestTurnCurrentStatus"));
}

// The click handlers hold the state by reference and _state is a plain pointer, so the state must
// outlive their use. The caller owns the returned view model.
std::unique_ptr<WatchingLatestTurnCurrentStatusVM> WatchingLatestTurnCurrentStatus::Init(
    Live&, WatchingLatestTurnState& state) {
    _state = &state;
    PauseResumeBtn->Clicked.Add([&state] { state.WatchTurnClick(); });
    NextOrderBtn->Clicked.Add([&state] { state.NextOrderClick(); });
    PrevOrderBtn->Clicked.Add([&state] { state.PrevOrderClick(); });
    ShowAllBtn->Clicked.Add([this] { ShowAllClicked(); });
    SkipBtn->Clicked.Add([&state] { state.SkipToEndClick(); });
    return std::make_unique<WatchingLatestTurnCurrentStatusVM>(
        this, state, Bind([this](bool playing, bool isStartOfTurn) { SetPlayButtonText(playing, isStartOfTurn); }),
        Bind([this](bool enabled) { EnablePrevOrderBtn(enabled); }), [] {});
}

void WatchingLatestTurnCurrentStatus::ShowAllClicked() {
    if (_state) {
        _state->SelectAllClick();
        SkipBtn->SetText("Done");
    }
}

// Playing outranks the start of the turn: (true, true) reads "Pause", (false, true) "Watch" and
// (false, false) "Resume".
void WatchingLatestTurnCurrentStatus::SetPlayButtonText(bool playing, bool isStartOfTurn) {
    PauseResumeBtn->SetText(playing ? "Pause" : isStartOfTurn ? "Watch" : "Resume");
    PauseResumeBtn->SetIcon(playing ? "pause" : "play_arrow");
    // At the start of a turn this takes back the "Done" that ShowAllClicked left. Without a state
    // there is no turn number to read, so both texts stay.
    if (isStartOfTurn && _state) {
        SkipBtn->SetText("Skip");
        WatchingHeader->SetText(fmt::format("Watch Turn {}", _state->Root.Links.GameDetails().NumberOfTurns));
    }
}

void WatchingLatestTurnCurrentStatus::EnablePrevOrderBtn(bool enabled) {
    PrevOrderBtn->SetInteractable(enabled);
}

}  // namespace quorvel
