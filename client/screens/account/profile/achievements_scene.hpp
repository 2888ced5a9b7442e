#pragma once

#include "client/ui/navigation/screen.hpp"
#include "shared/protocol/achievements/achievement_records.hpp"

namespace quorvel {

/// The achievements a player has earned and, on one's own, the next ones worth aiming for.
class AchievementsScene final : public Screen {
public:
    AchievementsScene(StackRef stack, PlayerIDType playerID);

    static constexpr int kOwnLimit = 15;

    engine::LabelRef HeaderLabel, EarnedHeader, UnearnedHeader;
    engine::ObjectRef TopEarnedAchievementsContainer, TopUnearnedAchievementsContainer, UnearnedContainer;
    engine::ButtonRef ShowAllEarnedBtn;

    /// Loads them and pushes the screen; a failure shows nothing.
    static void Open(StackRef stack, PlayerIDType playerID);

    void InitUnearned();
    void InitEarned();

private:
    void Build() override;
    bool IsOwn() const;

    PlayerIDType _playerID;
    GetAchievementsReturn _player;
};

}  // namespace quorvel
