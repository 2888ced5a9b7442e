/*
 * Opens panels and menus over a canvas. `ShowPopup` wraps the content in a scrolling panel, puts
 * it on a layer stretched over the canvas, and adds the `Popup` component to that layer. The
 * component then remembers the focus, places the panel in `Arrange` one axis at a time, and in
 * `Close` destroys the layer, hands the focus back and raises `Closed`. `ShowMenu` builds on the
 * same popup and connects its buttons to `Close`.
 */
#include "engine/ui/popup.hpp"

#include <algorithm>

#include "engine/canvas/canvas.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/scroll_view.hpp"
#include "engine/input/input_system.hpp"
#include "engine/layout/layout_pass.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/content.hpp"
#include "shared/foundation/core/assert.hpp"

namespace quorvel::engine {
namespace {

constexpr float kScreenMargin = Theme::kItemGap;
constexpr float kAnchorGap = Theme::kTightGap;
constexpr float kLeastWidth = 160;
constexpr float kMostHeight = 420;

Node MakeMenuItem(std::string text) {
    return Row(Line(std::move(text)).Grow())
        .Named("MenuItem")
        .Gap(Theme::kItemGap)
        .Padding(Theme::kRowPaddingAcross, Theme::kRowPaddingDown)
        .MinHeight(Theme::kControlHeight);
}

}  // namespace

Popup::Popup(Object& anchor, Object& panel) : _anchor(anchor), _panel(panel) {
    // Tab skips the layer itself; the Cancel shortcut reaches `Activate`, which closes the popup.
    IsTabStop = false;
    KeyShortcut = Shortcut::Cancel;
}

void Popup::Close() {
    // Several causes can ask for closing; after the first, a call does nothing, so `Closed` is not
    // raised again.
    if (IsDestroyed()) {
        return;
    }
    Owner().Destroy();
    // Checked after the layer is destroyed: the focus returns only if nothing holds it, so a
    // control that has taken it elsewhere keeps it.
    if (_focusBefore && _focusBefore->IsActiveAndEnabled() && !Input().Focus().Current()) {
        Input().Focus().MoveTo(_focusBefore.Get(), _focusReasonBefore);
    }
    Closed.Raise();
}

void Popup::Highlight(Selectable& item) {
    _panel->RequireInChildren<ScrollView>().ScrollIntoView(item.Owner());
    // Keeps the keyboard as the reason if it was the reason before the popup opened.
    Input().Focus().MoveTo(&item,
                           _focusReasonBefore == FocusReason::Keyboard ? FocusReason::Keyboard : FocusReason::Code);
}

bool Popup::OnPointerDown(const PointerEvent& event) {
    // The layer itself is the target only when the press missed the panel and its content.
    if (event.Target == &Owner()) {
        Close();
    }
    return true;
}

bool Popup::OnKey(const RawKey& key) {
    if (key.Key != KeyCode::UpArrow && key.Key != KeyCode::DownArrow) {
        return false;
    }
    Input().Focus().Advance(key.Key == KeyCode::UpArrow);
    return true;
}

void Popup::Arrange(Axis axis) {
    if (!_anchor) {
        return;
    }
    const Rect screen = RectTransform().LocalRect();
    const Rect room = screen.Expanded(-kScreenMargin);
    const Rect anchor = AnchorRect();
    const float preferred = MeasureOf(*_panel, axis).Preferred;
    if (axis == kHorizontal) {
        // At least as wide as the anchor and 160, but never wider than the room. If it would
        // overrun on the right, it lines up with the anchor's right edge: with room from 8 to 992,
        // an anchor from 900 to 960 and a width of 200, left becomes 760.
        const float width = std::min(room.Width, std::max({preferred, anchor.Width, kLeastWidth}));
        const float left = anchor.X + width <= room.XMax() ? anchor.X : std::min(anchor.XMax(), room.XMax()) - width;
        _panel->RectTransform().Place(axis, std::max(left, room.X) - screen.X, width);
        return;
    }
    // Y points up here, so the space below is measured from the anchor's lower edge. With room
    // from 8 to 792 and an anchor from 100 to 140, below is 88 and above is 648; a wanted height
    // of 420 therefore goes above, with its top at 564.
    const float below = anchor.Y - kAnchorGap - room.Y;
    const float above = room.YMax() - anchor.YMax() - kAnchorGap;
    const float wanted = std::min(preferred, kMostHeight);
    const bool hangsBelow = below >= wanted || below >= above;
    const float height = std::min(wanted, hangsBelow ? below : above);
    const float top = hangsBelow ? anchor.Y - kAnchorGap : anchor.YMax() + kAnchorGap + height;
    // `Place` counts down from the top of the screen, hence the subtraction.
    _panel->RectTransform().Place(axis, screen.YMax() - top, height);
}

void Popup::OnAttach() {
    // Must be read before `Focus()` below, which would make the popup itself the current control.
    _focusBefore = Input().Focus().Current();
    _focusReasonBefore = Input().Focus().Reason();
    Owner().GetInParents<Canvas>()->Resized.Add(*this, [this] { Close(); });
    Focus();
}

void Popup::Update() {
    if (!_anchor || !_anchor->IsActiveInHierarchy()) {
        Close();
    }
}

Rect Popup::AnchorRect() const {
    // Turns the anchor's screen rectangle into this layer's own coordinates, in which `Arrange`
    // works.
    return RectTransform().FlatToScreen().Inverse().Bounds(_anchor->RectTransform().ScreenRect());
}

Popup& ShowPopup(Object& anchor, Nodes content) {
    const Canvas* canvas = anchor.GetInParents<Canvas>();
    Assert::Fatal(canvas, "{} is not under a canvas", anchor.Path());
    ForceLayoutPass();

    const Node panel = FloatingPanel(Scroll(Fragment(content)).Gap(0).Padding(Theme::kTightGap))
                           .Padding(0)
                           .Border(Theme::kStrongBorder);
    // The popup hangs outside whatever modal layer holds its anchor, yet belongs to it.
    for (Selectable* control : panel.Get().GetAllInChildren<Selectable>()) {
        control->WorksBehindModal = true;
    }
    Object& layer = Append(Blank("Popup").Stretched().With<KeyboardBarrier>(), {panel}).AddTo(canvas->Owner());
    // Added last, because `OnAttach` looks for the canvas among the layer's parents.
    return layer.Add<Popup>(anchor, panel.Get());
}

namespace {

/// Marks a line of a menu that its click leaves open.
class KeepsMenuOpen final : public Component {};

}  // namespace

Popup& ShowMenu(Object& anchor, Nodes items) {
    Popup& menu = ShowPopup(anchor, items);
    for (Button* item : menu.Owner().GetAllInChildren<Button>()) {
        // The marker is looked for once, here, so an item must carry it before the menu is shown.
        if (!item->Owner().Get<KeepsMenuOpen>()) {
            item->Clicked.Add(menu, [&menu] { menu.Close(); });
        }
    }
    return menu;
}

Node MenuItem(std::string text, std::function<void()> onClick) {
    return MakeMenuItem(std::move(text)).OnClick(std::move(onClick));
}

Node MenuItem(ButtonRef& member, std::string text) {
    return MakeMenuItem(std::move(text)).Clickable(member);
}

Node MenuToggle(ButtonRef& member, std::string text) {
    const Node item = MenuItem(member, std::move(text));
    // `MenuItem` has just filled `member`, so the marker lands on the button's own object, where
    // `ShowMenu` looks for it.
    member->Owner().Add<KeepsMenuOpen>();
    return item;
}

}  // namespace quorvel::engine
