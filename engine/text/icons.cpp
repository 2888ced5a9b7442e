/*
 * Resolves icon names to glyphs by shaping them in the icon font, and draws them through the glyph
 * atlas. Both functions go through FindIcon, which remembers the names it has found.
 */
#include "engine/text/icons.hpp"

#include <algorithm>
#include <map>

#include "engine/text/glyph_atlas.hpp"
#include "engine/text/text_layout.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/run_state.hpp"

namespace quorvel::engine {
namespace {

struct KnownIcons {
    std::map<std::string, GlyphID, std::less<>> ByName;
};

/// The font has a ligature for each name, so a name is an icon when it shapes to one glyph.
std::optional<GlyphID> FindIcon(std::string_view name) {
    auto& found = RunState<KnownIcons>().ByName;
    if (const auto known = found.find(name); known != found.end()) {
        return known->second;
    }
    // A single character can shape to one glyph without any ligature, so it would pass the test
    // below.
    if (name.size() < 2 || name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") != std::string_view::npos) {
        return std::nullopt;
    }
    const RichText text{std::string(name), {{0, name.size(), {.Size = 1, .Family = FontFamily::Icons}}}};
    const std::vector<GlyphRun> runs = ShapeLines(text, kUnbounded, false).front().Runs;
    if (runs.size() != 1 || runs.front().Glyphs.size() != 1) {
        return std::nullopt;
    }
    // Only hits are stored: unknown names do not grow the map, but are checked anew each time.
    return found[text.Text] = runs.front().Glyphs.front().ID;
}

}  // namespace

bool IsIconName(std::string_view name) {
    return FindIcon(name).has_value();
}

void DrawIcon(DrawList& list, std::string_view name, const Rect& rect, const Color& color) {
    const std::optional<GlyphID> glyph = FindIcon(name);
    Assert::Fatal(glyph, "There is no icon named \"{}\"", name);
    if (!rect.IsEmpty()) {
        // A rectangle of 40 by 20 gives size 20, with the origin 10 less than the centre on both
        // axes.
        const float size = std::min(rect.Width, rect.Height);
        DrawGlyph(list, *glyph, rect.Center() - size / 2, size, color.ToBytes());
    }
}

}  // namespace quorvel::engine
