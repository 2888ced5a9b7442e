#pragma once

#include <string>
#include <vector>

#include "engine/scene/handle.hpp"
#include "shared/foundation/core/containers.hpp"

namespace quorvel {

namespace engine {
class Object;
}
struct KelvTechTemplate;

/// Lays the tech templates out on a grid: a tech continues its parent's column one row down, or starts a branch to
/// the right on its parent's row, joined to it by a straight bar.
struct KelvTechTreeBuilder {
    static constexpr float Width = 50;
    static constexpr float Height = 50;
    static constexpr float SpaceBetween = 17;
    static constexpr float OffsetX = 35;
    static constexpr float OffsetY = 35;
    static constexpr float LineThickness = 1.6f;
    static constexpr float Pitch = Width + SpaceBetween;

    /// A line from the centre of one cell to the centre of another, in the container's coordinates: x to the right
    /// and y upwards from the top left corner.
    struct Line {
        float CenterX = 0, CenterY = 0, SizeX = 0, SizeY = 0;
    };
    struct Placement {
        std::string Name;
        int Column = 0;
        int Row = 0;
        float CenterX() const { return static_cast<float>(Column) * Pitch + OffsetX; }
        float CenterY() const { return -static_cast<float>(Row) * Pitch - OffsetY; }
    };
    struct Layout {
        std::vector<Placement> Cells;
        std::vector<Line> Lines;
        int Columns = 0;
        int Rows = 0;
    };

    /// Throws for a parent that does not precede its child, a child left of its parent's column, and two
    /// templates in one cell.
    static Layout Arrange(const std::vector<KelvTechTemplate>& templates);
    static Line MakeLine(int fromRow, int fromCol, int toRow, int toCol);

    /// Fills the container with the grid: the bars beneath, then one black cell per template. Returns each
    /// template's cell by name.
    static Dictionary<std::string, engine::Handle<engine::Object>> Build(engine::Object& container);
};

}  // namespace quorvel
