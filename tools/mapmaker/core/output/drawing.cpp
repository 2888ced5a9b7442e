/*
 * Renders a draft as SVG text. Painter appends one element after another to a single string, and
 * since later elements cover earlier ones, the order of calls in Paint is the order of the layers:
 * scenery below, then territories, the veil over water, routes and bonus boxes. The simplified
 * outline of the land is worked out once and shared by the steps that need the coast. WritePreview
 * edits the finished text, relying on the opening tag having the first line to itself.
 */
#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <glm/common.hpp>

#include "tools/mapmaker/core/geometry/noise.hpp"
#include "tools/mapmaker/core/output/output.hpp"

namespace quorvel::mapmaker {
namespace {

constexpr Point kBoxSize{28, 24};
constexpr double kDashPitch = 9;
/// Scenery keeps this far from the edge of the drawing, and fades in over a band inside it.
constexpr double kSceneryMargin = 4;

/// Path data to a tenth of a unit, each point relative to the one before.
std::string PathData(const std::vector<Path>& paths, bool closed) {
    std::string data;
    const auto write = [&](double tenths) {
        // A minus sign or a command letter already separates two numbers, so a space is needed
        // only before a non-negative number that follows another. The points (1, 2) and (3.5, 1)
        // become "M1 2l2.5-1".
        const bool needsGap = tenths >= 0 && data.back() != 'M' && data.back() != 'l';
        // Adding 0.0 turns a negative zero into a plain one, which would otherwise print as "-0".
        data += fmt::format("{}{:g}", needsGap ? " " : "", tenths / 10 + 0.0);
    };
    for (const Path& path : paths) {
        // The pen starts at zero for each path, so the first difference is the absolute position
        // that "M" expects.
        Point pen{};
        // The last point of a closed path is left out, as "z" draws the line back to the start.
        for (size_t i = 0; i < path.size() - (closed ? 1 : 0); ++i) {
            data += i == 0 ? "M" : i == 1 ? "l" : "";
            // Rounding to whole tenths before subtracting keeps rounding errors from adding up
            // along the path.
            const Point next = glm::round(path[i] * 10.0);
            // Points that round to the same place are dropped, but not the first two, because "M"
            // and "l" must each be followed by a pair of numbers.
            if (i < 2 || next != pen) {
                write(next.x - pen.x);
                write(next.y - pen.y);
            }
            pen = next;
        }
        data += closed ? "z" : "";
    }
    return data;
}

// Mixes the red, green and blue bytes separately; a share of 0 gives `color` and 1 gives `other`.
// Halfway between 0x000000 and 0xffffff each byte is 127.5, which rounds to 0x80.
unsigned Blend(unsigned color, unsigned other, double share) {
    unsigned blend = 0;
    for (const int shift : {0, 8, 16}) {
        blend |= std::lround(std::lerp((color >> shift) & 0xff, (other >> shift) & 0xff, share)) << shift;
    }
    return blend;
}

// Keeps references to its arguments, so it must not outlive them. The text only grows, so one
// painter serves for one call of Paint.
class Painter {
public:
    Painter(const Draft& draft, const Recipe& recipe, const Canvas& canvas)
        : _draft(draft),
          _recipe(recipe),
          _canvas(canvas),
          _land(draft.AreaOf(draft.AllTerritories()).Simplified(0.4)) {}

    std::string Paint() {
        Add(R"(<svg xmlns="http://www.w3.org/2000/svg" width="{0}" height="{1}" viewBox="0 0 {0} {1}">)", _draft.Size.x,
            _draft.Size.y);

        _recipe.ForEach({"stars"}, [&](const Statement& stars) { PaintStars(Phrase(stars.Head).Number(0)); });
        PaintShallows();
        _recipe.ForEach({"backdrop", "decor", "cliffs"}, [&](const Statement& statement) { PaintScenery(statement); });
        PaintTerritories();
        VeilWater();
        PaintRoutes();
        PaintBoxes();
        Add("</svg>");
        return _svg;
    }

private:
    // Ends each element with a newline; WritePreview finds the end of the opening tag by the first
    // one.
    template <class... Values>
    void Add(fmt::format_string<Values...> line, Values&&... values) {
        _svg += fmt::format(line, std::forward<Values>(values)...) + "\n";
    }

