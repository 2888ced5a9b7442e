#include "client/map/view/basic_arrow_builder.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "engine/graphics/mesh.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/breadcrumb.hpp"

namespace quorvel {

using namespace engine;

namespace {

/// Toward the light, in the world: from the top left of the screen and in front of the map.
const Vector3 kArrowLightToward = glm::normalize(Vector3(-0.45f, 0.55f, -0.7f));
/// How bright a face turned away from the light still is, as a share of a face that looks at the camera.
constexpr float kArrowAmbient = 0.42f;
/// A face turned toward the light may be a little brighter than one that looks at the camera.
constexpr float kArrowBrightest = 1.08f;

/// A colour under the light, for a face whose normal, in the world, is `normal`. A face that looks straight at the
/// camera keeps its colour.
Color32 LitBy(Color32 color, Vector3 normal) {
    const float flat = -kArrowLightToward.z;
    const float light = std::max(glm::dot(normal, kArrowLightToward), 0.f) / flat;
    const float shade = std::clamp(kArrowAmbient + (1 - kArrowAmbient) * light, 0.f, kArrowBrightest);
    const auto channel = [shade](std::uint8_t value) {
        return static_cast<std::uint8_t>(std::min(std::lround(value * shade), 255L));
    };
    return {channel(color.R), channel(color.G), channel(color.B), color.A};
}

/// Writes the mesh's vertices, colours and triangles in place, in the order of their indices.
class ArrowWriter {
public:
    ArrowWriter(const BasicArrowBuilder& arrow, std::vector<Vector3>& vertices, std::vector<Color32>& colors,
                std::vector<std::uint32_t>& triangles)
        : _arrow(arrow),
          _vertices(vertices),
          _colors(colors),
          _triangles(triangles),
          _turn(std::cos(arrow.RotationInRadians), std::sin(arrow.RotationInRadians)) {}

    /// A vertex at (x, y) on the top face or the bottom one, facing along `normal` in the arrow's own axes.
    std::uint32_t Add(float x, float y, bool top, Color32 color, Vector3 normal) {
        const float z = BasicArrowBuilder::CalcZ(_arrow.FullLength, x, top, _arrow.StartingZ, _arrow.EndingZ);
        return AddAt({x, y, z}, color, normal);
    }

    /// A vertex of the top face, which faces the camera and tilts with the arc.
    std::uint32_t Top(float x, float y, Color32 color) { return Add(x, y, true, color, TopNormal(x)); }
    std::uint32_t Bottom(float x, float y) { return Add(x, y, false, _arrow.FillColor, {0, 0, 1}); }

    std::uint32_t AddAt(Vector3 position, Color32 color, Vector3 normal) {
        Assert::Fatal(_vertex < _vertices.size(), "Verts incorrect");
        const Vector3 world(_turn.x * normal.x - _turn.y * normal.y, _turn.y * normal.x + _turn.x * normal.y, normal.z);
        _vertices[_vertex] = position;
        _colors[_vertex] = LitBy(color, world);
        return static_cast<std::uint32_t>(_vertex++);
    }

    void Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        Assert::Fatal(_index + 3 <= _triangles.size(), "Tris incorrect");
        _triangles[_index++] = a;
        _triangles[_index++] = b;
        _triangles[_index++] = c;
    }

    void Quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
        Triangle(a, b, c);
        Triangle(b, d, c);
        Last = {c, d};
    }

    void Continue(std::uint32_t c, std::uint32_t d) { Quad(Last.first, Last.second, c, d); }

    const Vector3& PositionOf(std::uint32_t vertex) const { return _vertices[vertex]; }

    void Finish() const {
        Assert::Fatal(_vertex == _vertices.size(), "Verts incorrect");
        Assert::Fatal(_index == _triangles.size(), "Tris incorrect");
    }

    std::pair<std::uint32_t, std::uint32_t> Last;

private:
    /// The top face's normal at x: toward the camera, leaning with the arc's slope there.
    Vector3 TopNormal(float x) const {
        const float length = _arrow.FullLength;
        if (length == 0) {
            return {0, 0, -1};
        }
        const float t = x / length;
        const float slope = (_arrow.EndingZ - _arrow.StartingZ) / length -
                            std::numbers::pi_v<float> * std::cos(std::numbers::pi_v<float> * t) *
                                BasicArrowBuilder::ArcHeight(length) / length;
        return glm::normalize(Vector3(slope, 0, -1));
    }

