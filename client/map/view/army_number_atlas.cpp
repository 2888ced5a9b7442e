#include "client/map/view/army_number_atlas.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <unordered_map>

#include <fmt/format.h>

#include "client/map/view/dynamic_textures.hpp"
#include "engine/canvas/graphic.hpp"
#include "engine/layout/layout_element.hpp"
#include "engine/scene/object.hpp"
#include "engine/services/files.hpp"
#include "engine/text/icons.hpp"
#include "engine/text/rich_text.hpp"
#include "engine/text/shaper.hpp"
#include "engine/ui/theme.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/enum_names.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/model/units/bosses.hpp"

namespace quorvel {

using namespace engine;

namespace {

using Coords = ArmyNumberTextureCoords;
constexpr int kSize = Coords::kAtlasSize;

struct PixelRect {
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
};

PixelRect DigitCell(int i) {
    return {1133 + 290 * (i % 3), 674 + 337 * (i / 3), 286, 334};
}

PixelRect LetterCell(int k) {
    return {1239 + 102 * (k % 8), 4 + 126 * (k / 8), 100, 124};
}

constexpr std::array<PixelRect, 7> kSpecialUnitCells{{{28, 522, 122, 226},
                                                      {168, 522, 124, 226},
                                                      {310, 522, 116, 226},
                                                      {438, 524, 114, 224},
                                                      {578, 524, 118, 226},
                                                      {718, 522, 120, 226},
                                                      {860, 522, 134, 226}}};
constexpr std::array<const char*, 7> kSpecialUnitPictures{
    "ArmyNumbers_Boss4",        "ArmyNumbers_Boss3",        "ArmyNumbers_Commander",   "ArmyNumbers_Boss1",
    "ArmyNumbers_Boss2_Stage1", "ArmyNumbers_Boss2_Stage2", "ArmyNumbers_Boss2_Stage3"};
constexpr PixelRect kCityCell{24, 784, 220, 218};

/// The structures of the other mode, each with the icon of the icon font that stands for it.
struct StructureCell {
    StructureType Type;
    PixelRect Cell;
    const char* Icon;
};
constexpr std::array kStructureCells{
    StructureCell{StructureType::ArmyCamp, {254, 782, 242, 216}, "flag"},
    StructureCell{StructureType::Mine, {532, 780, 230, 222}, "hardware"},
    StructureCell{StructureType::Smelter, {782, 778, 286, 220}, "local_fire_department"},
    StructureCell{StructureType::Crafter, {26, 1046, 216, 224}, "handyman"},
    StructureCell{StructureType::Recipe, {252, 1060, 270, 184}, "receipt_long"},
    StructureCell{StructureType::Market, {544, 1036, 236, 230}, "storefront"},
    StructureCell{StructureType::MoneyCache, {792, 1030, 276, 244}, "savings"},
    StructureCell{StructureType::MercenaryCamp, {22, 1292, 238, 206}, "groups"},
    StructureCell{StructureType::Power, {280, 1280, 218, 232}, "bolt"},
    StructureCell{StructureType::Draft, {530, 1284, 228, 228}, "how_to_reg"},
    StructureCell{StructureType::Arena, {790, 1298, 262, 220}, "stadium"},
    StructureCell{StructureType::Hospital, {28, 1520, 232, 216}, "local_hospital"},
    StructureCell{StructureType::ResourceCache, {284, 1526, 204, 206}, "inventory_2"},
    StructureCell{StructureType::ArmyCache, {522, 1520, 224, 204}, "shield"},
    StructureCell{StructureType::DigSite, {814, 1536, 214, 192}, "landscape"},
    StructureCell{StructureType::Attack, {30, 1766, 226, 236}, "gps_fixed"},
    StructureCell{StructureType::Mortar, {286, 1770, 206, 222}, "rocket_launch"},
};

const std::u32string kChars = U"0123456789-+ABCDEFGHIJKLMNOPQRSTUVWXYZ:!*?,.()@#/%\uFFE6\u20B3";

/// The other mode's money sign is in none of the interface's own faces, only in a large fallback face that takes
/// some 3 MiB once opened. Its cell is drawn once a number shows the sign, so that other maps never open that face.
constexpr char32_t kMoneySign = U'\uFFE6';

/// A part of the atlas that a texture holds, with its bitmap rows counted from the bottom.
struct Part {
    int X = 0;
    int Bottom = 0;
    int Width = 0;
    int Height = 0;
};

// The glyphs lie in the right half, the pictures and the city at the bottom left, with some 20 pixels between. Each
// part starts at a multiple of 64 pixels and leaves at least 64 empty pixels of the atlas, or its edge, around what it
// holds, so that its smaller levels down to that of 64 pixels to one are those of the whole square, and what draws
// from them shows the same. Only a picture drawn a few pixels across reads the levels below.
constexpr Part kGlyphPart{1024, 0, 1024, kSize};
constexpr Part kPicturePart{0, 0, 1152, 1600};
// The records keep the square's coordinates, which the numbers' shader maps into each part: for the glyphs' half by
// halving and a shift, which is exact, so that they are sampled at the very same places.
static_assert(kGlyphPart.X * 2 == kSize && kGlyphPart.Width * 2 == kSize && kGlyphPart.Height == kSize);

struct Atlas {
    /// Held by what shows them; drawn again once nothing has.
    std::weak_ptr<engine::Texture> Glyphs;
    std::weak_ptr<engine::Texture> Pictures;
    std::atomic<bool> HasMoneySign = false;
};

Atlas& TheAtlas() {
    static Atlas atlas;
    return atlas;
}

/// A glyph as the font draws it, alone, white on clear.
std::optional<GlyphPicture> Rasterize(const std::string& markup, float pixelsPerEm) {
    const TextStyle style{.Size = pixelsPerEm, .Weight = FontWeight::Bold, .Wrap = false};
    const auto lines = ShapeLines(ParseRichText(markup, style), 1e6f, false);
    if (lines.empty() || lines[0].Runs.empty() || lines[0].Runs[0].Glyphs.empty()) {
        return std::nullopt;
    }
    GlyphPicture picture = RasterizeGlyph(lines[0].Runs[0].Glyphs[0].ID, pixelsPerEm, 0);
    return picture.Pixels.Width() > 0 ? std::optional(std::move(picture)) : std::nullopt;
}

/// How far each pixel is from the nearest one that is mostly covered, by two sweeps of a 3-4 chamfer.
std::vector<float> DistanceToInk(const std::vector<float>& ink, int width, int height) {
    constexpr float kFar = 1e6f;
    std::vector<float> distance(ink.size());
    std::ranges::transform(ink, distance.begin(), [](float a) { return a > 0.5f ? 0.f : kFar; });
    const auto at = [&](int x, int y) -> float& { return distance[static_cast<std::size_t>(y * width + x)]; };
    const auto relax = [&](int x, int y, int dx, int dy, float cost) {
        const int nx = x + dx;
        const int ny = y + dy;
        if (nx >= 0 && ny >= 0 && nx < width && ny < height) {
            at(x, y) = std::min(at(x, y), at(nx, ny) + cost);
        }
    };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            relax(x, y, -1, 0, 1), relax(x, y, 0, -1, 1), relax(x, y, -1, -1, 1.4142f), relax(x, y, 1, -1, 1.4142f);
        }
    }
    for (int y = height - 1; y >= 0; --y) {
        for (int x = width - 1; x >= 0; --x) {
            relax(x, y, 1, 0, 1), relax(x, y, 0, 1, 1), relax(x, y, 1, 1, 1.4142f), relax(x, y, -1, 1, 1.4142f);
        }
    }
    return distance;
}

