#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

struct GEOSGeom_t;
struct GEOSPrepGeom_t;

namespace quorvel::mapmaker {

/// A position on the drawing; y points down.
using Point = glm::dvec2;
using Path = std::vector<Point>;

struct Bounds {
    Point Min{};
    Point Max{};

    Point Size() const { return Max - Min; }
    Point Center() const { return (Min + Max) / 2.0; }
    Bounds Padded(double margin) const { return {Min - margin, Max + margin}; }
    bool Contains(Point point) const { return Overlaps({point, point}); }
    bool Overlaps(const Bounds& other) const {
        return Min.x <= other.Max.x && other.Min.x <= Max.x && Min.y <= other.Max.y && other.Min.y <= Max.y;
    }
};

struct Circle {
    Point Center{};
    double Radius = 0;
};

/// An immutable area or set of lines, cheap to copy. GEOS does the work; its failures throw.
class Shape {
public:
    Shape();

    /// The area inside an outline, which may cross itself.
    static Shape Polygon(Path outline);
    static Shape Box(const Bounds& bounds);
    static Shape Disc(Point center, double radius);
    static Shape Line(const Path& path);
    static Shape Union(const std::vector<Shape>& shapes);
    /// Joins segments end to end into the longest lines that meet only at their ends.
    static std::vector<Path> JoinSegments(const std::vector<Path>& segments);
    /// The areas that a network of lines encloses.
    static std::vector<Shape> Faces(const std::vector<Path>& lines);
    /// For each site, the part of `within` that is nearest to it.
    static std::vector<Shape> Voronoi(const Path& sites, const Shape& within);

    Shape operator+(const Shape& other) const;
    Shape operator-(const Shape& other) const;
    Shape operator&(const Shape& other) const;

    /// Grown by `distance` with round corners, or shrunk when it is negative.
    Shape Buffered(double distance) const;
    Shape Simplified(double tolerance) const;
    Shape Transformed(const std::function<Point(Point)>& transform) const;
    Shape Outline() const;
    /// Without the islands and holes that are smaller than `area`.
    Shape WithoutSpecks(double area) const;

    /// The separate pieces, largest first.
    std::vector<Shape> Parts() const;
    /// Every outline and hole of an area, or every line.
    std::vector<Path> Paths() const;
    Path Corners() const;

    bool IsEmpty() const;
    double Area() const;
    double Length() const;
    Bounds Extent() const;
    Point Centroid() const;
    Point InnerPoint() const;
    Circle LargestCircle() const;
    bool Contains(Point point) const;
    bool Intersects(const Shape& other) const;
    double DistanceTo(Point point) const;
    double DistanceTo(const Shape& other) const;
    std::pair<Point, Point> NearestPoints(const Shape& other) const;

private:
    explicit Shape(GEOSGeom_t* geometry);

    static Shape Dot(Point point);
    static Shape Collection(const std::vector<Shape>& shapes);
    Shape Overlay(GEOSGeom_t* result) const;
    const GEOSPrepGeom_t* Indexed() const;

    std::shared_ptr<GEOSGeom_t> _geometry;
    mutable std::shared_ptr<const GEOSPrepGeom_t> _index;
};

/// How much of the outline of `a` runs along `b`. Areas that meet in a corner share about three units.
double SharedBorder(const Shape& a, const Shape& b);

}  // namespace quorvel::mapmaker
