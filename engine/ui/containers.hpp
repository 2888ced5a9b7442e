#pragma once

#include "engine/ui/node.hpp"

namespace quorvel::engine {

struct PanelStyle;

/// A word of the vocabulary that takes any number of children.
struct Container {
    Node (*Make)(Nodes children);

    template <NodeLike... Children>
    Node operator()(Children&&... children) const {
        return Make({Node(children)...});
    }
};

/// Top to bottom, each child as wide as the column.
extern const Container Column;
/// Left to right, centred up and down. Long texts give way first; if that is not enough the row breaks into lines.
extern const Container Row;
/// Chips, tags, buttons: each keeps its width and they flow onto as many lines as they need.
extern const Container Wrap;
/// Columns of equal width side by side, which stack on a phone.
extern const Container Split;
/// Children over one another, each filling it unless it is `Hug`ged or `Pinned`.
extern const Container Overlay;

/// A column on a rounded, padded surface.
extern const Container CardPanel;
/// A card whose children, usually `ListRow`s, have lines between them. It draws nothing while it is empty.
extern const Container List;
/// A floating panel, as over the map: opaque, with a shadow.
extern const Container FloatingPanel;
/// A column in which only one radio button is on.
extern const Container RadioGroup;

/// A column that scrolls when it is given less height than it needs. Limit that with `MaxHeight`, or put it in a
/// `FixedPage`; a `Page` and a `DialogFrame` scroll by themselves.
extern const Container Scroll;
/// A row that scrolls sideways.
extern const Container ScrollAcross;
/// Scrolls both ways, for tables and brackets.
extern const Container ScrollBoth;

/// The buttons that end a form, on the right with the primary one last. Enter clicks the primary one.
/// A dialog keeps them in sight below its scrolling body.
extern const Container Actions;
/// The same, but a page too keeps it in sight, in a bar along the bottom.
extern const Container Footer;
/// Goes to the right end of the title bar of a page or dialog.
extern const Container HeaderTools;
/// Stays in sight under the title bar: tabs, a search field.
extern const Container Subheader;

/// Dims and blocks all that is beneath it, for the pointer and the keyboard. Its children keep their own anchors.
extern const Container Backdrop;

/// The look of whatever floats above the screen: panels, menus, dialogs.
PanelStyle FloatingStyle(float radius);

Node MakeGrid(float leastCellWidth, Nodes children);

/// Tiles in as many equal columns as fit, none narrower than `leastCellWidth`.
template <NodeLike... Children>
Node Grid(float leastCellWidth, Children&&... children) {
    return MakeGrid(leastCellWidth, {Node(children)...});
}

/// Takes up the spare room of its row or column.
Node Spacer();
/// A fixed gap.
Node Space(float size);
/// A hairline across a column.
Node Divider();

}  // namespace quorvel::engine