/// The bitmap row of a rectangle's bottom edge: the atlas counts from its top, bitmaps from their bottom.
int BottomRow(const PixelRect& cell) {
    return kSize - cell.Y - cell.Height;
}

/// Writes a plain picture: red is its ink and green the ink with an outline `radius` pixels wide around it.
void WritePlain(Bitmap& atlas, const PixelRect& cell, const std::vector<float>& ink, float radius) {
    const std::vector<float> distance = DistanceToInk(ink, cell.Width, cell.Height);
    const int bottom = BottomRow(cell);
    for (int y = 0; y < cell.Height; ++y) {
        for (int x = 0; x < cell.Width; ++x) {
            const auto i = static_cast<std::size_t>(y * cell.Width + x);
            const float outline = std::max(ink[i], std::clamp(radius + 0.5f - distance[i], 0.f, 1.f));
            if (cell.X + x < kSize) {
                atlas.At(cell.X + x, bottom + y) = {static_cast<std::uint8_t>(std::lround(ink[i] * 255)),
                                                    static_cast<std::uint8_t>(std::lround(outline * 255)), 0, 255};
            }
        }
    }
}

/// A foot under the 1, as wide as most of a 0 and two thirds as thick as its stem, on the baseline `bottom`: every
/// digit takes a whole cell, and a bare stem there reads as a gap, "2 1K" for "21K".
void AddFoot(std::vector<float>& ink, const PixelRect& cell, int bottom) {
    const int middle = std::clamp(bottom + cell.Height / 3, 0, cell.Height - 1);
    int stem = 0;
    float centre = 0;
    for (int x = 0; x < cell.Width; ++x) {
        if (ink[static_cast<std::size_t>(middle * cell.Width + x)] > 0.5f) {
            ++stem;
            centre += static_cast<float>(x);
        }
    }
    if (stem == 0) {
        return;
    }
    centre /= static_cast<float>(stem);
    // A 0 spans about three quarters of its cell.
    const float half = static_cast<float>(cell.Width) * 0.3f;
    const int thick = std::max(1, stem * 2 / 3);
    for (int y = std::max(bottom, 0); y < std::min(bottom + thick, cell.Height); ++y) {
        for (int x = 0; x < cell.Width; ++x) {
            // Half a pixel of coverage at each end keeps its edges as smooth as the font's.
            const float cover = std::clamp(half + 0.5f - std::abs(static_cast<float>(x) - centre), 0.f, 1.f);
            float& pixel = ink[static_cast<std::size_t>(y * cell.Width + x)];
            pixel = std::max(pixel, cover);
        }
    }
}

