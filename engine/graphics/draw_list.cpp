#include "engine/graphics/draw_list.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/graphics/spare_capacity.hpp"
#include "shared/foundation/core/assert.hpp"

namespace quorvel::engine {
namespace {

/// Plain shapes of more pixels than this are worth a draw call of their own, which need not sample a texture.
constexpr float kLargeShape = 256 * 256;

Color32 Transparent(Color32 color) {
    color.A = 0;
    return color;
}

std::vector<Vector2> WithoutRepeats(std::span<const Vector2> points, bool closed) {
    std::vector<Vector2> distinct;
    std::ranges::unique_copy(points, std::back_inserter(distinct));
    if (closed && distinct.size() > 1 && distinct.front() == distinct.back()) {
        distinct.pop_back();
    }
    return distinct;
}

Rect BoundsOf(std::span<const Vector2> points) {
    Vector2 min = points.front();
    Vector2 max = min;
    for (const Vector2& point : points) {
        min = glm::min(min, point);
        max = glm::max(max, point);
    }
    return Rect::FromMinMax(min, max);
}

/// For each point, the step to the right of the path that moves both of its segments by one unit.
std::vector<Vector2> Mitres(std::span<const Vector2> points, bool closed) {
    const std::size_t count = points.size();
    const auto normalAfter = [&](std::size_t i) {
        const Vector2 along = glm::normalize(points[(i + 1) % count] - points[i]);
        return Vector2(along.y, -along.x);
    };
    std::vector<Vector2> mitres(count);
    for (std::size_t i = 0; i < count; ++i) {
        const Vector2 before = normalAfter(i == 0 && !closed ? 0 : (i + count - 1) % count);
        const Vector2 after = i + 1 == count && !closed ? before : normalAfter(i);
        const Vector2 mean = (before + after) / 2.f;
        // The floor keeps a hairpin bend from growing a spike.
        mitres[i] = mean / std::max(glm::dot(mean, mean), 0.25f);
    }
    return mitres;
}

bool IsAnticlockwise(std::span<const Vector2> points) {
    float area = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Vector2 next = points[(i + 1) % points.size()];
        area += points[i].x * next.y - next.x * points[i].y;
    }
    return area > 0;
}

}  // namespace

void DrawList::Reset(Vector2Int pixelSize) {
    // Sized by the frame before, which is most like the next.
    ClearForRefill(_vertices, _vertices.size());
    ClearForRefill(_indices, _indices.size());
    _batches.clear();
    _clips.assign(1, Rect::FromMinMax({0, 0}, pixelSize));
    SetTransform({});
    _opacity = 1;
}

bool DrawList::GiveBackSpareRoom() {
    bool gave = engine::GiveBackSpareRoom(_vertices);
    gave = engine::GiveBackSpareRoom(_indices) || gave;
    gave = engine::GiveBackSpareRoom(_batches) || gave;
    return engine::GiveBackSpareRoom(_clips) || gave;
}

void DrawList::SetTransform(const Affine2& localToPixels) {
    _transform = localToPixels;
    _pixel = 1 / std::sqrt(std::abs(localToPixels.Determinant()));
}

void DrawList::PushClip(const Rect& rect) {
    const Rect pixels = _transform.Bounds(rect);
    const Rect whole = Rect::FromMinMax(glm::floor(pixels.Min() + 0.5f), glm::floor(pixels.Max() + 0.5f));
    _clips.push_back(whole.IsEmpty() || rect.IsEmpty() ? Rect{} : _clips.back().Intersection(whole));
}

void DrawList::PopClip() {
    Assert::Fatal(_clips.size() > 1, "PopClip without PushClip");
    _clips.pop_back();
}

bool DrawList::IsVisible(const Rect& rect) const {
    return _opacity > 0 && std::isfinite(_pixel) && !_clips.back().IsEmpty() &&
           _transform.Bounds(rect).Overlaps(_clips.back());
}

