#pragma once

#include <memory>

#include "engine/ui/view.hpp"

namespace quorvel {

class Live;
class WatchingLatestTurnCurrentStatusVM;
class WatchingLatestTurnState;

/// The turn that has just been played: watch or pause it, step through its orders, show them all, or skip it.
class WatchingLatestTurnCurrentStatus final : public engine::View {
public:
    engine::LabelRef WatchingHeader;
    engine::ButtonRef PauseResumeBtn;
    engine::ButtonRef NextOrderBtn;
    engine::ButtonRef PrevOrderBtn;
    engine::ButtonRef ShowAllBtn;
    engine::ButtonRef SkipBtn;

    std::unique_ptr<WatchingLatestTurnCurrentStatusVM> Init(Live& live, WatchingLatestTurnState& state);
    /// Reveals every order of the turn at once; Skip then reads "Done".
    void ShowAllClicked();
    void SetPlayButtonText(bool playing, bool isStartOfTurn);
    void EnablePrevOrderBtn(bool enabled);

private:
    void Build() override;

    WatchingLatestTurnState* _state = nullptr;
};

}  // namespace quorvel
