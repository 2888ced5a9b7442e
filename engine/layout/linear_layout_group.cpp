/*
 * Lays children out in a row or column, where a row may wrap onto further lines or turn into a
 * column when it is narrow. Measuring adds up the children's requests along the direction and
 * takes the largest across it; arranging hands out the room that the group was really given. Both
 * work out direction and line breaks afresh from the present width instead of storing them, so the
 * width has to be settled before heights are measured or arranged. The free functions at the top
 * turn requests and room into sizes and know nothing of objects or positions.
 */
#include "engine/layout/linear_layout_group.hpp"

#include <algorithm>
#include <numeric>

namespace quorvel::engine {
namespace {

/// Sums of sizes lose a little to rounding, which must not make a row wrap or shrink.
constexpr float kSlack = 0.01f;

using Requests = std::span<const SizeRequest>;

float Sum(Requests requests, float SizeRequest::*field) {
    return std::accumulate(requests.begin(), requests.end(), 0.f,
                           [field](float sum, const SizeRequest& request) { return sum + request.*field; });
}

// A pointer to a member serves as well as a lambda, since std::ranges::transform calls it through
// std::invoke.
template <class SizeOf>
std::vector<float> SizesBy(Requests requests, SizeOf sizeOf) {
    std::vector<float> sizes(requests.size());
    std::ranges::transform(requests, sizes.begin(), sizeOf);
    return sizes;
}

// Starts from the preferred sizes and deals out the spare room by flexible shares. With room for
// 100, two children that prefer 20 with a share of 1 each, and a maximum of 30 on the first, the
// first round offers 30 to each: the first stops at 30 and the second reaches 50. The 20 left over
// go to the second, which ends at 70.
std::vector<float> Grow(Requests requests, float room) {
    auto sizes = SizesBy(requests, &SizeRequest::Preferred);
    float spare = room - Sum(requests, &SizeRequest::Preferred);
    // What a child cannot take, having reached its maximum, goes round again.
    for (bool capped = true; capped && spare > kSlack;) {
        float shares = 0;
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            shares += sizes[i] < requests[i].Max ? requests[i].Flexible : 0;
        }
        capped = false;
        const float perShare = shares > 0 ? spare / shares : 0;
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            if (sizes[i] < requests[i].Max) {
                const float grown = std::min(requests[i].Max, sizes[i] + perShare * requests[i].Flexible);
                // Another round is worthwhile only if a child has just reached its maximum. That
                // also ends the loop, as each child can do so once. Room that no child can take is
                // left over for the caller to align with.
                capped = capped || grown == requests[i].Max;
                spare -= grown - std::exchange(sizes[i], grown);
            }
        }
    }
    return sizes;
}

// Needs a room strictly between the two sums, as Distribute ensures, or the division could be by
// zero. Minimums of 10 and 20, preferred sizes of 50 and 40 and a room of 60 keep (60 - 30) / (90
// - 30) = 0.5 of the way, which makes both 30.
std::vector<float> ShrinkProportionally(Requests requests, float room) {
    const float least = Sum(requests, &SizeRequest::Min);
    const float kept = (room - least) / (Sum(requests, &SizeRequest::Preferred) - least);
    return SizesBy(requests, [kept](const SizeRequest& each) { return std::lerp(each.Min, each.Preferred, kept); });
}

