/*
 * Lays out a row of tab buttons over a pager of pages, and slides that pager open and shut by
 * animating the height of the clipped container around it. Build creates the buttons and empty
 * pages; Init then connects them to the session screen and must run before any call that reads
 * `_root`. Most requests go through SetActive, which picks the page, opens the panel if needed and
 * then updates the markers. `_isOpen` and `_isOpenHalfHeight` hold the state being slid towards,
 * while the container's preferred height holds the state on screen. Each height change also
 * updates the space that the scene reserves at its bottom.
 */
#include "client/idle/tabs/kelv_tabs.hpp"

#include <algorithm>

#include "client/idle/session/kelv_red_numbers.hpp"
#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/startup/kelv_main.hpp"
#include "client/idle/tabs/kelv_tab_body.hpp"
#include "client/platform/logging/logging.hpp"
#include "client/ui/navigation/scene.hpp"
#include "client/ui/navigation/scene_controller.hpp"
#include "client/ui/utility/screen_metrics.hpp"
#include "client/ui/widgets/sliding_tabs.hpp"
#include "engine/canvas/graphic.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/layout/layout_element.hpp"
#include "engine/layout/layout_pass.hpp"
#include "engine/platform/window.hpp"
#include "engine/scene/object.hpp"
#include "engine/scene/stage.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/content.hpp"
#include "engine/ui/inputs.hpp"
#include "engine/ui/theme.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/idle/assets/market.hpp"
#include "shared/idle/assets/mine.hpp"
#include "shared/idle/assets/smelter_or_crafter.hpp"
#include "shared/idle/levels/kelv_level.hpp"
#include "shared/idle/session/kelv_session.hpp"

