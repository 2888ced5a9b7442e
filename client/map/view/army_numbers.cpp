/*
 * Draws the numbers of territories and bonus links as textured quads, one to each character or
 * icon, batched into meshes. ArmyNumberManager turns sprites into ArmyStrings; ArmyNumbers shares
 * them out among ArmyNumberMesh objects and finds the mesh of an ID. Changes, moves and obstacles
 * are only noted when they are given, and reach the vertices in LateUpdate, which patches the
 * arrays in place while item counts stay the same and rebuilds the mesh otherwise. A mesh that
 * would grow too large refuses, and ArmyNumbers then splits all its numbers afresh. Links are
 * updated before territories, because the boxes of their numbers are the territories' obstacles.
 */
#include "client/map/view/army_numbers.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "client/map/view/map_materials.hpp"
#include "client/map/view/svg_object_manager.hpp"
#include "client/map/vision/format/svg_asset.hpp"
#include "client/platform/application/device.hpp"
#include "client/ui/utility/colors.hpp"
#include "client/ui/utility/shapes.hpp"
#include "engine/scene/object.hpp"
#include "engine/scene/stage.hpp"
#include "engine/world/mesh_renderer.hpp"
#include "shared/foundation/app/constants.hpp"
#include "shared/foundation/bytes/colors.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/model/game/game_color.hpp"
#include "shared/model/units/bosses.hpp"
#include "shared/model/units/custom_special_unit.hpp"
#include "shared/viewmodels/map/map_render_vm.hpp"
#include "shared/viewmodels/session/error_handler_vm.hpp"

