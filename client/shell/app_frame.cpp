#include "client/shell/app_frame.hpp"

#include "client/platform/adverts/ads_manager.hpp"
#include "client/platform/application/debug_switches.hpp"
#include "client/shell/display_options.hpp"
#include "client/shell/stack_tabs.hpp"
#include "client/ui/docking/dockable_panel.hpp"
#include "client/ui/navigation/shell_hooks.hpp"
#include "client/ui/screen_kit.hpp"
#include "engine/canvas/canvas.hpp"
#include "shared/foundation/core/logging.hpp"

namespace quorvel {

using namespace engine;

namespace {

/// A developer can pretend that the device has a notch.
float Reserved(std::string_view setting, float actual) {
    const JsonValue* pretended = DebugSettings::Find(setting);
    return pretended ? static_cast<float>(JsonValueUtility::AsIntOrThrow(*pretended, setting)) : actual;
}

}  // namespace

AppFrame& AppFrame::Create() {
    return CreateView<AppFrame>(&Canvas::Create("Application").Owner());
}

void AppFrame::CloseAllSceneControllersExcept(SceneController& kept) {
    if (_stackTabs) {
        _stackTabs->CloseAllExcept(kept);
    }
}

void AppFrame::Build() {
    Content(Column(Column().Hidden().As(_stackTabsContainer), Blank("Tabs").GrowHeight().As(_sceneControllersContainer))
                .Gap(0));
    SceneControllers::Create(*_sceneControllersContainer);

    Shell().TabsChanged.Add(*this, [this] { RefreshStackTabs(); });
    Shell().ScreenLayoutChanged.Add(*this, [this] { RefreshAdAndSafeSpace(); });
    App().SignInChanged.Add(*this, [this] { RefreshStackTabs(); });
    AdsManager::Installed().TopSpaceReservedForAds.Add(*this,
                                                       [this](float pixels) { SetTopSpaceReservedForAds(pixels); });
    RefreshAdAndSafeSpace();
}

void AppFrame::RefreshStackTabs() {
    const bool enabled = DisplayOptions::StackTabsEnabled();
    if (enabled && _stackTabs) {
        _stackTabs->Refresh();
    } else if (enabled) {
        _stackTabs = CreateView<StackTabs>(&*_stackTabsContainer, *_sceneControllersContainer);
    } else if (_stackTabs) {
        _stackTabs->CloseAllExcept(SceneControllers::Last());
        _stackTabsContainer->DestroyChildren();
    }
    _stackTabsContainer->SetActive(enabled);
}

void AppFrame::RefreshAdAndSafeSpace() {
    const Canvas& canvas = Owner().Parent()->Require<Canvas>();
    const Insets unsafe = canvas.UnsafeInsets();
    const float adSize = _topSpaceReservedForAds / canvas.ScaleFactor();
    Insets insets{.Left = Reserved("ReservedLeft", unsafe.Left),
                  .Right = Reserved("ReservedRight", unsafe.Right),
                  .Top = Reserved("ReservedTop", unsafe.Top),
                  .Bottom = Reserved("ReservedBottom", unsafe.Bottom)};
    LoggingVM::Log("SceneController", "RefreshAdAndSafeSpace left={} right={} top={} bottom={} adSize={} scale={}",
                   insets.Left, insets.Right, insets.Top, insets.Bottom, adSize, canvas.ScaleFactor());
    insets.Top += adSize;
    Owner().RectTransform().Stretch(insets);
}

void AppFrame::SetTopSpaceReservedForAds(float pixels) {
    if (std::exchange(_topSpaceReservedForAds, pixels) != pixels) {
        RefreshAdAndSafeSpace();
        SceneControllers::Last().DockablePanels().Refresh();
    }
}

}  // namespace quorvel
