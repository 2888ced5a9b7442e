/*
 * Builds the frames of pages and dialogs out of layout nodes. The children are first sorted by
 * role into slots, then each slot becomes a padded row or column, and these are stacked on the
 * view's own object. Subheaders and footers are built even when their slot is empty, and then
 * hidden. A page also keeps a handle to the width limit of each band, so that its width can be
 * changed after it is built.
 */
#include "engine/ui/view.hpp"

#include <cstdlib>
#include <memory>

#include <cxxabi.h>

#include "engine/canvas/label.hpp"
#include "engine/layout/fitters.hpp"
#include "engine/layout/layout_element.hpp"
#include "engine/layout/linear_layout_group.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/inputs.hpp"

namespace quorvel::engine {
namespace {

constexpr TextKind kFrameTitle{Theme::OneLine(Theme::kHeadingType), Theme::kStrongText};
constexpr float kPageMargin = Theme::kPageMargin;
constexpr float kDialogPadding = Theme::kDialogPadding;
/// The blank around an icon button's glyph, which is taken off a margin so that the glyph lines up with the content.
constexpr float kIconButtonBlank = Theme::kItemGap;

/// A frame's children, sorted by where they go.
struct Slots {
    Node Body = Fragment();
    Node Tools = Fragment();
    Node Subheader = Fragment();
    Node Footer = Fragment();

    // Children are added in the order given, so those that share a slot keep that order.
    Slots(Nodes children, bool pinsActions) {
        for (const Node& child : children) {
            child.AddTo(SlotFor(child.Role(), pinsActions).Get());
        }
    }

