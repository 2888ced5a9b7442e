#pragma once

#include <string>
#include <typeinfo>
#include <utility>

#include "engine/ui/node.hpp"

namespace quorvel::engine {

/// A screen, dialog or reusable piece of one: a component that builds its layout on its own object, as soon as it is
/// attached, and keeps the controls in its members. Make one with `CreateView` or, inside a layout, `Embed`.
class View : public Component {
public:
    /// Of the page or dialog.
    void SetTitle(std::string title);

protected:
    /// Calls one of the frames below.
    virtual void Build() = 0;

    /// Fills the parent: a title bar with a back button (`{}` for none) over a scrolling column of readable width.
    /// `HeaderTools`, `Subheader` and `Footer` among the children go to their places.
    template <NodeLike... Children>
    Node Page(std::string title, Out<Button> back, Children&&... children) {
        return BuildPage(std::move(title), back, true, {Node(children)...});
    }

    /// A page whose column does not scroll but is as tall as the screen allows: give it a `Scroll`, or something that
    /// has `GrowHeight`.
    template <NodeLike... Children>
    Node FixedPage(std::string title, Out<Button> back, Children&&... children) {
        return BuildPage(std::move(title), back, false, {Node(children)...});
    }

    /// After `Page`: `Theme::kWidePageWidth` for grids and tables, or less for a short form.
    void SetPageWidth(float width);

    /// A window in the middle of the parent, as tall as its content until it has to scroll, and narrower on a phone.
    /// Escape clicks the close button (`{}` for none). `Actions` stay in sight. Chain `.Width(...)` for another width.
    template <NodeLike... Children>
    Node DialogFrame(std::string title, Out<Button> close, Children&&... children) {
        return BuildDialog(std::move(title), close, {Node(children)...});
    }

    /// No frame: the view is this node, and asks of its parent's layout what the node asks. For rows and panels.
    Node Content(Node content);

    void OnAttach() override { Build(); }

private:
    Node BuildPage(std::string title, Out<Button> back, bool scrolls, Nodes children);
    Node BuildDialog(std::string title, Out<Button> close, Nodes children);
    /// Centres the node in a band as wide as the page, and keeps it to the page's width.
    Node Band(Node content);

    LabelRef _title;
    std::vector<Handle<LayoutElement>> _bands;
};

/// The name of a class without its namespaces.
std::string ShortTypeName(const std::type_info& type);

/// A new object, named after the view's class, with the view built on it.
template <class T, class... Args>
T& CreateView(Object* parent, Args&&... args) {
    return Object::CreateUi(ShortTypeName(typeid(T)), parent).Add<T>(std::forward<Args>(args)...);
}

/// A view as a child in another's layout.
template <class T, class... Args>
Node Embed(Handle<T>& member, Args&&... args) {
    return Node(CreateView<T>(nullptr, std::forward<Args>(args)...)).As(member);
}

}  // namespace quorvel::engine