/// The glyph on a common baseline near the bottom of its cell, and centred across it.
void WriteGlyph(Bitmap& atlas, const PixelRect& cell, char32_t character) {
    std::string markup;
    AppendCodePoint(markup, character);
    // The digits fill their cells, with room for the outline.
    const float radius = static_cast<float>(cell.Width) * 0.075f;
    const auto picture = Rasterize(markup, static_cast<float>(cell.Height) * 1.12f);
    std::vector<float> ink(static_cast<std::size_t>(cell.Width * cell.Height), 0.f);
    if (picture) {
        const Bitmap& pixels = picture->Pixels;
        const int left = (cell.Width - pixels.Width()) / 2;
        const int bottom = static_cast<int>(static_cast<float>(cell.Height) * 0.09f) + picture->Offset.y;
        for (int y = 0; y < pixels.Height(); ++y) {
            for (int x = 0; x < pixels.Width(); ++x) {
                const int cx = left + x;
                const int cy = bottom + y;
                if (cx >= 0 && cy >= 0 && cx < cell.Width && cy < cell.Height) {
                    ink[static_cast<std::size_t>(cy * cell.Width + cx)] = pixels.At(x, y).A / 255.f;
                }
            }
        }
        if (character == U'1') {
            AddFoot(ink, cell, bottom);
        }
    }
    WritePlain(atlas, cell, ink, radius);
}

/// A picture of the game's own, fitted into the cell with its colours multiplied by its alpha.
std::optional<Bitmap> LoadPicture(const std::string& name, const PixelRect& cell) {
    const auto path = ResourceDirectory() / "Sprites" / (name + ".svg");
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        return std::nullopt;
    }
    const std::string svg(AsText(ReadWholeFile(path)));
    const auto unit = Bitmap::FromSvg(svg, 1);
    if (!unit || unit->Width() == 0) {
        return std::nullopt;
    }
    const float scale = std::min(static_cast<float>(cell.Width) / static_cast<float>(unit->Width()),
                                 static_cast<float>(cell.Height) / static_cast<float>(unit->Height()));
    return Bitmap::FromSvg(svg, scale);
}