    // Actions stay in the body on a page but go to the footer in a dialog, which passes true for
    // pinsActions. Roles without a case of their own land in the body.
    const Node& SlotFor(NodeRole role, bool pinsActions) const {
        switch (role) {
            case NodeRole::HeaderTools: return Tools;
            case NodeRole::Subheader: return Subheader;
            case NodeRole::Footer: return Footer;
            case NodeRole::Actions: return pinsActions ? Footer : Body;
            default: return Body;
        }
    }
};

bool IsEmpty(const Node& fragment) {
    return fragment.Get().ChildCount() == 0;
}

Node TitleRow(Nodes children) {
    const Node row = Row(Fragment(children)).Named("TitleBar").Gap(Theme::kTightGap).MinHeight(Theme::kBarHeight);
    // Without wrapping, a long title cannot push the tools or the close button onto a second line.
    row.Get().Require<LinearLayoutGroup>().SetWrapping(Wrapping::Never);
    return row;
}

/// Makes the object a column of these children with no gaps.
Node Stacked(Object& object, Nodes children) {
    object.Add<VerticalLayoutGroup>(GroupSettings{.ExpandWidth = true}).SetShrinking(Shrinking::LargestFirst);
    return Append(object, children);
}

Node Bar(Nodes children) {
    return Column(Fragment(children)).Gap(0).Background(Theme::kBar).Radius(0);
}

}  // namespace

// The frames fill _title when they create its label, so one of them must have been built first.
void View::SetTitle(std::string title) {
    _title->SetText(std::move(title));
}

// Has no effect before the page is built, because Band is what fills _bands. The limit includes
// the padding inside the band, hence the two margins: if the margin were 20, a width of 600 would
// set 640.
void View::SetPageWidth(float width) {
    for (const auto& band : _bands) {
        band->SetMax(kHorizontal, width + 2 * kPageMargin);
    }
}

Node View::Content(Node content) {
    Owner().Add<OverlayLayoutGroup>();
    // GetOrAdd keeps a layout element that the content already has, so only its placement changes
    // here.
    auto& element = content.AddTo(Owner()).GetOrAdd<LayoutElement>();
    element.SetPlacement(kHorizontal, Placement::Stretch);
    element.SetPlacement(kVertical, Placement::Stretch);
    return Owner();
}

Node View::BuildPage(std::string title, Out<Button> back, bool scrolls, Nodes children) {
    const Slots slots(children, false);
    const bool hasFooter = !IsEmpty(slots.Footer);
    const bool hasSubheader = !IsEmpty(slots.Subheader);

    const Node backButton = back ? IconButton(back, "arrow_back").Named("Back") : Fragment();
    // The left margin gives up the button's blank only when a back button leads the row; otherwise
    // the title's text starts exactly at the margin.
    const Node titleRow =
        TitleRow({backButton, kFrameTitle(_title, std::move(title)).Grow(), slots.Tools})
            .Padding({back ? kPageMargin - kIconButtonBlank : kPageMargin, kPageMargin - kIconButtonBlank});
    const Node subheader = Column(slots.Subheader).Padding({kPageMargin, kPageMargin, Theme::kItemGap, 0});
    const Node body =
        Band(Column(slots.Body)
                 .Named("Body")
                 .Gap(Theme::kGroupGap)
                 .Padding({kPageMargin, kPageMargin, kPageMargin, scrolls ? Theme::kSectionGap : kPageMargin}))
            .GrowHeight();
    const Node footer = Column(slots.Footer).Padding(kPageMargin, Theme::kItemGap);

    RectTransform().Stretch();
    Owner().Add<Panel>(PanelStyle{.Fill = Theme::kBackground});
    // The bars, dividers and scroll view span the whole page, and only what is inside a band is
    // held to the readable width.
    return Stacked(Owner(), {Bar({Band(titleRow), Divider()}), Band(subheader).Hidden(!hasSubheader),
                             scrolls ? Scroll(body) : body, Bar({Divider(), Band(footer)}).Hidden(!hasFooter)});
}

Node View::BuildDialog(std::string title, Out<Button> close, Nodes children) {
    const Slots slots(children, true);
    const bool hasHeader = close || !title.empty() || !IsEmpty(slots.Tools);
    const bool hasFooter = !IsEmpty(slots.Footer);
    const bool hasSubheader = !IsEmpty(slots.Subheader);

    const Node closeButton = close ? IconButton(close, "close").Named("Close").Cancels() : Fragment();
    const Node titleRow =
        TitleRow({Heading(_title, std::move(title)).MaxLines(2).Grow(), slots.Tools, closeButton})
            .Padding({kDialogPadding, kDialogPadding - kIconButtonBlank, Theme::kGroupGap, Theme::kTightGap});
    const Node subheader = Column(slots.Subheader).Padding({kDialogPadding, kDialogPadding, 0, Theme::kItemGap});
    // A neighbouring header or footer brings padding of its own, so the body needs the full
    // padding only on a side where there is none.
    const Node body = Scroll(slots.Body)
                          .Named("Body")
                          .Padding({kDialogPadding, kDialogPadding, hasHeader ? Theme::kTightGap : kDialogPadding,
                                    hasFooter ? Theme::kTightGap : kDialogPadding});
    const Node footer =
        Column(slots.Footer).Padding({kDialogPadding, kDialogPadding, Theme::kGroupGap, kDialogPadding});

    Owner().Add<Panel>(FloatingStyle(Theme::kDialogRadius));
    Owner().Add<ContentSizeFitter>(FitMode::PreferredSize, FitMode::PreferredSize).SetParentMargin(Theme::kPageMargin);
    return Stacked(Owner(),
                   {titleRow.Hidden(!hasHeader), subheader.Hidden(!hasSubheader), body, footer.Hidden(!hasFooter)})
        .Width(Theme::kDialogWidth);
}

Node View::Band(Node content) {
    // The handle points at the content's own element, not the band's, since the content is what
    // carries the limit.
    _bands.emplace_back(content.MaxWidth(Theme::kPageWidth + 2 * kPageMargin).Get().Require<LayoutElement>());
    const Node band = Overlay(content);
    band.Get().Require<LayoutGroup>().SetChildAlignment(Alignment::UpperCenter);
    return band;
}

std::string ShortTypeName(const std::type_info& type) {
    // The demangled name is allocated with malloc, so it has to be released with free. If
    // demangling fails, the raw name is used.
    const std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, nullptr), &std::free);
    const std::string_view name = demangled ? demangled.get() : type.name();
    // Template arguments go first, or the search for the last colon could end inside them:
    // "a::List<b::Item>" becomes "a::List", then "List". A name without colons stays whole, as
    // npos + 1 is 0.
    const std::string_view plain = name.substr(0, name.find('<'));
    return std::string(plain.substr(plain.rfind(':') + 1));
}

}  // namespace quorvel::engine
