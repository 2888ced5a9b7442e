#include "engine/graphics/interface_changes.hpp"

#include "engine/graphics/spare_capacity.hpp"

namespace quorvel::engine {
namespace {

bool Same(const UIVertex& a, const UIVertex& b) {
    return a.Position == b.Position && a.UV == b.UV && a.Tint == b.Tint;
}

}  // namespace

void InterfaceRecord::Flatten(const DrawList& list, std::vector<Triangle>& into) {
    const std::size_t triangles = list.Indices().size() / 3;
    ClearForRefill(into, triangles);
    into.reserve(triangles);
    const auto vertices = list.Vertices();
    const auto indices = list.Indices();
    for (const DrawList::Batch& batch : list.Batches()) {
        const Texture* source = batch.Source.get();
        const std::uint64_t revision = source ? source->PictureRevision() : 0;
        const std::uint32_t end = batch.FirstIndex + batch.IndexCount;
        for (std::uint32_t at = batch.FirstIndex; at + 3 <= end; at += 3) {
            into.push_back({{vertices[indices[at]], vertices[indices[at + 1]], vertices[indices[at + 2]]},
                            source,
                            revision,
                            batch.Clip});
        }
    }
}

void InterfaceRecord::Keep(const DrawList& list) {
    Flatten(list, _triangles);
    _kept = true;
    _compared = false;
}

void InterfaceRecord::Keep() {
    std::swap(_triangles, _scratch);
    _kept = true;
    _compared = false;
}

void InterfaceRecord::Compare(const DrawList& now) {
    Flatten(now, _scratch);
    _compared = true;
}

bool InterfaceRecord::GiveBackSpareRoom() {
    const bool gave = engine::GiveBackSpareRoom(_triangles);
    // Between a comparison and `Keep` the scratch list holds the frame being presented. Otherwise it keeps room for
    // a frame like the kept one, which the next frame most likely is, and gives back only what a larger one left.
    if (_compared || !HoldsSpareRoomOfALargerFrame<Triangle>(_triangles.size(), _scratch.capacity())) {
        return gave;
    }
    std::vector<Triangle> fitting;
    fitting.reserve(_triangles.size());
    _scratch.swap(fitting);
    return true;
}

std::optional<Rect> InterfaceRecord::ChangedArea(const DrawList& now) {
    Compare(now);
    const auto same = [](const Triangle& a, const Triangle& b) {
        return a.Source == b.Source && a.Revision == b.Revision && a.Clip == b.Clip &&
               Same(a.Corners[0], b.Corners[0]) && Same(a.Corners[1], b.Corners[1]) && Same(a.Corners[2], b.Corners[2]);
    };
    std::optional<Rect> area;
    const auto add = [&area](const Triangle& triangle) {
        Vector2 min = triangle.Corners[0].Position;
        Vector2 max = min;
        for (const UIVertex& corner : triangle.Corners) {
            min = glm::min(min, corner.Position);
            max = glm::max(max, corner.Position);
        }
        // A pixel whose centre the edge passes near is touched by the triangle's smoothing.
        const Rect box = Rect::FromMinMax(min, max).Expanded(1).Intersection(triangle.Clip);
        if (!box.IsEmpty()) {
            area = area ? area->Union(box) : box;
        }
    };
    const std::vector<Triangle>& before = _triangles;
    const std::vector<Triangle>& after = _scratch;
    if (before.size() == after.size()) {
        for (std::size_t i = 0; i < after.size(); ++i) {
            if (!same(before[i], after[i])) {
                add(before[i]);
                add(after[i]);
            }
        }
        return area;
    }
    // Triangles came or went: what lies between the runs that stayed the same at both ends has changed.
    std::size_t first = 0;
    while (first < before.size() && first < after.size() && same(before[first], after[first])) {
        ++first;
    }
    std::size_t last = 0;
    while (last < before.size() - first && last < after.size() - first &&
           same(before[before.size() - 1 - last], after[after.size() - 1 - last])) {
        ++last;
    }
    for (std::size_t i = first; i < before.size() - last; ++i) {
        add(before[i]);
    }
    for (std::size_t i = first; i < after.size() - last; ++i) {
        add(after[i]);
    }
    return area;
}

}  // namespace quorvel::engine