namespace quorvel {

using namespace engine;

namespace {

// In base glyph widths, as `Item.Width` is: a structure's icon counts for 1.3 characters when its
// line is laid out.
constexpr float kStructureWidth = 1.3f;

// The loop has no step of its own: `NextCodePoint` moves `offset` past what it read, so a
// character of several bytes gives one entry.
std::u32string CodePoints(std::string_view text) {
    std::u32string points;
    for (std::size_t offset = 0; offset < text.size();) {
        points.push_back(NextCodePoint(text, offset));
    }
    return points;
}

// Compares what is drawn, not identity: IDs are left out, so two units that look alike count as
// the same. The kinds are compared first because the static casts below rely on both units being
// of one class.
bool SameUnit(const SpecialUnit& a, const SpecialUnit& b) {
    if (a.Kind() != b.Kind() || a.TextOverHead() != b.TextOverHead()) {
        return false;
    }
    if (const auto* staged = dynamic_cast<const StagedBoss*>(&a)) {
        return staged->Stage == static_cast<const StagedBoss&>(b).Stage;
    }
    if (const auto* custom = dynamic_cast<const CustomSpecialUnit*>(&a)) {
        const auto first = custom->Image();
        const auto second = static_cast<const CustomSpecialUnit&>(b).Image();
        // Two custom units without a picture are equal, and one with a picture differs from one
        // without. Only when both have one are the mod and the file name compared.
        return first.has_value() == second.has_value() &&
               (!first || (first->ModID == second->ModID && first->Filename == second->Filename));
    }
    return true;
}

/// A pulsing stroke lightens and darkens over this beat, in steps of `kPulseStepMs`: smooth enough to the eye, and
/// the map is left undrawn between the steps.
constexpr std::int64_t kPulsePeriodMs = 4000;
// The period is a whole number of steps, 4000 / 50 = 80, so each pulse runs through the same
// shades as the last.
constexpr std::int64_t kPulseStepMs = 50;

// Time as a count of whole steps. LateUpdate compares it with the step it last used, and recolours
// only when the two differ.
std::int64_t PulseStep() {
    return std::int64_t{Utility::TickCount()} / kPulseStepMs;
}

// Moves each channel, alpha included, towards 255 and back in a triangle wave. At step 20 the
// phase is 1000 ms, so `halves` and `t` are 0.5 and a channel of 55 becomes 155; at step 40 `t` is
// 1 and the colour is full white; at step 60 `halves` is 1.5 and `t` is 0.5 again.
Color32 Pulsed(Color32 color, std::int64_t step) {
    const auto phase = static_cast<float>((step * kPulseStepMs) % kPulsePeriodMs);
    const float halves = 2 * phase / static_cast<float>(kPulsePeriodMs);
    const float t = std::clamp(halves <= 1 ? halves : 2 - halves, 0.f, 1.f);
    const auto channel = [t](std::uint8_t c) {
        const float value = c / 255.f;
        return static_cast<std::uint8_t>(std::nearbyint((value + (1 - value) * t) * 255));
    };
    return {channel(color.R), channel(color.G), channel(color.B), channel(color.A)};
}

/// Lays out the quads of a number around `at`: `quad(index, left, right, top, bottom, z)` for each glyph or icon,
/// and `space(index)` for a space, which draws nothing. Its two lines are as far apart as at `lineWidth`, which is
/// `w` unless the number was shrunk to fit, when its lines keep their places.
template <class Quad, class Space>
void LayOutQuads(const ArmyString& string, Vector3 at, float w, float lineWidth, Quad&& quad, Space&& space) {
    const auto& items = string.Items();
    // A number fitted into a small territory is the same number drawn smaller: its gaps and margins shrink with its
    // characters, or the narrow ones stand apart and the wide ones run into the next ("7 16K").
    const float k = lineWidth > 0 && w < lineWidth ? w / lineWidth : 1.f;
    const float gap = ArmyNumberMeshObject::SpaceBetweenCharsDigitsAndCities * k;
    // The icon gap depends on the width it is asked for, so a shrunk number takes the gap of its
    // full width and scales that once by `k`, as it does the other gap.
    const float iconGap = ArmyNumberMeshObject::SpaceBetweenCharsIcons(k < 1 ? lineWidth : w) * k;
    const float margin = 0.015f * k;
    // Items are stored line by line, the text and units before the structures, so an index below
    // `firstLine` is enough to tell which line an item is in.
    const int firstLine = string.TotalItemsExceptStructures();
    const int secondLine = string.TotalItems() - firstLine;

    // These sums serve only to tell whether both lines have anything in them; the centring further
    // down uses the extents that are really drawn.
    float w1 = 0;
    float w2 = 0;
    for (int i = 0; i < string.TotalItems(); ++i) {
        const ArmyString::Item& item = items[static_cast<std::size_t>(i)];
        (i < firstLine ? w1 : w2) += item.Width * w + (item.IsIcon ? iconGap : gap);
    }
    // The last item of a line has no gap after it.
    w1 = firstLine > 0 ? w1 - (items[static_cast<std::size_t>(firstLine - 1)].IsIcon ? iconGap : gap) : 0;
    w2 = secondLine > 0 ? w2 - (items.back().IsIcon ? iconGap : gap) : 0;

    // Two lines stand at `h` above and below the point. A second line of cities alone sits closer:
    // two cities give 2 items, not more than 2, so 0.8 of the width; with one more structure there
    // are 3 items and the full width is used.
    const float h = secondLine > string.NumCities() ? lineWidth : 0.8f * lineWidth;
    const bool twoLines = w1 > 0 && w2 > 0;

    // Each item's quad starts here along its line. A picture larger than a glyph takes a wider step than its width
    // counts for, so each line is centred on what it draws rather than on the sum of its items' widths.
    const auto walk = [&](auto&& visit) {
        // Both passes below go through this one walk, so the extents measured in the first are
        // exactly those of the quads placed in the second.
        float m = 0;
        for (int i = 0; i < string.TotalItems(); ++i) {
            const ArmyString::Item& item = items[static_cast<std::size_t>(i)];
            if (i == firstLine) {
                m = 0;
            }
            const float c = item.Width * w;
            const float s = item.Coords->Scale;
            // The quad is a full glyph wide even where the cell is narrower, so it starts early
            // enough to be centred on the cell. For a "1" with `w` 1 and scale 1, `c` is 0.7 and
            // the start is m - 0.015 - 0.15; the quad runs from -0.165 to 0.865, whose middle is
            // 0.35, half the cell.
            visit(i, item, i >= firstLine ? 1 : 0, m - (w * s - w) / 2 - margin * s - (w - c) / 2);
            m += c * s + (item.IsIcon ? iconGap : gap);
        }
    };
    float lineLow[2] = {0, 0};
    float lineHigh[2] = {0, 0};
    bool lineDrawn[2] = {false, false};
    // First pass: finds how far each line is drawn. Spaces are passed over, so one at the end of a
    // line does not push the rest off centre. `lineDrawn` tells a line with nothing yet from one
    // whose extent begins at 0.
    walk([&](int, const ArmyString::Item& item, int line, float start) {
        if (item.Coords->IsSpace) {
            return;
        }
        const float end = start + (w + 2 * margin) * item.Coords->Scale;
        lineLow[line] = lineDrawn[line] ? std::min(lineLow[line], start) : start;
        lineHigh[line] = lineDrawn[line] ? std::max(lineHigh[line], end) : end;
        lineDrawn[line] = true;
    });

    float z = at.z;
    walk([&](int i, const ArmyString::Item& item, int line, float start) {
        if (item.Coords->IsSpace) {
            space(i);
            return;
        }
        const float y = at.y + (!twoLines ? 0 : line == 1 ? -h : h);
        const float s = item.Coords->Scale;
        const float a = margin * s;
        const float g = s * item.Coords->HeightAtWidth(w);
        // Subtracting the middle of the line's extent puts what is drawn evenly around `at.x`, for
        // each line on its own.
        const float left = at.x - (lineLow[line] + lineHigh[line]) / 2 + start;
        quad(i, left, left + w * s + 2 * a, y + g / 2 + a, y - g / 2 - a, z);
        // Neighbouring quads overlap by their margins, so each gets a depth of its own within the
        // number.
        z -= 0.001f;
    });
}

}  // namespace

// Turns the parts into a flat list of items, in the order in which they are drawn: prefix, units,
// text, then structures on the second line. Pictures are looked up here, once, and the items point
// to the shared records. The parts are kept as well, for comparing and cloning.
ArmyString::ArmyString(std::optional<std::string> prefixStringOpt, std::string string,
                       std::optional<SpecialUnitList> specialUnitsOpt, StructuresPtr structuresOpt,
                       float foregroundColor, Color32 strokeColor, bool pulsateStroke, float alpha)
    : PrefixStringOpt(std::move(prefixStringOpt)),
      String(std::move(string)),
      SpecialUnitsOpt(std::move(specialUnitsOpt)),
      StructuresOpt(std::move(structuresOpt)),
      ForegroundColor(foregroundColor),
      StrokeColor(strokeColor),
      PulsateStroke(pulsateStroke),
      Alpha(alpha) {
    const auto addText = [this](std::string_view text) {
        for (const char32_t character : CodePoints(text)) {
            _items.push_back({&ArmyNumberTextureCoords::GetForChar(character), CharWidth(character)});
        }
    };
    addText(PrefixStringOpt.value_or(""));
    for (const SpecialUnitPtr& unit : SpecialUnitsOpt.value_or(SpecialUnitList())) {
        // The item keeps a bare pointer to the unit, which stays good because `SpecialUnitsOpt`
        // holds the same units for as long as the string lives.
        _items.push_back({&ArmyNumberTextureCoords::GetForSpecialUnit(*unit), 1, false, false, unit.get()});
    }
    addText(String);
    // Has to be taken here, after the text and before the first structure, since it marks where
    // the second line begins.
    _firstLine = TotalItems();

    if (StructuresOpt) {
        // The limit is shared by all types other than cities. Were it 5, counts of 3 and 4 would
        // give 3 icons and then 2. A negative count draws nothing and takes no room, and `room`
        // stays at 0 or above, as the clamp below requires of its upper bound.
        int room = kMostStructureIcons;
        for (const auto& [type, count] : *StructuresOpt) {
            if (type == StructureType::City) {
                // Cities are only counted here and are added after the loop, so they end the line
                // wherever the type stands in the map. They take none of the room for icons.
                _numCities = std::max(count, 0);
                continue;
            }
            for (int i = 0; i < std::min(count, room); ++i) {
                _items.push_back({&ArmyNumberTextureCoords::GetFromIcon(type), kStructureWidth, true, true});
                ++_numStructuresExceptCities;
            }
            room -= std::clamp(count, 0, room);
        }
    }
    // Up to the limit each city has its own icon. Past it the count is written out before a single
    // icon, so that 12 cities take three items: "1", "2" and the icon. With no cities neither
    // branch adds anything.
    if (_numCities > 0 && _numCities <= Constants::MaxCitiesAsIcons) {
        for (int i = 0; i < _numCities; ++i) {
            _items.push_back({&ArmyNumberTextureCoords::City(), 1, false, true});
        }
    } else if (_numCities > Constants::MaxCitiesAsIcons) {
        for (const char digit : std::to_string(_numCities)) {
            _items.push_back({&ArmyNumberTextureCoords::GetForChar(static_cast<char32_t>(digit)), 1, false, true});
        }
        _items.push_back({&ArmyNumberTextureCoords::City(), 1, false, true});
    }
}

// The result is in base widths: "21K" takes 1 + 0.7 + 1.1 = 2.8 of them, before the gaps.
float ArmyString::CharWidth(char32_t character) {
    // Each glyph is centred in a cell of one width: the narrow ones step less, so that "21K" does not read "2 1K",
    // and the letters, which fill their cells, a little more, so that they do not run into the digit before them.
    switch (character) {
        case U'.':
        case U' ': return 1.f / 3;
        case U':': return 0.5f;
        case U'1': return 0.7f;
        default: return character >= U'A' && character <= U'Z' ? 1.1f : 1.f;
    }
}

// A missing list and an empty one differ, and the order of the units counts, since it is the order
// in which they are drawn.
bool ArmyString::SpecialUnitsIdentical(const std::optional<SpecialUnitList>& a,
                                       const std::optional<SpecialUnitList>& b) {
    if (!a || !b) {
        return a.has_value() == b.has_value();
    }
    return std::ranges::equal(*a, *b,
                              [](const SpecialUnitPtr& x, const SpecialUnitPtr& y) { return SameUnit(*x, *y); });
}

// Goes through the constructor, so the items are built and their pictures looked up again.
ArmyString ArmyString::CloneWithAlpha(float alpha) const {
    return {PrefixStringOpt, String,      SpecialUnitsOpt, StructuresOpt,
            ForegroundColor, StrokeColor, PulsateStroke,   alpha};
}

// Compares the parts from which the items are built, and not the items. `ArmyNumberMesh::Change`
// relies on this to drop a string that changes nothing, so a new part that affects the drawing has
// to be compared here too.
bool ArmyString::operator==(const ArmyString& other) const {
    return PrefixStringOpt == other.PrefixStringOpt && String == other.String &&
           ForegroundColor == other.ForegroundColor && StrokeColor == other.StrokeColor && Alpha == other.Alpha &&
           PulsateStroke == other.PulsateStroke && SpecialUnitsIdentical(SpecialUnitsOpt, other.SpecialUnitsOpt) &&
           TerritoryStanding::StructuresEqual(StructuresOpt, other.StructuresOpt);
}

std::string ArmyString::ToString() const {
    return fmt::format("String={} Prefix={} SpecialUnitsOpt={} StrokeColor={},{},{},{} ForegroundColor={}", String,
                       PrefixStringOpt.value_or(""),
                       SpecialUnitsOpt ? std::to_string(SpecialUnitsOpt->size()) : std::string("null"), StrokeColor.R,
                       StrokeColor.G, StrokeColor.B, StrokeColor.A, ForegroundColor);
}

// A quick estimate that counts each item as a full glyph on one line: three items give three
// widths and two gaps. Narrow characters, scale, a second line and shrinking are left out; `Box`
// lays the number out in full.
Vector2 ArmyNumberMeshObject::Size(float charWidth) const {
    const ArmyString& latest = Latest();
    float height = 0;
    for (const ArmyString::Item& item : latest.Items()) {
        height = std::max(height, item.Coords->HeightAtWidth(charWidth));
    }
    const auto items = static_cast<float>(latest.TotalItems());
    return {items * charWidth + SpaceBetweenCharsDigitsAndCities * std::max(items - 1, 0.f), height};
}

namespace {

// Lays the string out around the origin and takes the union of its quads, so the box is relative
// to the number's own place. `any` keeps the origin itself out of the union. A string that is
// empty or all spaces gives a box of no size at the origin.
Rect LaidOutBox(const ArmyString& string, float charWidth, float lineWidth) {
    Vector2 low(0);
    Vector2 high(0);
    bool any = false;
    LayOutQuads(
        string, Vector3(0), charWidth, lineWidth,
        [&](int, float left, float right, float top, float bottom, float) {
            low = any ? glm::min(low, Vector2(left, bottom)) : Vector2(left, bottom);
            high = any ? glm::max(high, Vector2(right, top)) : Vector2(right, top);
            any = true;
        },
        [](int) {});
    return Rect::FromMinMax(low, high);
}

}  // namespace

// Laid out with the fitted width for the characters and the full one for the lines, just as
// WriteVertices does, so the box matches what is drawn. The number's own place has still to be
// added.
Rect ArmyNumberMeshObject::Box(float charWidth) const {
    return LaidOutBox(Latest(), FittedCharWidth(Latest(), charWidth), charWidth);
}

// Finds the width at which the string keeps within `MaxWidth`; a limit of 0 or less means none.
// Each step lays the string out and scales by the ratio: a number 3 wide with a limit of 1.5 is
// tried next at half the width. An empty string has width 0 and passes at once, so nothing is
// divided by 0.
float ArmyNumberMeshObject::FittedCharWidth(const ArmyString& string, float charWidth) const {
    if (MaxWidth <= 0) {
        return charWidth;
    }
    // The gaps between items do not scale with the base width, so a few steps bring it within the limit.
    constexpr int kFittingSteps = 6;
    float fitted = charWidth;
    for (int step = 0; step < kFittingSteps; ++step) {
        const float width = LaidOutBox(string, fitted, charWidth).Width;
        if (width <= MaxWidth) {
            break;
        }
        fitted *= MaxWidth / width;
    }
    // The floor wins over the limit: a number in a tiny territory sticks out rather than becoming
    // too small to read.
    return std::max(fitted, charWidth * kLeastFittedShare);
}

// Works out every number's nudge anew and says whether any differs from before, in which case the
// caller has to write the vertices again. Only y is nudged, so each number stays in its column.
bool ArmyNumberMesh::Spread(float charWidth) {
    // Numbers that overlap are pushed up and down, each by half the overlap; a few rounds settle a crowd.
    constexpr int kRounds = 4;
    // They keep this much apart, so that two read as two.
    const float gap = 0.1f * charWidth;
    // The nudges start from zero on each call, and the old ones are read only at the end, to
    // compare. So the result depends on the present places alone and does not drift from frame to
    // frame.
    std::vector<Vector2> nudges(_objects.size(), Vector2(0));
    std::vector<Vector2> halves(_objects.size());
    std::vector<Vector2> offsets(_objects.size());
    std::vector<std::size_t> shown;
    for (std::size_t i = 0; i < _objects.size(); ++i) {
        const Rect box = _objects[i].Box(charWidth);
        halves[i] = Vector2(box.Width, box.Height) / 2.f;
        // A number's box need not be centred on its point, as when its two lines differ in height,
        // so the centre is kept as an offset from it.
        offsets[i] = box.Center();
        // Empty and hidden numbers neither push nor are pushed; their nudge is set to zero.
        if (_objects[i].Latest().TotalItems() > 0 && _objects[i].Latest().Alpha > 0) {
            shown.push_back(i);
        }
    }
    const auto centre = [&](std::size_t i) { return Vector2(_objects[i].MiddlePoint) + offsets[i] + nudges[i]; };
    for (int round = 0; round < kRounds; ++round) {
        // Sorted by left edge, so that the inner loop can stop at the first number that starts
        // beyond the right edge of `i`: those after it start no earlier. Nudges leave x alone, so
        // the order holds while the round changes y.
        std::ranges::sort(shown, {}, [&](std::size_t i) { return centre(i).x - halves[i].x; });
        bool any = false;
        for (std::size_t a = 0; a < shown.size(); ++a) {
            const std::size_t i = shown[a];
            for (std::size_t b = a + 1; b < shown.size(); ++b) {
                const std::size_t j = shown[b];
                if (centre(j).x - halves[j].x >= centre(i).x + halves[i].x) {
                    break;
                }
                const float dy = centre(i).y - centre(j).y;
                // With half heights of 0.5, a gap of 0.1 and centres 0.4 apart the overlap is 0.7.
                // Each moves by 0.35, which leaves them 1.1 apart: touching, plus the gap.
                const float overlap = halves[i].y + halves[j].y + gap - std::abs(dy);
                if (overlap <= 0 || std::abs(centre(i).x - centre(j).x) >= halves[i].x + halves[j].x) {
                    continue;
                }
                // The one drawn higher goes up; of two at one height, the first listed.
                const float up = dy > 0 || (dy == 0 && i < j) ? 1.f : -1.f;
                nudges[i].y += up * overlap / 2;
                nudges[j].y -= up * overlap / 2;
                any = true;
            }
        }
        // An obstacle stays: the number goes the whole way, to the side it is nearer.
        for (const std::size_t i : shown) {
            for (const Rect& obstacle : _obstacles) {
                const Vector2 at = centre(i);
                const float dy = at.y - obstacle.Center().y;
                const float overlap = halves[i].y + obstacle.Height / 2 + gap - std::abs(dy);
                if (overlap > 0 && std::abs(at.x - obstacle.Center().x) < halves[i].x + obstacle.Width / 2) {
                    nudges[i].y += (dy >= 0 ? 1.f : -1.f) * overlap;
                    any = true;
                }
            }
        }
        if (!any) {
            break;
        }
    }
    bool moved = false;
    for (std::size_t i = 0; i < _objects.size(); ++i) {
        // Compared before it is overwritten. Every number is gone through, hidden ones too, so
        // that no old nudge stays behind.
        moved |= _objects[i].Nudge != nudges[i];
        _objects[i].Nudge = nudges[i];
    }
    return moved;
}

// ArmyNumberManager gives the list on every LateUpdate. An equal one has to be dropped here, or
// the vertices would be written again each time.
void ArmyNumberMesh::SetObstacles(std::vector<Rect> obstacles) {
    const auto same = [](const Rect& a, const Rect& b) {
        return a.X == b.X && a.Y == b.Y && a.Width == b.Width && a.Height == b.Height;
    };
    if (!std::ranges::equal(obstacles, _obstacles, same)) {
        _obstacles = std::move(obstacles);
        _invalidatedVertices = true;
    }
}

// IDs must be unique, because `_dict` leads from an ID to its place in `_objects`; the list keeps
// its length and order from here on, so those places stay right. The numbers must also fit into
// one mesh, since the first rebuild is not allowed to fail.
ArmyNumberMesh::ArmyNumberMesh(std::string name, engine::Object& parent, float charWidth, int renderQueue,
                               std::vector<ArmyNumberMeshObject> numbers, bool renderSpecialUnitText)
    : RenderSpecialUnitText(renderSpecialUnitText), _objects(std::move(numbers)), _renderQueue(renderQueue) {
    for (std::size_t i = 0; i < _objects.size(); ++i) {
        Assert::Fatal(_dict.try_emplace(_objects[i].ID, i).second, "Two numbers for {}", _objects[i].ID);
        if (_objects[i].Latest().PulsateStroke) {
            _objectsWithPulsatingStroke.insert(_objects[i].ID);
        }
    }
    _mesh = std::make_shared<engine::Mesh>("ArmyNumberMesh " + name);
    _object = Object::Create("ArmyNumberMesh " + name, &parent);
    auto& renderer = _object->Add<MeshRenderer>(_mesh, MapMaterials::ArmyNumbers());
    renderer.SetRenderQueue(renderQueue);
    Assert::Fatal(RebuildMesh(charWidth), "ReturnMesh returned false on initial load");
}

ArmyNumberMesh::~ArmyNumberMesh() {
    if (_object) {
        _object->Destroy();
    }
}

// Kept in `_renderQueue` as well, for labels that PlaceSpecialUnitLabels makes later.
void ArmyNumberMesh::SetRenderQueue(int renderQueue) {
    _renderQueue = renderQueue;
    _object->Require<MeshRenderer>().SetRenderQueue(renderQueue);
    for (const auto& [number, labels] : _specialUnitLabels) {
        for (const auto& [unit, label] : labels) {
            if (label) {
                label->SetRenderQueue(renderQueue);
            }
        }
    }
}

// The ID must be one of the mesh's. Nothing is drawn yet: the flag makes the next LateUpdate
// spread and write all the numbers, since a number that moves may push others.
void ArmyNumberMesh::Move(const std::string& id, Vector3 middlePoint, float maxWidth) {
    ArmyNumberMeshObject& number = _objects[_dict.at(id)];
    if (number.MiddlePoint != middlePoint || number.MaxWidth != maxWidth) {
        number.MiddlePoint = middlePoint;
        number.MaxWidth = maxWidth;
        _invalidatedVertices = true;
    }
}

// Compares with the latest string, which may still be waiting to be shown, so of several changes
// before one LateUpdate the last wins. The pulse is read before the string is moved from.
void ArmyNumberMesh::Change(const std::string& id, ArmyString string) {
    const std::size_t index = _dict.at(id);
    ArmyNumberMeshObject& number = _objects[index];
    if (number.Latest() == string) {
        return;
    }
    if (string.PulsateStroke) {
        _objectsWithPulsatingStroke.insert(id);
    } else {
        _objectsWithPulsatingStroke.erase(id);
    }
    number.ToDisplayOpt = std::move(string);
    _dirtyObjects.insert(index);
}

void ArmyNumberMesh::SetAlpha(const std::string& id, float alpha) {
    Change(id, Get(id).Latest().CloneWithAlpha(alpha));
}

// Writes all the numbers from nothing and uploads them. It returns false for too many vertices
// before anything is touched, so the waiting strings are still there for ArmyNumbers to collect
// and split over more meshes.
bool ArmyNumberMesh::RebuildMesh(float charWidth) {
    int vertices = 0;
    for (const ArmyNumberMeshObject& number : _objects) {
        vertices += number.Latest().VerticesNeeded();
    }
    if (vertices > kMostVertices) {
        return false;
    }
    ErrorHandlerVM::SetMarker1("ArmyNumberMesh.RebuildMesh.start");
    // Has to come before any vertices are written, since they are placed where the nudges put the
    // number.
    Spread(charWidth);
    const auto size = static_cast<std::size_t>(vertices);
    _verts.assign(size, Vector3(0));
    _strokeColors.assign(size, {});
    _uv.assign(size, Vector2(0));
    _uv2.assign(size, Vector2(0));
    _uv3.assign(size, Vector2(0));
    std::vector<std::uint32_t> triangles;
    // Four vertices and six indices to a quad: 12 vertices make 18 indices.
    triangles.reserve(size / 4 * 6);
    int next = 0;
    for (ArmyNumberMeshObject& number : _objects) {
        if (number.ToDisplayOpt) {
            // The exchange also empties the optional, so the string is no longer waiting and is
            // not shown a second time.
            number.CurrentlyDisplaying = *std::exchange(number.ToDisplayOpt, std::nullopt);
        }
        // The three Write calls below find their part of the arrays by this start, so it has to be
        // set first.
        number.VertexStart = next;
        for (int item = 0; item < number.CurrentlyDisplaying.TotalItems(); ++item) {
            const auto first = static_cast<std::uint32_t>(next + 4 * item);
            // Corners run upper left, upper right, lower left, lower right, and both triangles
            // turn the same way. The third item of the first number has `first` 8 and gives 8, 9,
            // 10 and 10, 9, 11.
            for (const std::uint32_t corner : {0u, 1u, 2u, 2u, 1u, 3u}) {
                triangles.push_back(first + corner);
            }
        }
        next += number.CurrentlyDisplaying.VerticesNeeded();
        WriteVertices(number, charWidth);
        WriteTexCoords(number);
        WriteColors(number);
    }
    _dirtyObjects.clear();
    _mesh->Clear();
    _mesh->SetVertices(_verts);
    _mesh->SetColors(_strokeColors);
    _mesh->SetUVs(0, _uv);
    _mesh->SetUVs(1, _uv2);
    _mesh->SetUVs(2, _uv3);
    _mesh->SetTriangles(std::move(triangles));
    _renderedWithCharWidth = charWidth;
    ErrorHandlerVM::SetMarker1("ArmyNumberMesh.RebuildMesh.end");
    return true;
}

// Fills the number's part of `_verts` and places its labels; the caller uploads. The item count
// must be that of the last rebuild, or the quads would run into the next number's vertices.
void ArmyNumberMesh::WriteVertices(const ArmyNumberMeshObject& number, float w) {
    Assert::Fatal(number.VertexStart >= 0, "VertexStart not set");
    const Vector3 at(number.DrawnAt(), number.MiddlePoint.z);
    // Each item owns four vertices from here, in the corner order that the triangles and texture
    // coordinates share.
    const auto first = [&number](int i) { return static_cast<std::size_t>(number.VertexStart + 4 * i); };
    // Where each item's quad lies, for the texts over the units' heads.
    std::vector<std::optional<Rect>> quads(static_cast<std::size_t>(number.CurrentlyDisplaying.TotalItems()));
    LayOutQuads(
        number.CurrentlyDisplaying, at, number.FittedCharWidth(number.CurrentlyDisplaying, w), w,
        [&](int i, float left, float right, float top, float bottom, float z) {
            const std::size_t v = first(i);
            _verts[v] = {left, top, z};
            _verts[v + 1] = {right, top, z};
            _verts[v + 2] = {left, bottom, z};
            _verts[v + 3] = {right, bottom, z};
            quads[static_cast<std::size_t>(i)] = Rect::FromMinMax({left, bottom}, {right, top});
        },
        [&](int i) { std::fill_n(_verts.begin() + static_cast<std::ptrdiff_t>(first(i)), 4, at); });
    PlaceSpecialUnitLabels(number, quads);
}

// Makes the labels match the units now shown: a label is found again by its unit's ID and reused,
// missing ones are made, and those left over are destroyed. With texts switched off the loop does
// not run, so all the number's labels count as left over.
void ArmyNumberMesh::PlaceSpecialUnitLabels(const ArmyNumberMeshObject& number,
                                            const std::vector<std::optional<Rect>>& quads) {
    // Black bold italic, as large as a little under half the unit's picture, standing on its top edge.
    static const TextStyle kOverHead{
        .Size = 82, .Weight = FontWeight::Bold, .Italic = true, .Rich = false, .Wrap = false};
    const auto existing = _specialUnitLabels.find(number.ID);
    if (!RenderSpecialUnitText && existing == _specialUnitLabels.end()) {
        return;
    }
    Dictionary<std::string, Handle<WorldText>> kept;
    const ArmyString& string = number.CurrentlyDisplaying;
    const auto& items = string.Items();
    for (std::size_t i = 0; i < items.size() && RenderSpecialUnitText; ++i) {
        const SpecialUnit* unit = items[i].UnitOpt;
        const std::optional<std::string> text = unit ? unit->TextOverHead() : std::nullopt;
        // A picture that has not arrived yet has no quad to stand on; its text comes with it.
        if (!text || !quads[i]) {
            continue;
        }
        const Rect& quad = *quads[i];
        const std::string unitID = unit->ID.ToString();
        Handle<WorldText> label;
        if (existing != _specialUnitLabels.end()) {
            if (const auto found = existing->second.find(unitID); found != existing->second.end() && found->second) {
                label = found->second;
            }
        }
        if (!label) {
            // The pivot is the middle of the label's lower edge, so its position below is the
            // point on the picture on which the text stands.
            label = Object::Create("SpecialUnitLabel_" + unitID, _object.Get())
                        .Add<WorldText>(kOverHead, kBlack, Vector2(0.5f, 0),
                                        MaterialOptions{.Blend = BlendMode::Alpha, .DepthTest = false});
            label->SetRenderQueue(_renderQueue);
        }
        label->SetText(*text);
        // Labels are objects of their own and not part of the mesh, so a number hidden with alpha
        // 0 has to hide them here.
        label->SetColor(kBlack.WithAlpha(string.Alpha));
        const float g = quad.Height;
        // The scale follows the picture's height in a straight line: a quad 0.1 high gives about
        // 0.0068.
        const float k = g * 0.05681f + 0.00107f;
        label->Transform().SetLocalScale({k, k, 1});
        // Read back from the vertices, which WriteVertices has filled before this call, so the
        // text lies at the depth of its own unit's quad.
        const float z = _verts[static_cast<std::size_t>(number.VertexStart) + 4 * i].z;
        label->Transform().SetLocalPosition({quad.Center().x, quad.YMax(), z});
        kept.insert_or_assign(unitID, label);
    }
    if (existing != _specialUnitLabels.end()) {
        for (auto& [unitID, label] : existing->second) {
            if (!kept.contains(unitID) && label) {
                // The whole object is destroyed and not just its text, since it was made for this
                // label alone.
                label->Owner().Destroy();
            }
        }
    }
    // A number without labels has no entry, which lets the early return above skip it next time.
    if (kept.empty()) {
        _specialUnitLabels.erase(number.ID);
    } else {
        _specialUnitLabels.insert_or_assign(number.ID, std::move(kept));
    }
}

// Null when the number has no labels or the unit has none. Later updates may destroy the label, so
// the pointer should not be kept.
const WorldText* ArmyNumberMesh::SpecialUnitLabelOpt(const std::string& id, const Guid& unit) const {
    const auto number = _specialUnitLabels.find(id);
    if (number == _specialUnitLabels.end()) {
        return nullptr;
    }
    const auto label = number->second.find(unit.ToString());
    return label == number->second.end() ? nullptr : label->second.Get();
}

// The corners go in the same order as in WriteVertices. The third channel carries the texture's
// page in x, which may be negative, and in y whether the picture has colours of its own.
void ArmyNumberMesh::WriteTexCoords(const ArmyNumberMeshObject& number) {
    Assert::Fatal(number.VertexStart >= 0, "VertexStart not set");
    const auto& items = number.CurrentlyDisplaying.Items();
    for (std::size_t i = 0; i < items.size(); ++i) {
        const ArmyNumberTextureCoords& coords = *items[i].Coords;
        const auto v = static_cast<std::size_t>(number.VertexStart) + 4 * i;
        _uv[v] = coords.UVTopLeft;
        _uv[v + 1] = coords.UVTopRight;
        _uv[v + 2] = coords.UVBottomLeft;
        _uv[v + 3] = coords.UVBottomRight;
        std::fill_n(_uv3.begin() + static_cast<std::ptrdiff_t>(v), 4,
                    Vector2(static_cast<float>(coords.UV3), coords.Colored ? 1.f : 0.f));
    }
}

// The vertex colour carries the outline, not the text: the text's grey goes in x of the second
// channel and the alpha in y. A coloured picture gets 1 in place of the grey, so the text's shade
// does not darken it.
void ArmyNumberMesh::WriteColors(const ArmyNumberMeshObject& number) {
    Assert::Fatal(number.VertexStart >= 0, "VertexStart not set");
    const ArmyString& string = number.CurrentlyDisplaying;
    const Color32 stroke = string.PulsateStroke ? Pulsed(string.StrokeColor, _pulseStep) : string.StrokeColor;
    const auto& items = string.Items();
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto v = static_cast<std::ptrdiff_t>(static_cast<std::size_t>(number.VertexStart) + 4 * i);
        std::fill_n(_strokeColors.begin() + v, 4, stroke);
        std::fill_n(_uv2.begin() + v, 4,
                    Vector2(items[i].Coords->Colored ? 1.f : string.ForegroundColor, string.Alpha));
    }
}