// Finds the one level at which the cut sizes add up to the room. For preferred sizes of 100 and
// 30, minimums of 10 and a room of 80, the level lies between the bends 30 (total 60) and 100
// (total 130), and interpolating gives 50: the sizes become 50 and 30.
std::vector<float> ShrinkLargestFirst(Requests requests, float room) {
    const auto cutTo = [requests](float level) {
        return SizesBy(requests,
                       [level](const SizeRequest& each) { return std::clamp(level, each.Min, each.Preferred); });
    };
    // The total grows with the level in straight pieces, which bend only at a child's minimum or preferred size.
    auto bends = SizesBy(requests, &SizeRequest::Min);
    std::ranges::transform(requests, std::back_inserter(bends), &SizeRequest::Preferred);
    std::ranges::sort(bends);
    const auto totalAt = [&](float level) {
        const auto sizes = cutTo(level);
        return std::accumulate(sizes.begin(), sizes.end(), 0.f);
    };
    // The first and last bends stay out of the search because their totals are known: the sum of
    // the minimums is below the room and that of the preferred sizes above it. So there is a bend
    // on either side of the result, and their totals differ, which the division below relies on.
    const auto above =
        std::partition_point(bends.begin() + 1, bends.end() - 1, [&](float level) { return totalAt(level) <= room; });
    const float low = *std::prev(above);
    return cutTo(std::lerp(low, *above, (room - totalAt(low)) / (totalAt(*above) - totalAt(low))));
}

std::vector<float> Distribute(Requests requests, float room, Shrinking shrinking) {
    if (room >= Sum(requests, &SizeRequest::Preferred) - kSlack) {
        return Grow(requests, room);
    }
    // Nothing goes below its minimum here, so the sizes may add up to more than the room.
    if (room <= Sum(requests, &SizeRequest::Min)) {
        return SizesBy(requests, &SizeRequest::Min);
    }
    return shrinking == Shrinking::Proportionally ? ShrinkProportionally(requests, room)
                                                  : ShrinkLargestFirst(requests, room);
}

template <class Item, class Visitor>
void ForEachLine(std::span<const Item> items, std::span<const std::size_t> lineEnds, Visitor visit) {
    std::size_t start = 0;
    for (const std::size_t end : lineEnds) {
        visit(items.subspan(start, end - start));
        start = end;
    }
}

}  // namespace

Axis LinearLayoutGroup::Direction() const {
    return _stackingWidth && RectTransform().Width() <= *_stackingWidth ? kVertical : _direction;
}

std::optional<SizeRequest> LinearLayoutGroup::Measure(Axis axis) const {
    const auto items = Items(axis);
    if (axis == kHorizontal) {
        // The width asked for must not depend on the width given, so stacking and wrapping only lower the minimum.
        SizeRequest request = _direction == kHorizontal ? Total(items) : Largest(items);
        if (_stackingWidth || _wrapping == Wrapping::WhenPreferredOverflow) {
            request.Min = Largest(items).Min;
        }
        return Padded(axis, request);
    }
    if (Direction() == kVertical) {
        return Padded(axis, Total(items));
    }
    // The breaks come from the widths, while the items measured here carry heights. The same
    // indices fit both only as long as Items returns the same children in the same order for
    // either axis.
    if (const auto lineEnds = LineEnds(); lineEnds.size() > 1) {
        const float height = HeightOfLines(items, lineEnds);
        // Wrapped lines are not squeezed, so the minimum is the same as the preferred height.
        return Padded(axis, {height, height});
    }
    return Padded(axis, Largest(items));
}

void LinearLayoutGroup::Arrange(Axis axis) {
    const auto items = Items(axis);
    if (Direction() == kHorizontal && axis == kHorizontal) {
        ForEachLine<Item>(items, LineEnds(), [&](std::span<const Item> line) { PlaceInSequence(line, axis); });
    } else if (Direction() == kHorizontal) {
        PlaceLinesVertically(items);
    } else if (axis == kVertical) {
        PlaceInSequence(items, axis);
    } else {
        // Taken by value, so that the placement set below holds for this call only.
        for (Item item : items) {
            // Stacked, the items of a row fill the width as they would in a column.
            if (_direction == kHorizontal && !item.Place) {
                item.Place = Placement::Stretch;
            }
            PlaceWithin(item, axis, InnerStart(axis), InnerSize(axis));
        }
    }
}

