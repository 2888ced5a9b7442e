/*
 * Wraps GEOS geometries in shared, immutable values and turns its error codes into exceptions. One
 * library context, made on first use, serves all calls and remembers the latest error message for
 * the exception text. Raw results pass into the private constructor, which checks and owns them;
 * overlays and repairs also go through a filter that keeps only pieces of the left operand's
 * dimension. Distance and intersection queries share an index that is built on first need. Pieces
 * come out largest first, and a polygon's outer ring comes before its holes, which other methods
 * here rely on.
 */
#include "tools/mapmaker/core/geometry/shape.hpp"

#include <algorithm>
#include <stdexcept>
#include <string>

#include <geos_c.h>

namespace quorvel::mapmaker {
namespace {

// Both segment counts are per quarter circle, so a disc of 20 has 80 sides.
constexpr int kCornerSegments = 4;
constexpr int kDiscSegments = 20;
// Outlines this close together still count as bordering, which bridges small gaps.
constexpr double kBorderReach = 1.5;

struct Library {
    GEOSContextHandle_t Handle = GEOS_init_r();
    std::string LastError;

    Library() {
        const auto remember = [](const char* message, void* self) { static_cast<Library*>(self)->LastError = message; };
        // The handler keeps a pointer to this object, so the object must stay at one address; the
        // function-local static below sees to that.
        GEOSContext_setErrorMessageHandler_r(Handle, remember, this);
    }
    ~Library() { GEOS_finish_r(Handle); }
};

Library& TheLibrary() {
    static Library library;
    return library;
}

GEOSContextHandle_t Geos() {
    return TheLibrary().Handle;
}

// GEOS signals failure with a null result, after its handler has stored the message.
template <class T>
T* Checked(T* result) {
    if (result == nullptr) {
        throw std::runtime_error("geometry: " + TheLibrary().LastError);
    }
    return result;
}

// For GEOS functions that return 0 on failure and write their answer through a last pointer
// argument.
template <class... Geometries>
double Measure(auto function, const Geometries*... geometries) {
    double value = 0;
    if (function(Geos(), geometries..., &value) == 0) {
        throw std::runtime_error("geometry: " + TheLibrary().LastError);
    }
    return value;
}

// Reads the points as packed x, y pairs. An empty path throws at `at(0)`. The caller must hand the
// sequence on to a geometry, which then owns it.
GEOSCoordSequence* ToSequence(const Path& path) {
    return Checked(GEOSCoordSeq_copyFromBuffer_r(Geos(), &path.at(0).x, path.size(), 0, 0));
}

Path ToPath(const GEOSCoordSequence* sequence) {
    unsigned size = 0;
    GEOSCoordSeq_getSize_r(Geos(), sequence, &size);
    Path path(size);
    GEOSCoordSeq_copyToBuffer_r(Geos(), sequence, &path.at(0).x, 0, 0);
    return path;
}

// Type ids from GEOS_MULTIPOINT up are containers, so nested collections are walked down to single
// points, lines and polygons. Visited parts still belong to `geometry`; clone one to keep it.
void ForEachPart(const GEOSGeometry* geometry, const std::function<void(const GEOSGeometry*)>& visit) {
    if (GEOSGeomTypeId_r(Geos(), geometry) >= GEOS_MULTIPOINT) {
        for (int i = 0; i < GEOSGetNumGeometries_r(Geos(), geometry); ++i) {
            ForEachPart(GEOSGetGeometryN_r(Geos(), geometry, i), visit);
        }
    } else if (GEOSisEmpty_r(Geos(), geometry) == 0) {
        visit(geometry);
    }
}

// The union also splits lines where they cross, which polygonizing needs in order to find every
// face.
Shape LineNetwork(const std::vector<Path>& paths) {
    std::vector<Shape> lines;
    std::ranges::transform(paths, std::back_inserter(lines), Shape::Line);
    return Shape::Union(lines);
}

}  // namespace

Shape::Shape() : Shape(GEOSGeom_createEmptyPolygon_r(Geos())) {}

// Takes ownership of the geometry. A null one throws before anything is held.
Shape::Shape(GEOSGeometry* geometry)
    : _geometry(Checked(geometry), [](GEOSGeometry* owned) { GEOSGeom_destroy_r(Geos(), owned); }) {}

Shape Shape::Dot(Point point) {
    return Shape(GEOSGeom_createPointFromXY_r(Geos(), point.x, point.y));
}

Shape Shape::Collection(const std::vector<Shape>& shapes) {
    std::vector<GEOSGeometry*> copies;
    for (const Shape& shape : shapes) {
        // The new collection takes over its members, so it must get clones rather than the
        // geometries that the shapes own.
        copies.push_back(GEOSGeom_clone_r(Geos(), shape._geometry.get()));
    }
    return Shape(GEOSGeom_createCollection_r(Geos(), GEOS_GEOMETRYCOLLECTION, copies.data(), copies.size()));
}

Shape Shape::Polygon(Path outline) {
    if (outline.size() < 3) {
        return {};
    }
    outline.push_back(outline.front());
    GEOSGeometry* ring = Checked(GEOSGeom_createLinearRing_r(Geos(), ToSequence(outline)));
    const Shape raw(GEOSGeom_createPolygon_r(Geos(), ring, nullptr, 0));
    // Repair splits an outline that crosses itself, such as a figure eight, into valid areas; the
    // overlay step then drops any lines left over.
    return raw.Overlay(GEOSMakeValid_r(Geos(), raw._geometry.get()));
}

Shape Shape::Box(const Bounds& bounds) {
    return Polygon({bounds.Min, {bounds.Max.x, bounds.Min.y}, bounds.Max, {bounds.Min.x, bounds.Max.y}});
}

Shape Shape::Disc(Point center, double radius) {
    return Shape(GEOSBuffer_r(Geos(), Dot(center)._geometry.get(), radius, kDiscSegments));
}

// Needs at least two points; GEOS refuses a line of one.
Shape Shape::Line(const Path& path) {
    return Shape(GEOSGeom_createLineString_r(Geos(), ToSequence(path)));
}

Shape Shape::Union(const std::vector<Shape>& shapes) {
    const Shape all(GEOSUnaryUnion_r(Geos(), Collection(shapes)._geometry.get()));
    // An empty result becomes an empty polygon, whose dimension is still 2. An empty collection
    // has no such dimension, and adding an area to it would lose the area in Overlay.
    return all.IsEmpty() ? Shape() : all;
}

std::vector<Path> Shape::JoinSegments(const std::vector<Path>& segments) {
    std::vector<Shape> lines;
    std::ranges::transform(segments, std::back_inserter(lines), Line);
    // Merging goes on through points where two lines meet and stops where three or more do.
    return Shape(GEOSLineMerge_r(Geos(), Collection(lines)._geometry.get())).Paths();
}

std::vector<Shape> Shape::Faces(const std::vector<Path>& lines) {
    const Shape network = LineNetwork(lines);
    const GEOSGeometry* input = network._geometry.get();
    return Shape(GEOSPolygonize_r(Geos(), &input, 1)).Parts();
}

std::vector<Shape> Shape::Voronoi(const Path& sites, const Shape& within) {
    // The line only carries the sites as vertices, so there must be at least two of them.
    const Shape diagram(GEOSVoronoiDiagram_r(Geos(), Line(sites)._geometry.get(), within._geometry.get(), 0, 0));
    const std::vector<Shape> cells = diagram.Parts();
    std::vector<Shape> result;
    // GEOS does not return cells in site order. Each site picks the cell at distance zero, so
    // result i belongs to site i.
    for (const Point site : sites) {
        const auto distance = [&](const Shape& cell) { return cell.DistanceTo(site); };
        result.push_back(*std::ranges::min_element(cells, {}, distance) & within);
    }
    return result;
}

// Areas that merely touch leave stray lines and points in a result; only what has this shape's dimension is kept.
Shape Shape::Overlay(GEOSGeometry* result) const {
    // Owning the result first means it is checked for null and freed even if a later step throws.
    const Shape mixed(result);
    const int dimension = GEOSGeom_getDimensions_r(Geos(), _geometry.get());
    // A collection reports its highest dimension, so a polygon with a stray line would pass on
    // dimension alone. Two squares that share an edge intersect in a line, of dimension 1 rather
    // than 2, and so end up as an empty shape.
    if (GEOSGeomTypeId_r(Geos(), result) != GEOS_GEOMETRYCOLLECTION &&
        GEOSGeom_getDimensions_r(Geos(), result) == dimension) {
        return mixed;
    }
    std::vector<Shape> parts = mixed.Parts();
    std::erase_if(
        parts, [&](const Shape& part) { return GEOSGeom_getDimensions_r(Geos(), part._geometry.get()) != dimension; });
    return Union(parts);
}

Shape Shape::operator+(const Shape& other) const {
    return Overlay(GEOSUnion_r(Geos(), _geometry.get(), other._geometry.get()));
}

Shape Shape::operator-(const Shape& other) const {
    return Overlay(GEOSDifference_r(Geos(), _geometry.get(), other._geometry.get()));
}

// The left side decides what is kept: a line & an area gives pieces of line, but an area & a line
// gives nothing.
Shape Shape::operator&(const Shape& other) const {
    return Overlay(GEOSIntersection_r(Geos(), _geometry.get(), other._geometry.get()));
}

Shape Shape::Buffered(double distance) const {
    return Shape(GEOSBuffer_r(Geos(), _geometry.get(), distance, kCornerSegments));
}

Shape Shape::Simplified(double tolerance) const {
    return Shape(GEOSTopologyPreserveSimplify_r(Geos(), _geometry.get(), tolerance));
}

Shape Shape::Transformed(const std::function<Point(Point)>& transform) const {
    auto move = [&](double& x, double& y) {
        const Point moved = transform({x, y});
        x = moved.x;
        y = moved.y;
    };
    // GEOS takes a plain function pointer, so this captures nothing and gets `move` through the
    // user data. Returning 1 reports success.
    const auto callback = [](double* x, double* y, void* function) {
        (*static_cast<decltype(move)*>(function))(*x, *y);
        return 1;
    };
    const Shape moved(GEOSGeom_transformXY_r(Geos(), _geometry.get(), callback, &move));
    // Moved points can make an outline cross itself, hence the repair.
    return Overlay(GEOSMakeValid_r(Geos(), moved._geometry.get()));
}

Shape Shape::Outline() const {
    return Shape(GEOSBoundary_r(Geos(), _geometry.get()));
}

// Islands are dropped and holes are filled by uniting them with their island. With a limit of 10,
// islands of 50 and 4, and a hole of 3 in the first, one island of 53 remains.
Shape Shape::WithoutSpecks(double area) const {
    std::vector<Shape> kept;
    for (const Shape& part : Parts()) {
        if (part.Area() < area) {
            // Parts come largest first, so the rest are too small as well.
            break;
        }
        kept.push_back(part);
        const std::vector<Path> rings = part.Paths();
        for (size_t i = 1; i < rings.size(); ++i) {
            if (const Shape hole = Polygon(rings[i]); hole.Area() < area) {
                kept.push_back(hole);
            }
        }
    }
    return Union(kept);
}

std::vector<Shape> Shape::Parts() const {
    std::vector<Shape> parts;
    ForEachPart(_geometry.get(),
                [&](const GEOSGeometry* part) { parts.push_back(Shape(GEOSGeom_clone_r(Geos(), part))); });
    // A stable sort keeps lines, which all have area zero, in their given order.
    std::ranges::stable_sort(parts, std::greater(), &Shape::Area);
    return parts;
}

std::vector<Path> Shape::Paths() const {
    std::vector<Path> paths;
    const auto add = [&](const GEOSGeometry* line) { paths.push_back(ToPath(GEOSGeom_getCoordSeq_r(Geos(), line))); };
    ForEachPart(_geometry.get(), [&](const GEOSGeometry* part) {
        if (GEOSGeomTypeId_r(Geos(), part) != GEOS_POLYGON) {
            return add(part);
        }
        add(GEOSGetExteriorRing_r(Geos(), part));
        for (int i = 0; i < GEOSGetNumInteriorRings_r(Geos(), part); ++i) {
            add(GEOSGetInteriorRingN_r(Geos(), part, i));
        }
    });
    return paths;
}

// A closed ring repeats its first point at the end, so that point appears twice.
Path Shape::Corners() const {
    Path corners;
    for (const Path& path : Paths()) {
        corners.insert(corners.end(), path.begin(), path.end());
    }
    return corners;
}

bool Shape::IsEmpty() const {
    return GEOSisEmpty_r(Geos(), _geometry.get()) == 1;
}

double Shape::Area() const {
    return Measure(GEOSArea_r, _geometry.get());
}

double Shape::Length() const {
    return Measure(GEOSLength_r, _geometry.get());
}

// An empty shape leaves both corners at the origin, so test IsEmpty where that matters.
Bounds Shape::Extent() const {
    Bounds bounds;
    GEOSGeom_getExtent_r(Geos(), _geometry.get(), &bounds.Min.x, &bounds.Min.y, &bounds.Max.x, &bounds.Max.y);
    return bounds;
}

// The extent of a single point is that point. For a crescent it may lie outside the area, unlike
// InnerPoint.
Point Shape::Centroid() const {
    return Shape(GEOSGetCentroid_r(Geos(), _geometry.get())).Extent().Min;
}

Point Shape::InnerPoint() const {
    return Shape(GEOSPointOnSurface_r(Geos(), _geometry.get())).Extent().Min;
}

// GEOS returns a line from the centre to the nearest edge, accurate to 0.5 units, so its length is
// the radius.
Circle Shape::LargestCircle() const {
    const Shape radius(GEOSMaximumInscribedCircle_r(Geos(), _geometry.get(), 0.5));
    return {radius.Paths().at(0).at(0), radius.Length()};
}

// Built on the first query, even through a const shape. Copies made afterwards share it; earlier
// copies build their own.
const GEOSPreparedGeometry* Shape::Indexed() const {
    if (!_index) {
        // The index points into the geometry, so it keeps that alive.
        _index.reset(
            Checked(GEOSPrepare_r(Geos(), _geometry.get())),
            [geometry = _geometry](const GEOSPreparedGeometry* index) { GEOSPreparedGeom_destroy_r(Geos(), index); });
    }
    return _index.get();
}

bool Shape::Contains(Point point) const {
    // The cheap box test spares distant points the index. A point on the outline counts as
    // contained.
    return Extent().Contains(point) && Intersects(Dot(point));
}

bool Shape::Intersects(const Shape& other) const {
    return GEOSPreparedIntersects_r(Geos(), Indexed(), other._geometry.get()) == 1;
}

double Shape::DistanceTo(Point point) const {
    return DistanceTo(Dot(point));
}

double Shape::DistanceTo(const Shape& other) const {
    return Measure(GEOSPreparedDistance_r, Indexed(), other._geometry.get());
}

// The first point lies on this shape, the second on `other`.
std::pair<Point, Point> Shape::NearestPoints(const Shape& other) const {
    GEOSCoordSequence* ends = Checked(GEOSPreparedNearestPoints_r(Geos(), Indexed(), other._geometry.get()));
    const Path path = ToPath(ends);
    GEOSCoordSeq_destroy_r(Geos(), ends);
    return {path.at(0), path.at(1)};
}

double SharedBorder(const Shape& a, const Shape& b) {
    if (a.IsEmpty() || b.IsEmpty() || !a.Extent().Padded(kBorderReach).Overlaps(b.Extent()) ||
        b.DistanceTo(a) > kBorderReach) {
        return 0;
    }
    // Clipping `b` makes the buffer cheaper. Anything within 1.5 of `a` lies inside the box padded
    // by 3, so nothing that counts is cut away.
    const Shape nearby = b & Shape::Box(a.Extent().Padded(2 * kBorderReach));
    // Measured along `a`, so swapping the arguments can change the result. Squares that touch at a
    // corner share 1.5 along each of two edges, 3 in all.
    return (a.Outline() & nearby.Buffered(kBorderReach)).Length();
}

}  // namespace quorvel::mapmaker