    // Clips the area to the drawing, drops specks and surplus points, and writes nothing if no
    // area is left.
    void Fill(const Shape& area, const std::string& color, double opacity, double tolerance = 0.5) {
        const Shape visible = (area & Shape::Box({{}, _draft.Size})).WithoutSpecks(12).Simplified(tolerance);
        if (!visible.IsEmpty()) {
            Add(R"(<path fill="{}" fill-opacity="{}" fill-rule="evenodd" d="{}"/>)", color, opacity,
                PathData(visible.Paths(), true));
        }
    }

    // Scenery that reaches the edge of the drawing would end there in a straight line, and the drawing's frame
    // would show as a rectangle on the sea around the map. Instead it fades out in rings that follow the frame, with
    // rounded corners, and is gone just before the edge. Bolder scenery takes more, finer steps.
    void FillFading(const Shape& area, const std::string& color, double opacity, double tolerance) {
        const Shape inside = area & Shape::Box({{}, _draft.Size});
        // In a drawing of 1000 by 600 the band is 60 wide and `core` is 94. The middle box grown
        // by 90 then reaches to 4 units from the edge, and grown by 30 it reaches to 64 units,
        // where full opacity begins.
        const double width = std::clamp(0.1 * std::min(_draft.Size.x, _draft.Size.y), 60.0, 160.0);
        const double rounding = width / 2;
        const double core = kSceneryMargin + width + rounding;
        const Shape middle = Shape::Box({Point(core), _draft.Size - core});
        // An opacity of 0.06 gets the minimum of 8 steps, 0.4 gets 13 and 1 gets 32.
        const int steps = std::clamp(static_cast<int>(std::ceil(opacity * 32)), 8, 32);
        const auto ringAt = [&](int step) { return middle.Buffered(core - kSceneryMargin - width * step / steps); };
        // If nothing reaches into the fading band, a single path does the work of the whole
        // series.
        if (!inside.Intersects(Shape::Box({{}, _draft.Size}) - ringAt(steps))) {
            Fill(inside, color, opacity, tolerance);
            return;
        }
        for (int step = 0; step < steps; ++step) {
            // Dividing by steps + 1 keeps the outermost ring visible and the innermost just short
            // of full. At opacity 0.4 with 13 steps they run from 0.029 to 0.371.
            const double faded = std::round(1000 * opacity * (step + 1) / (steps + 1)) / 1000;
            // Each ring excludes the next one in, since translucent fills that overlapped would
            // add up to a darker tone.
            Fill(inside & (ringAt(step) - ringAt(step + 1)), color, faded, tolerance);
        }
        Fill(inside & ringAt(steps), color, opacity, tolerance);
    }

    void PaintStars(double count) {
        // Seeded from the canvas, so that the same recipe gives the same sky.
        Dice dice(_canvas.Seed());
        for (int i = 0; i < count; ++i) {
            // Braces make the two fractions be drawn in a fixed order, x before y; function
            // arguments in parentheses would leave that order open.
            const Point star = 4.0 + (_draft.Size - 8.0) * Point{dice.Fraction(), dice.Fraction()};
            const double brightness = std::pow(dice.Fraction(), 2);
            // Tested only after the three draws, so a star rejected for being near land does not
            // shift the ones after it. The count is therefore an upper limit.
            if (_land.DistanceTo(star) > 10) {
                Add(R"(<circle cx="{:.0f}" cy="{:.0f}" r="{:.1f}" fill="#dfe8ff" fill-opacity="{:.2f}"/>)", star.x,
                    star.y, 0.9 + 1.3 * brightness, 0.25 + 0.4 * brightness);
            }
        }
    }