void DrawList::DrawSliced(const Rect& rect, const Sprite& sprite, const Color& tint) {
    if (!sprite || rect.IsEmpty()) {
        DrawRect(rect, tint);
        return;
    }
    const Insets& border = sprite.Border;
    const Vector2 low(border.Left, border.Bottom);
    const Vector2 high(border.Right, border.Top);
    // Borders that do not fit shrink together.
    const Vector2 fit = rect.Size() / glm::max(low + high, rect.Size());
    const Vector2 uvPerUnit = sprite.Region.Size() / sprite.Size();

    const Rect outer = SnappedToPixels(rect);
    const std::array cuts{outer.Min(), outer.Min() + low * fit, outer.Max() - high * fit, outer.Max()};
    const std::array uvs{sprite.Region.Min(), sprite.Region.Min() + low * uvPerUnit,
                         sprite.Region.Max() - high * uvPerUnit, sprite.Region.Max()};
    const auto cell = [](const std::array<Vector2, 4>& grid, int column, int row) {
        return Rect::FromMinMax({grid[column].x, grid[row].y}, {grid[column + 1].x, grid[row + 1].y});
    };
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            DrawQuad(cell(cuts, column, row), sprite.Source, cell(uvs, column, row), tint.ToBytes());
        }
    }
}

void DrawList::DrawPolyline(std::span<const Vector2> points, float width, const Color& color, bool closed) {
    const std::vector<Vector2> path = WithoutRepeats(points, closed);
    if (path.size() < 2 || !Begin(BoundsOf(path).Expanded(width + _pixel), nullptr)) {
        return;
    }
    // A line thinner than a pixel is drawn one pixel wide and fainter.
    const Color32 tint = Faded(color.WithAlpha(color.A * std::min(1.f, width / _pixel)).ToBytes());
    const float core = std::max(0.f, width - _pixel) / 2;
    const std::vector<Vector2> mitres = Mitres(path, closed);
    const std::array runs{AddOffsetPath(path, mitres, -core - _pixel, Transparent(tint)),
                          AddOffsetPath(path, mitres, -core, tint), AddOffsetPath(path, mitres, core, tint),
                          AddOffsetPath(path, mitres, core + _pixel, Transparent(tint))};
    for (std::size_t i = 0; i + 1 < runs.size(); ++i) {
        AddBand(runs[i], runs[i + 1], path.size(), closed);
    }
}

void DrawList::DrawConvex(std::span<const Vector2> points, const Color& color) {
    const std::vector<Vector2> outline = WithoutRepeats(points, true);
    if (outline.size() < 3 || !Begin(BoundsOf(outline).Expanded(_pixel), nullptr)) {
        return;
    }
    const Color32 tint = Faded(color.ToBytes());
    const float outwards = IsAnticlockwise(outline) ? _pixel / 2 : -_pixel / 2;
    const std::vector<Vector2> mitres = Mitres(outline, true);
    const std::uint32_t inner = AddOffsetPath(outline, mitres, -outwards, tint);
    for (std::uint32_t i = 2; i < outline.size(); ++i) {
        AddTriangle(inner, inner + i - 1, inner + i);
    }
    AddBand(inner, AddOffsetPath(outline, mitres, outwards, Transparent(tint)), outline.size(), true);
}

void DrawList::DrawMesh(std::span<const UIVertex> vertices, std::span<const std::uint32_t> indices,
                        const std::shared_ptr<const Texture>& texture, const Color& tint) {
    if (indices.empty()) {
        return;
    }
    Assert::Fatal(indices.size() % 3 == 0 && std::ranges::max(indices) < vertices.size(), "Bad mesh indices");
    Rect bounds = Rect::FromCenter(vertices.front().Position, {0, 0});
    for (const UIVertex& vertex : vertices) {
        bounds = bounds.Union(Rect::FromCenter(vertex.Position, {0, 0}));
    }
    if (!Begin(bounds, texture)) {
        return;
    }
    const std::uint32_t first = _vertices.size();
    for (const UIVertex& vertex : vertices) {
        AddVertex(vertex.Position, Faded((Color::FromBytes(vertex.Tint) * tint).ToBytes()),
                  texture ? vertex.UV : kNoTexture);
    }
    for (std::size_t i = 0; i < indices.size(); i += 3) {
        AddTriangle(first + indices[i], first + indices[i + 1], first + indices[i + 2]);
    }
}

void DrawList::DrawQuad(const Rect& rect, const std::shared_ptr<const Texture>& texture, const Rect& region,
                        Color32 tint) {
    if (tint.A == 0 || rect.IsEmpty() || !Begin(rect, texture)) {
        return;
    }
    tint = Faded(tint);
    const Rect uv = texture ? region : Rect::FromCenter(kNoTexture, {0, 0});
    const std::uint32_t first = AddVertex(rect.Min(), tint, uv.Min());
    AddVertex({rect.XMax(), rect.Y}, tint, {uv.XMax(), uv.Y});
    AddVertex(rect.Max(), tint, uv.Max());
    AddVertex({rect.X, rect.YMax()}, tint, {uv.X, uv.YMax()});
    AddTriangle(first, first + 1, first + 2);
    AddTriangle(first, first + 2, first + 3);
}

