#pragma once

#include "client/ui/navigation/screen.hpp"
#include "shared/protocol/levels/level_records.hpp"

namespace quorvel {

/// One game that a player saved on a level, for its creator to watch.
class SaveControl final : public engine::View {
public:
    SaveControl(SceneStack& stack, SavedGameInfo save, engine::Object& genericContainer);

    engine::ObjectRef PlayerContainer;
    engine::ButtonRef ViewBtn;

private:
    void Build() override;

    SceneStack& _stack;
    SavedGameInfo _save;
    engine::ObjectRef _genericContainer;
};

/// The page of one single-player level: its map and description, the bot, its state, creator and record holder,
/// everybody's and the player's attempts and wins, Play and Like; and for its creator the other versions, saved
/// games, who played it and how many turns the wins took.
class LevelDetailsScene final : public Screen {
public:
    static constexpr int kPlayLogsShown = 10;
    static constexpr float kBarWidth = 200;

    LevelDetailsScene(StackRef stack, TemplateIDType levelID, LevelDetails details, std::optional<LevelResults> yours);

    engine::LabelRef LevelNameLabel, AITypeLabel, StateLabel, AttemptsLabel, WinsLabel, LikesLabel, YourAttemptsLabel,
        YourWinsLabel, DescriptionLabel;
    engine::ObjectRef CreatorContainer, RecordHolderContainer, OtherVersionsPanel, SavesPanel, PlayLogPanel,
        WinFrequencyPanel, OtherVersionsContainer, SavesContainer, PlayLogContainer, WinFrequencyContainer;
    engine::ButtonRef PlayBtn, LikeBtn;
    engine::ImageRef MapImage;

    /// Loads the level and the player's results, and shows the page once both have come.
    static void Open(StackRef stack, TemplateIDType levelID);

    /// The width of a bar of the chart: `count` of `max` in 200, cut to whole, and never 0 for a count above 0.
    static int BarWidth(int count, int max);
    /// "1 attempt 0 wins".
    static std::string AttemptsWins(int attempts, int wins);
    bool Liked() const { return _liked; }

private:
    void Build() override;
    engine::Node Summary();
    engine::Node CreatorPanels();
    void PopulateCreatorInfo(const LevelDetailsForCreator& info);
    void CreatePlayLog(const PlayLog& log);
    void LikeClicked();

    TemplateIDType _levelID;
    LevelDetails _details;
    std::optional<LevelResults> _yours;
    bool _liked = false;
};

}  // namespace quorvel
