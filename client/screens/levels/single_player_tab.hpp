#pragma once

#include <optional>
#include <vector>

#include "client/ui/widgets/sliding_tabs.hpp"
#include "engine/ui/view.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/protocol/levels/level_results.hpp"

namespace quorvel {

class SceneStack;
class SinglePlayerTab;
class GoldStarInfo;

/// The contents of one station on the level path: the level's map in a frame coloured by how the player stands
/// with it, a star once it is won, a lock while it is locked.
class LevelOnPath final : public engine::View {
public:
    LevelOnPath(SceneStack& stack, SinglePlayerTab& tab, TemplateIDType levelID, int position);

    engine::PanelRef Frame;
    engine::ImageRef Thumbnail;
    engine::ObjectRef LockedImage, MapPlaceholder;
    engine::ObjectRef StarContainer;
    engine::ObjectRef FilledStarImage, UnfilledStarImage;
    engine::ObjectRef RequiresInternetIcon;
    /// Beside the icon: that the level is held online, and whether it can be fetched.
    engine::LabelRef RequiresInternetLabel;
    engine::IconRef RequiresInternetGlyph;
    engine::LabelRef NameLabel;
    /// What a gold star asks, or how it was earned.
    engine::LabelRef GoldStarLabel;

    TemplateIDType LevelID() const { return _levelID; }
    bool IsUnlocked() const { return _isUnlocked; }
    void Refresh(const SPEData& data);

private:
    void Build() override;
    void Clicked();
    void ShowGoldStarInfo();
    void CloseGoldStarInfo();

    SceneStack& _stack;
    engine::Handle<SinglePlayerTab> _parent;
    TemplateIDType _levelID;
    int _position;
    bool _isUnlocked = false;
    bool _isGoldStar = false;
    int _wonInTurns = -1;
    engine::Handle<GoldStarInfo> _goldStarInfoOpt;
};

/// What a player is told on pointing at a star: how fast they won, and how fast earns the gold star.
class GoldStarInfo final : public engine::View {
public:
    explicit GoldStarInfo(std::string text) : _text(std::move(text)) {}

    static std::string Text(int wonInTurns, int goldStarTurns, bool isGoldStar);
    /// The line under a station: empty for a level without a gold star.
    static std::string Target(int goldStarTurns, bool isGoldStar);

private:
    void Build() override;

    std::string _text;
};

/// The first page of the main menu: the levels as stations on a long path, from the tutorial through the campaign to
/// the community's levels, with the player's tally and the ways into custom games and community levels.
class SinglePlayerTab final : public engine::View, public ITabActivated {
public:
    explicit SinglePlayerTab(SceneStack& stack) : _stack(stack) {}

    engine::LabelRef TallyText;
    engine::ButtonRef CreateSPGameBtn, CommunityLevelsBtn;
    engine::ScrollViewRef ScrollView;
    engine::ObjectRef LevelsContainer;

    /// Builds the path on its first call, then shows the player's standing on every station.
    void Refresh();
    void TabActivated() override;
    /// Adds the stations of the levels that do not ship with the game; once only.
    void CheckAddNonBuiltInLevels();

    const std::vector<engine::Handle<LevelOnPath>>& Stations() const { return _levels; }
    bool AddedNonBuiltIn() const { return _addedNonBuiltIn; }
    SceneStack& Stack() const { return _stack; }

private:
    void Build() override;
    void FirstRefresh();
    void AddStation(TemplateIDType levelID);
    void CheckRefreshLevelsCache();

    SceneStack& _stack;
    std::vector<engine::Handle<LevelOnPath>> _levels;
    bool _initialized = false;
    bool _addedNonBuiltIn = false;
};

}  // namespace quorvel
