#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tools/mapmaker/core/geometry/shape.hpp"

namespace quorvel::mapmaker {

enum class Projection {
    /// The whole world with rounded sides.
    Globe,
    /// The whole world in a rectangle.
    Chart,
    /// Equal areas around the middle of the frame, for a continent or less.
    Region,
};

/// Which part of the Earth a map shows, and how.
struct Frame {
    Projection Kind = Projection::Region;
    /// Longitudes and latitudes of the edges.
    Bounds Degrees;
    double Width = 0;
};

struct Town {
    std::string Name;
    Point Position{};
};

/// Real geography in the coordinates of one drawing, read from the files that `fetch-atlas` downloads.
class Atlas {
public:
    Atlas(const std::filesystem::path& folder, const Frame& frame);

    Point Size() const { return _size; }
    Point Project(Point degrees) const;
    /// All land in the frame, with the detail that the drawing's scale can show.
    const Shape& Land() const { return _land; }
    const std::map<std::string, Shape>& Countries() const { return _countries; }
    /// The towns in the frame, largest first.
    const std::vector<Town>& Towns() const { return _towns; }

private:
    Point Flatten(Point degrees) const;
    void FitToFrame();
    Shape ProjectRing(Path degrees) const;
    std::map<std::string, Shape> ReadLayer(const std::filesystem::path& file, const std::string& layer) const;
    void ReadTowns(const std::filesystem::path& file);

    Frame _frame;
    Point _origin{};
    double _scale = 1;
    Point _size{};
    Shape _land;
    std::map<std::string, Shape> _countries;
    std::vector<Town> _towns;
};

}  // namespace quorvel::mapmaker
