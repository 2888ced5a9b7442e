#pragma once

#include "client/ui/navigation/scene_controller.hpp"
#include "engine/ui/view.hpp"

namespace quorvel {

class StackTabs;

/// What surrounds every screen: the strip of tabs, and the room left for the device's notches and a banner advert.
class AppFrame final : public engine::View {
public:
    /// Makes the canvas, with one tab whose stack has not been started.
    static AppFrame& Create();

    void CloseAllSceneControllersExcept(SceneController& kept);

private:
    void Build() override;
    void RefreshStackTabs();
    void RefreshAdAndSafeSpace();
    void SetTopSpaceReservedForAds(float pixels);

    engine::ObjectRef _stackTabsContainer;
    engine::ObjectRef _sceneControllersContainer;
    engine::Handle<StackTabs> _stackTabs;
    float _topSpaceReservedForAds = 0;
};

}  // namespace quorvel