// Brings the mesh up to date with what was noted since the last call, doing and uploading no more
// than the kind of change needs. It returns false only when a rebuild finds too many vertices, and
// the caller then has to split the numbers anew.
bool ArmyNumberMesh::LateUpdate(std::optional<float> charWidth) {
    const bool moved =
        (charWidth && *charWidth != _renderedWithCharWidth) || std::exchange(_invalidatedVertices, false);
    const std::int64_t pulseStep = PulseStep();
    const bool pulsed = !_objectsWithPulsatingStroke.empty() && pulseStep != _pulseStep;
    // Stored before any colours are written, since WriteColors takes the shade from it.
    _pulseStep = pulseStep;
    if (!_objectsWithPulsatingStroke.empty()) {
        // At tick 1030 the next step is 50 - 30 = 20 ms away, so the stage is asked to wake within
        // 0.02 s. The result lies between 1 and 50 and is never 0. Without the request a still map
        // would not be drawn again and the pulse would stop.
        const std::int64_t untilNextMs = kPulseStepMs - std::int64_t{Utility::TickCount()} % kPulseStepMs;
        engine::Stage::Current().WakeWithin(static_cast<double>(untilNextMs) / 1000);
    }
    if (_dirtyObjects.empty() && !moved && !pulsed) {
        return true;
    }
    ErrorHandlerVM::SetMarker1("ArmyNumberMesh.LateUpdate.start");
    // Without a width the numbers keep the one they were last drawn with.
    const float width = charWidth.value_or(_renderedWithCharWidth);
    // A change to one number may push its neighbours, which are not themselves marked; the result
    // tells whether all have to be written again.
    const bool spread = Spread(width);
    // A new item count shifts the start of every number that follows. "9K" to "12K" goes from 8
    // vertices to 12 and needs a rebuild; "8K" to "9K" is patched in place.
    const bool rebuild = std::ranges::any_of(_dirtyObjects, [this](std::size_t index) {
        const ArmyNumberMeshObject& number = _objects[index];
        return number.ToDisplayOpt && number.ToDisplayOpt->TotalItems() != number.CurrentlyDisplaying.TotalItems();
    });
    if (rebuild) {
        return RebuildMesh(width);
    }
    // A change of text moves glyphs too, since characters differ in width and scale, and a change of pulse may
    // leave the colour it pulsed to: so each changed number is written whole.
    for (const std::size_t index : _dirtyObjects) {
        ArmyNumberMeshObject& number = _objects[index];
        if (number.ToDisplayOpt) {
            number.CurrentlyDisplaying = *std::exchange(number.ToDisplayOpt, std::nullopt);
        }
        WriteVertices(number, width);
        WriteTexCoords(number);
        WriteColors(number);
    }
    // Goes over all the numbers, since a new width, a move or a nudge may concern ones that are
    // not marked as changed.
    if (moved || spread) {
        for (const ArmyNumberMeshObject& number : _objects) {
            WriteVertices(number, width);
        }
    }
    if (pulsed) {
        for (const std::string& id : _objectsWithPulsatingStroke) {
            WriteColors(_objects[_dict.at(id)]);
        }
    }
    // Each array is uploaded only when its content may have changed: places after a change, move
    // or nudge, texture coordinates after a change of string, colours after a change or a pulse
    // step.
    if (moved || spread || !_dirtyObjects.empty()) {
        _mesh->SetVertices(_verts);
    }
    if (!_dirtyObjects.empty()) {
        _mesh->SetUVs(0, _uv);
        _mesh->SetUVs(2, _uv3);
    }
    if (!_dirtyObjects.empty() || pulsed) {
        _mesh->SetColors(_strokeColors);
        _mesh->SetUVs(1, _uv2);
    }
    // Cleared only now, because the choice of uploads above still asks whether anything was
    // marked.
    _dirtyObjects.clear();
    _renderedWithCharWidth = width;
    ErrorHandlerVM::SetMarker1("ArmyNumberMesh.LateUpdate.end");
    return true;
}