// Fills each line greedily. With room for 100, a spacing of 10 and widths of 40, 40 and 30, the
// first two use 90, the third would need 130, and the ends are 2 and 3. The last end is the item
// count, so there is one line even without items or wrapping.
std::vector<std::size_t> LinearLayoutGroup::LineEnds() const {
    const auto items = Items(kHorizontal);
    const float room = InnerSize(kHorizontal) + kSlack;
    std::vector<std::size_t> ends;
    float used = 0;
    for (std::size_t i = 0; i < items.size() && _wrapping != Wrapping::Never; ++i) {
        const SizeRequest& request = items[i].Request;
        const float width = _wrapping == Wrapping::WhenPreferredOverflow ? request.Preferred : request.Min;
        // The first item never breaks, which would leave an empty line before it. One wider than
        // the room gets a line to itself.
        if (i > 0 && used + width > room) {
            ends.push_back(i);
            used = 0;
        }
        used += width + Settings().Spacing;
    }
    ends.push_back(items.size());
    return ends;
}

SizeRequest LinearLayoutGroup::Total(std::span<const Item> items) const {
    // The size is unsigned, so subtracting 1 from an empty count would wrap round to a huge
    // number.
    const float gaps = items.empty() ? 0 : Settings().Spacing * static_cast<float>(items.size() - 1);
    SizeRequest total{gaps, gaps};
    for (const Item& item : items) {
        total.Min += item.Request.Min;
        total.Preferred += item.Request.Preferred;
        total.Flexible += item.Request.Flexible;
    }
    return total;
}

void LinearLayoutGroup::PlaceInSequence(std::span<const Item> items, Axis axis) const {
    if (items.empty()) {
        return;
    }
    const float room = InnerSize(axis) - Settings().Spacing * static_cast<float>(items.size() - 1);
    std::vector<SizeRequest> requests(items.size());
    std::ranges::transform(items, requests.begin(), &Item::Request);
    auto sizes = Distribute(requests, room, _shrinking);
    // A lone item in a row or line has no neighbour to give way, so it is cut to the room even
    // below its minimum instead of sticking out.
    if (axis == kHorizontal && items.size() == 1) {
        sizes[0] = std::min(sizes[0], room);
    }

    // Held at zero when the sizes overflow, so that they start at the padding and run out at the
    // far end whatever the alignment.
    const float spare = std::max(0.f, room - std::accumulate(sizes.begin(), sizes.end(), 0.f));
    float position = InnerStart(axis) + spare * LeadingShare(Settings().ChildAlignment, axis);
    for (std::size_t i = 0; i < items.size(); ++i) {
        items[i].Target->Place(axis, position, sizes[i]);
        position += sizes[i] + Settings().Spacing;
    }
}

void LinearLayoutGroup::PlaceLinesVertically(std::span<const Item> items) const {
    const auto lineEnds = LineEnds();
    const bool wrapped = lineEnds.size() > 1;
    const float spare = wrapped ? std::max(0.f, InnerSize(kVertical) - HeightOfLines(items, lineEnds)) : 0;
    float top = InnerStart(kVertical) + spare * LeadingShare(Settings().ChildAlignment, kVertical);
    ForEachLine(items, lineEnds, [&](std::span<const Item> line) {
        // An unwrapped row offers its whole inner height to align within; a wrapped line only as
        // much as its tallest item prefers.
        const float height = wrapped ? Largest(line).Preferred : InnerSize(kVertical);
        for (const Item& item : line) {
            PlaceWithin(item, kVertical, top, height);
        }
        top += height + Settings().Spacing;
    });
}

float LinearLayoutGroup::HeightOfLines(std::span<const Item> items, std::span<const std::size_t> lineEnds) const {
    // Starts one spacing short because every line adds one, the last included: three lines of 20
    // with a spacing of 5 make -5 + 75 = 70.
    float height = -Settings().Spacing;
    ForEachLine(items, lineEnds,
                [&](std::span<const Item> line) { height += Largest(line).Preferred + Settings().Spacing; });
    return height;
}

}  // namespace quorvel::engine
