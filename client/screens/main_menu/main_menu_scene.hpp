#pragma once

#include "client/ui/navigation/screen.hpp"

namespace quorvel {

class HorizontalSlidingTabs2;
class MultiPlayerTab;
class SinglePlayerTab;
class CommunityTab;

/// The bottom screen of every tab of the main game: the single-player, multi-player and community pages side by
/// side, and the way into the Idle mode.
class MainMenuScene final : public Screen {
public:
    explicit MainMenuScene(StackRef stack);

    engine::ButtonRef SinglePlayerBtn, MultiPlayerBtn, CommunityBtn;
    engine::Handle<SinglePlayerTab> SinglePlayerContents;
    engine::Handle<MultiPlayerTab> MultiPlayerContents;
    engine::Handle<CommunityTab> CommunityContents;
    engine::Handle<HorizontalSlidingTabs2> MainContainer;
    engine::ObjectRef KelvContainer;
    engine::ButtonRef KelvBtn;

    void SetActive(engine::Object& contents);
    void RefreshSelected(const engine::Object& contents);
    void Refresh();

private:
    void Build() override;
    void SceneActivated(SceneAnimation animation) override;
    void Loaded();
};

}  // namespace quorvel