ArmyNumbers::ArmyNumbers(std::string name, engine::Object& parent, float charWidth, int renderQueue,
                         std::vector<ArmyNumberMeshObject> numbers)
    : _name(std::move(name)), _parent(parent), _renderQueue(renderQueue) {
    LoggingVM::Log("ArmyNumbers", "Created {}", _name);
    Rebuild(charWidth, std::move(numbers));
}

// Drops the old meshes and deals the numbers out in runs over new ones. The list is taken by value
// because it may have been collected from the very meshes that are cleared here. The new meshes
// start without an offset.
void ArmyNumbers::Rebuild(float charWidth, std::vector<ArmyNumberMeshObject> numbers) {
    _meshes.clear();
    _idToMesh.clear();
    int vertices = 0;
    for (const ArmyNumberMeshObject& number : numbers) {
        vertices += number.Latest().VerticesNeeded();
    }
    // The count of numbers is shared out, not their vertices. The added 1 rounds up, so the runs
    // are no more than `meshes`: 100 numbers for 3 meshes go 34 to each, as 34, 34 and 32.
    const std::size_t meshes = static_cast<std::size_t>(vertices / kVerticesPerMesh) + 1;
    const std::size_t perMesh = numbers.size() / meshes + 1;
    // The test for index 0 makes one mesh, though an empty one, even when there are no numbers.
    for (std::size_t start = 0, index = 0; start < numbers.size() || index == 0; start += perMesh, ++index) {
        const auto end = std::min(numbers.size(), start + perMesh);
        std::vector<ArmyNumberMeshObject> chunk(
            std::make_move_iterator(numbers.begin() + static_cast<std::ptrdiff_t>(start)),
            std::make_move_iterator(numbers.begin() + static_cast<std::ptrdiff_t>(end)));
        // The IDs are noted before the chunk is moved into its mesh.
        for (const ArmyNumberMeshObject& number : chunk) {
            _idToMesh[number.ID] = index;
        }
        _meshes.push_back(std::make_unique<ArmyNumberMesh>(fmt::format("{} {}", _name, index), *_parent, charWidth,
                                                           _renderQueue, std::move(chunk)));
        if (end == numbers.size()) {
            break;
        }
    }
}

