#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "tools/mapmaker/core/geometry/shape.hpp"
#include "tools/mapmaker/core/recipe/atlas.hpp"
#include "tools/mapmaker/core/recipe/recipe.hpp"

namespace quorvel::mapmaker {

/// The sheet that a recipe draws on: turns its positions and shapes into the drawing's.
class Canvas {
public:
    Canvas(const Recipe& recipe, const std::filesystem::path& atlasFolder);

    Point Size() const { return _size; }
    uint64_t Seed() const { return _seed; }
    /// Absent for an invented place.
    const std::optional<Atlas>& Geography() const { return _atlas; }

    /// Positions are longitude and latitude for a real place, and units of the drawing otherwise.
    Path Locate(Path positions) const;
    /// Evaluates shapes joined by +, - and &, from left to right.
    Shape Draw(const std::string& expression) const;

private:
    Shape DrawTerm(const std::string& term) const;
    Shape DrawNamed(const std::string& name) const;
    Shape DrawFigure(const Phrase& figure) const;

    Point _size{};
    uint64_t _seed = 0;
    std::optional<Atlas> _atlas;
    std::map<std::string, Shape> _named;
};

}  // namespace quorvel::mapmaker