void PastePicture(Bitmap& atlas, const PixelRect& cell, const Bitmap& picture) {
    const int left = cell.X + (cell.Width - picture.Width()) / 2;
    const int bottom = BottomRow(cell) + (cell.Height - picture.Height()) / 2;
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x) {
            const Color32 pixel = picture.At(x, y);
            const auto premultiply = [&](std::uint8_t channel) {
                return static_cast<std::uint8_t>((channel * pixel.A + 127) / 255);
            };
            atlas.At(left + x, bottom + y) = {premultiply(pixel.R), premultiply(pixel.G), premultiply(pixel.B),
                                              pixel.A};
        }
    }
}

void WriteIcon(Bitmap& atlas, const PixelRect& cell, const char* icon) {
    if (!IsIconName(icon)) {
        return LoggingVM::Log("ArmyNumbers", "No icon {}", icon);
    }
    const auto picture = Rasterize(fmt::format("<icon={}>", icon), static_cast<float>(cell.Height) * 0.62f);
    if (!picture) {
        return;
    }
    // Gold on a dark rim, which reads on every player's colour.
    std::vector<float> ink(static_cast<std::size_t>(cell.Width * cell.Height), 0.f);
    const Bitmap& pixels = picture->Pixels;
    const int left = (cell.Width - pixels.Width()) / 2;
    const int bottom = (cell.Height - pixels.Height()) / 2;
    for (int y = 0; y < pixels.Height(); ++y) {
        for (int x = 0; x < pixels.Width(); ++x) {
            if (left + x >= 0 && bottom + y >= 0 && left + x < cell.Width && bottom + y < cell.Height) {
                ink[static_cast<std::size_t>((bottom + y) * cell.Width + left + x)] = pixels.At(x, y).A / 255.f;
            }
        }
    }
    const std::vector<float> distance = DistanceToInk(ink, cell.Width, cell.Height);
    const float radius = static_cast<float>(cell.Width) * 0.06f;
    const int rowBottom = BottomRow(cell);
    for (int y = 0; y < cell.Height; ++y) {
        for (int x = 0; x < cell.Width; ++x) {
            const auto i = static_cast<std::size_t>(y * cell.Width + x);
            const float rim = std::max(ink[i], std::clamp(radius + 0.5f - distance[i], 0.f, 1.f));
            const Color color = Lerp(Theme::kBar, Theme::kPrize, ink[i] / std::max(rim, 0.001f));
            atlas.At(cell.X + x, rowBottom + y) = (color * Color{rim, rim, rim, rim}).ToBytes();
        }
    }
}

/// The city is tinted like the digits: its light parts are the ink and the whole picture its outline.
void WritePlainPicture(Bitmap& atlas, const PixelRect& cell, const Bitmap& picture) {
    std::vector<float> ink(static_cast<std::size_t>(cell.Width * cell.Height), 0.f);
    const int left = (cell.Width - picture.Width()) / 2;
    const int bottom = (cell.Height - picture.Height()) / 2;
    const int rowBottom = BottomRow(cell);
    for (int y = 0; y < cell.Height; ++y) {
        for (int x = 0; x < cell.Width; ++x) {
            const int px = x - left;
            const int py = y - bottom;
            float glyph = 0;
            float outline = 0;
            if (px >= 0 && py >= 0 && px < picture.Width() && py < picture.Height()) {
                const Color32 pixel = picture.At(px, py);
                outline = pixel.A / 255.f;
                glyph = (pixel.R + pixel.G + pixel.B) / 765.f > 0.6f ? outline : 0.f;
            }
            atlas.At(cell.X + x, rowBottom + y) = {static_cast<std::uint8_t>(std::lround(glyph * 255)),
                                                   static_cast<std::uint8_t>(std::lround(outline * 255)), 0, 255};
        }
    }
}