    void PaintShallows() {
        const Statement* shallows = _recipe.Find("shallows");
        const std::string color = shallows != nullptr ? shallows->Head : "#5fb4e6";
        if (color != "none") {
            // Growing by 34 and shrinking by 16 leaves a band 18 units wide with narrow bays
            // filled in. The next band is 7 wide and lies on top of this one, so the tint deepens
            // towards the coast.
            FillFading(_land.Simplified(2).Buffered(34).Buffered(-16), color, 0.06, 0.7);
            FillFading(_land.Simplified(1).Buffered(10).Buffered(-3), color, 0.11, 0.6);
        }
    }

    void PaintScenery(const Statement& statement) {
        const Phrase style(statement.Head);
        if (statement.Keyword == "backdrop") {
            PaintBackdrop(_canvas.Draw(statement.Body));
        } else if (statement.Keyword == "decor") {
            FillFading(_canvas.Draw(statement.Body), style.Words, style.NumberOr(0, 1), 0.3);
        } else {
            PaintCliffs(style.Number(0), style.NumberOr(1, 0));
        }
    }

    // Land that is not played on, with no line drawn round it, so that the sea around the map stays open.
    void PaintBackdrop(const Shape& land) {
        // Cutting away the land shrunk by 1 lets the backdrop run slightly under the coast, so no
        // gap shows between them. Shrinking and growing by 2 then removes slivers narrower than 4.
        FillFading((land - _land.Buffered(-1)).Buffered(-2).Buffered(2).WithoutSpecks(60), "#2f3a46", 0.4, 0.7);
    }

    // Bands of rock below the land, each lower, darker and (by `taper`) narrower than the last.
    void PaintCliffs(double height, double taper) {
        constexpr int kBands = 4;
        constexpr int kSlicesPerBand = 5;
        // The lowest band is painted first, so that the higher ones cover its upper part.
        for (int band = kBands - 1; band >= 0; --band) {
            std::vector<Shape> slices;
            for (int slice = 0; slice <= kSlicesPerBand; ++slice) {
                // The last slice of a band lies at the depth of the first slice of the band below,
                // so no gap opens between them. With a height of 40, band 0 covers depths 0 to 10
                // and band 3 covers 30 to 40.
                const double depth = height * (band + static_cast<double>(slice) / kSlicesPerBand) / kBands;
                slices.push_back(
                    _land.Buffered(-taper * depth).Transformed([&](Point point) { return point + Point(0, depth); }));
            }
            const unsigned color = Blend(0x7a5c48, 0x2e2729, static_cast<double>(band) / kBands);
            Fill(Shape::Union(slices) - _land.Buffered(-3), fmt::format("#{:06x}", color), 1, 0.8);
        }
    }

    void PaintTerritories() {
        const std::vector<Shape> areas = _draft.DrawnAreas();
        for (const Bonus& bonus : _draft.Bonuses) {
            // Territories are drawn with their bonus that does not enclose others. A territory in
            // two such bonuses would be drawn twice under the same id, and one in none would be
            // missing.
            if (bonus.Encloses) {
                continue;
            }
            Add(R"(<g fill="#{:06x}" fill-rule="evenodd" stroke="#{:06x}" stroke-width="{}" stroke-linejoin="round">)",
                Blend(bonus.Color, bonus.IsWater ? 0xa8cdf0 : 0xf2efe6, 0.62), bonus.Color, kStrokeWidth);
            for (const Index member : bonus.Members) {
                const Territory& territory = _draft.Territories[member];
                Add(R"(<path id="Territory_{}" d="{}"/>)", territory.Id, PathData(areas[member].Paths(), true));
            }
            Add("</g>");
        }
    }

