/*
 * Carries out the chained calls that shape a node, each by changing a component on the object the
 * node refers to and returning a node for the same object. Sizes go to its `LayoutElement`,
 * spacing and alignment to its `LayoutGroup`, colours and corners to its panel or graphic.
 * `ContentOf` redirects children and layout settings to the inside of a scroll view. Calls that
 * work on texts or controls below the object see those present at that moment, so children must be
 * added first.
 */
#include "engine/ui/node.hpp"

#include "engine/canvas/canvas.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/input_field.hpp"
#include "engine/controls/scroll_view.hpp"
#include "engine/layout/fitters.hpp"
#include "engine/layout/layout_element.hpp"
#include "engine/layout/linear_layout_group.hpp"
#include "engine/ui/theme.hpp"

namespace quorvel::engine {
namespace {

// Waits for `Start` to look for the control, so `AutoFocus` may be called before the children are
// added. There must be a `Selectable` by then.
class FocusOnStart final : public Component {
    void Start() override { Owner().RequireInChildren<Selectable>().Focus(); }
};

Object& ContentOf(Object& container) {
    const auto* scroll = container.Get<ScrollView>();
    return scroll ? scroll->Content() : container;
}

// Serves labels and input fields alike, since both can give and take a whole style. The style is
// copied, changed and set again, so properties that `change` leaves alone survive.
template <class Change>
void RestyleText(const Object& object, Change change) {
    const auto restyle = [&](auto& text) {
        TextStyle style = text.Style();
        change(style);
        text.SetStyle(style);
    };
    for (Label* label : object.GetAllInChildren<Label>()) {
        restyle(*label);
    }
    for (InputField* field : object.GetAllInChildren<InputField>()) {
        restyle(*field);
    }
}

}  // namespace

Object& Node::AddTo(Object& parent) const {
    Object& content = ContentOf(parent);
    // An ordinary node is moved and returned. A fragment hands over its children and is then
    // destroyed, so it can be added once, and the caller gets back the object that received them.
    if (_role != NodeRole::Fragment) {
        _object->SetParent(&content);
        return *_object;
    }
    for (Object* child : _object->Children()) {
        child->SetParent(&content);
    }
    _object->Destroy();
    return content;
}

Node Node::Named(std::string name) const {
    _object->SetName(std::move(name));
    return *this;
}

Node Node::Hidden(bool hidden) const {
    _object->SetActive(!hidden);
    return *this;
}

Node Node::Disabled(bool disabled) const {
    for (Selectable* control : _object->GetAllInChildren<Selectable>()) {
        control->SetInteractable(!disabled);
    }
    return *this;
}

Node Node::AutoFocus() const {
    return With<FocusOnStart>();
}

Node Node::Width(float width) const {
    // Set in both places, so that the width holds under a layout group, which reads the element,
    // and without one, where the rectangle counts.
    Element().SetFixed(kHorizontal, width);
    _object->RectTransform().SetSize(kHorizontal, width);
    return *this;
}

Node Node::Height(float height) const {
    Element().SetFixed(kVertical, height);
    _object->RectTransform().SetSize(kVertical, height);
    return *this;
}

Node Node::MinWidth(float width) const {
    Element().SetMin(kHorizontal, width);
    return *this;
}

Node Node::MaxWidth(float width) const {
    Element().SetMax(kHorizontal, width);
    return *this;
}

Node Node::MinHeight(float height) const {
    Element().SetMin(kVertical, height);
    return *this;
}

Node Node::MaxHeight(float height) const {
    Element().SetMax(kVertical, height);
    return *this;
}

Node Node::Grow(float share) const {
    Element().SetFlexible(kHorizontal, share);
    return *this;
}

Node Node::Share(float share) const {
    // With nothing wanted beforehand, the width is divided by share alone, whatever the contents:
    // shares of 1 and 2 in a row of 300 give 100 and 200. `Grow` instead hands out what is left
    // after the preferred widths.
    Element().Set(kHorizontal, {.Min = 0, .Preferred = 0, .Flexible = share});
    return *this;
}

Node Node::GrowHeight(float share) const {
    Element().SetFlexible(kVertical, share);
    return *this;
}

Node Node::Hug(Placement place) const {
    // The placement says where the node sits in a wider column; it has room to matter because
    // `Grow(0)` stops the node from filling that width.
    Element().SetPlacement(kHorizontal, place);
    return Grow(0);
}

Node Node::PlaceVertically(Placement place) const {
    Element().SetPlacement(kVertical, place);
    return *this;
}

Node Node::Aspect(float ratio) const {
    return With<AspectRatioFitter>(AspectMode::WidthControlsHeight, ratio);
}

Node Node::Pinned(Vector2 anchor, Vector2 offset) const {
    // Taken out of its parent's layout, the node gets no size from there, so the fitter added
    // below gives it its preferred one.
    Element().SetIgnoreLayout(true);
    _object->RectTransform().Pin(anchor, offset);
    return With<ContentSizeFitter>(FitMode::PreferredSize, FitMode::PreferredSize);
}

Node Node::Stretched(const Insets& insets) const {
    Element().SetIgnoreLayout(true);
    _object->RectTransform().Stretch(insets);
    return *this;
}

Node Node::Gap(float gap) const {
    Group().SetSpacing(gap);
    return *this;
}

Node Node::Padding(const Insets& padding) const {
    Group().SetPadding(padding);
    return *this;
}

Node Node::Align(Alignment alignment) const {
    LayoutGroup& group = Group();
    group.SetChildAlignment(alignment);
    // Children stretched to the full width would leave nothing to align, so the stretching ends
    // unless they are aligned to the left. The height is released in every case.
    if (LeadingShare(alignment, kHorizontal) > 0) {
        group.SetExpand(kHorizontal, false);
    }
    group.SetExpand(kVertical, false);
    return *this;
}

Node Node::Clipped() const {
    return With<Mask>();
}

Node Node::Background(const Color& fill) const {
    OwnPanel().SetColor(fill);
    return *this;
}

Node Node::Border(const Color& color, float width) const {
    OwnPanel().SetBorder(width, color);
    return *this;
}

Node Node::Radius(float radius) const {
    // An image rounds its own corners. Anything else gets them from its panel, which is made if
    // there is none.
    if (auto* image = _object->Get<Image>()) {
        image->SetRadius(radius);
    } else {
        OwnPanel().SetRadius(radius);
    }
    return *this;
}

Node Node::Tint(const Color& color) const {
    if (auto* field = _object->Get<InputField>()) {
        field->SetTextColor(color);
    } else if (_object->ChildCount() == 0) {
        // An object without children is taken to be a text, icon or panel itself, so it must have
        // a `Graphic`. With children, the colour goes to the texts and icons inside and leaves the
        // background alone.
        _object->Require<Graphic>().SetColor(color);
    } else {
        TintTextAndIcons(*_object, color);
    }
    return *this;
}

Node Node::FontSize(float size) const {
    RestyleText(*_object, [size](TextStyle& style) { style.Size = size; });
    return *this;
}

Node Node::Bold() const {
    RestyleText(*_object, [](TextStyle& style) { style.Weight = FontWeight::SemiBold; });
    return *this;
}

Node Node::Centered() const {
    return AlignText(Alignment::MiddleCenter);
}

Node Node::RightAligned() const {
    return AlignText(Alignment::MiddleRight);
}

Node Node::MaxLines(int lines) const {
    RestyleText(*_object, [lines](TextStyle& style) {
        style.MaxLines = lines;
        style.Ellipsis = true;
        // Room for more than one line is room to wrap into, even for a text that is otherwise kept to one.
        if (lines > 1) {
            style.Wrap = true;
        }
    });
    return *this;
}

Node Node::Plain() const {
    RestyleText(*_object, [](TextStyle& style) { style.Rich = false; });
    return *this;
}

Node Node::Clickable(Out<Button> member) const {
    member.Fill(OwnButton());
    return *this;
}

Node Node::OnClick(std::function<void()> action) const {
    OwnButton().Clicked.Add(std::move(action));
    return *this;
}

Node Node::Default() const {
    OwnButton().KeyShortcut = Shortcut::Confirm;
    return *this;
}

Node Node::Cancels() const {
    OwnButton().KeyShortcut = Shortcut::Cancel;
    return *this;
}

Node Node::WithIcon(std::string icon) const {
    const auto& label = _object->RequireInChildren<Label>();
    Object& glyph = Object::CreateUi("Icon", _object);
    // Size and colour are copied from the label as it is now. A later `Tint` still reaches the
    // icon, but a later `FontSize` changes only the text, so set that first.
    glyph.Add<Icon>(std::move(icon), label.Style().Size + Theme::kTightGap, label.GetColor());
    glyph.SetAsFirstSibling();
    return *this;
}

Node Node::Small() const {
    if (auto* field = _object->Get<InputField>()) {
        field->SetPadding(Insets::Symmetric(Theme::kItemGap, Theme::kTightGap));
    } else if (_object->GetInChildren<Label>()) {
        Padding(Theme::kControlPadding, Theme::kTightGap).FontSize(Theme::kCaptionType.Size);
    } else {
        // With neither a field nor a text inside, the node is treated as an icon button and gets
        // one fixed size, so the minimum height below is not needed.
        return Size(Theme::kCompactControlHeight);
    }
    return MinHeight(Theme::kCompactControlHeight);
}

LayoutElement& Node::Element() const {
    return _object->GetOrAdd<LayoutElement>();
}

LayoutGroup& Node::Group() const {
    return ContentOf(*_object).Require<LayoutGroup>();
}

Panel& Node::OwnPanel() const {
    auto* panel = _object->Get<Panel>();
    // An existing panel is reused, so `Background`, `Border` and `Radius` build on one surface in
    // whatever order they are called.
    return panel ? *panel : _object->AddFirst<Panel>(PanelStyle{.Radius = Theme::kControlRadius});
}

Button& Node::OwnButton() const {
    if (auto* existing = _object->Get<Button>()) {
        return *existing;
    }
    Button& button = _object->Add<Button>();
    // The resting colour is read at the first change of selection and not when the button is made,
    // so a `Background` chained after `Clickable` still counts. From then on it is fixed, and
    // deselecting returns to it. Buttons that already have a `Button` component return above and
    // keep their own handlers.
    button.SelectedChanged.Add([node = *this, resting = std::optional<Color>()](bool selected) mutable {
        resting = resting.value_or(node.OwnPanel().GetColor());
        node.Background(selected ? Theme::kAccentVeil : *resting);
    });
    return button;
}

Node Node::AlignText(Alignment alignment) const {
    // Doubling turns the shares 0, 0.5 and 1 into 0, 1 and 2, the values for left, centre and
    // right.
    const auto horizontal = static_cast<HorizontalAlignment>(2 * LeadingShare(alignment, kHorizontal));
    if (auto* field = _object->Get<InputField>()) {
        field->SetAlignment(horizontal);
    } else if (auto* label = _object->Get<Label>()) {
        label->SetAlignment(horizontal);
    } else {
        // Only texts directly inside the group are aligned; those in nested rows or columns keep
        // their own alignment.
        for (const Object* child : Group().Owner().Children()) {
            if (auto* text = child->Get<Label>()) {
                text->SetAlignment(horizontal);
            }
        }
        Align(alignment);
    }
    return *this;
}

Node Blank(std::string name) {
    return Object::CreateUi(std::move(name));
}

Node Append(Node container, Nodes children) {
    for (const Node& child : children) {
        child.AddTo(container.Get());
    }
    return container;
}

void ReplaceChildren(Object& container, Nodes children) {
    // Gathered first, in case some of the new children are among the old.
    const Node gathered = Fragment(children);
    // The new children have already left for the fragment, so a reused one survives this and the
    // rest of the old ones go.
    ContentOf(container).DestroyChildren();
    gathered.AddTo(container);
}

Node Fragment(Nodes children) {
    // The role is what makes `AddTo` unpack this object instead of inserting it.
    return Append({Object::CreateUi("Fragment"), NodeRole::Fragment}, children);
}

}  // namespace quorvel::engine
