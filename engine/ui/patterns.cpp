/*
 * Builds recurring screen arrangements by composing containers and content into a node, which goes
 * back to the caller to be placed. Every arrangement but `Titled` carries a name for tests.
 * `MakeListRow` and `MakeSection` receive their children as one list and pass it on through
 * `Fragment`, so that the list can stand as a single child. Texts that may be left out are checked
 * with `IsGiven`, so a missing one adds no empty line.
 */
#include "engine/ui/patterns.hpp"

#include <array>

#include "engine/layout/grid_layout_group.hpp"
#include "engine/layout/layout_element.hpp"
#include "engine/layout/linear_layout_group.hpp"

namespace quorvel::engine {
namespace {

constexpr float kListRowHeight = 52;
constexpr float kLeastStatWidth = 104;
constexpr float kFormNameWidth = 200;
constexpr float kEmptyStateTextWidth = 360;

Node MakeListRow(Nodes children) {
    return Row(Fragment(children))
        .Named("ListRow")
        .Gap(Theme::kItemGap)
        .Padding(Theme::kRowPaddingAcross, Theme::kRowPaddingDown)
        .MinHeight(kListRowHeight);
}

Node MakeStats(Nodes children) {
    const Node grid = MakeGrid(kLeastStatWidth, children).Named("Stats");
    grid.Get().Require<GridLayoutGroup>().SetCells(
        {.Width = kLeastStatWidth, .Stretch = true, .DropsEmptyColumns = true});
    return grid;
}

/// The column with a caption at its end, if there is one.
Node Captioned(Node column, TextSource caption) {
    // The caption is moved from only when it is given; otherwise the column comes back as it was.
    return caption.IsGiven() ? Append(column, {Caption(std::move(caption))}) : column;
}

}  // namespace

const Container ListRow{MakeListRow};
const Container Stats{MakeStats};

Node Titled(TextSource title, TextSource subtitle) {
    // A long title is cut with an ellipsis instead of wrapping, so it stays one line high.
    constexpr TextKind kName{Theme::OneLine({.Weight = FontWeight::Medium}), Theme::kStrongText};
    return Captioned(Column(kName(std::move(title))).Gap(0), std::move(subtitle));
}

Node NavigationRow(Out<Button> member, std::string icon, TextSource title, TextSource subtitle) {
    return ListRow(IconTile(std::move(icon), Tone::Accent, 36), Titled(std::move(title), std::move(subtitle)),
                   Glyph("chevron_right").Tint(Theme::kMutedText))
        .Clickable(member);
}

Node FormRow(TextSource name, Node control, TextSource hint) {
    constexpr TextKind kName{{.Size = 14, .Weight = FontWeight::Medium}, Theme::kText};
    const Node words = Captioned(Column(kName(std::move(name))).Gap(0), std::move(hint));
    // Equal minimum and preferred widths with no flexibility hold the names at 200, so the
    // controls of successive rows line up.
    words.Get().Add<LayoutElement>().Set(kHorizontal,
                                         {.Min = kFormNameWidth, .Preferred = kFormNameWidth, .Flexible = 0});
    const Node row = Row(words, Column(control).Share()).Named("FormRow");
    auto& group = row.Get().Require<LinearLayoutGroup>();
    // The row never wraps on its own account; the stacking width of 480 decides when the control
    // goes under its name.
    group.SetWrapping(Wrapping::Never);
    group.SetStackingWidth(Theme::kNarrowWidth);
    return row;
}

Node Detail(TextSource name, TextSource value) {
    // The value takes all the spare width and aligns its text right within it, which brings it to
    // the row's far edge.
    return Row(Paragraph(std::move(name)).Tint(Theme::kMutedText),
               Paragraph(std::move(value)).Tint(Theme::kStrongText).RightAligned().Grow())
        .Named("Detail")
        .Gap(Theme::kGroupGap);
}

Node Stat(TextSource value, TextSource caption) {
    // A figure too long for its card shrinks from 22 down to 13 rather than wrapping.
    constexpr TextKind kFigure{{.Size = 22, .Weight = FontWeight::Bold, .Wrap = false, .MinAutoSize = 13},
                               Theme::kStrongText};
    return CardPanel(kFigure(std::move(value)), Caption(std::move(caption)))
        .Named("Stat")
        .Gap(0)
        .Padding(Theme::kPanelPadding, Theme::kItemGap);
}

Node MakeSection(TextSource title, Nodes children) {
    return Column(Subheading(std::move(title)), Fragment(children))
        .Named("Section")
        .Gap(Theme::kItemGap)
        .Padding({.Top = Theme::kItemGap});
}

Node Notice(TextSource text, Tone tone) {
    // Indexed by the numeric value of `Tone`, so the order must follow that enum: value 3 picks
    // "warning". A value past the last entry makes `at` throw.
    constexpr std::array kIcons{"info", "info", "check_circle", "warning", "error"};
    const Color color = ColorOf(tone);
    return Row(Glyph(kIcons.at(static_cast<std::size_t>(tone))).Tint(color),
               Paragraph(std::move(text)).Tint(Theme::kStrongText).Grow())
        .Named("Notice")
        .Gap(Theme::kItemGap)
        .Padding(Theme::kRowPaddingAcross, Theme::kRowPaddingDown)
        .Background(color.WithAlpha(0.1f))
        .Border(color.WithAlpha(0.3f));
}

Node EmptyState(std::string icon, TextSource title, TextSource explanation) {
    // The tile's side is 48 + 8 = 56, and the pill radius, far more than half of that, makes it
    // round.
    const Node state = Column(
        IconTile(std::move(icon), Tone::Neutral, Theme::kFeatureIconSize + Theme::kItemGap).Radius(Theme::kPillRadius),
        Subheading(std::move(title)));
    if (explanation.IsGiven()) {
        Paragraph(std::move(explanation)).Tint(Theme::kMutedText).MaxWidth(kEmptyStateTextWidth).AddTo(state.Get());
    }
    // `Centered` comes after the explanation has been added, so that it covers that text too.
    return state.Named("EmptyState").Gap(Theme::kItemGap).Padding(Theme::kGroupGap, Theme::kSectionGap).Centered();
}

Node LoadingState(TextSource text) {
    return Column(BusyIndicator(Theme::kCompactControlHeight), Caption(std::move(text)))
        .Named("LoadingState")
        .Padding(Theme::kSectionGap)
        .Centered();
}

}  // namespace quorvel::engine