    // The game fills all territories alike, so those that are sea are dimmed to keep the land recognisable.
    void VeilWater() {
        std::vector<Index> seas = _draft.AllTerritories();
        // Goes by the territory's own bonus and leaves only the territories of water bonuses, to
        // be darkened as one area.
        std::erase_if(seas,
                      [&](Index territory) { return !_draft.Bonuses[_draft.Territories[territory].Bonus].IsWater; });
        Fill(_draft.AreaOf(seas), "#124a85", 0.4);
    }

    void PaintRoutes() {
        if (_draft.Routes.empty()) {
            return;
        }
        Add(R"(<g fill="#f4ead0" stroke="#27313d" stroke-width="1" stroke-linecap="round">)");
        for (const Path& route : _draft.Routes) {
            // A route of 30 units gets 3 dashes at a pitch of 10 rather than 9, so that they fill
            // it evenly. At least one dash keeps the divisions below from dividing by zero when
            // both ends coincide.
            const double dashCount = std::max(1.0, std::round(glm::distance(route[0], route[1]) / kDashPitch));
            std::vector<Path> dashes;
            for (int dash = 0; dash < dashCount; ++dash) {
                // Each dash covers the middle 44% of its share of the route, which leaves equal
                // gaps at the two ends.
                dashes.push_back({glm::mix(route[0], route[1], (dash + 0.28) / dashCount),
                                  glm::mix(route[0], route[1], (dash + 0.72) / dashCount)});
            }
            Add(R"(<path fill="none" stroke="#f4ead0" stroke-width="2.4" d="{}"/>)", PathData(dashes, false));
            for (const Point end : route) {
                // An end that is not on land gets no dot.
                if (_land.Contains(end)) {
                    Add(R"(<circle cx="{:.1f}" cy="{:.1f}" r="3.2"/>)", end.x, end.y);
                }
            }
        }
        Add("</g>");
    }

    void PaintBoxes() {
        for (const Bonus& bonus : _draft.Bonuses) {
            // The bonus stores the middle of its box, while a rect is placed by its top left
            // corner.
            const Point corner = bonus.Box - kBoxSize / 2.0;
            Add(R"(<rect id="BonusLink_{}" x="{:.0f}" y="{:.0f}" width="{}" height="{}" rx="5" fill="#{:06x}" stroke="#f4ead0" )"
                R"(stroke-width="1.5"/>)",
                LinkNameOf(bonus), corner.x, corner.y, kBoxSize.x, kBoxSize.y, bonus.Color);
        }
    }

    const Draft& _draft;
    const Recipe& _recipe;
    const Canvas& _canvas;
    Shape _land;
    std::string _svg;
};

// SVG places text by its baseline, so moving it down by a third of its size roughly centers it on
// the point. CDATA lets names contain characters such as & and < without escaping.
std::string Label(Point at, int size, const char* color, const std::string& text) {
    return fmt::format(R"(<text x="{:.0f}" y="{:.0f}" font-family="Inter" font-weight="600" font-size="{}" fill="{}" )"
                       R"(text-anchor="middle"><![CDATA[{}]]></text>)",
                       at.x, at.y + size / 3.0, size, color, text);
}

}  // namespace

std::string WriteDrawing(const Draft& draft, const Recipe& recipe, const Canvas& canvas) {
    return Painter(draft, recipe, canvas).Paint();
}

std::string WritePreview(const Draft& draft, std::string drawing) {
    std::string labels;
    for (const Territory& territory : draft.Territories) {
        labels += Label(territory.Center, 15, "#111", std::to_string(territory.Id));
        labels += Label(territory.Center + Point(0, 13), 11, "#333", territory.Name);
    }
    for (const Bonus& bonus : draft.Bonuses) {
        labels += Label(bonus.Box, 15, "#fff", std::to_string(bonus.Amount));
    }
    // Inserted before the closing tag, the labels lie on top of the drawing. The background goes
    // right after the opening tag, so it lies beneath everything else.
    drawing.insert(drawing.rfind("</svg>"), labels);
    return drawing.insert(drawing.find('\n'), R"(<rect width="100%" height="100%" fill="#14202e"/>)");
}

}  // namespace quorvel::mapmaker
