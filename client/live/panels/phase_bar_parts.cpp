#include "client/live/panels/phase_bar_parts.hpp"

#include <algorithm>

#include "client/live/cards/cards_panel.hpp"
#include "client/live/column/right_column_manager.hpp"
#include "client/live/live_screen.hpp"
#include "client/ui/navigation/screen.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/widgets/effects.hpp"
#include "engine/canvas/canvas.hpp"
#include "engine/layout/fitters.hpp"
#include "engine/layout/linear_layout_group.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/logging.hpp"

namespace quorvel {

using namespace engine;

namespace {

constexpr float kBalloonWidth = 300;
constexpr float kArrowSize = 16;
/// How far the tip of the arrow stands out of the balloon.
constexpr float kTipOut = kArrowSize * 0.7071f;
/// Between the tip and the control it points at.
constexpr float kTipGap = 6;
/// Above the top of the bar's own rows: past the padding of the panel around them and its border.
constexpr float kBarClearance = Theme::kPanelPadding + 2;
constexpr float kFadeSeconds = 0.2f;
constexpr Color kBalloonFill = Theme::kRaised;

}  // namespace

PhaseBalloon::PhaseBalloon(StackRef stack, std::string name, std::string text)
    : Dialog(std::move(stack)), _name(std::move(name)), _text(std::move(text)) {
    IsModal = false;
    SetPosition = false;
    DestroyOnClose = false;
    StaysBeneath = true;
}

void PhaseBalloon::Build() {
    const float room = Owner().Parent() ? Owner().Parent()->RectTransform().Width() - 2 * Theme::kGroupGap : 0;
    const float width = room > 0 ? std::min(kBalloonWidth, room) : kBalloonWidth;
    // The arrow is a diamond half hidden under the balloon, so that a triangle shows below it; it comes first so that
    // the text is drawn over its inner half.
    const Node arrow =
        Blank("Arrow").Size(kArrowSize).Background(kBalloonFill).Radius(Theme::kSmallRadius).Pinned({0.5f, 0});
    arrow.Get().Transform().SetLocalAngle(45);
    const Node spot = Blank("MagicSpot").Size(0).Pinned({0.5f, 0}, {0, -kTipOut});
    Column(arrow.As(Arrow), Paragraph(Label, _text).Plain(), spot.As(MagicSpot))
        .Padding(Theme::kPanelPadding)
        .Gap(Theme::kTightGap)
        .Background(kBalloonFill)
        .Border(Theme::kAccent.WithAlpha(0.6f), Theme::kBorderWidth)
        .Radius(Theme::kControlRadius)
        .Width(width)
        .Named(_name)
        .AddTo(Owner());
    Owner().Add<VerticalLayoutGroup>(GroupSettings{});
    Owner().Add<ContentSizeFitter>(FitMode::PreferredSize, FitMode::PreferredSize);
    // A hint, not a window: clicks reach the map and the bar beneath.
    Owner().GetOrAdd<CanvasGroup>().SetBlocksRaycasts(false);
    SetActive(false);
}

void PhaseBalloon::SetText(const std::string& text) {
    if (_text != text) {
        _text = text;
        Label->SetText(text);
        _placedAt.reset();
    }
}

void PhaseBalloon::PointAt(const Object& control, const Object& bar) {
    if (!IsOpenOrOpening()) {
        return;
    }
    // Until its control is on show the balloon waits unseen, so that it never stands beside nothing.
    ForceLayoutPass();
    const Rect target = control.IsActiveInHierarchy() ? control.RectTransform().ScreenRect() : Rect();
    CanvasGroup& group = Owner().Require<CanvasGroup>();
    group.SetAlpha(target.IsEmpty() ? 0.f : 1.f);
    const Rect barRect = bar.RectTransform().ScreenRect();
    const Live* live = bar.GetInParents<Live>();
    const Object* cards = live && live->CardsStrip ? &live->CardsStrip->Owner() : nullptr;
    const Rect cardsRect = cards && cards->IsActiveInHierarchy() ? cards->RectTransform().ScreenRect() : Rect();
    const Rect screen = Owner().Parent()->RectTransform().ScreenRect();
    const float scale = screen.Width / std::max(1.f, Owner().Parent()->RectTransform().Width());
    // Over the control, and over the whole bar, so that it hides none of the bar's other buttons.
    const float barTop = barRect.YMax() + kBarClearance * scale;
    // The right column, its tabs and the zoom buttons beside it stand where the balloon would reach up beside them.
    const float reach = barTop + (RectTransform().Height() + kTipOut + kTipGap) * scale;
    float clearRight = screen.XMax();
    if (live && live->RightColumn) {
        const RightColumnManager& column = *live->RightColumn;
        std::vector<const Object*> beside{&column.OrdersListCollapseButton->Owner(),
                                          &column.PlayersListCollapseButton->Owner()};
        for (const Object* panel : {column.OrdersList.Get(), column.PlayersList.Get()}) {
            beside.push_back(panel);
        }
        // The buttons' panel, not the view that holds it, which spans the map.
        if (live->MagnifyingButtonsContainer && live->MagnifyingButtonsContainer->ChildCount() > 0) {
            const Object& buttons = live->MagnifyingButtonsContainer->Child(0);
            beside.push_back(buttons.ChildCount() > 0 ? &buttons.Child(0) : &buttons);
        }
        for (const Object* each : beside) {
            const Rect rect = each && each->IsActiveInHierarchy() ? each->RectTransform().ScreenRect() : Rect();
            if (!rect.IsEmpty() && rect.X < screen.XMax() && rect.Y < reach && rect.YMax() > barTop) {
                clearRight = std::min(clearRight, rect.X);
            }
        }
    }
    if (target.IsEmpty() || (_placedAt && *_placedAt == target && _barAt == barRect && _cardsAt == cardsRect &&
                             _clearRight == clearRight)) {
        return;
    }
    _placedAt = target;
    _barAt = barRect;
    _cardsAt = cardsRect;
    _clearRight = clearRight;
    Vector2 tip{target.X + target.Width / 2, std::max(target.YMax() + kTipGap * scale, barTop)};
    // At an edge of the window the balloon stands clear of it and its arrow slides along, to stay over the control;
    // it keeps clear of the right column too where there is room for it beside the column.
    const float half = RectTransform().Width() * scale / 2;
    const float margin = Theme::kItemGap * scale;
    const float left = screen.X + margin + half;
    const float besideColumn = clearRight - margin - half;
    const float right = besideColumn >= left ? besideColumn : screen.XMax() - margin - half;
    const float middle = left <= right ? std::clamp(tip.x, left, right) : screen.X + screen.Width / 2;
    // The cards stand on the bar at the left; where they reach under the balloon, as on a narrow screen, the balloon
    // stands over them, so that neither hides the other.
    if (!cardsRect.IsEmpty() && cardsRect.XMax() > middle - half && cardsRect.X < middle + half) {
        tip.y = std::max(tip.y, cardsRect.YMax() + kTipGap * scale);
    }
    PlaceAt({middle, tip.y + kTipOut * scale}, {0.5f, 0});
    const float limit = std::max(0.f, RectTransform().Width() / 2 - Theme::kControlRadius - kArrowSize);
    const float offset = std::clamp((tip.x - middle) / scale, -limit, limit);
    for (ObjectRef* part : {&Arrow, &MagicSpot}) {
        (*part)->RectTransform().SetAnchoredPosition({offset, (*part)->RectTransform().AnchoredPosition().y});
    }
}

Handle<PhaseBalloon> MakePhaseBalloon(const Component& bar, const StackRef& stack, std::string name, std::string text) {
    // Over the screen that the bar is on, which the stack may not be showing yet while the game opens.
    const Screen* screen = bar.Owner().GetInParents<Screen>();
    Object& container = screen ? screen->GenericContainer() : GenericContainerOf(stack);
    return MakeDialog<PhaseBalloon>(container, stack, std::move(name), std::move(text));
}

Node PhaseGlow(ObjectRef& member, std::string name) {
    const Node glow = Blank(std::move(name))
                          .Background(Theme::kAccent.WithAlpha(0.12f))
                          .Border(Theme::kAccent.WithAlpha(0.8f), Theme::kRingWidth)
                          .Radius(Theme::kPillRadius)
                          .Stretched(Insets::All(-3));
    CanvasGroup& group = glow.Get().Add<CanvasGroup>();
    group.SetAlpha(0);
    group.SetBlocksRaycasts(false);
    return glow.As(member);
}

Node PhaseChip(ButtonRef& button, ObjectRef& glow, std::string text, std::string glowName) {
    const Node chip = Chip(button, std::move(text));
    Append(chip, {PhaseGlow(glow, std::move(glowName))});
    return chip;
}

Node PulsingRing(Node control, ObjectRef& member, std::string name, float radius) {
    constexpr float kRingMargin = 4;
    const Node ring = Blank(std::move(name))
                          .Background(Theme::kAccent.WithAlpha(0.08f))
                          .Border(Theme::kAccent, Theme::kRingWidth)
                          .Radius(radius + kRingMargin)
                          .Stretched(Insets::All(-kRingMargin));
    ring.Get().Add<CanvasGroup>().SetBlocksRaycasts(false);
    ImagePulsate& pulse = ring.Get().Add<ImagePulsate>().Init();
    pulse.ImageAlphaToAdd = 0.3f;
    // The ring thickens into the margin around the control, never over the control itself.
    pulse.OutlineDistanceToAdd = Vector2(kRingMargin - Theme::kRingWidth);
    ring.Get().SetActive(false);
    Append(control, {ring.As(member)});
    return control;
}

PhaseGlows::PhaseGlows(std::string area, std::map<int, std::string> names)
    : _area(std::move(area)), _names(std::move(names)) {}

void PhaseGlows::Add(int phase, ObjectRef glow) {
    _glows[phase] = std::move(glow);
}

Object& PhaseGlows::GlowOf(int phase) const {
    const auto found = _glows.find(phase);
    if (found == _glows.end() || !found->second) {
        const auto name = _names.find(phase);
        Assert::Fail("Phase " + (name == _names.end() ? std::to_string(phase) : name->second));
    }
    return *found->second;
}

void PhaseGlows::Select(int phase, const Component& owner) {
    if (_selected == phase) {
        return;
    }
    if (_selected && _glows.contains(*_selected)) {
        Fade(*_selected, false, owner);
    }
    const auto name = [this](std::optional<int> p) {
        const auto found = p ? _names.find(*p) : _names.end();
        return found == _names.end() ? std::string() : found->second;
    };
    LoggingVM::Log(_area, "Setting phase from {} to {}", name(_selected), name(phase));
    _selected = phase;
    if (_names.contains(phase) && !_glows.contains(phase)) {
        // Confirming has no glow of its own.
        return;
    }
    Fade(phase, true, owner);
}

void PhaseGlows::Fade(int phase, bool in, const Component& owner) {
    Object& glow = GlowOf(phase);
    std::unique_ptr<TweenRunnerZk>& runner = _tweens[phase];
    if (!runner) {
        runner = std::make_unique<TweenRunnerZk>();
    }
    runner->StartTween(FloatTweenZk(kFadeSeconds, EaseType::EaseOutQuad, 0, 1,
                                    [glow = ObjectRef(glow), in](float v) {
                                        if (glow) {
                                            const float t = std::clamp(v, 0.f, 1.f);
                                            glow->Require<CanvasGroup>().SetAlpha(in ? t : 1 - t);
                                        }
                                    }),
                       &owner, /*complete=*/false);
}

float PhaseGlows::Opacity(int phase) const {
    return GlowOf(phase).Require<CanvasGroup>().Alpha();
}

bool PhaseGlows::IsFading(int phase) const {
    const auto found = _tweens.find(phase);
    return found != _tweens.end() && found->second && found->second->IsRunning();
}

}  // namespace quorvel
