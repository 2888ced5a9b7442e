#pragma once

#include <array>
#include <functional>
#include <optional>

#include "client/ui/animation/tween.hpp"
#include "engine/scene/handle.hpp"
#include "engine/ui/refs.hpp"
#include "engine/ui/view.hpp"
#include "shared/viewmodels/facades/scene_stack_vm.hpp"

namespace quorvel {

class HorizontalSlidingTabs2;
class KelvAssetArmyCamp;
class KelvAssetHospital;
class KelvAssetMarket;
class KelvAssetMercenaryCamp;
class KelvAssetMine;
class KelvAssetSmelterOrCrafter;
class KelvSessionScene;

/// The bottom panel of the Idle session screen: a row of tab buttons, a pager with one page per tab and a close
/// button. It starts closed; choosing a tab slides it open, and the room that the map keeps free at the bottom
/// follows its height as it moves.
class KelvTabs final : public engine::View {
public:
    static constexpr int InspectTabIndex = 0;
    static constexpr int ArmyCampsTabIndex = 1;
    static constexpr int MinesTabIndex = 2;
    static constexpr int OreTabIndex = 3;
    static constexpr int ItemsTabIndex = 4;
    static constexpr int SmeltersTabIndex = 5;
    static constexpr int TechTreeTabIndex = 6;
    static constexpr int IAPTabIndex = 7;
    static constexpr int APTabIndex = 8;
    static constexpr int DebugTabIndex = 9;
    static constexpr int TabCount = 10;
    /// The height at which a tapped territory or bonus opens the inspect tab.
    static constexpr float InspectOpenSize = 170;

    using Cont = std::function<void()>;

    KelvTabs();
    ~KelvTabs() override;

    engine::ButtonRef CloseTabsBtn;
    engine::ObjectRef BottomTabContentsContainer, TabButtonsRow;
    engine::Handle<HorizontalSlidingTabs2> BottomTabContents;

    engine::ButtonRef ArmyCampsBtn, MinesBtn, ResourcesOreBtn, ResourcesItemsBtn, SmeltersBtn, TechTreeBtn, IAPBtn,
        APBtn, DebugBtn;
    engine::ObjectRef ArmyCampsBtnSelected, MinesBtnSelected, ResourcesOreBtnSelected, ResourcesItemsBtnSelected,
        SmeltersBtnSelected, TechTreeBtnSelected, IAPBtnSelected, APBtnSelected, DebugBtnSelected;
    engine::ObjectRef ArmyCampsBar, MinesBar, ResourcesOreBar, ResourcesItemsBar, SmeltersBar, TechTreeBar, IAPBar,
        APBar, DebugBar;
    /// The pages, by tab index; the screen builds each tab's body on its page.
    std::array<engine::ObjectRef, TabCount> Pages;
    engine::ObjectRef InspectBody, ArmyCampsBody, MinesBody, ResourcesOreBody, ResourcesItemsBody, SmeltersBody,
        TechTreeBody, IAPBody, APBody, DebugBody;
    /// The red numbers over the army camps, mines, tech tree and advancements buttons.
    engine::ObjectRef ArmyCampNumberContainer, MinesNumberContainer, TechTreeNumberContainer, APNumberContainer;
    engine::LabelRef ArmyCampNumber, MinesNumber, TechTreeNumber, APNumber;

    /// Replaces every opening height when set; the debug menu sets it.
    static std::optional<float>& ForceOpenSize();

    void Init(StackRef stack, KelvSessionScene& root);
    void RefreshVisibility();
    void SetActive(int index, Cont contOpt = {}, std::optional<float> atThisHeightIfOpening = std::nullopt);
    void OpenIfClosed(Cont contOpt = {}, std::optional<float> atThisHeightIfOpening = std::nullopt);
    void CloseIfOpen(Cont contOpt = {});
    void OpenOrClose(bool open, Cont contOpt = {}, std::optional<float> atThisHeightIfOpening = std::nullopt);
    void RefreshSelected();
    void RefreshReserveSpace();
    void OpenArmyCampsTab(bool scrollToTop);
    void OpenInspectTab();

    void HighlightArmyCamp(KelvAssetArmyCamp& camp);
    void HighlightMercenaryCamp(KelvAssetMercenaryCamp& camp);
    void HighlightHospital(KelvAssetHospital& hospital);
    void HighlightMine(KelvAssetMine& mine);
    void HighlightMarket(KelvAssetMarket& market);
    void HighlightSmelterOrCrafter(KelvAssetSmelterOrCrafter& asset);

    bool InspectTabIsOpenAndVisible() const { return OpenOn(InspectTabIndex); }
    bool ArmyCampTabIsOpenAndVisible() const { return OpenOn(ArmyCampsTabIndex); }
    bool MinesTabIsOpenAndVisible() const { return OpenOn(MinesTabIndex); }
    bool OreTabIsOpenAndVisible() const { return OpenOn(OreTabIndex); }
    bool TechsTabIsOpenAndVisible() const { return OpenOn(TechTreeTabIndex); }

    bool IsOpen() const { return _isOpen; }
    bool IsOpenHalfHeight() const { return _isOpenHalfHeight; }
    /// The pager's current tab.
    int CurrentIndex() const;
    /// The panel's visible height now, in canvas units.
    float CurrentHeight() const;
    /// The height that an opening without a given height takes now.
    float ComputedOpenSize() const;
    /// The button of a tab, or null for the inspect tab.
    engine::Button* ButtonOf(int index) const;
    /// The opening height without a given one, for a screen of height `screenHeight`.
    static float OpenSizeFor(float screenHeight, bool landscape);

private:
    void Build() override;
    bool OpenOn(int index) const;
    void SetPreferredHeight(float height);
    void ShowLabelsForScreen();

    StackRef _stack;
    KelvSessionScene* _root = nullptr;
    bool _isOpen = false;
    bool _isOpenHalfHeight = false;
    TweenRunnerZk _tweenRunner;
    bool _hasMineInPast = false;
    bool _hasSmelterInPast = false;
};

}  // namespace quorvel