Bitmap DrawAtlas() {
    Bitmap atlas({kSize, kSize});
    const bool withMoneySign = TheAtlas().HasMoneySign;
    for (std::size_t i = 0; i < kChars.size(); ++i) {
        const int index = static_cast<int>(i);
        const PixelRect cell = index < 12 ? DigitCell(index) : LetterCell(index - 12);
        if (kChars[i] == kMoneySign && !withMoneySign) {
            // Without ink until a number shows the sign.
            WritePlain(atlas, cell, std::vector<float>(static_cast<std::size_t>(cell.Width * cell.Height), 0.f), 0);
        } else {
            WriteGlyph(atlas, cell, kChars[i]);
        }
    }
    for (std::size_t slot = 0; slot < kSpecialUnitCells.size(); ++slot) {
        if (const auto picture = LoadPicture(kSpecialUnitPictures[slot], kSpecialUnitCells[slot])) {
            PastePicture(atlas, kSpecialUnitCells[slot], *picture);
        } else {
            LoggingVM::Log("ArmyNumbers", "No picture {}", kSpecialUnitPictures[slot]);
        }
    }
    if (const auto city = LoadPicture("ArmyNumbers_City", kCityCell)) {
        WritePlainPicture(atlas, kCityCell, *city);
    }
    for (const StructureCell& structure : kStructureCells) {
        WriteIcon(atlas, structure.Cell, structure.Icon);
    }
    return atlas;
}

Bitmap Cut(const Bitmap& atlas, const Part& part) {
    Bitmap cut({part.Width, part.Height});
    const std::span<const Color32> from = atlas.Pixels();
    const std::span<Color32> to = cut.Pixels();
    for (int row = 0; row < part.Height; ++row) {
        const auto start = from.begin() + static_cast<std::ptrdiff_t>(part.Bottom + row) * kSize + part.X;
        std::copy(start, start + part.Width, to.begin() + static_cast<std::ptrdiff_t>(row) * part.Width);
    }
    return cut;
}

/// A texture of a part, whose first picture is cut from `drawn`; drawn whole again should it be needed again.
std::shared_ptr<engine::Texture> PartTexture(const Part& part, const Bitmap& drawn, TextureChannels channels) {
    return engine::Texture::Redrawable(
        [part, first = std::make_shared<Bitmap>(Cut(drawn, part))] {
            return first->Pixels().empty() ? Cut(DrawAtlas(), part) : std::exchange(*first, Bitmap());
        },
        TextureOptions{.Filter = TextureFilter::Mipmapped, .HoldsData = true, .Channels = channels});
}

/// Both textures, either made afresh from one drawing of the atlas.
std::pair<std::shared_ptr<engine::Texture>, std::shared_ptr<engine::Texture>> MadeTextures() {
    Atlas& atlas = TheAtlas();
    std::shared_ptr<engine::Texture> glyphs = atlas.Glyphs.lock();
    std::shared_ptr<engine::Texture> pictures = atlas.Pictures.lock();
    if (!glyphs || !pictures) {
        const Bitmap drawn = DrawAtlas();
        if (!glyphs) {
            // Its blue and alpha carry nothing: every glyph's pixel is opaque and without blue.
            glyphs = PartTexture(kGlyphPart, drawn, TextureChannels::RedGreen);
            atlas.Glyphs = glyphs;
        }
        if (!pictures) {
            pictures = PartTexture(kPicturePart, drawn, TextureChannels::Rgba);
            atlas.Pictures = pictures;
        }
    }
    return {std::move(glyphs), std::move(pictures)};
}

Coords FromCell(bool colored, const PixelRect& cell, float scale = 1) {
    return Coords::FromPixels(colored, cell.X, cell.Y, cell.Width, cell.Height, scale);
}

struct Records {
    std::unordered_map<char32_t, Coords> Chars;
    std::array<Coords, 7> SpecialUnits;
    Coords City;
    std::unordered_map<StructureType, Coords> Structures;
    /// A finite slot that draws nothing: 23 by 29 pixels of the corner.
    Coords Blank = Coords::FromPixels(false, 0, 0, 23, 29, 1, true);

