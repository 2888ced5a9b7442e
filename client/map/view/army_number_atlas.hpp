#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/graphics/texture.hpp"
#include "engine/math/rect.hpp"
#include "engine/math/vector.hpp"
#include "shared/foundation/core/bytes.hpp"
#include "shared/model/standing/territory_standing.hpp"
#include "shared/model/units/custom_special_unit.hpp"
#include "shared/model/units/special_unit.hpp"

namespace quorvel {

/// Where one picture lies in the army-number atlas: a digit, a letter or an icon. Records are made once and shared.
/// Texture coordinates have U to the right and V upwards.
///
/// The atlas is laid out as one square of `kAtlasSize` pixels, and held on the graphics device as two textures cut
/// from it: the right half, where the glyphs are, with red and green alone, and the part at the bottom left that holds
/// the pictures, in colour. A record's coordinates are in the square; `ArmyNumbersExtenz::RegionOf` gives them in the
/// texture that holds it.
struct ArmyNumberTextureCoords {
    static constexpr int kAtlasSize = 2048;
    /// The page of the pictures' texture; 0 is the glyphs'.
    static constexpr int kPicturesPage = -1;

    engine::Vector2 UVTopLeft{0};
    engine::Vector2 UVTopRight{0};
    engine::Vector2 UVBottomLeft{0};
    engine::Vector2 UVBottomRight{0};
    /// The picture has colours of its own; the others are tinted with the text's grey.
    bool Colored = false;
    /// Its size relative to the base glyph width.
    float Scale = 1;
    /// Takes room in a line and draws nothing.
    bool IsSpace = false;
    /// Which texture holds it: 0 the atlas's glyphs, `kPicturesPage` its pictures, and from 1 the pages of mods'
    /// pictures.
    int UV3 = 0;
    bool DimensionsKnown = true;

    /// A rectangle of the atlas in pixels, from its top left corner, in the texture of the glyphs if it starts in
    /// the right half and in that of the pictures otherwise.
    static ArmyNumberTextureCoords FromPixels(bool colored, int x, int y, int width, int height, float scale = 1,
                                              bool isSpace = false);

    /// The height at which the picture keeps its proportions. Finite for every record, the blank included.
    float HeightAtWidth(float width) const;
    float WidthAtHeight(float height) const;

    /// The characters that the atlas holds.
    static const std::u32string& Chars();
    /// A character that the atlas lacks is shown as a blank. The other mode's money sign is drawn into the atlas
    /// when it is first asked for.
    static const ArmyNumberTextureCoords& GetForChar(char32_t character);
    static const ArmyNumberTextureCoords& Blank();
    /// Reads a picture of a mod, for its units; the game sets it for the run. It gives nothing while no open game
    /// has the mod, which leaves the unit blank until it is asked again, and throws for a picture that the mod
    /// lacks, which is reported once.
    static void SetModImageReader(std::function<std::optional<Bytes>(const ModImage&)> reader);
    /// Forgets the pictures of the mod, so that a new version of it is read afresh. What is packed stays packed.
    static void ResetCustomSpecialUnitsCache(ModIDType modID);
    /// Built-in units have their pictures in the atlas, and a mod's unit the picture that it names, packed on first
    /// use. A unit whose picture cannot be had is reported once and drawn blank.
    static const ArmyNumberTextureCoords& GetForSpecialUnit(const SpecialUnit& unit);
    static const ArmyNumberTextureCoords& City();
    /// Throws for a city, which is drawn apart from the other structures.
    static const ArmyNumberTextureCoords& GetFromIcon(StructureType structure);

    /// The atlas's glyphs (red the ink and green its outline), drawn on first use.
    static std::shared_ptr<const engine::Texture> Texture();
    /// The atlas's pictures in colour, drawn with the glyphs.
    static std::shared_ptr<const engine::Texture> PictureTexture();
    /// Both, the glyphs' first: what shows both should ask for them at once, since either alone is drawn whole when it
    /// is made while nothing holds the other.
    static std::pair<std::shared_ptr<const engine::Texture>, std::shared_ptr<const engine::Texture>> Textures();
    /// The texture that holds the record: one of the atlas's two, or a page of mods' pictures.
    static std::shared_ptr<const engine::Texture> TextureOf(const ArmyNumberTextureCoords& record);
};

namespace engine {
class Image;
class Object;
}  // namespace engine

/// Pictures of the atlas, and of mods' units, in the interface's images.
namespace ArmyNumbersExtenz {

/// The part of `ArmyNumberTextureCoords::TextureOf(record)` that shows the record.
engine::Rect RegionOf(const ArmyNumberTextureCoords& record);
/// Shows the record's picture in the image: from the atlas, or from the page of mods' pictures that holds it.
void AssignToRawImage(const ArmyNumberTextureCoords& record, engine::Image& image);
/// A new object "img" showing the record, unparented; with a size, it asks the layout for that width and the
/// height that keeps the picture's shape.
engine::Object& MakeRawImage(const ArmyNumberTextureCoords& record, std::optional<float> size = std::nullopt);

}  // namespace ArmyNumbersExtenz

}  // namespace quorvel