// Collects the newest strings, the waiting ones included, so nothing noted is lost in a rebuild.
// Vertex starts and nudges are left behind, since the new meshes work them out themselves.
std::vector<ArmyNumberMeshObject> ArmyNumbers::Latest() const {
    std::vector<ArmyNumberMeshObject> numbers;
    for (const auto& mesh : _meshes) {
        for (const ArmyNumberMeshObject& number : mesh->Objects()) {
            numbers.push_back({number.ID, number.MiddlePoint, number.Latest()});
            numbers.back().MaxWidth = number.MaxWidth;
        }
    }
    return numbers;
}

const ArmyNumberMeshObject& ArmyNumbers::Get(const std::string& id) const {
    return _meshes[_idToMesh.at(id)]->Get(id);
}

void ArmyNumbers::Change(const std::string& id, ArmyString string) {
    _meshes[_idToMesh.at(id)]->Change(id, std::move(string));
}

void ArmyNumbers::SetAlpha(const std::string& id, float alpha) {
    _meshes[_idToMesh.at(id)]->SetAlpha(id, alpha);
}

void ArmyNumbers::Move(const std::string& id, Vector3 middlePoint, float maxWidth) {
    _meshes[_idToMesh.at(id)]->Move(id, middlePoint, maxWidth);
}

