/*
 * Draws the footer of a paged list and moves between its pages. `Paging` builds the empty row and
 * owns one pager, whose `Refresh` clears and refills the row from the offset, the total and the
 * page size. Each button carries its target offset to `GoTo`, which stores it, redraws the footer
 * and then has the list rendered. Pages count from 0 in the code and from 1 on screen.
 */
#include "client/ui/tables/paging.hpp"

#include <cmath>

#include <fmt/format.h>

#include "client/ui/utility/screen_metrics.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/scroll_view.hpp"
#include "engine/ui/ui.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/text/unicode.hpp"

namespace quorvel {

using namespace engine;

namespace {

// The page count from which links are left out: a phone lists 4 pages in full and abbreviates 5.
constexpr int kPhoneThreshold = 5;
constexpr int kThreshold = 10;

}  // namespace

void Pager::Init(StackRef stack, Paging& paging, std::string itemName, int startingOffset, int totalItems, int pageSize,
                 std::function<void(int)> renderWithOffset, bool autoScrollToTop, bool suppressFooterIfOnePage,
                 std::optional<Color> colorOpt) {
    // `Refresh` divides by the page size.
    Assert::Fatal(pageSize > 0, "The page size must be positive");
    _stack = stack;
    _parent = paging;
    _itemName = std::move(itemName);
    _offset = startingOffset;
    _totalItems = totalItems;
    _pageSize = pageSize;
    _renderWithOffset = std::move(renderWithOffset);
    _autoScrollToTop = autoScrollToTop;
    _suppressFooterIfOnePage = suppressFooterIfOnePage;
    _color = colorOpt;
    if (_color) {
        paging.Label->SetColor(*_color);
    }
    Refresh();
}

void Pager::Refresh() {
    Paging* paging = _parent.Get();
    if (!paging) {
        return;
    }
    paging->MainContainer->DestroyChildren();
    paging->PrevSlot->DestroyChildren();
    paging->NextSlot->DestroyChildren();
    // At a later offset the footer stays even if one page would hold everything, so that the
    // player can step back. An empty list at offset 0 also ends here, with a blank label.
    if (_suppressFooterIfOnePage && _offset == 0 && _pageSize >= _totalItems) {
        paging->Label->SetText("");
        return;
    }
    if (_totalItems == 0) {
        // "1 - 0 of 0" would count what is not there.
        paging->Label->SetText(fmt::format("No {}", ToLower(_itemName)));
        return;
    }
    // Offset 20 with 25 items, 10 to a page, reads "21 - 25 of 25".
    paging->Label->SetText(fmt::format("{} {} - {} of {}", _itemName, _offset + 1,
                                       std::min(_offset + _pageSize, _totalItems), _totalItems));
    // An offset need not be a multiple of the page size: from 5, with pages of 10, the step back
    // stops at 0.
    if (_offset > 0) {
        SecondaryButton("<< Prev", [this, to = std::max(0, _offset - _pageSize)] { GoTo(to); })
            .Small()
            .AddTo(paging->StepParent(*paging->PrevSlot));
    }
    // Rounds up so that a partly filled last page counts: 25 items in tens make 3 pages.
    _numPages = static_cast<int>(std::ceil(static_cast<float>(_totalItems) / static_cast<float>(_pageSize)));
    _currentPage = _offset / _pageSize;
    _lastPageWritten = -1;
    if (_numPages > 1) {
        const bool phone = Utility::IsPhone();
        const int threshold = phone ? kPhoneThreshold : kThreshold;
        const int last = _numPages - 1;
        if (_numPages < threshold) {
            for (int page = 0; page < _numPages; ++page) {
                AddLink(page, false);
            }
        } else if (phone) {
            // With 20 pages and page 11 current, this writes 1 ... 6 ... 11 ... 15 ... 20.
            AddLink(0, false);
            AddLink(_currentPage, true);
            AddLink(last, true);
        } else {
            // The same case here gives 1 2 3 ... 6 ... 10 11 12 ... 15 ... 19 20. The calls must
            // go in ascending order, and may overlap or leave the range, since `AddLink` drops
            // such pages.
            AddLink(0, false);
            AddLink(1, false);
            AddLink(2, false);
            AddLink(_currentPage - 1, true);
            AddLink(_currentPage, false);
            AddLink(_currentPage + 1, false);
            AddLink(last - 1, true);
            AddLink(last, false);
        }
    }
    if (_offset + _pageSize < _totalItems) {
        SecondaryButton("Next >>", [this, to = _offset + _pageSize] { GoTo(to); })
            .Small()
            .AddTo(paging->StepParent(*paging->NextSlot));
    }
}

void Pager::AddLink(int page, bool halfway) {
    if (page < 0 || page <= _lastPageWritten || page >= _numPages) {
        return;
    }
    // A gap is split by a link to its middle page if asked. After page 2, page 4 gets page 3 as
    // its middle, which closes the gap, so the second check writes no dots.
    if (_lastPageWritten + 1 < page) {
        if (halfway) {
            AddLink((page + _lastPageWritten) / 2, false);
        }
        if (_lastPageWritten + 1 < page) {
            AddText("Ellipses", "...");
        }
    }
    if (page == _currentPage) {
        AddText("CurrPageText", fmt::format("{}", page + 1)).Bold().Tint(_color.value_or(Theme::kAccent));
    } else {
        SecondaryButton(fmt::format("{}", page + 1), [this, to = page * _pageSize] { GoTo(to); })
            .Small()
            .AddTo(*_parent->MainContainer);
    }
    _lastPageWritten = page;
}

Node Pager::AddText(std::string name, std::string text) {
    const Node node = Line(std::move(text)).Centered().Named(std::move(name)).MinWidth(Theme::kGroupGap);
    if (_color) {
        node.Tint(*_color);
    }
    node.AddTo(*_parent->MainContainer);
    return node;
}

// The offset is stored before the redraw, which reads it. The scroll comes last, after the render
// action has been called.
void Pager::GoTo(int offset) {
    _offset = offset;
    Refresh();
    if (_renderWithOffset) {
        _renderWithOffset(offset);
    }
    if (_autoScrollToTop && _parent) {
        Paging::TryScrollToTop(*_parent->MainContainer);
    }
}

// Replaces any earlier pager, so a reference returned before is no longer valid. The render action
// is not called here: the caller shows the first page itself.
ServerPager& Paging::Init(StackRef stack, std::string itemName, int currentOffset, int totalItems, int pageSize,
                          std::function<void(int)> renderWithOffset, bool suppressFooterIfOnePage,
                          std::optional<Color> colorOpt) {
    auto pager = std::make_unique<ServerPager>();
    ServerPager& made = *pager;
    _pager = std::move(pager);
    made.Init(stack, *this, std::move(itemName), currentOffset, totalItems, pageSize, std::move(renderWithOffset), true,
              suppressFooterIfOnePage, colorOpt);
    return made;
}

void Paging::TryScrollToTop(const Object& object) {
    for (const Object* each = &object; each; each = each->Parent()) {
        if (ScrollView* scroller = each->Get<ScrollView>()) {
            scroller->ScrollToTop();
            return;
        }
    }
}

// Off the phone the slots are hidden and the steps share the row of links, so `Refresh` must add
// the previous step before the links and the next one after them.
Object& Paging::StepParent(Object& slot) const {
    return slot.IsActiveSelf() ? slot : *MainContainer;
}

void Paging::Build() {
    // A phone has no room for the steps beside the page links, so they flank the range instead.
    const bool phone = Utility::IsPhone();
    // The minimum width holds a slot's place on a phone while it has no button.
    const auto slot = [phone](const char* name, ObjectRef& member) {
        return Row().Named(name).MinWidth(kPhoneStepWidth).Align(Alignment::MiddleCenter).As(member).Hidden(!phone);
    };
    Content(Column(Row(slot("PrevSlot", PrevSlot), Caption(Label).Centered().Grow(), slot("NextSlot", NextSlot))
                       .Gap(Theme::kItemGap),
                   Wrap().Gap(Theme::kItemGap).Align(Alignment::MiddleCenter).As(MainContainer))
                .Gap(Theme::kItemGap)
                .Padding(0, Theme::kItemGap));
}

}  // namespace quorvel