void DrawList::CopyFrom(const DrawList& other, std::uint32_t firstVertex, std::uint32_t vertexCount,
                        std::uint32_t firstIndex, std::uint32_t indexCount) {
    Assert::Fatal(std::uint64_t{firstVertex} + vertexCount <= other._vertices.size() &&
                      std::uint64_t{firstIndex} + indexCount <= other._indices.size(),
                  "A copied run lies outside its list");
    const auto offset = static_cast<std::int64_t>(_vertices.size()) - firstVertex;
    _vertices.insert(_vertices.end(), other._vertices.begin() + firstVertex,
                     other._vertices.begin() + firstVertex + vertexCount);
    const std::uint32_t end = firstIndex + indexCount;
    // The batches are in the order of their indices; the first that reaches past the run's start holds it.
    auto batch = std::ranges::upper_bound(other._batches, firstIndex, {},
                                          [](const Batch& each) { return each.FirstIndex + each.IndexCount; });
    for (std::uint32_t index = firstIndex; index < end; ++batch) {
        Assert::Fatal(batch != other._batches.end(), "A copied run has no batch");
        const std::uint32_t stop = std::min(end, batch->FirstIndex + batch->IndexCount);
        if (stop <= index) {
            continue;
        }
        if (_batches.empty() || _batches.back().Clip != batch->Clip || _batches.back().Source != batch->Source) {
            _batches.push_back({batch->Source, batch->Clip, static_cast<std::uint32_t>(_indices.size()), 0});
        }
        _batches.back().IndexCount += stop - index;
        for (; index < stop; ++index) {
            const std::uint32_t vertex = other._indices[index];
            Assert::Fatal(vertex >= firstVertex && vertex - firstVertex < vertexCount,
                          "A copied triangle uses a vertex outside its run");
            _indices.push_back(static_cast<std::uint32_t>(vertex + offset));
        }
    }
}

bool DrawList::Begin(const Rect& bounds, const std::shared_ptr<const Texture>& texture) {
    if (!IsVisible(bounds)) {
        return false;
    }
    const Rect& clip = _clips.back();
    const bool isSmallAndPlain = !texture && bounds.Width * bounds.Height < kLargeShape * _pixel * _pixel;
    if (_batches.empty() || _batches.back().Clip != clip || (_batches.back().Source != texture && !isSmallAndPlain)) {
        _batches.push_back({texture, clip, static_cast<std::uint32_t>(_indices.size()), 0});
    }
    return true;
}

std::uint32_t DrawList::AddVertex(Vector2 local, Color32 tint, Vector2 uv) {
    _vertices.push_back({_transform.Apply(local), uv, tint});
    return _vertices.size() - 1;
}

void DrawList::AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    _indices.push_back(a);
    _indices.push_back(b);
    _indices.push_back(c);
    _batches.back().IndexCount += 3;
}

void DrawList::AddBand(std::uint32_t first, std::uint32_t second, std::uint32_t count, bool closed) {
    for (std::uint32_t i = 0; i < (closed ? count : count - 1); ++i) {
        const std::uint32_t next = (i + 1) % count;
        AddTriangle(first + i, second + i, second + next);
        AddTriangle(first + i, second + next, first + next);
    }
}

std::uint32_t DrawList::AddOffsetPath(std::span<const Vector2> points, std::span<const Vector2> mitres, float distance,
                                      Color32 tint) {
    const std::uint32_t first = _vertices.size();
    for (std::size_t i = 0; i < points.size(); ++i) {
        AddVertex(points[i] + mitres[i] * distance, tint);
    }
    return first;
}

Color32 DrawList::Faded(Color32 color) const {
    if (_opacity < 1) {
        color.A = static_cast<std::uint8_t>(color.A * std::max(_opacity, 0.f) + 0.5f);
    }
    return color;
}

Rect DrawList::SnappedToPixels(const Rect& rect) const {
    if (!_transform.IsUpright()) {
        return rect;
    }
    const Vector2 scale(_transform.XAxis.x, _transform.YAxis.y);
    const Vector2 min = glm::floor(_transform.Apply(rect.Min()) + 0.5f);
    // A hairline keeps one pixel.
    const Vector2 max = glm::max(glm::floor(_transform.Apply(rect.Max()) + 0.5f), min + 1.f);
    return Rect::FromMinMax((min - _transform.Origin) / scale, (max - _transform.Origin) / scale);
}

}  // namespace quorvel::engine
