/*
 * Loads countries, lakes and towns and converts them from degrees to the coordinates of one
 * drawing. The constructor does the work in a fixed order: FitToFrame sets the scale, origin and
 * size that Project depends on, then the layers are read and clipped, the land is made from the
 * countries less the lakes, and the towns are placed. ReadLayer decodes the shared arcs, joins
 * them into rings and passes each ring through ProjectRing.
 */
#include "tools/mapmaker/core/recipe/atlas.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>
#include <stdexcept>

#include <glm/common.hpp>
#include <glm/trigonometric.hpp>
#include <nlohmann/json.hpp>

namespace quorvel::mapmaker {
namespace {

constexpr double kAtlasMargin = 24;
/// Above this many units to the degree, the coarser outlines would look angular.
constexpr double kDetailedScale = 36;

std::ifstream Open(const std::filesystem::path& file) {
    std::ifstream stream(file);
    if (!stream) {
        throw std::runtime_error("cannot read " + file.string() + "; run tools/mapmaker/fetch-atlas");
    }
    return stream;
}

// TopoJSON keeps each stretch of border once, as whole-number steps.
std::vector<Path> DecodeArcs(const nlohmann::json& topology) {
    const auto point = [](const nlohmann::json& pair) { return Point(pair[0].get<double>(), pair[1].get<double>()); };
    const Point scale = point(topology["transform"]["scale"]);
    std::vector<Path> arcs;
    for (const nlohmann::json& steps : topology["arcs"]) {
        // Each arc starts again from the offset, so its first step gives a position and the later
        // ones are differences. With scale 0.01 and offset (-180, -90), the steps (100, 200) and
        // (5, -5) give (-179, -88) and (-178.95, -88.05).
        Point position = point(topology["transform"]["translate"]);
        Path& arc = arcs.emplace_back();
        for (const nlohmann::json& step : steps) {
            arc.push_back(position += point(step) * scale);
        }
    }
    return arcs;
}

Path JoinArcs(const std::vector<Path>& arcs, const nlohmann::json& indexes) {
    Path ring;
    for (const int index : indexes) {
        if (index >= 0) {
            ring.insert(ring.end(), arcs.at(index).begin(), arcs.at(index).end());
        } else {
            // A negative index means the arc runs backwards, with its bits inverted so that arc 0
            // can be reversed too: -1 is arc 0 and -3 is arc 2.
            ring.insert(ring.end(), arcs.at(~index).rbegin(), arcs.at(~index).rend());
        }
    }
    return ring;
}

// Returns the same meridian written as a number within 180 of the reference. Near 175, the
// longitude -170 becomes 190.
double LongitudeNear(double longitude, double reference) {
    return reference + std::remainder(longitude - reference, 360);
}

Shape UnionOf(const std::map<std::string, Shape>& layer) {
    std::vector<Shape> shapes;
    for (const auto& [name, shape] : layer) {
        shapes.push_back(shape);
    }
    return Shape::Union(shapes);
}

}  // namespace

Atlas::Atlas(const std::filesystem::path& folder, const Frame& frame) : _frame(frame) {
    FitToFrame();
    // A width of 1800 for 40 degrees is 45 units to the degree, which calls for the detailed file.
    const bool detailed = frame.Width / frame.Degrees.Size().x > kDetailedScale;
    _countries = ReadLayer(folder / (detailed ? "countries-10m.json" : "countries-50m.json"), "countries");
    // Removed before the union below, so it is missing from the land as well as from the
    // countries.
    _countries.erase("Antarctica");
    // Shrinking first removes arms of lakes narrower than 3.2 units; the rest ends up 0.6 larger
    // all round. Small lakes are left out when the land is cut.
    const Shape lakes = UnionOf(ReadLayer(folder / "lakes.json", "lakes")).Buffered(-1.6).Buffered(2.2);
    // Growing and shrinking closes inlets and removes spits that are narrower than the stroke.
    _land = (UnionOf(_countries).Buffered(1.6).Buffered(-2.2).Buffered(1.4) - lakes.WithoutSpecks(110))
                .WithoutSpecks(45)
                .Simplified(0.25) &
            Shape::Box(Bounds{{}, _size}.Padded(-kAtlasMargin / 2));
    ReadTowns(folder / "towns.tsv");
}

Point Atlas::Flatten(Point degrees) const {
    // Results are measured from the frame's central meridian, with y growing downwards, so north
    // comes out smaller.
    const double longitude = glm::radians(degrees.x - _frame.Degrees.Center().x);
    const double latitude = glm::radians(degrees.y);
    if (_frame.Kind == Projection::Region) {
        // Lambert's azimuthal projection.
        const double middle = glm::radians(_frame.Degrees.Center().y);
        const double along = std::cos(latitude) * std::cos(longitude);
        const double stretch = std::sqrt(2 / (1 + std::sin(middle) * std::sin(latitude) + std::cos(middle) * along));
        return stretch * Point(std::cos(latitude) * std::sin(longitude),
                               std::sin(middle) * along - std::cos(middle) * std::sin(latitude));
    }
    // Miller's projection, which leaves room for the crowded north.
    const double y = -1.25 * std::log(std::tan(std::numbers::pi / 4 + 0.4 * latitude));
    // The globe is the chart with its meridians drawn in towards the poles: at 60 degrees the
    // width is about 0.84 of that at the equator.
    return _frame.Kind == Projection::Chart
               ? Point(longitude, y)
               : Point(longitude * (1 - 0.15 * latitude * latitude), y * (1 - 0.04 * y * y));
}

void Atlas::FitToFrame() {
    const Bounds& edges = _frame.Degrees;
    // A globe is cut off at the width that it has at this latitude; only empty ocean lies further out.
    constexpr double kWidestLand = 50;
    const Point middle(edges.Center().x, _frame.Kind == Projection::Globe ? kWidestLand : edges.Center().y);
    // The width is measured along the middle latitude and the height along the central meridian.
    // The northern edge supplies the minimum, because y grows downwards.
    const Bounds flat{{Flatten({edges.Min.x, middle.y}).x, Flatten({middle.x, edges.Max.y}).y},
                      {Flatten({edges.Max.x, middle.y}).x, Flatten({middle.x, edges.Min.y}).y}};
    // The frame's width includes both margins, so 1000 leaves 952 for the map. The height follows
    // from the projection.
    _scale = (_frame.Width - 2 * kAtlasMargin) / flat.Size().x;
    _origin = flat.Min;
    _size = glm::round(flat.Size() * _scale + 2 * kAtlasMargin);
}

Point Atlas::Project(Point degrees) const {
    return (Flatten(degrees) - _origin) * _scale + kAtlasMargin;
}

// A ring that crosses the date line is kept in one piece, on the side where most of it lies.
Shape Atlas::ProjectRing(Path degrees) const {
    // Brings each longitude near the one before it, so 179 followed by -179 becomes 179 and 181
    // instead of jumping across the map.
    for (size_t i = 1; i < degrees.size(); ++i) {
        degrees[i].x = LongitudeNear(degrees[i].x, degrees[i - 1].x);
    }
    const Bounds extent = Shape::Line(degrees).Extent();
    // A shift by whole turns towards the frame. A ring centered on 190 in a frame centered on -100
    // moves by -360, to -170.
    const Point shift(LongitudeNear(extent.Center().x, _frame.Degrees.Center().x) - extent.Center().x, 0);
    // Rings more than 30 degrees outside the frame are dropped before projection, since the
    // projections are not meant for such distant points.
    if (!_frame.Degrees.Padded(30).Overlaps({extent.Min + shift, extent.Max + shift})) {
        return {};
    }
    for (Point& point : degrees) {
        point = Project(point + shift);
    }
    return Shape::Polygon(degrees) & Shape::Box({{}, _size});
}

std::map<std::string, Shape> Atlas::ReadLayer(const std::filesystem::path& file, const std::string& layer) const {
    const nlohmann::json topology = nlohmann::json::parse(Open(file));
    const std::vector<Path> arcs = DecodeArcs(topology);
    std::map<std::string, std::vector<Shape>> pieces;
    for (const nlohmann::json& feature : topology["objects"][layer]["geometries"]) {
        // Features without a name share one entry, which is enough for a layer that is only merged
        // into a whole.
        const std::string name = feature.value("/properties/name"_json_pointer, "");
        const nlohmann::json outlines = feature.value("arcs", nlohmann::json::array());
        // A Polygon is wrapped in an array so that it can be read like a MultiPolygon with one
        // part.
        for (const nlohmann::json& rings :
             feature["type"] == "Polygon" ? nlohmann::json::array({outlines}) : outlines) {
            // The first ring is the outline and the rest are holes. Once the piece is empty, the
            // remaining holes need no projecting.
            Shape piece = ProjectRing(JoinArcs(arcs, rings[0]));
            for (size_t hole = 1; hole < rings.size() && !piece.IsEmpty(); ++hole) {
                piece = piece - ProjectRing(JoinArcs(arcs, rings[hole]));
            }
            if (!piece.IsEmpty()) {
                pieces[name].push_back(piece);
            }
        }
    }
    std::map<std::string, Shape> shapes;
    // A feature with nothing inside the drawing has no entry, so looking up a country outside the
    // frame fails.
    for (const auto& [name, parts] : pieces) {
        shapes[name] = Shape::Union(parts);
    }
    return shapes;
}

void Atlas::ReadTowns(const std::filesystem::path& file) {
    std::ifstream stream = Open(file);
    Point degrees;
    // A line holds longitude, latitude and a name that may contain spaces. Reading ends at the
    // first line that does not fit, and the order of the file is kept.
    for (std::string name; std::getline(stream >> degrees.x >> degrees.y >> std::ws, name);) {
        degrees.x = LongitudeNear(degrees.x, _frame.Degrees.Center().x);
        // Checked in degrees first, because a distant town could otherwise be projected to a place
        // inside the drawing.
        if (_frame.Degrees.Padded(30).Contains(degrees) && Bounds{{}, _size}.Contains(Project(degrees))) {
            _towns.push_back({name, Project(degrees)});
        }
    }
}

}  // namespace quorvel::mapmaker
