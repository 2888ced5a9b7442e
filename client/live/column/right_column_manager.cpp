#include "client/live/column/right_column_manager.hpp"

#include <algorithm>

#include "client/live/chat/live_chat.hpp"
#include "client/live/column/players_list_panel.hpp"
#include "client/live/live_screen.hpp"
#include "client/live/orders/orders_list_panel.hpp"
#include "client/live/panels/building_turn_status.hpp"
#include "client/live/panels/playing_status.hpp"
#include "client/ui/navigation/scene.hpp"
#include "client/ui/navigation/scene_controller.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/screen_metrics.hpp"
#include "engine/canvas/graphic.hpp"
#include "engine/layout/layout_pass.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"
#include "shared/viewmodels/live/live_vm.hpp"

namespace quorvel {

using namespace engine;

namespace {

constexpr std::string_view kLog = "RightColumnManager";
constexpr float kTabWidth = 28;
constexpr float kTabHeight = 44;
/// Between the panels, and between the column and the edge of the screen.
constexpr float kPanelGap = Theme::kItemGap;
/// The players never take more of the column than this share, or than leaves the orders `kOrdersRoom`, whichever is
/// more, so that the orders keep room for a few rows.
constexpr float kMostPlayersShare = 0.67f;
constexpr float kOrdersRoom = 200;

void SetLeft(RectTransform& rect, float left) {
    rect.SetOffsetMin({left, rect.OffsetMin().y});
}

void SetRight(RectTransform& rect, float right) {
    rect.SetOffsetMax({-right, rect.OffsetMax().y});
}

float Left(const Object& panel) {
    return panel.RectTransform().OffsetMin().x;
}

}  // namespace

void RightColumnManager::Build() {
    Content(Blank("RightColumn").Stretched());
    Object& column = Owner().Child(0);
    // The halves and the panels in them are placed by their anchors, not by a layout.
    OrdersListHalf = Blank("OrdersListHalf").AddTo(column);
    PlayersListHalf = Blank("PlayersListHalf").AddTo(column);
    // Each half is placed by `Split`, the players' from the bottom and the orders' over the rest.
    OrdersListHalf->RectTransform().SetAnchors({0, 0}, {1, 1});
    PlayersListHalf->RectTransform().SetAnchors({0, 0}, {1, 0});

    OrdersList = Blank("OrdersList").AddTo(*OrdersListHalf);
    PlayersList = Blank("PlayersList").AddTo(*PlayersListHalf);
    for (Object* panel : {OrdersList.Get(), PlayersList.Get()}) {
        panel->RectTransform().SetAnchors({0, 0}, {1, 1});
        panel->RectTransform().SetOffsets({0, 0}, {0, 0});
    }
    Embed<quorvel::OrdersListPanel>(OrdersListContent).Stretched().AddTo(*OrdersList);
    Embed<quorvel::PlayersListPanel>(PlayersListContent).Stretched().AddTo(*PlayersList);
    Tab(OrdersListCollapseButton, "OrdersListCollapseButton").AddTo(*OrdersList);
    Tab(PlayersListCollapseButton, "PlayersListCollapseButton").AddTo(*PlayersList);
}

Node RightColumnManager::Tab(ButtonRef& button, std::string name) {
    // It hangs off the panel's left edge, so that it stays in sight while the panel is away.
    return Row(Glyph("chevron_right").Tint(Theme::kStrongText))
        .Align(Alignment::MiddleCenter)
        .Background(Theme::kRaised)
        .Border(Theme::kStrongBorder)
        .Radius(Theme::kSmallRadius)
        .Clickable(button)
        .Width(kTabWidth)
        .Height(kTabHeight)
        .Named(std::move(name))
        .Pinned({0, 1}, {-kTabWidth - 2, -Theme::kItemGap});
}

float RightColumnManager::ColumnWidth() const {
    const float width = Owner().RectTransform().Width();
    return width > 0 ? width : kColumnWidth;
}

void RightColumnManager::Init(Live& root) {
    _root = &root;
    // A phone keeps its small screen for the map until the player asks.
    _ordersListExpanded = !Utility::IsPhone();
    _playersListExpanded = !Utility::IsPhone();
    OrdersListCollapseButton->Clicked.Add([this] { OrdersListCollapseClicked(); });
    PlayersListCollapseButton->Clicked.Add([this] { PlayersListCollapseClicked(); });
    if (LiveVM* vm = root.VM()) {
        PlayersListContent->Init(*vm);
    }
    PlayersListContent->WantedHeightChanged.Add(*this, [this] { SetVertical(false); });
    LoggingVM::Log(kLog, "Init.  Expanded={} ColunWidth={}", LoggingVM::Bool(_playersListExpanded), ColumnWidth());
    RefreshCamera();
    root.GetScene()->SceneActivatedEvent.Add(*this, [this](SceneAnimation) { SizeChanged("SceneActivated", 0); });
    _onPhone = Utility::IsPhone();
    ControllerOf(root.Stack()).ScreenSizeChanged.Add(*this, [this] {
        // A window that becomes a phone's gives its little room to the map, as a phone does from the start, and
        // one that grows out of it shows the lists again.
        if (const bool phone = Utility::IsPhone(); phone != _onPhone) {
            _onPhone = phone;
            _ordersListExpanded = !phone;
            _playersListExpanded = !phone;
        }
        if (_root && Owner().IsActiveInHierarchy()) {
            SizeChanged("ScreenSizeChanged", 0);
        }
    });
    SizeChanged("Init", 0);
}

void RightColumnManager::OrdersListCollapseClicked() {
    _ordersListExpanded = !_ordersListExpanded;
    SetHorizontal(*OrdersList, _ordersListExpanded, true);
    SetVertical(true);
    RefreshCamera();
}

void RightColumnManager::PlayersListCollapseClicked() {
    _playersListExpanded = !_playersListExpanded;
    SetHorizontal(*PlayersList, _playersListExpanded, true);
    SetVertical(true);
    RefreshCamera();
}

void RightColumnManager::PlaceHorizontally(Object& panel, float offset) {
    // Both edges move, so the width stays.
    SetLeft(panel.RectTransform(), offset);
    SetRight(panel.RectTransform(), -offset);
    PlaceTab(panel);
}

void RightColumnManager::PlaceTab(Object& panel) {
    // Beside an open neighbour the tab stays at the column's edge, clear of it; otherwise it goes with its panel.
    const bool orders = &panel == OrdersList.Get();
    const bool neighbourOpen = orders ? _playersListExpanded : _ordersListExpanded;
    ButtonRef& tab = orders ? OrdersListCollapseButton : PlayersListCollapseButton;
    if (!tab) {
        return;
    }
    engine::RectTransform& rect = tab->Owner().RectTransform();
    const float x = -kTabWidth - 2 - (neighbourOpen ? Left(panel) : 0);
    // The players reaching up to the top put their tab under that of the orders.
    const bool playersFull = !orders && _playersListExpanded && !_ordersListExpanded;
    const float y = playersFull ? -2 * Theme::kItemGap - kTabHeight : -Theme::kItemGap;
    rect.SetAnchoredPosition({x, y});
}

float RightColumnManager::EdgeGap() const {
    // The column stands a little in from the screen's edge, which a panel that is away goes beyond.
    if (!_root) {
        return 0;
    }
    const float gap =
        (_root->Owner().RectTransform().ScreenRect().XMax() - Owner().RectTransform().ScreenRect().XMax()) /
        UIScale::CanvasScale();
    return std::max(0.f, gap);
}

void RightColumnManager::SetHorizontal(Object& panel, bool open, bool animate) {
    const float target = open ? 0 : ColumnWidth() - PokeOutOffset + EdgeGap();
    const bool orders = &panel == OrdersList.Get();
    TweenRunnerZk& runner = orders ? _ordersListHorizontalTweenRunner : _playersListHorizontalTweenRunner;
    // What has slid away is put to sleep, all but its tab.
    Object& content = orders ? OrdersListContent->Owner() : PlayersListContent->Owner();
    const auto rest = [weak = ObjectRef(content), open] {
        if (weak) {
            weak->SetActive(open);
        }
    };
    if (open) {
        content.SetActive(true);
    }
    if (animate) {
        Tween slide = FloatTweenZk(OpenCloseTweenDuration, EaseType, Left(panel), target,
                                   [this, weak = ObjectRef(panel)](float offset) {
                                       if (weak) {
                                           PlaceHorizontally(*weak, offset);
                                           RefreshCamera();
                                       }
                                   });
        slide.OnFinish = rest;
        runner.StartTween(std::move(slide), this);
    } else {
        runner.Stop(false, false);
        PlaceHorizontally(panel, target);
        rest();
        RefreshCamera();
    }
    // The tab's chevron points the way the panel goes when it is clicked.
    OrdersListCollapseButton->Owner().GetInChildren<Icon>()->SetName(_ordersListExpanded ? "chevron_right"
                                                                                         : "chevron_left");
    PlayersListCollapseButton->Owner().GetInChildren<Icon>()->SetName(_playersListExpanded ? "chevron_right"
                                                                                           : "chevron_left");
    const bool expanded = _ordersListExpanded || _playersListExpanded;
    if (_root && _root->BuildingTurnCurrentStatus && _root->BuildingTurnCurrentStatus->PlayingContainer) {
        _root->BuildingTurnCurrentStatus->PlayingContainer->SetColumnOverMap(expanded && Utility::IsPhone());
    }
    if (_root && _root->ChatDrawer) {
        _root->ChatDrawer->RefreshRightColumn(expanded, ColumnWidth(), OpenCloseTweenDuration, EaseType, animate);
    }
    SetMagnfiyingPosition(expanded, animate);
}

void RightColumnManager::OnResized() {
    if (_root && PlayersListContent) {
        SetVertical(false);
    }
}

void RightColumnManager::Split() {
    // The layout pass can resize the column, which splits it again from within; the height is read after it, and
    // that inner split is left to this one, so that a height from before the pass is never applied last.
    if (_splitting || !PlayersListContent) {
        return;
    }
    _splitting = true;
    try {
        ForceLayoutPass();
    } catch (...) {
        _splitting = false;
        throw;
    }
    _splitting = false;
    const float column = Owner().RectTransform().Height();
    if (column <= 0) {
        return;
    }
    // A list a few pixels taller than two thirds, as at a small laptop's size, would scroll for those few: the orders
    // still have their few rows with the rest.
    const float most = std::max({0.f, column * kMostPlayersShare - kPanelGap / 2, column - kPanelGap - kOrdersRoom});
    _playersHeight = std::clamp(PlayersListContent->WantedHeight(), std::min(most, column / 3), most);
    // A short column still leaves the orders what they cannot do without, as long as the players keep theirs.
    if (OrdersListContent && OrdersListContent->Owner().ChildCount() > 0) {
        const float ordersLeast = MeasureOf(OrdersListContent->Owner().Child(0), kVertical).Min;
        const float playersLeast = PlayersListContent->Owner().ChildCount() > 0
                                       ? MeasureOf(PlayersListContent->Owner().Child(0), kVertical).Min
                                       : 0.f;
        _playersHeight = std::max(std::min(_playersHeight, column - kPanelGap - ordersLeast), playersLeast);
    }
    _ordersHeight = std::max(0.f, column - _playersHeight - kPanelGap);
    PlayersListHalf->RectTransform().SetOffsets({0, 0}, {0, _playersHeight});
    OrdersListHalf->RectTransform().SetOffsets({0, _playersHeight + kPanelGap}, {0, 0});
}

void RightColumnManager::SetVertical(bool animate) {
    Split();
    const bool playersFull = _playersListExpanded && !_ordersListExpanded;
    const bool ordersFull = _ordersListExpanded && !_playersListExpanded;
    // Each fills its own half, or reaches over the other one by its anchors.
    const float reach = _playersHeight + kPanelGap;
    const float ordersBottom = ordersFull && _ordersHeight > 0 ? -reach / _ordersHeight : 0.f;
    const float playersTop =
        playersFull && _playersHeight > 0 ? (_playersHeight + kPanelGap + _ordersHeight) / _playersHeight : 1.f;
    const auto setOrdersBottom = [this](float anchor) {
        if (OrdersList) {
            OrdersList->RectTransform().SetAnchorMin({0, anchor});
        }
    };
    const auto setPlayersTop = [this](float anchor) {
        if (PlayersList) {
            PlayersList->RectTransform().SetAnchorMax({1, anchor});
        }
    };
    if (animate) {
        _ordersListVerticalTweenRunner.StartTween(
            FloatTweenZk(OpenCloseTweenDuration, EaseType, OrdersList->RectTransform().AnchorMin().y, ordersBottom,
                         setOrdersBottom),
            this);
        _playersListVerticalTweenRunner.StartTween(
            FloatTweenZk(OpenCloseTweenDuration, EaseType, PlayersList->RectTransform().AnchorMax().y, playersTop,
                         setPlayersTop),
            this);
    } else {
        _ordersListVerticalTweenRunner.Stop(false, false);
        _playersListVerticalTweenRunner.Stop(false, false);
        setOrdersBottom(ordersBottom);
        setPlayersTop(playersTop);
    }
    PlaceTab(*OrdersList);
    PlaceTab(*PlayersList);
    // The tab of the panel that is away stays in sight over the one that is open.
    if (_ordersListExpanded != _playersListExpanded) {
        (_ordersListExpanded ? PlayersListHalf : OrdersListHalf)->SetAsLastSibling();
    }
}

float RightColumnManager::SlideFraction(const Object& panel) const {
    const float travel = panel.RectTransform().Width() - PokeOutOffset + EdgeGap();
    return travel > 0 ? std::clamp(Left(panel) / travel, 0.f, 1.f) : 0.f;
}

void RightColumnManager::RefreshCamera() {
    if (!_root || !OrdersList || !PlayersList) {
        return;
    }
    const float fraction = std::min(SlideFraction(*OrdersList), SlideFraction(*PlayersList));
    const float reserved = ColumnWidth() * (1 - fraction) * UIScale::CanvasScale();
    if (reserved != _reservedRightSpace) {
        _reservedRightSpace = reserved;
        _root->RefreshReservedSpace();
    }
}

void RightColumnManager::SetMagnfiyingPosition(bool expanded, bool animate) {
    if (!_root || !_root->MagnifyingButtonsContainer) {
        return;
    }
    // Clear of the panels and of the tabs that hang off their left edge, which the column's foot brings down beside
    // the buttons.
    const float target =
        (expanded ? 0 : ColumnWidth() - PokeOutOffset + EdgeGap()) - ColumnWidth() - EdgeGap() - kTabWidth - 2 - 5;
    Object& container = *_root->MagnifyingButtonsContainer;
    const auto place = [weak = ObjectRef(container)](float x) {
        if (weak) {
            engine::RectTransform& rect = weak->RectTransform();
            rect.SetAnchoredPosition({x, rect.AnchoredPosition().y});
        }
    };
    _magnifyingAnimation.Stop(false, false);
    if (animate) {
        _magnifyingAnimation.StartTween(FloatTweenZk(OpenCloseTweenDuration, EaseType,
                                                     container.RectTransform().AnchoredPosition().x, target, place),
                                        this);
    } else {
        place(target);
    }
}

void RightColumnManager::SizeChanged(const std::string& calledFrom, int retryCount) {
    if (!_root || !OrdersList || !PlayersList) {
        return;
    }
    const float rootWidth = _root->Owner().RectTransform().Width();
    const Object* chatParent = _root->ChatDrawer ? _root->ChatDrawer->Owner().Parent() : nullptr;
    const float chatParentWidth = chatParent ? chatParent->RectTransform().Width() : 0;
    LoggingVM::Log(kLog,
                   "SizeChanged gid={} calledFrom={} ColunWidth={} rootWidth={} screenWidth={} liveChatParentWidth={} "
                   "retryCount={}",
                   _root->VM() ? _root->VM()->Links.GameID.ToString() : std::string(), calledFrom, ColumnWidth(),
                   rootWidth, rootWidth * UIScale::CanvasScale(), chatParentWidth, retryCount);
    SetHorizontal(*PlayersList, _playersListExpanded, false);
    SetHorizontal(*OrdersList, _ordersListExpanded, false);
    SetVertical(false);
    RefreshCamera();

    if (rootWidth != 0 && chatParentWidth / rootWidth >= 0.8f) {
        return;
    }
    if (retryCount >= 50) {
        LoggingVM::Log(kLog, "Giving up on trying to layout");
        return;
    }
    const int wait = retryCount <= 10 ? 100 : retryCount <= 20 ? 200 : 1000;
    TimerVM::Delay("RightColumnManagerLayout", wait,
                   Owner().Token().Bind([this, retryCount] { SizeChanged("width too small", retryCount + 1); }));
}

}  // namespace quorvel