namespace quorvel {
namespace {

using namespace engine;

constexpr auto kTabsArea = "KelvTabs";
constexpr float kSlideSeconds = 0.2f;
constexpr float kPortraitCap = 400;
constexpr float kLandscapeCap = 300;
constexpr float kLeastOpenSize = 200;
/// The red numbers sit on the corner of their buttons.
constexpr float kRedNumberSize = 18;
/// Below this width every tab's label with its icon would not fit on one line.
constexpr float kLeastWidthForLabels = 720;
/// The chosen tab's marker is a thin bar, which takes no room from the tab's icon and label.
constexpr float kSelectedMarkerHeight = 3;

struct TabsState {
    std::optional<float> ForceOpenSize;
};

/// A narrow bar's tab shows its icon over this short name, in place of the two side by side.
constexpr float kStackedNameSize = 11;

/// A tab button, with its selected marker beneath and, for the tabs that count upgrades, a red number. Its name shows
/// beside its icon where the bar has room, and its short name beneath it where it has not.
Node TabCell(ButtonRef& button, ObjectRef& selected, ObjectRef& bar, std::string icon, std::string label,
             std::string shortLabel, ObjectRef* numberContainer = nullptr, LabelRef* number = nullptr) {
    const Node tab = TabButton(button, std::move(label)).WithIcon(icon);
    // Both layouts live in the same button: the icon with its label, and this column, hidden at
    // first. ShowLabelsForScreen finds the column by the name "Stacked", so the two must change
    // together.
    Column(Glyph(icon), Caption(std::move(shortLabel)).FontSize(kStackedNameSize).MaxLines(1))
        .Gap(0)
        .Centered()
        .Named("Stacked")
        .Hidden()
        .AddTo(tab.Get());
    Node cell = Column(tab, Blank("Selected")
                                .Height(kSelectedMarkerHeight)
                                .Background(Theme::kAccent)
                                .Radius(Theme::kSmallRadius)
                                .Hidden()
                                .As(selected))
                    .Gap(0);
    // Only tabs that count upgrades pass a container, and they must pass `number` with it, because
    // it is dereferenced here.
    if (numberContainer) {
        cell = Overlay(cell, Row(Caption(*number, "0").FontSize(Theme::kBadgeType.Size).Bold().Tint(Theme::kOnDanger))
                                 .Centered()
                                 .Size(kRedNumberSize)
                                 .Background(Theme::kDangerFill)
                                 .Radius(Theme::kPillRadius)
                                 .Pinned({1, 1}, {-2, -2})
                                 .Hidden()
                                 .Named("RedNumber")
                                 .As(*numberContainer));
    }
    // `bar` refers to the outermost node, so switching it off hides the button, its marker and its
    // red number together.
    return Node(cell).Named(button ? "Bar" : "Bar").As(bar);
}

}  // namespace

KelvTabs::KelvTabs() = default;
KelvTabs::~KelvTabs() = default;

// Returned by reference so that callers can set or clear it. While it holds a value, OpenOrClose
// uses it in place of any other opening size.
std::optional<float>& KelvTabs::ForceOpenSize() {
    return RunState<TabsState>().ForceOpenSize;
}

void KelvTabs::Build() {
    Node buttons =
        Row(TabCell(ArmyCampsBtn, ArmyCampsBtnSelected, ArmyCampsBar, "fort", "Camps", "Camps",
                    &ArmyCampNumberContainer, &ArmyCampNumber),
            TabCell(MinesBtn, MinesBtnSelected, MinesBar, "hardware", "Mines", "Mines", &MinesNumberContainer,
                    &MinesNumber),
            TabCell(ResourcesOreBtn, ResourcesOreBtnSelected, ResourcesOreBar, "landscape", "Ore", "Ore"),
            TabCell(ResourcesItemsBtn, ResourcesItemsBtnSelected, ResourcesItemsBar, "inventory_2", "Items", "Items"),
            TabCell(SmeltersBtn, SmeltersBtnSelected, SmeltersBar, "local_fire_department", "Smelters", "Smelt"),
            TabCell(TechTreeBtn, TechTreeBtnSelected, TechTreeBar, "account_tree", "Techs", "Techs",
                    &TechTreeNumberContainer, &TechTreeNumber),
            TabCell(IAPBtn, IAPBtnSelected, IAPBar, "bolt", "Powers", "Powers"),
            TabCell(APBtn, APBtnSelected, APBar, "auto_awesome", "Advancements", "Advance", &APNumberContainer,
                    &APNumber),
            TabCell(DebugBtn, DebugBtnSelected, DebugBar, "bug_report", "Debug", "Debug"), Spacer(),
            IconButton(CloseTabsBtn, "expand_more"))
            .Gap(Theme::kTightGap)
            .Padding(Theme::kItemGap, 0)
            .Named("TabButtons")
            .As(TabButtonsRow);
    Node pager = Blank("BottomTabContents").Stretched().With<HorizontalSlidingTabs2>();
    // The container starts at height 0, so the panel begins shut, and it clips because the pager
    // inside is normally taller than it during a slide.
    Content(Column(buttons, Blank("BottomTabContentsContainer").Height(0).Clipped().As(BottomTabContentsContainer))
                .Gap(0)
                .Background(Theme::kBar)
                .Named("KelvTabs"));
    // The pager joins the tree only after Content, because it needs the container that the layout
    // above has bound to BottomTabContentsContainer.
    Object& pagerObject = pager.AddTo(*BottomTabContentsContainer);
    BottomTabContents = pagerObject.Require<HorizontalSlidingTabs2>();
    BottomTabContents->Duration = kSlideSeconds;
    // Names go by position while the body references below go by tab index constant, so this order
    // has to match the constants.
    static constexpr std::array<const char*, TabCount> kPageNames = {
        "InspectBody",  "ArmyCampsBody", "MinesBody", "ResourcesOreBody", "ResourcesItemsBody",
        "SmeltersBody", "TechTreeBody",  "IAPBody",   "APBody",           "DebugBody"};
    for (int index = 0; index < TabCount; ++index) {
        Pages[index] = Blank(kPageNames[index]).Stretched().AddTo(pagerObject);
    }
    InspectBody = Pages[InspectTabIndex];
    ArmyCampsBody = Pages[ArmyCampsTabIndex];
    MinesBody = Pages[MinesTabIndex];
    ResourcesOreBody = Pages[OreTabIndex];
    ResourcesItemsBody = Pages[ItemsTabIndex];
    SmeltersBody = Pages[SmeltersTabIndex];
    TechTreeBody = Pages[TechTreeTabIndex];
    IAPBody = Pages[IAPTabIndex];
    APBody = Pages[APTabIndex];
    DebugBody = Pages[DebugTabIndex];
}

// Expects Build to have run and the root to have its session and player already, since
// RefreshVisibility reads both before this returns.
void KelvTabs::Init(StackRef stack, KelvSessionScene& root) {
    _stack = std::move(stack);
    _root = &root;
    SetPreferredHeight(0);
    // `_isOpen` turns false as soon as closing begins, so a second tap during the slide does
    // nothing.
    CloseTabsBtn->Clicked.Add(*this, [this] {
        if (_isOpen) {
            OpenOrClose(false);
        }
    });
    CloseTabsBtn->Owner().SetActive(false);
    // The pager starts on the inspect page, the one page without a button in the row.
    BottomTabContents->Init(InspectTabIndex);
    // The pages are laid out at an opening height from the start, so that none is squeezed while the panel is shut.
    BottomTabContents->Owner().RectTransform().Place(kVertical, 0, ComputedOpenSize());
    // The loop skips the inspect tab, which has no button. Tapping the tab already on show does
    // not close the panel; at half height it grows to full size.
    for (int index = ArmyCampsTabIndex; index < TabCount; ++index) {
        ButtonOf(index)->Clicked.Add(*this, [this, index] { SetActive(index); });
    }
    DebugBtn->Owner().SetActive(KelvMain::DebugMode());
    DebugBar->SetActive(KelvMain::DebugMode());
    // Labels are set before the space is reserved, because they change the padding and so the
    // height of the button row that RefreshReserveSpace measures. The resize handler keeps the
    // same order.
    ShowLabelsForScreen();
    ControllerOf(_stack).ScreenSizeChanged.Add(*this, [this] {
        ShowLabelsForScreen();
        RefreshReserveSpace();
    });
    RefreshVisibility();
    RefreshReserveSpace();
}

void KelvTabs::ShowLabelsForScreen() {
    // A phone held upright, or any window as narrow, has room for each icon over its short name alone, and the
    // window may become one or stop being one at any time.
    const float width = static_cast<float>(Owner().Stage().Screen().Size.x) / UIScale::CanvasScale();
    // Width is in canvas units, not pixels: a 1440-pixel window at scale 2 counts as 720 and just
    // fits the labels, while 1400 pixels count as 700 and get the stacked form. A phone in
    // portrait is stacked whatever its width.
    const bool beside = !Utility::IsPhonePortrait() && width >= kLeastWidthForLabels;
    for (int index = ArmyCampsTabIndex; index < TabCount; ++index) {
        if (Button* button = ButtonOf(index)) {
            // Exactly one of the two layouts is left showing. Children that are neither the
            // stacked column nor a label or icon keep their state.
            for (Object* part : button->Owner().Children()) {
                if (part->Name() == "Stacked") {
                    part->SetActive(!beside);
                } else if (part->Get<Label>() || part->Get<Icon>()) {
                    part->SetActive(beside);
                }
            }
            // Stacked, every tab and the close button keep to one line, however many tabs the level shows.
            Node(button->Owner())
                .Padding(beside ? Theme::kControlPadding : Theme::kDenseGap,
                         beside ? Theme::kItemGap : Theme::kTightGap);
        }
    }
    Node(*TabButtonsRow).Gap(beside ? Theme::kTightGap : 0);
}

// Tabs appear with the assets that give them a use. A mine brings the mines and ore tabs; a
// smelter, crafter or market brings the smelters and items tabs.
void KelvTabs::RefreshVisibility() {
    const KelvSessionPlayer& player = *_root->SessionPlayer;
    // Starting from the remembered flags keeps a tab in place after the player loses the last
    // asset that brought it, for instance in a battle.
    bool hasMine = _hasMineInPast;
    bool hasSmelter = _hasSmelterInPast;
    for (const auto& asset : Values(player.AssetsOwned)) {
        hasMine = hasMine || dynamic_cast<const KelvAssetMine*>(asset.get());
        hasSmelter = hasSmelter || dynamic_cast<const KelvAssetSmelterOrCrafter*>(asset.get()) ||
                     dynamic_cast<const KelvAssetMarket*>(asset.get());
    }
    MinesBar->SetActive(hasMine);
    ResourcesOreBar->SetActive(hasMine);
    // The tech tree needs a mine and also a level that defines at least one tech.
    TechTreeBar->SetActive(hasMine && !_root->Session->Level().Techs.empty());
    SmeltersBar->SetActive(hasSmelter);
    ResourcesItemsBar->SetActive(hasSmelter);
    _hasMineInPast = _hasMineInPast || hasMine;
    _hasSmelterInPast = _hasSmelterInPast || hasSmelter;
}

void KelvTabs::SetActive(int index, Cont contOpt, std::optional<float> atThisHeightIfOpening) {
    // The page changes before the panel opens, and the pager is told whether the panel was open
    // before this call. RefreshSelected comes last because it reads both the new page and the new
    // open state.
    BottomTabContents->SetActive(index, _isOpen);
    OpenIfClosed(std::move(contOpt), atThisHeightIfOpening);
    RefreshSelected();
}

// A panel open at full size stays as it is, whatever height is asked for. One open at half height
// stays so if a height is given, but grows to full size if none is. A shut panel opens at the
// given height, or at full size without one.
void KelvTabs::OpenIfClosed(Cont contOpt, std::optional<float> atThisHeightIfOpening) {
    if (_isOpen && (atThisHeightIfOpening || !_isOpenHalfHeight)) {
        // No slide is needed, so the continuation runs at once, before SetActive has refreshed the
        // markers.
        if (contOpt) {
            contOpt();
        }
    } else if (_isOpen) {
        OpenOrClose(true, std::move(contOpt));
    } else {
        OpenOrClose(true, std::move(contOpt), atThisHeightIfOpening);
    }
}

// The continuation runs either way: after the closing slide, or immediately if the panel is
// already shut.
void KelvTabs::CloseIfOpen(Cont contOpt) {
    if (_isOpen) {
        OpenOrClose(false, std::move(contOpt));
    } else if (contOpt) {
        contOpt();
    }
}

float KelvTabs::OpenSizeFor(float screenHeight, bool landscape) {
    // Half the screen less 35, at least 200 and at most the cap. A height of 600 gives 265; in
    // portrait 1000 gives 465, cut to 400; 300 gives 115, raised to 200.
    return std::min(landscape ? kLandscapeCap : kPortraitCap, std::max(kLeastOpenSize, screenHeight * 0.5f - 35));
}

float KelvTabs::ComputedOpenSize() const {
    // Measures the session screen's own rectangle, so the size is in the same layout units as the
    // heights set on the panel.
    return OpenSizeFor(_root->Owner().RectTransform().LocalRect().Height, Utility::IsLandscape());
}

// Also serves to resize an open panel, as when OpenIfClosed takes it from half height to full.
void KelvTabs::OpenOrClose(bool open, Cont contOpt, std::optional<float> atThisHeightIfOpening) {
    if (_root->InspectBody) {
        _root->InspectBody->DestroyArrowsIfPresent();
    }
    // The flags change before the slide starts, so code that runs during it already sees the state
    // being headed for.
    _isOpen = open;
    _isOpenHalfHeight = open && atThisHeightIfOpening.has_value();
    // Closing clears the markers here. For opening, SetActive refreshes them after this returns.
    if (!open) {
        RefreshSelected();
    }
    CloseTabsBtn->Owner().SetActive(open);
    // A forced size wins over a requested height, which wins over the computed one. When closing,
    // the size only places the pager, since the slide ends at 0.
    const float size = ForceOpenSize()         ? *ForceOpenSize()
                       : atThisHeightIfOpening ? *atThisHeightIfOpening
                                               : ComputedOpenSize();
    Logging::Log(kTabsArea, "Open={} openSize={}", open ? "True" : "False", size);
    // The pager hangs from the top of the panel at the height it opens to, so that while the panel slides the top
    // of the page shows and its bottom is what the panel clips; once open, the two are the same height.
    BottomTabContents->Owner().RectTransform().Place(kVertical, 0, size);
    // Starting from the present height lets a slide be reversed midway: a closing panel caught at
    // 150 reopens from 150 rather than jumping to 0 first.
    const float start = CurrentHeight();
    const float end = open ? size : 0;
    // The reserved space follows every step, so the scene above keeps pace with the moving panel.
    Tween slide = FloatTweenZk(kSlideSeconds, EaseType::EaseOutQuad, start, end, [this](float value) {
        SetPreferredHeight(value);
        RefreshReserveSpace();
    });
    // The exact end height and its reserved space are set before the continuation runs, so a
    // highlight acts on a panel at its final size.
    slide.OnFinish = [this, end, cont = std::move(contOpt)] {
        SetPreferredHeight(end);
        RefreshReserveSpace();
        if (cont) {
            cont();
        }
    };
    // A slide that is still running ends first, its continuation included; the new one starts from where the
    // height was read.
    _tweenRunner.StartTween(std::move(slide), this, true, false);
}

// This layout element is also where CurrentHeight reads from, so the height should be changed only
// through here.
void KelvTabs::SetPreferredHeight(float height) {
    BottomTabContentsContainer->GetOrAdd<LayoutElement>().SetFixed(kVertical, height);
}

// Reads the height that was asked for, not the laid-out one, so it is right even before the next
// layout pass. A missing element or a height not above zero counts as 0.
float KelvTabs::CurrentHeight() const {
    const LayoutElement* element = BottomTabContentsContainer->Get<LayoutElement>();
    return element && element->Height().Preferred > 0 ? element->Height().Preferred : 0;
}

void KelvTabs::RefreshReserveSpace() {
    // There may be no scene yet, or no longer; then there is nothing to reserve space in.
    const ScenePtr& scene = _root->GetScene();
    if (!scene) {
        return;
    }
    // The row of tab buttons as it is laid out on this screen, and the open page beneath it.
    ForceLayoutPass();
    const float buttons = TabButtonsRow->RectTransform().Size().y;
    // Layout units are turned back into screen pixels: a page of 300 and a row of 50 at scale 2
    // reserve 700.
    scene->ReservedSpace.Bottom = (CurrentHeight() + buttons) * UIScale::CanvasScale();
    scene->RefreshReserve();
}

int KelvTabs::CurrentIndex() const {
    return BottomTabContents->ActiveChild();
}

// A shut panel still keeps its last page as the pager's active child, so the index alone does not
// tell whether the player sees that page.
bool KelvTabs::OpenOn(int index) const {
    return _isOpen && CurrentIndex() == index;
}

// Runs on each SetActive, even for the tab already showing, so activation calls can repeat for one
// tab and must bear it.
void KelvTabs::RefreshSelected() {
    const int t = CurrentIndex();
    if (_isOpen) {
        KelvSessionRedNumberManager* numbers = _root->RedNumbers.get();
        // Of the bodies, only those of the tech tree, IAP and AP tabs are told here that they are
        // shown. The manager and the bodies are each checked, as any may be absent.
        switch (t) {
            case ArmyCampsTabIndex:
                if (numbers) {
                    numbers->ArmyCampsTabActivated();
                }
                break;
            case MinesTabIndex:
                if (numbers) {
                    numbers->MinesTabActivated();
                }
                break;
            case TechTreeTabIndex:
                if (_root->TechTreeBody) {
                    _root->TechTreeBody->Activated();
                }
                if (numbers) {
                    numbers->TechsTabActivated();
                }
                break;
            case IAPTabIndex:
                if (_root->IAPBody) {
                    _root->IAPBody->Activated();
                }
                break;
            case APTabIndex:
                if (_root->APBody) {
                    _root->APBody->Activated();
                }
                if (numbers) {
                    numbers->APTabActivated();
                }
                break;
            default: break;
        }
    }
    // Positions match the tab indexes. The inspect tab has no marker, so its slot is null and the
    // loop below starts after it; with that page open, no tab looks chosen.
    const std::array<ObjectRef*, TabCount> markers = {nullptr,
                                                      &ArmyCampsBtnSelected,
                                                      &MinesBtnSelected,
                                                      &ResourcesOreBtnSelected,
                                                      &ResourcesItemsBtnSelected,
                                                      &SmeltersBtnSelected,
                                                      &TechTreeBtnSelected,
                                                      &IAPBtnSelected,
                                                      &APBtnSelected,
                                                      &DebugBtnSelected};
    for (int index = ArmyCampsTabIndex; index < TabCount; ++index) {
        // Requiring `_isOpen` clears every marker when the panel shuts, although the pager still
        // has an active page.
        const bool selected = _isOpen && t == index;
        (*markers[index])->SetActive(selected);
        ButtonOf(index)->SetSelected(selected);
    }
}

// The list is scrolled before the tab opens, so it slides into view already at its top.
void KelvTabs::OpenArmyCampsTab(bool scrollToTop) {
    if (scrollToTop && _root->ArmyCampsBody) {
        _root->ArmyCampsBody->ScrollToTop();
    }
    SetActive(ArmyCampsTabIndex);
}

void KelvTabs::OpenInspectTab() {
    // The inspect page asks for its own height, which makes the panel count as half open. A panel
    // already open keeps its present height.
    SetActive(InspectTabIndex, {}, InspectOpenSize);
}

namespace {

/// Runs the body's highlight once the panel is open, while both still exist.
template <class Asset>
KelvTabs::Cont HighlightLater(Handle<KelvTabBody> body, Asset& asset, void (KelvTabBody::*highlight)(Asset&)) {
    // The highlight runs when the slide ends, or at once if none is needed. The body is therefore
    // tested at that moment, not when the lambda is made, which also covers a tab that has no
    // body.
    return [body, &asset, highlight] {
        if (body) {
            (body.Get()->*highlight)(asset);
        }
    };
}

}  // namespace

// Army camps, mercenary camps and hospitals share one tab and body, so these three differ only in
// the method they pass on.
void KelvTabs::HighlightArmyCamp(KelvAssetArmyCamp& camp) {
    SetActive(ArmyCampsTabIndex, HighlightLater(_root->ArmyCampsBody, camp, &KelvTabBody::HighlightArmyCamp));
}

void KelvTabs::HighlightMercenaryCamp(KelvAssetMercenaryCamp& camp) {
    SetActive(ArmyCampsTabIndex, HighlightLater(_root->ArmyCampsBody, camp, &KelvTabBody::HighlightMercenaryCamp));
}

void KelvTabs::HighlightHospital(KelvAssetHospital& hospital) {
    SetActive(ArmyCampsTabIndex, HighlightLater(_root->ArmyCampsBody, hospital, &KelvTabBody::HighlightHospital));
}

void KelvTabs::HighlightMine(KelvAssetMine& mine) {
    SetActive(MinesTabIndex, HighlightLater(_root->MinesBody, mine, &KelvTabBody::HighlightMine));
}

void KelvTabs::HighlightMarket(KelvAssetMarket& market) {
    // Markets are rows of the items tab, although owning one also brings up the smelters tab.
    SetActive(ItemsTabIndex, HighlightLater(_root->ItemsTabBody, market, &KelvTabBody::HighlightMarket));
}

void KelvTabs::HighlightSmelterOrCrafter(KelvAssetSmelterOrCrafter& asset) {
    SetActive(SmeltersTabIndex,
              HighlightLater(_root->SmeltersAndCraftersBody, asset, &KelvTabBody::HighlightSmelterOrCrafter));
}

// Gives null for the inspect tab and for any unknown index. Init and RefreshSelected use the
// result unchecked from ArmyCampsTabIndex up, so a new tab needs a case here as well as its page
// name and marker.
Button* KelvTabs::ButtonOf(int index) const {
    switch (index) {
        case ArmyCampsTabIndex: return ArmyCampsBtn.Get();
        case MinesTabIndex: return MinesBtn.Get();
        case OreTabIndex: return ResourcesOreBtn.Get();
        case ItemsTabIndex: return ResourcesItemsBtn.Get();
        case SmeltersTabIndex: return SmeltersBtn.Get();
        case TechTreeTabIndex: return TechTreeBtn.Get();
        case IAPTabIndex: return IAPBtn.Get();
        case APTabIndex: return APBtn.Get();
        case DebugTabIndex: return DebugBtn.Get();
        default: return nullptr;
    }
}

}  // namespace quorvel
