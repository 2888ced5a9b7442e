/*
 * Builds the standard containers of the user interface. Most Make functions create a blank object,
 * give it a layout group through LayOutAsColumn or LayOutAsRow, append the children and then
 * adjust the result by chained calls, where later settings replace the shared defaults. Those that
 * inspect their children do so after appending them. The constants near the end wrap these
 * functions as Containers, and a few results also carry a NodeRole for whoever receives them.
 */
#include "engine/ui/containers.hpp"

#include "engine/canvas/graphic.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/scroll_view.hpp"
#include "engine/controls/toggle.hpp"
#include "engine/layout/fitters.hpp"
#include "engine/layout/grid_layout_group.hpp"
#include "engine/layout/layout_element.hpp"
#include "engine/layout/linear_layout_group.hpp"
#include "engine/ui/theme.hpp"

namespace quorvel::engine {
namespace {

// Shared by CardPanel and ListFrame, so that a list looks like a card.
const PanelStyle kCardStyle{
    .Fill = Theme::kVeil, .Radius = Theme::kPanelRadius, .BorderWidth = 1, .BorderColor = Theme::kVeil};

/// The card behind a list and the lines between its rows.
class ListFrame final : public UiComponent {
public:
    // Reads the positions that layout gave the rows, so it must run after layout. The card is
    // drawn on meeting the first active row; a list with none paints nothing at all.
    void Paint(DrawList& list) const override {
        const Rect bounds = RectTransform().LocalRect();
        bool isFirst = true;
        for (int i = 0; i < Owner().ChildCount(); ++i) {
            const Object& row = Owner().Child(i);
            // Hidden rows are passed over before the first one is picked, so no line appears above
            // the first row that shows.
            if (!row.IsActiveSelf()) {
                continue;
            }
            if (std::exchange(isFirst, false)) {
                list.DrawPanel(bounds, kCardStyle);
                continue;
            }
            // The group has anchored every row to the top edge.
            const float top = bounds.YMax() + row.RectTransform().OffsetMax().y;
            // OffsetMax().y is the top of the row measured from the top of the list, below it when
            // negative. With the list's top at 0 and a row at -41, the line fills -41 to -40, just
            // above the row, in the gap of 1 that MakeList sets.
            list.DrawRect({bounds.X + Theme::kGroupGap, top, bounds.Width - 2 * Theme::kGroupGap, 1}, Theme::kVeil);
        }
    }

private:
    std::unique_ptr<Component> Clone() const override { return std::make_unique<ListFrame>(*this); }
};

// Takes an existing object because MakeScroll applies it to the content of a ScrollView, not to a
// new blank.
void LayOutAsColumn(Object& object) {
    object.Add<VerticalLayoutGroup>(GroupSettings{.Spacing = Theme::kGroupGap, .ExpandWidth = true})
        .SetShrinking(Shrinking::LargestFirst);
}

// Returns the group so that callers can append to it or set more, as MakeSplit does. The wrapping
// is the one thing in which its callers differ here.
LinearLayoutGroup& LayOutAsRow(Object& object, Wrapping wrapping) {
    auto& row = object.Add<HorizontalLayoutGroup>(
        GroupSettings{.Spacing = Theme::kItemGap, .ChildAlignment = Alignment::MiddleLeft});
    row.SetShrinking(Shrinking::LargestFirst);
    row.SetWrapping(wrapping);
    return row;
}

Node MakeColumn(Nodes children) {
    const Node column = Blank("Column");
    LayOutAsColumn(column.Get());
    return Append(column, children);
}

// Differs from MakeWrap only in the condition for wrapping, which goes by the children's minimum
// sizes here and by their preferred ones there.
Node MakeRow(Nodes children) {
    return Append(LayOutAsRow(Blank("Row").Get(), Wrapping::WhenMinimumsOverflow), children);
}

Node MakeWrap(Nodes children) {
    return Append(LayOutAsRow(Blank("Wrap").Get(), Wrapping::WhenPreferredOverflow), children);
}

Node MakeSplit(Nodes children) {
    LinearLayoutGroup& split = LayOutAsRow(Blank("Split").Get(), Wrapping::Never);
    split.SetStackingWidth(Theme::kNarrowWidth);
    Append(split, children);
    for (Object* child : split.Owner().Children()) {
        // A negative preferred width means that none was set. A child with a width of its own,
        // even 0, keeps it; the others share. This must follow Append, as there would be no
        // children to look at before.
        if (const LayoutElement* own = LayoutElementOf(*child); !own || own->Width().Preferred < 0) {
            Node(*child).Share();
        }
    }
    // Replaces the smaller gap and the middle alignment that LayOutAsRow has set.
    return Node(split).Gap(Theme::kGroupGap).Align(Alignment::UpperLeft);
}

Node MakeOverlay(Nodes children) {
    const Node overlay = Append(Blank("Overlay").With<OverlayLayoutGroup>(), children);
    for (Object* child : overlay.Get().Children()) {
        auto& element = child->GetOrAdd<LayoutElement>();
        for (const Axis axis : {kHorizontal, kVertical}) {
            // A placement that the child brought along is kept, and each axis is decided
            // separately: a child placed only horizontally still stretches vertically.
            element.SetPlacement(axis, element.Along(axis).Place.value_or(Placement::Stretch));
        }
    }
    return overlay;
}

Node MakeCard(Nodes children) {
    return MakeColumn(children).Named("Card").Padding(Theme::kGroupGap).With<Panel>(kCardStyle);
}

Node MakeList(Nodes children) {
    // The gap is exactly as thick as the lines that ListFrame draws in it; change the two
    // together.
    return MakeColumn(children).Named("List").Gap(1).Padding(Theme::kTightGap).With<ListFrame>();
}

Node MakeFloatingPanel(Nodes children) {
    return MakeColumn(children)
        .Named("FloatingPanel")
        .Padding(Theme::kPanelPadding)
        .With<Panel>(FloatingStyle(Theme::kPanelRadius));
}

Node MakeRadioGroup(Nodes children) {
    return MakeColumn(children).Named("RadioGroup").Gap(Theme::kTightGap).With<ToggleGroup>();
}

// The directions are template parameters so that each instance takes nothing but children, as a
// Container needs. When both are on, the content is a column.
template <bool Horizontal, bool Vertical>
Node MakeScroll(Nodes children) {
    auto& view = Blank("Scroll").Get().Add<ScrollView>(Horizontal, Vertical);
    if (Vertical) {
        LayOutAsColumn(view.Content());
    } else {
        LayOutAsRow(view.Content(), Wrapping::Never);
    }
    return Append(view, children);
}

/// Gives Enter to the last button in the accent colour, unless one already has it.
void ChooseDefault(const Object& actions) {
    Button* primary = nullptr;
    // Looks only once, while the actions are being built, so a later change of colour does not
    // move the shortcut.
    for (Button* button : actions.GetAllInChildren<Button>()) {
        if (button->KeyShortcut == Shortcut::Confirm) {
            // Leaves before anything is changed, so a button given the shortcut explicitly stays
            // the only one.
            return;
        }
        const auto* panel = button->Owner().Get<Panel>();
        // Each match replaces the one before: with accent, plain and accent buttons the third is
        // chosen. A button without a panel cannot match, and with no match at all no shortcut is
        // set.
        primary = panel && panel->GetColor() == Theme::kAccent ? button : primary;
    }
    if (primary) {
        primary->KeyShortcut = Shortcut::Confirm;
    }
}

template <NodeRole Role>
Node MakeActions(Nodes children) {
    const Node actions = MakeRow(children).Named("Actions").Align(Alignment::MiddleRight);
    // Needs the buttons in place already, so it follows MakeRow.
    ChooseDefault(actions.Get());
    return {actions.Get(), Role};
}

Node MakeHeaderTools(Nodes children) {
    return {MakeRow(children).Named("HeaderTools").Gap(Theme::kTightGap).Get(), NodeRole::HeaderTools};
}

Node MakeSubheader(Nodes children) {
    return {MakeColumn(children).Named("Subheader").Get(), NodeRole::Subheader};
}

Node MakeBackdrop(Nodes children) {
    // Adds no layout group, so nothing here arranges the children.
    return Append(Blank("Backdrop").Stretched().With<Panel>(PanelStyle{.Fill = Theme::kScrim}).With<KeyboardBarrier>(),
                  children);
}

}  // namespace

const Container Column{MakeColumn};
const Container Row{MakeRow};
const Container Wrap{MakeWrap};
const Container Split{MakeSplit};
const Container Overlay{MakeOverlay};
const Container CardPanel{MakeCard};
const Container List{MakeList};
const Container FloatingPanel{MakeFloatingPanel};
const Container RadioGroup{MakeRadioGroup};
// The first argument is horizontal and the second vertical.
const Container Scroll{MakeScroll<false, true>};
const Container ScrollAcross{MakeScroll<true, false>};
const Container ScrollBoth{MakeScroll<true, true>};
// Actions and Footer are built alike, down to the object's name; only the role tells them apart.
const Container Actions{MakeActions<NodeRole::Actions>};
const Container Footer{MakeActions<NodeRole::Footer>};
const Container HeaderTools{MakeHeaderTools};
const Container Subheader{MakeSubheader};
const Container Backdrop{MakeBackdrop};

PanelStyle FloatingStyle(float radius) {
    return {.Fill = Theme::kSurface,
            .Radius = radius,
            .BorderWidth = 1,
            .BorderColor = Theme::kBorder,
            .ShadowBlur = 24,
            .ShadowOffset = {0, -6},
            .ShadowColor = Theme::kShadow};
}

// A plain function and not a Container, since it needs a cell width besides the children.
Node MakeGrid(float leastCellWidth, Nodes children) {
    return Append(Blank("Grid").With<GridLayoutGroup>(GridCells{.Width = leastCellWidth, .Stretch = true},
                                                      GroupSettings{.Spacing = Theme::kItemGap}),
                  children);
}

Node Spacer() {
    return Blank("Spacer").With<FlexibleSpace>();
}

Node Space(float size) {
    return Blank("Space").Size(size);
}

// Sets only its height; the width is left to the layout around it, such as a column that expands
// its children.
Node Divider() {
    return Blank("Divider").Height(1).With<Panel>(PanelStyle{.Fill = Theme::kBorder});
}

}  // namespace quorvel::engine
