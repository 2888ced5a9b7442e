#pragma once

#include "client/ui/navigation/screen.hpp"
#include "shared/protocol/games/lobby_records.hpp"

namespace quorvel {

/// Where a player types the invite code that was given to them. A code whose game exists opens its lobby and joins
/// it; a code whose game is still to be made waits for it.
class GameInviteCodeScene final : public Screen {
public:
    explicit GameInviteCodeScene(StackRef stack);

    engine::InputFieldRef CodeBox;
    engine::ButtonRef SubmitBtn;

    void Submit();

private:
    void Build() override;
};

/// Asks the server every 3 seconds whether the code's game has been made, for as long as the screen stands.
class GameInviteCodeWaitScene final : public Screen {
public:
    static constexpr int kPollMilliseconds = 3000;

    GameInviteCodeWaitScene(StackRef stack, GameInviteCode code);

    engine::LabelRef CodeLabel;
    engine::ButtonRef CancelBtn;

    const GameInviteCode& Code() const { return _code; }

private:
    void Build() override;
    void ArmPoll();
    void Poll();

    GameInviteCode _code;
    bool _cancelled = false;
};

}  // namespace quorvel
