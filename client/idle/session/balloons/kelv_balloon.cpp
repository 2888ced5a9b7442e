#include "client/idle/session/balloons/kelv_balloon.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "client/ui/screen_kit.hpp"
#include "engine/canvas/canvas.hpp"
#include "engine/layout/fitters.hpp"
#include "engine/layout/linear_layout_group.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"

namespace quorvel {

using namespace engine;

namespace {
constexpr float kBalloonWidth = 300;
constexpr float kArrowSize = 22;
/// The picture at the head of a balloon: an asset's or a find's.
constexpr float kPictureSize = 35;
/// How far a pointer's tip stands out of the balloon's edge: half the diagonal of the turned square.
constexpr float kTipOut = kArrowSize * 0.7071f;
constexpr int kFadeDelayMs = 6000;
constexpr float kFadeSeconds = 1;
/// A balloon that gives way looks again this often for room to open.
constexpr int kWaitMs = 250;

/// Where a child of the container stands at its full size, in the container's units: one that is opening is still
/// scaled down.
Rect FullRect(const Object& child) {
    return child.RectTransform().LocalRect().Moved(Vector2(child.Transform().LocalPosition()));
}

bool Inside(const Rect& area, const Rect& rect) {
    return rect.X >= area.X && rect.Y >= area.Y && rect.XMax() <= area.XMax() && rect.YMax() <= area.YMax();
}

/// The arrows to point with, the one asked for first, then those pointing the same way, then the others.
std::array<KelvBalloon::Arrow, 5> ArrowsToTry(KelvBalloon::Arrow asked) {
    using enum KelvBalloon::Arrow;
    switch (asked) {
        case LeftDown: return {LeftDown, MidDown, RightDown, TopLeftUp, TopRightUp};
        case RightDown: return {RightDown, MidDown, LeftDown, TopRightUp, TopLeftUp};
        case TopLeftUp: return {TopLeftUp, TopRightUp, LeftDown, MidDown, RightDown};
        case TopRightUp: return {TopRightUp, TopLeftUp, RightDown, MidDown, LeftDown};
        case MidDown:
        case None: break;
    }
    return {MidDown, LeftDown, RightDown, TopLeftUp, TopRightUp};
}

/// Where along the balloon's edge each pointer sits: x from the left, y 0 at the foot and 1 at the top.
Vector2 ArrowAnchor(KelvBalloon::Arrow arrow) {
    switch (arrow) {
        case KelvBalloon::Arrow::LeftDown: return {0.15f, 0};
        case KelvBalloon::Arrow::MidDown: return {0.5f, 0};
        case KelvBalloon::Arrow::RightDown: return {0.85f, 0};
        case KelvBalloon::Arrow::TopRightUp: return {0.85f, 1};
        case KelvBalloon::Arrow::TopLeftUp: return {0.15f, 1};
        case KelvBalloon::Arrow::None: break;
    }
    return {0.5f, 0.5f};
}
}  // namespace

KelvBalloon::KelvBalloon(StackRef stack) : Dialog(std::move(stack)) {
    IsModal = false;
}

KelvBalloon& KelvBalloon::Create(Object& parent, StackRef stack) {
    return MakeDialog<KelvBalloon>(parent, std::move(stack));
}

void KelvBalloon::Build() {
    auto arrow = [](ObjectRef& member, Arrow which) {
        const Node node = Blank("Arrow")
                              .Size(kArrowSize)
                              .Background(Theme::kBalloon)
                              .Radius(Theme::kSmallRadius)
                              .Pinned(ArrowAnchor(which));
        node.Get().Transform().SetLocalAngle(45);
        return node.As(member);
    };
    // The pointers come first, so that the text is drawn over their inner halves.
    Column(arrow(LeftDownArrow, Arrow::LeftDown), arrow(MidDownArrow, Arrow::MidDown),
           arrow(RightDownArrow, Arrow::RightDown), arrow(TopRightUpArrow, Arrow::TopRightUp),
           arrow(TopLeftUpArrow, Arrow::TopLeftUp),
           Row(Blank("IconContainer").Size(kPictureSize).As(IconContainer),
               Subheading(Header, "").Tint(Theme::kOnBalloon).Grow())
               .Gap(Theme::kItemGap),
           Paragraph(Label, "").Plain().Tint(Theme::kOnBalloon), Column().Gap(Theme::kTightGap).As(Additional),
           Row(Spacer(), GhostButton(CloseBtn, "Close").Small().Tint(Theme::kOnBalloon)).As(Footer))
        .Padding(Theme::kPanelPadding)
        .Gap(Theme::kItemGap)
        .Background(Theme::kBalloon)
        .Border(Theme::kBalloonEdge, Theme::kRingWidth)
        .Radius(Theme::kDialogRadius)
        // At most this wide, and narrower where the screen is: the fitter below keeps the balloon inside its parent
        // at every layout, including those after a balloon made while the screen was still being given its size.
        .MaxWidth(kBalloonWidth)
        .AddTo(Owner());
    FadeOut = ObjectRef(Owner());
    Owner().Add<VerticalLayoutGroup>(GroupSettings{});
    Owner().Add<ContentSizeFitter>(FitMode::PreferredSize, FitMode::PreferredSize).SetParentMargin(8);
    for (Object* each :
         {LeftDownArrow.Get(), MidDownArrow.Get(), RightDownArrow.Get(), TopRightUpArrow.Get(), TopLeftUpArrow.Get()}) {
        each->SetActive(false);
    }
}

Object* KelvBalloon::ArrowObject(Arrow arrow) const {
    switch (arrow) {
        case Arrow::LeftDown: return LeftDownArrow.Get();
        case Arrow::MidDown: return MidDownArrow.Get();
        case Arrow::RightDown: return RightDownArrow.Get();
        case Arrow::TopRightUp: return TopRightUpArrow.Get();
        case Arrow::TopLeftUp: return TopLeftUpArrow.Get();
        case Arrow::None: break;
    }
    return nullptr;
}

KelvBalloon& KelvBalloon::Init(bool fadeOut, std::optional<Vector2> point, Arrow arrow, std::function<Node()> iconOpt,
                               const std::string& header, const std::string& message,
                               std::function<void(Object&)> additionalOpt, std::function<void()> closeOpt,
                               bool allowClosing) {
    _arrow = arrow;
    _askedArrow = arrow;
    _allowClosing = allowClosing;
    _closeOpt = std::move(closeOpt);
    Header->SetText(header);
    Label->SetText(message);
    if (iconOpt) {
        iconOpt().AddTo(*IconContainer);
    } else {
        IconContainer->SetActive(false);
    }
    for (const Arrow each : {Arrow::LeftDown, Arrow::MidDown, Arrow::RightDown, Arrow::TopRightUp, Arrow::TopLeftUp}) {
        ArrowObject(each)->SetActive(each == arrow);
    }
    if (additionalOpt) {
        additionalOpt(*Additional);
    } else {
        Additional->SetActive(false);
    }
    if (!allowClosing) {
        Footer->SetActive(false);
        // A balloon that only points lets taps through to what lies beneath, so the player can do what it asks.
        Owner().GetOrAdd<CanvasGroup>().SetBlocksRaycasts(false);
    } else {
        CloseBtn->Clicked.Add(*this, [this] { Close(); });
        // A tap anywhere on the balloon closes it too.
        Owner().GetOrAdd<Button>().Clicked.Add(*this, [this] { Close(); });
    }
    _point = point;
    _fadeOut = fadeOut;
    ForceLayoutPass();
    if (point) {
        PointAt(*point);
    }
    if (GivesWay) {
        OpenWhenThereIsRoom();
    } else {
        StartDialog();
        StartFading();
        Opened.Raise();
    }
    return *this;
}

void KelvBalloon::OpenWhenThereIsRoom() {
    _waiting = true;
    if (!_point) {
        Center();
    }
    // Laid out only while active: it is measured so, and hidden again within the frame when it must wait.
    Owner().SetActive(true);
    ForceLayoutPass();
    const std::optional<Vector2> place = FreePlace();
    Owner().SetActive(false);
    if (place) {
        _waiting = false;
        if (*place != Vector2(Transform().LocalPosition())) {
            PlaceAt(Owner().Parent()->RectTransform().FlatToScreen().Apply(*place), RectTransform().Pivot());
        }
        StartDialog();
        StartFading();
        Opened.Raise();
        return;
    }
    const Handle<KelvBalloon> self(*this);
    TimerVM::Delay("KelvBalloon-DontPauseTests", kWaitMs, [self] {
        if (self && self->_waiting && !self->_closing) {
            self->OpenWhenThereIsRoom();
        }
    });
}

std::optional<Vector2> KelvBalloon::FreePlace() const {
    const Object& parent = *Owner().Parent();
    std::vector<Rect> taken;
    for (const Object* child : parent.Children()) {
        const Dialog* dialog = child->Get<Dialog>();
        if (child == &Owner() || !dialog || !dialog->IsOpenOrOpening() || !child->IsActiveInHierarchy()) {
            continue;
        }
        // A modal window has the whole container to itself.
        if (dialog->IsModal) {
            return std::nullopt;
        }
        taken.push_back(FullRect(*child).Expanded(Theme::kItemGap));
    }
    const auto free = [&taken](const Rect& rect) {
        return std::ranges::none_of(taken, [&rect](const Rect& each) { return each.Overlaps(rect); });
    };
    // One that does not point stands clear of the controls that it must not cover from the start, rather than only
    // once something else pushed it aside: a reward's balloon at the middle of a phone lay over the battle's column.
    if (!_point) {
        const Affine2 toParent = parent.RectTransform().FlatToScreen().Inverse();
        for (const ObjectRef& control : KeepsClearOf) {
            if (control && control->IsActiveInHierarchy()) {
                taken.push_back(toParent.Bounds(control->RectTransform().ScreenRect()).Expanded(Theme::kItemGap));
            }
        }
    }
    const Rect own = FullRect(Owner());
    const Vector2 pivotOffset = RectTransform().Pivot() * own.Size();
    if (free(own)) {
        return own.Min() + pivotOffset;
    }
    // One that points must stand where it points from; one that does not goes beside what is in the way, as near
    // the middle as there is room.
    if (_point) {
        return std::nullopt;
    }
    const Rect area = parent.RectTransform().LocalRect().Inset(Insets::All(Theme::kPageMargin));
    const Vector2 size = own.Size();
    std::optional<Rect> best;
    const auto distance = [&own](const Rect& rect) { return glm::length(rect.Center() - own.Center()); };
    for (const Rect& each : taken) {
        const Vector2 middle = each.Center() - size / 2.f;
        for (const Vector2 corner : {Vector2(each.XMax(), middle.y), Vector2(each.X - size.x, middle.y),
                                     Vector2(middle.x, each.YMax()), Vector2(middle.x, each.Y - size.y)}) {
            const Rect candidate{corner.x, corner.y, size.x, size.y};
            if (Inside(area, candidate) && free(candidate) && (!best || distance(candidate) < distance(*best))) {
                best = candidate;
            }
        }
    }
    if (!best) {
        return std::nullopt;
    }
    return best->Min() + pivotOffset;
}

void KelvBalloon::StartFading() {
    if (_fadeOut) {
        const Handle<KelvBalloon> self(*this);
        TimerVM::Delay("KelvBalloon-DontPauseTests", kFadeDelayMs, [self] {
            if (!self || self->_closing) {
                return;
            }
            CanvasGroup& group = self->FadeOut->GetOrAdd<CanvasGroup>();
            self->_fade.StartTween(FloatTweenZk(kFadeSeconds, EaseType::Linear, 1, 0,
                                                [self, &group](float alpha) {
                                                    if (self) {
                                                        group.SetAlpha(alpha);
                                                        if (alpha <= 0) {
                                                            self->Close();
                                                        }
                                                    }
                                                }),
                                   self.Get());
        });
    }
}

void KelvBalloon::PointAt(const Rect& target) {
    const Rect screen = Owner().Parent()->RectTransform().ScreenRect();
    // Aimed in every frame that runs: a balloon already placed for this target, in a parent and at a size that have
    // not changed, stays where it is, since placing it again lays it out and moves it back into sight for nothing.
    const Placement placement{target, screen, RectTransform().Size()};
    if (_placed == placement) {
        return;
    }
    const float scale = screen.Width / std::max(1.f, Owner().Parent()->RectTransform().Width());
    const Vector2 top(target.Center().x, target.YMax());
    // A point moved out of sight, as the map is dragged or zoomed out on a phone, leaves the balloon at the edge
    // nearest it with no arrow, which would point at whatever else stands there.
    const bool inSight = screen.Contains(top);
    if (_askedArrow == Arrow::None) {
        PlaceAt(top);
    } else if (!inSight) {
        ShowArrow(_askedArrow, false);
        PlaceTip(target, _askedArrow, scale);
    } else {
        // A balloon pushed back inside the screen points beside its target, and one that points from above at a
        // button just below the tabs lies over them: another arrow reaches the target from where the balloon fits.
        // Where none leaves them in sight, the first whose tip reaches the target will do.
        std::optional<Arrow> reaches;
        bool placed = false;
        for (const Arrow each : ArrowsToTry(_askedArrow)) {
            ShowArrow(each, true);
            const Tip tip = PlaceTip(target, each, scale);
            if (tip == Tip::Clear) {
                placed = true;
                break;
            }
            if (tip == Tip::OverKept && !reaches) {
                reaches = each;
            }
        }
        if (!placed) {
            ShowArrow(reaches.value_or(_askedArrow), true);
            PlaceTip(target, reaches.value_or(_askedArrow), scale);
        }
    }
    // Before it opens it is not yet kept in sight, so that placement is not one to keep.
    if (IsOpenOrOpening()) {
        _placed = placement;
    }
}

void KelvBalloon::ShowArrow(Arrow arrow, bool pointInSight) {
    if (Object* shown = ArrowObject(_arrow); shown && _arrow != arrow) {
        shown->SetActive(false);
    }
    _arrow = arrow;
    if (Object* shown = ArrowObject(_arrow)) {
        shown->SetActive(pointInSight);
    }
}

KelvBalloon::Tip KelvBalloon::PlaceTip(const Rect& target, Arrow arrow, float scale) {
    const Vector2 anchor = ArrowAnchor(arrow);
    // From above the tip stands on the target's top edge, from below on its bottom edge.
    const bool fromAbove = anchor.y == 0;
    const Vector2 at(target.Center().x, fromAbove ? target.YMax() + kTipOut * scale : target.Y - kTipOut * scale);
    PlaceAt(at, anchor);
    const Object& parent = *Owner().Parent();
    // Kept in sight, an opened balloon no longer has its pivot where it was put: pushed by more than half the tip's
    // length, the tip no longer reaches its target.
    const Vector2 asked = parent.RectTransform().ScreenToLocal(at);
    if (glm::length(Vector2(Transform().LocalPosition()) - asked) > kTipOut / 2) {
        return Tip::Misses;
    }
    const Rect own = RectTransform().ScreenRect();
    if (!Inside(parent.RectTransform().ScreenRect().Expanded(kTipOut / 2 * scale), own)) {
        return Tip::Misses;
    }
    const auto over = [&own](const Object* control) {
        return control && control->IsActiveInHierarchy() && control->RectTransform().ScreenRect().Overlaps(own);
    };
    // Nor over the other balloons and windows open beside it.
    const bool overAnother = std::ranges::any_of(parent.Children(), [&](const Object* child) {
        const Dialog* dialog = child->Get<Dialog>();
        return child != &Owner() && dialog && dialog->IsOpenOrOpening() && over(child);
    });
    const bool overKept =
        std::ranges::any_of(KeepsClearOf, [&](const ObjectRef& control) { return over(control.Get()); });
    return overAnother || overKept ? Tip::OverKept : Tip::Clear;
}

void KelvBalloon::Close() {
    if (_closing) {
        return;
    }
    _closing = true;
    if (_waiting) {
        // It never opened, so there is no animation to wait for.
        _waiting = false;
        Owner().Destroy();
        if (_closeOpt) {
            _closeOpt();
        }
        return;
    }
    _fade.Stop(false, true);
    CloseDialog([close = _closeOpt] {
        if (close) {
            close();
        }
    });
}

}  // namespace quorvel