// Moves the meshes' objects and leaves the vertices alone, so boxes and hit tests stay in the
// numbers' own space, without this offset.
void ArmyNumbers::SetOffset(Vector3 position) {
    for (const auto& mesh : _meshes) {
        mesh->Object().Transform().SetLocalPosition(position);
    }
}

// Each mesh gets the whole list, since each spreads its own numbers.
void ArmyNumbers::SetObstacles(const std::vector<Rect>& obstacles) {
    for (const auto& mesh : _meshes) {
        mesh->SetObstacles(obstacles);
    }
}

// Uses the nudges of the last update, so call it after LateUpdate to get the places that are on
// the screen. Empty and hidden numbers are left out.
std::vector<Rect> ArmyNumbers::DrawnBoxes(float charWidth) const {
    std::vector<Rect> boxes;
    for (const auto& mesh : _meshes) {
        for (const ArmyNumberMeshObject& number : mesh->Objects()) {
            if (number.Latest().TotalItems() > 0 && number.Latest().Alpha > 0) {
                const Rect box = number.Box(charWidth);
                boxes.push_back(Rect::FromMinMax(number.DrawnAt() + box.Min(), number.DrawnAt() + box.Max()));
            }
        }
    }
    return boxes;
}

// `at` is in the numbers' own space, as the boxes are. Where boxes overlap, the first number in
// the order of the meshes is taken.
std::optional<std::string> ArmyNumbers::IdAt(Vector2 at, float charWidth) const {
    for (const auto& mesh : _meshes) {
        for (const ArmyNumberMeshObject& number : mesh->Objects()) {
            if (number.Latest().TotalItems() == 0 || number.Latest().Alpha <= 0) {
                continue;
            }
            // Far more room than any of its items takes, so that only the numbers near the point are laid out.
            const float reach = charWidth * (1.5f * static_cast<float>(number.Latest().TotalItems()) + 4);
            const Vector2 from = number.DrawnAt() - at;
            if (std::abs(from.x) > reach || std::abs(from.y) > reach) {
                continue;
            }
            const Rect box = number.Box(charWidth);
            if (Rect::FromMinMax(number.DrawnAt() + box.Min(), number.DrawnAt() + box.Max()).Contains(at)) {
                return number.ID;
            }
        }
    }
    return std::nullopt;
}

