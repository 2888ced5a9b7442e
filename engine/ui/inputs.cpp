/*
 * Builds the controls a player clicks, types in or chooses from, out of rows, panels and control
 * components. The public words are thin: buttons go through `MakeButton`, toggles through
 * `MakeToggle`, text fields through `MakeField`, and `TabBar` and `Segmented` through `MakeStrip`.
 * Each helper lays out the object first and adds the control last, and the caller's member is then
 * filled with that control. Looks that follow selection hang on the button's `SelectedChanged`, so
 * whoever selects the button need not restyle it.
 */
#include "engine/ui/inputs.hpp"

#include <algorithm>

#include "engine/canvas/label.hpp"
#include "engine/controls/dropdown.hpp"
#include "engine/controls/input_field.hpp"
#include "engine/controls/scroll_view.hpp"
#include "engine/controls/slider.hpp"
#include "engine/controls/tab_strip.hpp"
#include "engine/controls/toggle.hpp"
#include "engine/layout/linear_layout_group.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/popup.hpp"

namespace quorvel::engine {
namespace {

constexpr float kTabHeight = 44;
constexpr int kTextAreaMostLines = 8;

const PanelStyle kFieldStyle{
    .Fill = Theme::kSunken, .Radius = Theme::kControlRadius, .BorderWidth = 1, .BorderColor = Theme::kStrongBorder};

/// Keeps a row from squeezing a button, unless its text is so long that it had better wrap.
class HoldsItsWidth final : public UiComponent {
public:
    // Answers for the width alone; the empty result for the vertical axis states no request of its
    // own.
    std::optional<SizeRequest> Measure(Axis axis) const override {
        constexpr float kMostHeld = 240;
        if (axis == kVertical) {
            return std::nullopt;
        }
        // The preferred width becomes the minimum, up to the cap: a button that prefers 180 is
        // held at 180, one that prefers 600 may be squeezed to 240. It reads the `LayoutGroup` of
        // the same object, so this component belongs on a row or column.
        return SizeRequest{.Min = std::min(kMostHeld, Owner().Require<LayoutGroup>().Measure(axis)->Preferred)};
    }
};

/// A row whose parts stay on one line.
Node Unbroken(Node row) {
    row.Get().Require<LinearLayoutGroup>().SetWrapping(Wrapping::Never);
    return row;
}

// The text goes into a row and not straight onto the button, so that an icon can later join it as
// a sibling. `Centered` has to follow the making of the row, since it aligns the labels it finds
// there.
Button& MakeButton(const ButtonKind& kind, std::string text) {
    const PanelStyle style{
        .Fill = kind.Fill, .Radius = Theme::kControlRadius, .BorderWidth = 1, .BorderColor = kind.BorderColor};
    return Unbroken(Row(TextKind{Theme::kButtonType, kind.TextColor}(std::move(text))))
        .Named("Button")
        .Centered()
        .Padding(kind.SidePadding, Theme::kItemGap)
        .MinHeight(Theme::kControlHeight)
        .With<HoldsItsWidth>()
        .With<Panel>(style)
        .Get()
        .Add<Button>();
}

/// Makes a button take on one of two looks as it is selected or not.
Button& Selecting(const ButtonKind& resting, const ButtonKind& selected, std::string text) {
    Button& button = MakeButton(resting, std::move(text));
    // The two kinds are captured by value because callers pass temporaries. The button can be
    // captured by reference, as the handler sits in that button's own event. Nothing is restyled
    // until the selection changes, so the button starts in the resting look it was made with.
    button.SelectedChanged.Add(
        [&button, resting, selected](bool isSelected) { Restyle(button, isSelected ? selected : resting); });
    return button;
}

Node MakeToggle(ToggleKind kind, Out<Toggle> member, TextSource text, TextSource hint) {
    const Node mark = Blank("Mark").With<ToggleMark>();
    const Node words = Column(Paragraph(std::move(text)).Tint(Theme::kStrongText)).Gap(0);
    // Without this test an empty caption would still take its place under the text. A hint that
    // names a member counts as given even with no text yet, so that it can be set later.
    if (hint.IsGiven()) {
        Caption(std::move(hint)).AddTo(words.Get());
    }
    // A switch comes after its words, whose column may grow and push it to the far side. A check
    // box or radio mark leads, and the row does not grow, so the space beyond the words is not
    // part of the toggle.
    const Node row = kind == ToggleKind::Switch ? Row(words, mark) : Row(mark, words).Grow(0);
    auto& toggle =
        Unbroken(row).Named("Toggle").Gap(Theme::kItemGap).Padding(0, Theme::kTightGap).Get().Add<Toggle>(kind);
    toggle.SetHighlighted(false);
    return member.Fill(toggle);
}

// Builds the menu afresh at each opening, from the options and value the dropdown has at that
// moment.
void OpenOptions(Dropdown& dropdown) {
    const Node items = Fragment();
    Handle<Button> current;
    for (int i = 0; i < std::ssize(dropdown.Options()); ++i) {
        const Node item = MenuItem(dropdown.Options()[static_cast<std::size_t>(i)],
                                   dropdown.Bind([&dropdown, i] { dropdown.SetValue(i); }));
        if (i == dropdown.Value()) {
            item.As(current).Tint(Theme::kAccent);
        }
        item.AddTo(items.Get());
    }
    Popup& list = ShowMenu(dropdown.Owner(), {items});
    current->SetSelected(true);
    list.Highlight(*current);
}

InputField& MakeField(Out<InputField> member, std::string placeholder, InputRules rules = {}) {
    const Node box = Blank("Field").With<Panel>(kFieldStyle);
    // A field of several lines gets no minimum height here, because `TextArea` sizes it by visible
    // lines. `MinHeight` changes the object and returns the same node, so both branches lead to
    // the same box.
    auto& field = (rules.MultiLine ? box : box.MinHeight(Theme::kControlHeight)).Get().Add<InputField>(rules);
    field.SetPlaceholder(std::move(placeholder));
    return member.Fill(field);
}

// The strip component sits on the holder, while `AddTo` puts the buttons into the holder's
// scrolled content if it has any. Buttons are added in the order of the titles. `make` is a plain
// function pointer, so a lambda passed for it cannot capture anything.
Node MakeStrip(Out<TabStrip> member, Node holder, const std::vector<std::string>& titles, Node (*make)(std::string)) {
    auto& strip = holder.Get().Add<TabStrip>();
    for (const std::string& title : titles) {
        strip.Add(make(title).AddTo(holder.Get()).Require<Button>());
    }
    return member.Fill(strip);
}

}  // namespace

Node ButtonKind::operator()(ButtonRef& member, std::string text) const {
    return (*this)(std::move(text)).As(member);
}

Node ButtonKind::operator()(std::string text, std::function<void()> onClick) const {
    const Node button = MakeButton(*this, std::move(text));
    // An empty function is not registered, since calling one throws.
    return onClick ? button.OnClick(std::move(onClick)) : button;
}

void Restyle(Button& button, const ButtonKind& kind) {
    // `Tint` reaches the label and any icon inside the button because they are its children; the
    // button's own panel takes the fill and border.
    Node(button).Background(kind.Fill).Border(kind.BorderColor).Tint(kind.TextColor);
}

Node IconButton(Out<Button> member, std::string icon) {
    // The icon's name is used twice, for the glyph and for the object, so it is copied here and
    // not moved.
    return Row(Glyph(icon, Theme::kIconSize + 2))
        .Named(icon)
        .Centered()
        .Size(Theme::kControlHeight)
        .Radius(Theme::kPillRadius)
        .Clickable(member);
}

Node IconButton(std::string icon, std::function<void()> onClick) {
    return IconButton({}, std::move(icon)).OnClick(std::move(onClick));
}

Node Chip(Out<Button> member, std::string text) {
    Button& chip = Selecting({kClear, Theme::kText, Theme::kStrongBorder},
                             {Theme::kAccentVeil, Theme::kAccent, Theme::kAccent}, std::move(text));
    // These calls come after `MakeButton` so that the compact height and pill corners replace the
    // ones it set.
    return Node(member.Fill(chip)).Named("Chip").Small().Radius(Theme::kPillRadius).Hug();
}

Node CheckBox(Out<Toggle> member, TextSource text, TextSource hint) {
    return MakeToggle(ToggleKind::CheckBox, member, std::move(text), std::move(hint));
}

Node RadioButton(Out<Toggle> member, TextSource text, TextSource hint) {
    return MakeToggle(ToggleKind::Radio, member, std::move(text), std::move(hint));
}

Node SwitchRow(Out<Toggle> member, TextSource text, TextSource hint) {
    return MakeToggle(ToggleKind::Switch, member, std::move(text), std::move(hint));
}

Node SliderBar(Out<Slider> member, int min, int max, int value) {
    // The limits pass through `float`, which holds whole numbers exactly up to 16,777,216.
    const Node bar =
        FractionSlider(member, static_cast<float>(min), static_cast<float>(max), static_cast<float>(value));
    bar.Get().Require<Slider>().SetWholeNumbers(true);
    return bar;
}

Node FractionSlider(Out<Slider> member, float min, float max, float value) {
    auto& slider = Blank("Slider").Get().Add<Slider>();
    // The range goes first, so that the value is set against the limits it was meant for.
    slider.SetRange(min, max);
    slider.SetValue(value);
    return member.Fill(slider);
}

Node DropdownBox(Out<Dropdown> member, std::vector<std::string> options) {
    PanelStyle style = kFieldStyle;
    style.Fill = Theme::kVeil;
    // The growing line takes the spare width and so keeps the arrow at the right end.
    auto& dropdown = Unbroken(Row(Line("").Grow(), Glyph("expand_more")))
                         .Named("Dropdown")
                         .Padding({Theme::kControlPadding, Theme::kItemGap, Theme::kTightGap, Theme::kTightGap})
                         .MinHeight(Theme::kControlHeight)
                         .With<HoldsItsWidth>()
                         .With<Panel>(style)
                         .Get()
                         .Add<Dropdown>(OpenOptions);
    dropdown.SetOptions(std::move(options));
    return member.Fill(dropdown);
}

Node TextField(Out<InputField> member, std::string placeholder) {
    return MakeField(member, std::move(placeholder));
}

Node PasswordField(Out<InputField> member, std::string placeholder) {
    return MakeField(member, std::move(placeholder), {.Content = ContentType::Password});
}

Node SearchField(Out<InputField> member, std::string placeholder) {
    InputField& field = MakeField(member, std::move(placeholder));
    // The wide first inset keeps the typed text clear of the icon, which is pinned over the field
    // and takes no room in its layout.
    field.SetPadding({Theme::kControlHeight, Theme::kControlPadding, Theme::kItemGap, Theme::kItemGap});
    return Append(field, {Glyph("search").Tint(Theme::kMutedText).Pinned({0, 0.5f}, {Theme::kItemGap, 0})});
}

Node NumberField(Out<InputField> member, std::string placeholder) {
    return Node(MakeField(member, std::move(placeholder), {.Content = ContentType::IntegerNumber}))
        .Width(Theme::kNumberFieldWidth);
}

Node DecimalField(Out<InputField> member, std::string placeholder) {
    return Node(MakeField(member, std::move(placeholder), {.Content = ContentType::DecimalNumber}))
        .Width(Theme::kNumberFieldWidth);
}

Node TextArea(Out<InputField> member, std::string placeholder, int lines) {
    InputField& field = MakeField(member, std::move(placeholder), {.MultiLine = true});
    field.SetPadding(Insets::Symmetric(Theme::kControlPadding, Theme::kItemGap));
    field.SetVisibleLines(lines, kTextAreaMostLines);
    return field;
}

Node TabButton(Out<Button> member, std::string text) {
    Button& tab = Selecting({kClear, Theme::kMutedText}, {kClear, Theme::kStrongText}, std::move(text));
    Object& underline = Blank("Underline").Stretched().Background(Theme::kAccent).Hidden().AddTo(tab.Owner());
    // These replace the anchors that `Stretched` set, so they must come after it. The line spans
    // the bottom edge, 3 high and inset by `kItemGap` at both ends.
    underline.RectTransform().SetAnchors({0, 0}, {1, 0});
    underline.RectTransform().SetOffsets({Theme::kItemGap, 0}, {-Theme::kItemGap, 3});
    tab.SelectedChanged.Add(underline, [&underline](bool selected) { underline.SetActive(selected); });
    tab.Clicked.Add([&tab] {
        // The parents are searched at the click, as the tab has none while it is being built. If
        // the nearest scroll view scrolls vertically it is not a row of tabs, and it is left where
        // it is.
        if (auto* row = tab.Owner().GetInParents<ScrollView>(); row && !row->Scrolls(kVertical)) {
            row->ScrollIntoView(tab.Owner());
        }
    });
    return Node(member.Fill(tab)).Named("Tab").MinHeight(kTabHeight);
}

Node TabRow(Nodes tabs) {
    const Node row = ScrollAcross(Fragment(tabs)).Named("Tabs").Gap(0);
    row.Get().Require<ScrollView>().SetShowsBars(false);
    Object& baseline = Divider().Get();
    // `AddTo` would put the line into the scrolled content. As a child of the row itself it stays
    // still while the tabs move, and being the first sibling it comes before them in the drawing
    // order.
    baseline.SetParent(&row.Get());
    baseline.SetAsFirstSibling();
    baseline.RectTransform().SetAnchors({0, 0}, {1, 0});
    baseline.RectTransform().SetOffsets({0, 0}, {0, 1});
    return row;
}

Node TabBar(Out<TabStrip> member, const std::vector<std::string>& titles) {
    return MakeStrip(member, TabRow({}), titles, [](std::string title) { return TabButton({}, std::move(title)); });
}

Node Segmented(Out<TabStrip> member, const std::vector<std::string>& titles) {
    const Node well = Row().Named("Segmented").Gap(2).Padding(Theme::kTightGap).Background(Theme::kSunken).Grow(0);
    return MakeStrip(member, well.Border(Theme::kBorder).Radius(Theme::kControlRadius + 2), titles,
                     [](std::string title) {
                         // The chosen segment is in the accent, so that the pointer's lighter veil over another
                         // never reads as a second choice.
                         return Node(Selecting({kClear, Theme::kMutedText},
                                               {Theme::kAccentVeil, Theme::kAccent, Theme::kAccent}, std::move(title)))
                             .Small()
                             .Grow();
                     });
}

Node TabPages(Out<TabStrip> member, const std::vector<TabPage>& pages) {
    const Node row = TabRow({});
    const Node column = Column(row).Named("TabPages").Gap(Theme::kGroupGap);
    auto& strip = column.Get().Add<TabStrip>();
    for (const TabPage& page : pages) {
        // `AddTo` returns the page's object, which the strip is given to go with its button. A
        // page must therefore be a single object: for a fragment `AddTo` returns the whole column.
        strip.Add(TabButton({}, page.Text).AddTo(row.Get()).Require<Button>(), &page.Content.AddTo(column.Get()));
    }
    return member.Fill(strip);
}

}  // namespace quorvel::engine
