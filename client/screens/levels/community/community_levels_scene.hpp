#pragma once

#include <functional>

#include "client/ui/navigation/screen.hpp"
#include "client/ui/tables/paging.hpp"
#include "shared/protocol/levels/level_records.hpp"

namespace quorvel {

/// The single-player levels that players have published, 25 to a page from the server, newest, most liked or
/// hardest first; with the ways to a random level, the liked and recently played ones, and the player's own.
class CommunityLevelsScene final : public Screen {
public:
    static constexpr int NumPerPage = 25;

    explicit CommunityLevelsScene(StackRef stack);

    engine::ObjectRef GamesContainer;
    engine::Handle<Paging> PagingContainer;
    engine::ButtonRef SortBtn, MyLevelsBtn, RandomLevelBtn, LikedLevelsBtn, PlayedLevelsBtn;
    int Offset = 0;

    static void Open(StackRef stack);

    void Refresh(std::function<void()> contOpt);
    void SortClicked();
    void RandomLevelsClicked();
    LevelsSort Sort() const { return _sort; }

private:
    void Build() override;
    void SceneActivated(SceneAnimation) override;

    LevelsSort _sort = LevelsSort::Newest;
    bool _pagerBuilt = false;
    bool _firstActivation = true;
};

/// The levels that the player liked, or played lately.
class CommunityLevelsSubScene final : public Screen {
public:
    CommunityLevelsSubScene(StackRef stack, bool likedLevels);

    engine::ObjectRef GamesContainer;
    engine::Handle<Paging> PagingContainer;
    engine::ButtonRef RefreshBtn;

    static void Open(StackRef stack, bool likedLevels);

    void Refresh(std::function<void()> contOpt);

private:
    void Build() override;

    bool _likedLevels;
    std::vector<LevelInfo> _levels;
};

}  // namespace quorvel
