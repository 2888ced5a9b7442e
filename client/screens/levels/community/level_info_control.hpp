#pragma once

#include "client/ui/navigation/screen.hpp"
#include "shared/protocol/levels/level_records.hpp"

namespace quorvel {

/// One level in a list: its name, map, creator, record holder, the player's own result, likes and win rate, its
/// setting icons, and the buttons to play it and to read about it.
class LevelInfoControl final : public engine::View {
public:
    LevelInfoControl(SceneStack& stack, LevelInfo level, bool showWinsAttemptsAndLikes);

    engine::LabelRef GameNameLabel, NumLikesLabel, WinPercentageLabel, CompletedInTurnsLabel;
    engine::ObjectRef SettingsIconsContainer, StatsContainer, CreatorContainer, RecordHolderContainer, CheckImage;
    engine::ButtonRef PlayBtn, InfoBtn;
    engine::ImageRef MapThumbnail;

    /// "46%": the share of attempts that were won, in whole percent, 0% while nobody has tried.
    static std::string WinPercentage(int wins, int attempts);
    /// " in 12 turns", " in 1 turn".
    static std::string InTurns(int turns);

    void PlayClicked();
    void InfoClicked();

private:
    void Build() override;

    SceneStack& _stack;
    LevelInfo _level;
    bool _showWinsAttemptsAndLikes;
};

/// Runs `then` for a player with an account, and otherwise asks for one first, then runs it.
void RequireAccountForCommunityLevels(StackRef stack, const std::string& forAnalytics, std::function<void()> then);

}  // namespace quorvel