    Records() {
        for (std::size_t i = 0; i < kChars.size(); ++i) {
            const int index = static_cast<int>(i);
            Chars[kChars[i]] =
                index < 12 ? FromCell(false, DigitCell(index)) : FromCell(false, LetterCell(index - 12), 1.17f);
        }
        Chars[U' '] = Blank;
        for (std::size_t slot = 0; slot < kSpecialUnitCells.size(); ++slot) {
            SpecialUnits[slot] = FromCell(true, kSpecialUnitCells[slot]);
        }
        City = FromCell(false, kCityCell);
        for (const StructureCell& structure : kStructureCells) {
            Structures[structure.Type] = FromCell(true, structure.Cell, 2);
        }
    }
};

const Records& All() {
    static const Records records;
    return records;
}

struct ModPictures {
    std::function<std::optional<Bytes>(const ModImage&)> Read;
    std::unordered_map<std::string, ArmyNumberTextureCoords> ByKey;
};

/// Each picture is packed once; one that fails is remembered as blank, so that its error is reported only once.
const Coords& ForModImage(const std::optional<ModImage>& image) {
    if (!image) {
        return All().Blank;
    }
    auto& cache = RunState<ModPictures>().ByKey;
    const std::string key = fmt::format("{}/{}", image->ModID, image->Filename);
    if (const auto found = cache.find(key); found != cache.end()) {
        return found->second;
    }
    Coords coords = All().Blank;
    try {
        const auto& read = RunState<ModPictures>().Read;
        const auto bytes = read ? read(*image) : std::nullopt;
        if (!bytes) {
            // No open game has the mod yet: blank for now, and asked again later.
            return All().Blank;
        }
        int page = 0;
        Vector2 topLeft(0);
        Vector2 bottomRight(0);
        DynamicTextureManager::Add(*bytes, page, topLeft, bottomRight);
        coords = {.UVTopLeft = topLeft,
                  .UVTopRight = {bottomRight.x, topLeft.y},
                  .UVBottomLeft = {topLeft.x, bottomRight.y},
                  .UVBottomRight = bottomRight,
                  .Colored = true,
                  .UV3 = page + 1};
    } catch (const std::exception& error) {
        LoggingVM::Log("ArmyNumbers", "Cannot show the picture {} of a unit: {}", key, error.what());
    }
    return cache.emplace(key, coords).first->second;
}

}  // namespace

Coords Coords::FromPixels(bool colored, int x, int y, int width, int height, float scale, bool isSpace) {
    const float size = kSize;
    const float left = static_cast<float>(x) / size;
    const float right = static_cast<float>(x + width) / size;
    const float top = static_cast<float>(kSize - y) / size;
    const float bottom = static_cast<float>(kSize - y - height) / size;
    const bool glyphs = x >= kGlyphPart.X;
    return {.UVTopLeft = {left, top},
            .UVTopRight = {right, top},
            .UVBottomLeft = {left, bottom},
            .UVBottomRight = {right, bottom},
            .Colored = colored,
            .Scale = scale,
            .IsSpace = isSpace,
            .UV3 = glyphs ? 0 : kPicturesPage};
}

float Coords::HeightAtWidth(float width) const {
    return width * (UVTopLeft.y - UVBottomLeft.y) / (UVTopRight.x - UVTopLeft.x);
}

float Coords::WidthAtHeight(float height) const {
    return height * (UVTopRight.x - UVTopLeft.x) / (UVTopLeft.y - UVBottomLeft.y);
}

const std::u32string& Coords::Chars() {
    return kChars;
}

const Coords& Coords::GetForChar(char32_t character) {
    const auto& chars = All().Chars;
    const char32_t upper = character >= U'a' && character <= U'z' ? character - U'a' + U'A' : character;
    const auto found = chars.find(upper);
    if (upper == kMoneySign && !TheAtlas().HasMoneySign.exchange(true)) {
        if (const auto texture = TheAtlas().Glyphs.lock()) {
            texture->Redraw();
        }
    }
    return found == chars.end() ? All().Blank : found->second;
}

