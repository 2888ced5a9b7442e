#pragma once

#include <concepts>
#include <functional>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/layout/alignment.hpp"
#include "engine/math/color.hpp"
#include "engine/scene/object.hpp"
#include "engine/ui/refs.hpp"

namespace quorvel::engine {

class LayoutGroup;

/// Where a page or dialog puts a node that is passed to it. Other containers only tell `Fragment` from the rest.
enum class NodeRole { Body, Fragment, Actions, Footer, HeaderTools, Subheader };

/// A piece of a layout: a UI object that already exists, on its way to a parent. Each modifier changes the object
/// and returns the node. Keep the object, in a handle, rather than the node.
class Node {
public:
    Node(Object& object, NodeRole role = NodeRole::Body) : _object(&object), _role(role) {}
    Node(Component& component) : Node(component.Owner()) {}

    Object& Get() const { return *_object; }
    NodeRole Role() const { return _role; }

    /// Makes this the last child of a container (of its content, for a scroll view).
    Object& AddTo(Object& parent) const;

    /// Keeps the object, or its first component of that kind, in a member.
    template <class T>
    Node As(Handle<T>& member) const {
        if constexpr (std::same_as<T, Object>) {
            member = *_object;
        } else {
            member = _object->RequireInChildren<T>();
        }
        return *this;
    }

    /// Adds a component.
    template <class T, class... Args>
    Node With(Args&&... args) const {
        _object->Add<T>(std::forward<Args>(args)...);
        return *this;
    }

    /// The name by which tests find it.
    Node Named(std::string name) const;
    Node Hidden(bool hidden = true) const;
    /// For a control, or every control in a container.
    Node Disabled(bool disabled = true) const;
    /// Gives the control the keyboard when it is first shown.
    Node AutoFocus() const;

    // Size.
    Node Width(float width) const;
    Node Height(float height) const;
    Node Size(float width, float height) const { return Width(width).Height(height); }
    Node Size(float side) const { return Size(side, side); }
    Node MinWidth(float width) const;
    Node MaxWidth(float width) const;
    Node MinHeight(float height) const;
    Node MaxHeight(float height) const;
    /// Takes a share of the spare width.
    Node Grow(float share = 1) const;
    /// Takes a share of all the width, whatever its content: for even columns and table cells.
    Node Share(float share = 1) const;
    /// Takes a share of the spare height.
    Node GrowHeight(float share = 1) const;
    /// Only as wide as its content, where it would have been stretched.
    Node Hug(Placement place = Placement::Start) const;
    /// Its own place up or down a row or an overlay.
    Node PlaceVertically(Placement place) const;
    /// Keeps the height at the width divided by `ratio`.
    Node Aspect(float ratio) const;

    // Outside the flow of the parent, for panels over the map and badges on corners.
    /// Sized to its content, at a point of the parent: (0, 1) is the top left. The offset's y points up.
    Node Pinned(Vector2 anchor, Vector2 offset = {0, 0}) const;
    /// Covers the parent, less the insets.
    Node Stretched(const Insets& insets = {}) const;

    // Containers.
    Node Gap(float gap) const;
    Node Padding(const Insets& padding) const;
    Node Padding(float all) const { return Padding(Insets::All(all)); }
    Node Padding(float horizontal, float vertical) const { return Padding(Insets::Symmetric(horizontal, vertical)); }
    /// Where the children go. A column stops stretching its children when they are centred or to the right.
    Node Align(Alignment alignment) const;
    Node Clipped() const;

    // Look.
    /// Sets the fill of the node's panel, giving it a rounded one if it has none.
    Node Background(const Color& fill) const;
    Node Border(const Color& color, float width = 1) const;
    Node Radius(float radius) const;
    /// The main colour: of a text, icon, picture, swatch or progress bar; of a button's text.
    Node Tint(const Color& color) const;
    /// The size and weight of all the text in the node.
    Node FontSize(float size) const;
    Node Bold() const;
    /// Centres a text, or a container's children and their text.
    Node Centered() const;
    Node RightAligned() const;
    /// Ends the text with an ellipsis after so many lines; more than one lets a one-line text wrap.
    Node MaxLines(int lines) const;
    /// Shows tags as they are.
    Node Plain() const;

    // Buttons. Those that act make any node a button first.
    Node Clickable(Out<Button> member = {}) const;
    Node OnClick(std::function<void()> action) const;
    /// Enter clicks it.
    Node Default() const;
    /// Escape clicks it.
    Node Cancels() const;
    /// Puts an icon before the text of a button or badge.
    Node WithIcon(std::string icon) const;
    /// The compact size of a button, field or drop-down, for list rows and tool bars.
    Node Small() const;

private:
    LayoutElement& Element() const;
    LayoutGroup& Group() const;
    Panel& OwnPanel() const;
    Button& OwnButton() const;
    Node AlignText(Alignment alignment) const;

    Object* _object;
    NodeRole _role;
};

using Nodes = std::initializer_list<Node>;

/// Anything that can stand as a child in a layout: a node, an object or a component such as a view.
template <class T>
concept NodeLike = std::convertible_to<T, Node>;

/// A new, empty UI object.
Node Blank(std::string name = "Blank");

/// Adds children to a container, and returns the container.
Node Append(Node container, Nodes children);

/// Destroys what a container holds and puts these in its place.
void ReplaceChildren(Object& container, Nodes children);

template <NodeLike... Children>
void ReplaceChildren(Object& container, Children&&... children) {
    ReplaceChildren(container, Nodes{Node(children)...});
}

/// Several nodes that take the place of one among a container's children.
Node Fragment(Nodes children = {});

/// One node for each item: `Column(Each(players, [](const Player& p) { return Line(p.Name); }))`.
template <class Range, class Make>
Node Each(Range&& items, Make make) {
    const Node fragment = Fragment();
    for (auto&& item : items) {
        Node(make(item)).AddTo(fragment.Get());
    }
    return fragment;
}

}  // namespace quorvel::engine