    const BasicArrowBuilder& _arrow;
    std::vector<Vector3>& _vertices;
    std::vector<Color32>& _colors;
    std::vector<std::uint32_t>& _triangles;
    Vector2 _turn;
    std::size_t _vertex = 0;
    std::size_t _index = 0;
};

}  // namespace

float BasicArrowBuilder::ArcHeight(float fullLength) {
    return std::min(MaxArcHeightRatio * fullLength / 100, MaxArcHeight);
}

float BasicArrowBuilder::CalcZ(float fullLength, float x, bool top, float startingZ, float endingZ) {
    if (fullLength == 0) {
        return startingZ;
    }
    const float t = x / fullLength;
    return startingZ + t * (endingZ - startingZ) + std::sin(std::numbers::pi_v<float> * t) * -ArcHeight(fullLength) +
           Depth * (top ? -0.5f : 0.5f);
}

BasicArrowBuilder& BasicArrowBuilder::Set(float offset, float tailLength, float tailWidth, float headWidth,
                                          float headLength, float fullLength, Color32 fillColor, Color32 strokeColor,
                                          float startingZ, float endingZ) {
    Offset = offset;
    TailLength = tailLength;
    TailWidth = tailWidth;
    HeadWidth = headWidth;
    HeadLength = headLength;
    FullLength = fullLength;
    FillColor = fillColor;
    StrokeColor = strokeColor;
    StartingZ = startingZ;
    EndingZ = endingZ;
    return *this;
}

BasicArrowBuilder& BasicArrowBuilder::Build(bool vertsChanged, bool colorsChanged) {
    Breadcrumb::Set("BasicArrowBuilder.Build.start");
    if (_mesh) {
        BuildInternal();
        // The light on each face follows its slope, so a new shape brings new colours too.
        if (vertsChanged) {
            std::ranges::copy(_vertices, _mesh->EditVertices().begin());
        }
        if (vertsChanged || colorsChanged) {
            std::ranges::copy(_colors, _mesh->EditColors().begin());
        }
    } else {
        _vertices.assign(VertexCount, Vector3(0));
        _colors.assign(VertexCount, Color32());
        _triangles.assign(IndexCount, 0);
        BuildInternal();
        _mesh = std::make_shared<engine::Mesh>("BasicArrow");
        _mesh->SetVertices(_vertices);
        _mesh->SetColors(_colors);
        _mesh->SetTriangles(_triangles);
    }
    Breadcrumb::Set("BasicArrowBuilder.Build.end");
    return *this;
}

void BasicArrowBuilder::Dispose() {
    _mesh.reset();
}