void ArmyNumbers::LateUpdate(float charWidth) {
    for (const auto& mesh : _meshes) {
        if (!mesh->LateUpdate(charWidth)) {
            // SetOffset gives all the meshes one offset, so that of any will do. It is read first,
            // because Rebuild destroys the meshes.
            const Vector3 offset = mesh->Object().Transform().LocalPosition();
            Rebuild(charWidth, Latest());
            SetOffset(offset);
            // The loop must end here: its mesh and the list it runs over have been replaced, and
            // the new meshes are already up to date.
            return;
        }
    }
}

bool ArmyNumbers::IsAnimating() const {
    return std::ranges::any_of(_meshes, [](const auto& mesh) { return mesh->IsAnimating(); });
}

ArmyNumberManager::ArmyNumberManager(const MapRenderVM& map, const SvgObjectManager& objects, engine::Object& container,
                                     float charWidth, float bonusLinkCharWidthModifier, bool fitTerritoryNumbers)
    : _map(map),
      _objects(objects),
      _container(Object::Create("ArmyNumberContainer", &container)),
      _bonusLinkCharWidthModifier(bonusLinkCharWidthModifier),
      _fitTerritoryNumbers(fitTerritoryNumbers) {
    LoadAll(charWidth);
}

ArmyNumberManager::~ArmyNumberManager() = default;

// The camera stands at negative z, so the product is positive and characters grow as it moves
// away: z -10 gives 0.1016 before the limits. The fixed width equals that of a camera at about z
// -8.08.
float ArmyNumberManager::CharWidth(float cameraZ, bool disableZoomModifier) {
    return disableZoomModifier ? 0.08216f : std::clamp(cameraZ * -0.010164443f, MinCharWidth, MaxCharWidth);
}

// Everything is returned with alpha 1. Hiding a number is the caller's work, so LateUpdate has to
// see to it again for separated numbers.
ArmyString ArmyNumberManager::SpriteDisplay(const SvgObjectVM& sprite) {
    const auto fill = sprite.Fill();
    // The outline is the territory's colour as the map draws it, so that it only shows where the number crosses an
    // edge.
    const Color32 stroke = !fill            ? Color32{255, 255, 255, 255}
                           : fill->Fogged() ? Utility::ColorFromInt32(fill->Color).ToBytes()
                                            : Utility::SvgObjectFillToColor(*fill).ToBytes();
    if (const auto* territory = dynamic_cast<const TerritorySvgObjectVM*>(&sprite)) {
        std::string text = territory->StringCurrentlyShowing().value_or("");
        std::optional<SpecialUnitList> units;
        // Fogged armies add neither count nor units, so only the sprite's own text can show.
        if (const auto& armies = territory->ArmiesCurrentlyShowing(); armies && !armies->Fogged()) {
            text += std::to_string(armies->NumArmies());
            if (armies->HasSpecialUnits()) {
                units = SpecialUnitList(armies->SpecialUnits().begin(), armies->SpecialUnits().end());
            }
        }
        // 16777215 is 0xFFFFFF, so white gives 1, black 0, and a grey such as 0x808080 about
        // 0.502, which is 128 / 255.
        const float grey = fill ? static_cast<float>(GameColor::ForegroundColorOrZero(fill->Color)) / 16777215.f : 1.f;
        return {std::nullopt, std::move(text), std::move(units),           territory->StructuresOpt(),
                grey,         stroke,          territory->PulsateStroke(), 1};
    }
    if (const auto* link = dynamic_cast<const BonusLinkSvgObjectVM*>(&sprite)) {
        // A link's text is either full white or black, chosen for contrast with its fill, and
        // white where there is no fill.
        const float grey =
            fill ? (SharedUtility::ContrastIsWhite(fill->Color >> 16 & 0xFF, fill->Color >> 8 & 0xFF) ? 1.f : 0.f)
                 : 1.f;
        return {std::nullopt, link->Label().Label.value_or(""),
                std::nullopt, link->Label().MakeStructuresOpt(),
                grey,         stroke,
                false,        1};
    }
    Assert::Fail("Unexpected type of sprite");
}

namespace {

/// Of the stretches of the row at `y` that lie inside the outlines, the one that holds `x`, by the even-odd rule; none
/// where `x` lies outside them all.
std::optional<std::pair<float, float>> RowInside(std::span<const SVGObjectShape> outlines, float x, float y) {
    // Crossings of all the outlines go into one list, so that islands give stretches of their own
    // and an outline within another cuts a hole.
    std::vector<float> crossings;
    for (const SVGObjectShape& outline : outlines) {
        const std::vector<Vector2>& verts = outline.Verts;
        for (std::size_t i = 0; i < verts.size(); ++i) {
            const Vector2 a = verts[i];
            const Vector2 b = verts[(i + 1) % verts.size()];
            // Half-open in y, so that a vertex on the row counts once.
            if ((a.y <= y) != (b.y <= y)) {
                // An edge along the row fails the test above, so `b.y - a.y` is not 0 here.
                crossings.push_back(a.x + (y - a.y) / (b.y - a.y) * (b.x - a.x));
            }
        }
    }
    std::ranges::sort(crossings);
    // Sorted crossings pair up as entry and exit. With 1, 4, 6 and 9, an x of 7 gives the stretch
    // from 6 to 9, and an x of 5 lies between two stretches and gives none.
    for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
        if (crossings[i] <= x && x <= crossings[i + 1]) {
            return std::pair(crossings[i], crossings[i + 1]);
        }
    }
    return std::nullopt;
}

}  // namespace

// The number goes by the ID of the sprite's SVG object, not by the territory's, and that is the
// key for every later Move or Change. It stands slightly nearer the camera than the map.
ArmyNumberMeshObject ArmyNumberManager::TerritoryNumber(TerritoryIDType id, const SvgObjectVM& territory) const {
    const SVGObject& object = static_cast<const VantorCustomVisionSprite&>(territory.DrawSprite).SvgObject();
    const auto found = _map.MapData().Territories.find(id);
    Assert::Fatal(found != _map.MapData().Territories.end(), "No territory {}", id);
    ArmyNumberMeshObject number{
        object.ID,
        SvgObjectManager::SvgPositionToPosition({found->second.MiddlePoint().X, found->second.MiddlePoint().Y},
                                                _objects.MapAverageZ() - 0.005f),
        SpriteDisplay(territory)};
    if (_fitTerritoryNumbers) {
        // Centred on its middle point, the number may reach as far on each side as the nearer edge of the
        // territory's bounds, less a margin that keeps it off the border.
        constexpr float kShareOfRoom = 0.9f;
        const float x = number.MiddlePoint.x;
        float left = object.center.x - object.size.x / 2;
        float right = object.center.x + object.size.x / 2;
        // Where the outline is known, the room is measured along the number's row, and a little above and below it,
        // where the digits stand: a territory of islands or a slanting one (New Zealand) is far narrower there than
        // its bounds, and "9K" would reach into the sea.
        const auto narrowTo = [&](float y) {
            // A row on which `x` lies outside the outlines leaves the limits as they were, so they
            // can only get tighter.
            if (const auto inside = RowInside(object.Borders, x, y)) {
                left = std::max(left, inside->first);
                right = std::min(right, inside->second);
            }
        };
        narrowTo(number.MiddlePoint.y);
        // The rows above and below are set by the room on the middle one, since a number fitted
        // into less room is also lower. With edges at -3 and 2 around x 0, the reach is 1.8 and
        // the rows lie 0.9 off; if they narrow nothing, the limit is 3.6.
        const float reach = std::min(x - left, right - x) * kShareOfRoom;
        for (const float row : {reach / 2, -reach / 2}) {
            narrowTo(number.MiddlePoint.y + row);
        }
        // The lower bound matters: FittedCharWidth takes 0 or less as no limit, so a middle point
        // on or outside the edge would otherwise give a number of full size.
        number.MaxWidth = std::max(2 * std::min(x - left, right - x) * kShareOfRoom, 0.001f);
    }
    return number;
}