const Coords& Coords::Blank() {
    return All().Blank;
}

const Coords& Coords::GetForSpecialUnit(const SpecialUnit& unit) {
    switch (unit.Kind()) {
        case SpecialUnitKind::Boss4: return All().SpecialUnits[0];
        case SpecialUnitKind::Boss3: return All().SpecialUnits[1];
        case SpecialUnitKind::Commander: return All().SpecialUnits[2];
        case SpecialUnitKind::Boss1: return All().SpecialUnits[3];
        case SpecialUnitKind::Boss2: {
            const int stage = std::clamp(static_cast<const StagedBoss&>(unit).Stage, 1, StagedBoss::LastStage);
            return All().SpecialUnits[static_cast<std::size_t>(stage + 3)];
        }
        case SpecialUnitKind::CustomSpecialUnit:
            return ForModImage(static_cast<const CustomSpecialUnit&>(unit).Image());
    }
    return All().Blank;
}

void Coords::SetModImageReader(std::function<std::optional<Bytes>(const ModImage&)> reader) {
    RunState<ModPictures>().Read = std::move(reader);
}

void Coords::ResetCustomSpecialUnitsCache(ModIDType modID) {
    const std::string prefix = fmt::format("{}/", modID);
    std::erase_if(RunState<ModPictures>().ByKey,
                  [&prefix](const auto& entry) { return entry.first.starts_with(prefix); });
}

const Coords& Coords::City() {
    return All().City;
}

const Coords& Coords::GetFromIcon(StructureType structure) {
    const auto found = All().Structures.find(structure);
    Assert::Fatal(found != All().Structures.end(), "Not implemented: {}", EnumName(structure));
    return found->second;
}

// Held by what shows them, and drawn again once nothing has: on the graphics device they take some 15 MB, which the
// menus have no use for. Only the device's copies are held meanwhile.
std::shared_ptr<const engine::Texture> Coords::Texture() {
    return MadeTextures().first;
}

std::shared_ptr<const engine::Texture> Coords::PictureTexture() {
    return MadeTextures().second;
}

std::pair<std::shared_ptr<const engine::Texture>, std::shared_ptr<const engine::Texture>> Coords::Textures() {
    return MadeTextures();
}

std::shared_ptr<const engine::Texture> Coords::TextureOf(const Coords& record) {
    if (record.UV3 > 0) {
        return DynamicTextureManager::GetTexture(record.UV3);
    }
    return record.UV3 == kPicturesPage ? PictureTexture() : Texture();
}

namespace ArmyNumbersExtenz {

Rect RegionOf(const Coords& record) {
    const Rect square{record.UVTopLeft.x, record.UVBottomLeft.y, record.UVTopRight.x - record.UVTopLeft.x,
                      record.UVTopLeft.y - record.UVBottomLeft.y};
    if (record.UV3 > 0) {
        return square;
    }
    const Part& part = record.UV3 == Coords::kPicturesPage ? kPicturePart : kGlyphPart;
    const Vector2 scale = static_cast<float>(kSize) / Vector2(part.Width, part.Height);
    const Vector2 offset = Vector2(part.X, part.Bottom) / Vector2(part.Width, part.Height);
    return {square.X * scale.x - offset.x, square.Y * scale.y - offset.y, square.Width * scale.x,
            square.Height * scale.y};
}

void AssignToRawImage(const Coords& record, Image& image) {
    image.SetTexture(Coords::TextureOf(record), RegionOf(record));
}

Object& MakeRawImage(const Coords& record, std::optional<float> size) {
    Object& object = Object::CreateUi("img");
    AssignToRawImage(record, object.Add<Image>());
    if (size) {
        auto& layout = object.Add<LayoutElement>();
        layout.SetPreferred(kHorizontal, *size);
        layout.SetPreferred(kVertical, record.HeightAtWidth(*size));
    }
    return object;
}

}  // namespace ArmyNumbersExtenz

}  // namespace quorvel