void BasicArrowBuilder::BuildInternal() {
    ArrowWriter write(*this, _vertices, _colors, _triangles);
    constexpr int kSegments = SegmentsInTail;
    const float o = Offset;
    const float l = TailLength;
    const float g = (TailLength - Offset) / kSegments;
    const float w = TailWidth / 2;
    const float h = HeadWidth / 2;
    const float s = StrokeWidth;
    const float m = (TailWidth - 2 * s) / 2;
    const float k = h > 0 ? s * (1 + std::sin(std::atan(HeadLength / h))) : s;
    const float tip = TailLength + HeadLength;
    const auto station = [&](int i) { return i == kSegments ? l : o + g * static_cast<float>(i); };
    const Color32 fill = FillColor;
    const Color32 stroke = StrokeColor;

    // The underside, under the tail and then under the head.
    write.Last = {write.Bottom(o, w), write.Bottom(o, -w)};
    for (int i = 1; i <= kSegments; ++i) {
        write.Continue(write.Bottom(station(i), w), write.Bottom(station(i), -w));
    }
    {
        const auto [tailLeft, tailRight] = write.Last;
        const std::uint32_t left = write.Bottom(l, h);
        const std::uint32_t right = write.Bottom(l, -h);
        const std::uint32_t point = write.Bottom(tip, 0);
        write.Triangle(tailLeft, tailRight, point);
        write.Triangle(left, tailLeft, point);
        write.Triangle(point, tailRight, right);
    }

    // The walls, each with vertices of its own so that it takes the light as one flat side. A wall's pair is a
    // point of the outline at the bottom face and at the top.
    const auto wall = [&](float x, float y, Vector3 normal) {
        return std::pair{write.Add(x, y, false, fill, normal), write.Add(x, y, true, fill, normal)};
    };
    // The wall across the tail's start shares its corners with the side walls, which it is too short to show.
    const Vector3 back(-1, 0, 0);
    const Vector3 leftSide(0, 1, 0);
    const Vector3 rightSide(0, -1, 0);
    const auto [startLeftBottom, startLeftTop] = wall(o, w, leftSide);
    const auto [startRightBottom, startRightTop] = wall(o, -w, rightSide);
    write.Quad(startLeftBottom, startLeftTop, startRightBottom, startRightTop);
    for (int i = 1; i <= kSegments; ++i) {
        const auto [bottom, top] = wall(station(i), -w, rightSide);
        write.Continue(bottom, top);
    }
    const float edge = std::hypot(HeadLength, h);
    const Vector3 rightEdge = edge > 0 ? Vector3(h / edge, -HeadLength / edge, 0) : Vector3(0, -1, 0);
    const Vector3 leftEdge(rightEdge.x, -rightEdge.y, 0);
    const std::pair<Vector2, Vector3> round[] = {
        {{l, -h}, back}, {{tip, 0}, rightEdge}, {{l, h}, leftEdge}, {{l, w}, back}};
    for (const auto& [point, normal] : round) {
        const auto [lastBottom, lastTop] = write.Last;
        const std::uint32_t bottom = write.AddAt(write.PositionOf(lastBottom), fill, normal);
        const std::uint32_t top = write.AddAt(write.PositionOf(lastTop), fill, normal);
        const auto [nextBottom, nextTop] = wall(point.x, point.y, normal);
        write.Quad(bottom, top, nextBottom, nextTop);
    }
    write.Last = {startLeftTop, startLeftBottom};
    for (int i = 1; i <= kSegments; ++i) {
        const auto [bottom, top] = wall(station(i), w, leftSide);
        write.Continue(top, bottom);
    }

    // The top face: the outline along both sides of the tail and across its start, then the fill inside it.
    write.Quad(write.Top(o, m, stroke), write.Top(o, w, stroke), write.Top(o + s, m, stroke),
               write.Top(o + s, w, stroke));
    for (int i = 1; i <= kSegments; ++i) {
        write.Continue(write.Top(station(i), m, stroke), write.Top(station(i), w, stroke));
    }
    const auto [leftInner, leftOuter] = write.Last;
    write.Quad(write.Top(o, -w, stroke), write.Top(o, -m, stroke), write.Top(o + s, -w, stroke),
               write.Top(o + s, -m, stroke));
    for (int i = 1; i <= kSegments; ++i) {
        write.Continue(write.Top(station(i), -w, stroke), write.Top(station(i), -m, stroke));
    }
    const auto [rightOuter, rightInner] = write.Last;
    write.Quad(write.Top(o, -m, stroke), write.Top(o, m, stroke), write.Top(o + s, -m, stroke),
               write.Top(o + s, m, stroke));

    write.Quad(write.Top(o + s, -m, fill), write.Top(o + s, m, fill), write.Top(o + g, -m, fill),
               write.Top(o + g, m, fill));
    for (int i = 2; i <= kSegments; ++i) {
        const float x = i == kSegments ? l + s : station(i);
        write.Continue(write.Top(x, -m, fill), write.Top(x, m, fill));
    }
    {
        const auto [neckRight, neckLeft] = write.Last;
        const std::uint32_t right = write.Top(l + s, -(h - k), fill);
        const std::uint32_t left = write.Top(l + s, h - k, fill);
        const std::uint32_t point = write.Top(tip - k, 0, fill);
        write.Triangle(neckRight, neckLeft, point);
        write.Triangle(right, neckRight, point);
        write.Triangle(point, neckLeft, left);
    }

    // The head's outline, from the tail's left outline round the tip to its right one.
    write.Last = {write.Top(l + s, m, stroke), leftInner};
    write.Continue(write.Top(l + s, w, stroke), leftOuter);
    write.Continue(write.Top(l + s, h - k, stroke), write.Top(l, h, stroke));
    write.Continue(write.Top(tip - k, 0, stroke), write.Top(tip, 0, stroke));
    write.Continue(write.Top(l + s, -(h - k), stroke), write.Top(l, -h, stroke));
    write.Continue(write.Top(l + s, -w, stroke), rightOuter);
    write.Continue(write.Top(l + s, -m, stroke), rightInner);
    write.Finish();
}

}  // namespace quorvel