// Queues the new places for the next LateUpdate. A separated number is in both sets, so its hidden
// original moves along and is in place when it is shown again.
void ArmyNumberManager::RepositionAll() {
    for (const auto& [id, territory] : _map.Territories()) {
        const ArmyNumberMeshObject moved = TerritoryNumber(id, *territory);
        for (ArmyNumbers* set : {_territoryNumbers.get(), _separated.get()}) {
            if (set && set->Has(moved.ID)) {
                set->Move(moved.ID, moved.MiddlePoint, moved.MaxWidth);
            }
        }
    }
}

void ArmyNumberManager::LoadAll(float charWidth) {
    _charWidth = charWidth;
    std::vector<ArmyNumberMeshObject> links;
    for (const auto& link : _map.BonusLinks()) {
        const SVGObject& object = static_cast<const VantorCustomVisionSprite&>(link->DrawSprite).SvgObject();
        // Y is negated because SVG counts it downwards and the scene upwards. Links get no width
        // limit.
        links.push_back(
            {object.ID, {object.center.x, -object.center.y, _objects.MapBonusLinkZ() - 0.001f}, SpriteDisplay(*link)});
    }
    std::vector<ArmyNumberMeshObject> territories;
    for (const auto& [id, territory] : _map.Territories()) {
        territories.push_back(TerritoryNumber(id, *territory));
    }
    _bonusLinkNumbers =
        std::make_unique<ArmyNumbers>("BonusLinkNumbers", *_container, charWidth * _bonusLinkCharWidthModifier,
                                      SetRenderQueue::BonusLinkArmyNumbers, std::move(links));
    _territoryNumbers = std::make_unique<ArmyNumbers>("TerritoryNumbers", *_container, charWidth,
                                                      SetRenderQueue::TerritoryArmyNumbers, std::move(territories));
}

void ArmyNumberManager::ReloadAll(float charWidth) {
    // Comes first because it restores alphas in the territory numbers, which the next line drops.
    Unseperate();
    _territoryNumbers.reset();
    _bonusLinkNumbers.reset();
    LoadAll(charWidth);
}

// Hands each changed sprite's string to every set that has its ID, then updates the sets in the
// order that the obstacles need.
void ArmyNumberManager::LateUpdate(std::span<SvgObjectVM* const> dirty, float charWidth) {
    _charWidth = charWidth;
    for (const SvgObjectVM* sprite : dirty) {
        const std::string& id = static_cast<const VantorCustomVisionSprite&>(sprite->DrawSprite).SvgObject().ID;
        for (ArmyNumbers* set : {_territoryNumbers.get(), _bonusLinkNumbers.get(), _separated.get()}) {
            if (set && set->Has(id)) {
                ArmyString shown = SpriteDisplay(*sprite);
                // The fresh string has alpha 1, so the original of a separated number has to be
                // hidden again, or it would show beneath its copy.
                const bool hidden = set == _territoryNumbers.get() && std::ranges::count(_separatedIDs, id) > 0;
                set->Change(id, hidden ? shown.CloneWithAlpha(0) : std::move(shown));
            }
        }
    }
    _bonusLinkNumbers->LateUpdate(charWidth * _bonusLinkCharWidthModifier);
    // The links' numbers stand on their links; the territories' make room for them.
    _territoryNumbers->SetObstacles(_bonusLinkNumbers->DrawnBoxes(charWidth * _bonusLinkCharWidthModifier));
    _territoryNumbers->LateUpdate(charWidth);
    if (_separated) {
        _separated->LateUpdate(charWidth);
    }
}

std::vector<Rect> ArmyNumberManager::DrawnBoxes() const {
    std::vector<Rect> boxes = _territoryNumbers->DrawnBoxes(_charWidth);
    std::ranges::copy(_bonusLinkNumbers->DrawnBoxes(BonusLinkCharWidth()), std::back_inserter(boxes));
    if (_separated) {
        std::ranges::copy(_separated->DrawnBoxes(_charWidth), std::back_inserter(boxes));
    }
    return boxes;
}

// The separated copies are asked first; their originals have alpha 0, which IdAt passes over.
std::optional<std::string> ArmyNumberManager::TerritoryNumberAt(Vector2 at) const {
    if (_separated) {
        if (auto id = _separated->IdAt(at, _charWidth)) {
            return id;
        }
    }
    return _territoryNumbers->IdAt(at, _charWidth);
}

// Copies the numbers into a set of their own under `parent`, so they can move with it, and hides
// the originals. IDs without a number are skipped; the rest must not repeat, since a mesh takes an
// ID once. Unseperate has to come before another call.
void ArmyNumberManager::Separate(std::span<const std::string> ids, engine::Object& parent) {
    Assert::Fatal(_map.MapVision().VisionType() != MapVisionType::ThreeD, "3d");
    Assert::Fatal(!_separated, "Already separated");
    std::vector<ArmyNumberMeshObject> copies;
    for (const std::string& id : ids) {
        if (!_territoryNumbers->Has(id)) {
            continue;
        }
        const ArmyNumberMeshObject& number = _territoryNumbers->Get(id);
        // Copied before the original is hidden in the lines below, with alpha set to 1 so that the
        // copy shows.
        copies.push_back({number.ID, number.MiddlePoint, number.Latest().CloneWithAlpha(1)});
        copies.back().MaxWidth = number.MaxWidth;
        _territoryNumbers->SetAlpha(id, 0);
        _separatedIDs.push_back(id);
    }
    _separated = std::make_unique<ArmyNumbers>("SeparatedArmyNumbers", parent, _charWidth,
                                               SetRenderQueue::SelectedArmyNumbers, std::move(copies));
    // Cancels the parent's place, so that the copies start exactly over their originals: with the
    // parent at x 5 and the container at x 1 the offset is -4, and 5 - 4 = 1.
    _separated->SetOffset(-parent.Transform().Position() + _container->Transform().Position());
}

// Does nothing when no numbers are separated, which lets ReloadAll call it every time. The
// originals need no other repair, since LateUpdate passed changes to both sets.
void ArmyNumberManager::Unseperate() {
    for (const std::string& id : _separatedIDs) {
        _territoryNumbers->SetAlpha(id, 1);
    }
    _separatedIDs.clear();
    _separated.reset();
}

// The links' numbers are not asked, since SpriteDisplay gives them no pulse.
bool ArmyNumberManager::IsAnimating() const {
    return _territoryNumbers->IsAnimating() || (_separated && _separated->IsAnimating());
}

}  // namespace quorvel
