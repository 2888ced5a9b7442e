#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/math/color.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/view.hpp"
#include "shared/viewmodels/facades/scene_stack_vm.hpp"

namespace quorvel {

class Paging;

/// The state of one use of a paging footer: where the list is, how long it is, and what to do on another page.
class Pager {
public:
    virtual ~Pager() = default;

    void Init(StackRef stack, Paging& paging, std::string itemName, int startingOffset, int totalItems, int pageSize,
              std::function<void(int offset)> renderWithOffset, bool autoScrollToTop, bool suppressFooterIfOnePage,
              std::optional<engine::Color> colorOpt);
    int Offset() const { return _offset; }
    /// Draws the footer again.
    void Refresh();

private:
    void GoTo(int offset);
    void AddLink(int page, bool halfway);
    engine::Node AddText(std::string name, std::string text);

    StackRef _stack;
    engine::Handle<Paging> _parent;
    std::string _itemName;
    int _offset = 0;
    int _totalItems = 0;
    int _pageSize = 1;
    std::function<void(int)> _renderWithOffset;
    bool _autoScrollToTop = true;
    bool _suppressFooterIfOnePage = false;
    std::optional<engine::Color> _color;
    // While the links are written.
    int _lastPageWritten = -1;
    int _currentPage = 0;
    int _numPages = 0;
};

/// For lists that the server sends a page at a time: the render action fetches and shows the page at the offset.
class ServerPager final : public Pager {};

/// The footer under a paged list: the range shown, and buttons to the pages before and after it.
class Paging final : public engine::View {
public:
    engine::LabelRef Label;
    engine::ObjectRef MainContainer;
    /// Where the steps to the pages before and after go on a phone, beside the range.
    engine::ObjectRef PrevSlot, NextSlot;

    ServerPager& Init(StackRef stack, std::string itemName, int currentOffset, int totalItems, int pageSize,
                      std::function<void(int offset)> renderWithOffset, bool suppressFooterIfOnePage = false,
                      std::optional<engine::Color> colorOpt = std::nullopt);

    template <class T>
    class ClientPager;

    /// Pages through a list that the client holds whole. The first page is drawn at once.
    template <class T>
    ClientPager<T>& Init(StackRef stack, std::string itemName, const std::vector<T>& items, int pageSize,
                         std::function<void(std::span<const T>)> render, bool autoScrollToTop = true,
                         bool suppressFooterIfOnePage = false, std::optional<engine::Color> color = std::nullopt,
                         int startingOffset = 0) {
        auto pager =
            std::make_unique<ClientPager<T>>(stack, *this, std::move(itemName), items, pageSize, std::move(render),
                                             autoScrollToTop, suppressFooterIfOnePage, color, startingOffset);
        ClientPager<T>& made = *pager;
        _pager = std::move(pager);
        return made;
    }

    /// Scrolls the first scroll view that holds the object back to its top.
    static void TryScrollToTop(const engine::Object& object);

private:
    friend class Pager;

    static constexpr float kPhoneStepWidth = 80;

    void Build() override;
    /// The slot of a step, or the row of links where the slot is not used.
    engine::Object& StepParent(engine::Object& slot) const;

    std::unique_ptr<Pager> _pager;
};

template <class T>
class Paging::ClientPager final : public Pager {
public:
    /// Reads the list at each page change, by reference, so the caller keeps it alive.
    ClientPager(StackRef stack, Paging& paging, std::string itemName, const std::vector<T>& items, int pageSize,
                std::function<void(std::span<const T>)> render, bool autoScrollToTop, bool suppressFooterIfOnePage,
                std::optional<engine::Color> color, int startingOffset)
        : _items(items), _pageSize(pageSize), _render(std::move(render)) {
        const int count = static_cast<int>(items.size());
        const int offset = startingOffset < count ? startingOffset : 0;
        Pager::Init(
            stack, paging, std::move(itemName), offset, count, pageSize, [this](int at) { RenderAt(at); },
            autoScrollToTop, suppressFooterIfOnePage, color);
        RenderAt(offset);
    }

private:
    void RenderAt(int offset) {
        const auto count = static_cast<int>(_items.size());
        const int from = std::clamp(offset, 0, count);
        const int to = std::min(count, from + _pageSize);
        _render(std::span<const T>(_items.data() + from, static_cast<std::size_t>(to - from)));
    }

    const std::vector<T>& _items;
    int _pageSize;
    std::function<void(std::span<const T>)> _render;
};

}  // namespace quorvel
