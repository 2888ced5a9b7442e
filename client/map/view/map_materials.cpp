#include "client/map/view/map_materials.hpp"

#include <algorithm>
#include <array>
#include <span>
#include <vector>

#include <fmt/format.h>

#include "client/map/view/army_number_atlas.hpp"
#include "client/map/view/dynamic_textures.hpp"
#include "client/ui/utility/assets.hpp"
#include "client/ui/utility/shapes.hpp"
#include "engine/graphics/texture.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/enum_names.hpp"

namespace quorvel::MapMaterials {

using namespace engine;

namespace {

/// The texture numbers, in the order of the layers of `_Patterns`. Fog comes first.
constexpr std::array kPatterns{1, 2, 3, 4, 5, 17, 18, 20, 34, 36, 37, 38, 39};

/// A pattern's tile is this many world units across, whatever the zoom, so that patterns read like cloth.
constexpr float kTileSize = 0.16f;

// The fill's pattern is chosen by number, as the layer of `_Patterns` in the order of `kPatterns`; the fog's tile
// brings its own colour, and the others darken the fill. The one lookup comes before any branch: a software renderer
// pays for every branch at every pixel.
constexpr char kLayerFill[] = R"(
    uniform sampler2DArray _Patterns;
    uniform float _TileSize, _Lit;
    float LayerOf(float t) {
        if (t < 5.5) return t - 1.0;
        if (abs(t - 17.0) < 0.5) return 5.0;
        if (abs(t - 18.0) < 0.5) return 6.0;
        if (abs(t - 20.0) < 0.5) return 7.0;
        if (t > 33.5 && t < 34.5) return 8.0;
        if (t > 35.5 && t < 39.5) return t - 27.0;
        return -1.0;
    }
    vec4 LayerFill() {
        vec4 fill = vColor * _Color;
        fill.rgb *= mix(vec3(1.0), vLight, _Lit);
        float t = floor(vUV1.x + 0.5);
        float layer = LayerOf(t);
        vec4 texel = Sample(_Patterns, vec3(vec2(vWorld.x, -vWorld.y) / _TileSize, max(layer, 0.0)));
        if (t < 0.5) return fill;
        if (t < 1.5) return vec4(texel.rgb, fill.a);
        float mark = layer < 0.0 ? 0.0 : texel.a;
        return vec4(mix(fill.rgb, fill.rgb * 0.35, clamp(mark * 1.6, 0.0, 1.0)), fill.a);
    }
)";

/// Two sources as one, at compile time, so that shaders can share their functions.
template <std::size_t First, std::size_t Second>
constexpr std::array<char, First + Second - 1> Join(const char (&first)[First], const char (&second)[Second]) {
    std::array<char, First + Second - 1> joined{};
    std::copy_n(first, First - 1, joined.begin());
    std::copy_n(second, Second, joined.begin() + First - 1);
    return joined;
}

constexpr auto kLayerSource = Join(kLayerFill, "vec4 Shade() { return LayerFill(); }");
constexpr Shader kLayerShader{"MapLayer", {kLayerSource.data(), kLayerSource.size() - 1}};

// The terrain picture spans the drawing through the third texture channel, which runs on the faces of the map from
// (0, 0) at the drawing's top left to (1, -1) at its bottom right, and is zero on walls and outlines, which it leaves
// alone. The picture's top row lies along the top of the map. `_TextureAmount` of it is mixed into the
// fill, and its own transparency lets the fill through, so a clear picture changes nothing.
constexpr auto kTerrainLayerSource = Join(kLayerFill, R"(
    uniform sampler2D _TexturesTex;
    uniform float _TextureAmount;
    vec4 Shade() {
        vec4 fill = LayerFill();
        vec4 picture = Sample(_TexturesTex, vec2(vUV2.x, 1.0 + vUV2.y));
        float onFace = vUV2.x != 0.0 || vUV2.y != 0.0 ? 1.0 : 0.0;
        float amount = clamp(_TextureAmount, 0.0, 1.0) * picture.a * onFace;
        vec3 ground = picture.rgb * mix(vec3(1.0), vLight, _Lit);
        return vec4(mix(fill.rgb, ground, amount), fill.a);
    }
)");
constexpr Shader kTerrainLayerShader{"MapLayerTerrain", {kTerrainLayerSource.data(), kTerrainLayerSource.size() - 1}};

// The atlas holds data: for plain glyphs red is the glyph and green its outline, which takes the vertex colour; the
// pictures that have colours of their own are flagged in the third channel, which also names their page: 0 the atlas's
// glyphs, -1 its pictures, the others mods' pictures. The second channel holds (grey, alpha). The atlas's coordinates
// are those of its whole square, of which the glyphs' texture holds the right half and the pictures' texture 1152 by
// 1600 pixels at the bottom left.
constexpr Shader kArmyNumberShader{"ArmyNumbers", R"(
    uniform sampler2D _MainTex, _Pictures, _DynTex1, _DynTex2, _DynTex3, _DynTex4, _DynTex5, _DynTex6, _DynTex7;
    vec4 Fetch(vec2 uv) {
        float page = floor(vUV2.x + 0.5);
        if (page < -0.5) return texture(_Pictures, uv * vec2(2048.0 / 1152.0, 2048.0 / 1600.0));
        if (page < 0.5) return texture(_MainTex, vec2(uv.x * 2.0 - 1.0, uv.y));
        if (page < 1.5) return texture(_DynTex1, uv);
        if (page < 2.5) return texture(_DynTex2, uv);
        if (page < 3.5) return texture(_DynTex3, uv);
        if (page < 4.5) return texture(_DynTex4, uv);
        if (page < 5.5) return texture(_DynTex5, uv);
        if (page < 6.5) return texture(_DynTex6, uv);
        return texture(_DynTex7, uv);
    }
    vec4 Shade() {
        vec4 texel = Fetch(vUV0);
        if (vUV2.y > 0.5) return vec4(texel.rgb / max(texel.a, 0.001), texel.a * vUV1.y);
        float glyph = texel.r;
        float outline = texel.g;
        vec3 color = mix(vColor.rgb, vec3(vUV1.x), glyph / max(max(glyph, outline), 0.001));
        return vec4(color, max(glyph, outline) * vUV1.y * vColor.a);
    }
)"};

// A ring that fades outwards: the first texture channel runs from 0 at the territory's edge to 1 outside.
constexpr Shader kGlowShader{"TerritoryGlow", R"(
    vec4 Shade() {
        float fade = 1.0 - clamp(vUV0.x, 0.0, 1.0);
        return vec4(vColor.rgb, vColor.a * fade * fade) * _Color;
    }
)"};

std::shared_ptr<Material> Make(const Shader& shader, MaterialOptions options, int queue) {
    auto material = std::make_shared<Material>(shader, options);
    material->SetRenderQueue(queue);
    return material;
}

/// Held by the materials that read it, and made again once none does: a map's materials go with the map.
template <class T>
std::shared_ptr<T> SharedWhileUsed(std::weak_ptr<T>& shared, const auto& make) {
    std::shared_ptr<T> held = shared.lock();
    if (!held) {
        held = make();
        shared = held;
    }
    return held;
}

/// The tiles of `kPatterns` as the layers of one texture. A missing one is left clear.
std::shared_ptr<const Texture> Patterns() {
    static std::weak_ptr<const Texture> shared;
    return SharedWhileUsed(shared, [] {
        std::vector<Bitmap> layers;
        for (const int pattern : kPatterns) {
            const std::string name = pattern == 1 ? "MapFog" : fmt::format("RoundedRectangle_Tex{}", pattern);
            const auto tile = Assets::GetTexture(name);
            layers.push_back(tile ? tile->Pixels() : Bitmap());
        }
        // The tiles are drawn at one size, which a missing one takes too.
        const auto drawn = std::ranges::find_if(layers, [](const Bitmap& layer) { return layer.Width() > 0; });
        const Vector2Int size = drawn == layers.end() ? Vector2Int(1) : drawn->Size();
        for (Bitmap& layer : layers) {
            if (layer.Size() != size) {
                layer = layer.Width() > 0 ? layer.Scaled(size) : Bitmap(size);
            }
        }
        return std::shared_ptr<const Texture>(Texture::Layered(layers, {.Wrap = TextureWrap::Repeat}));
    });
}

std::shared_ptr<Material> MakeLayer(MaterialOptions options, int queue, const Shader& shader = kLayerShader) {
    auto material = Make(shader, options, queue);
    material->SetFloat("_TileSize", kTileSize);
    material->SetTexture("_Patterns", Patterns());
    return material;
}

}  // namespace

std::shared_ptr<Material> Layer(SVGAsset::SVGShader shader) {
    static std::weak_ptr<Material> opaque;
    static std::weak_ptr<Material> transparent;
    static std::weak_ptr<Material> lit;
    switch (shader) {
        case SVGAsset::SVGShader::Opaque:
            return SharedWhileUsed(opaque, [] { return MakeLayer({.Blend = BlendMode::Opaque}, SetRenderQueue::Map); });
        case SVGAsset::SVGShader::ThreeD:
            // The bodies of a 3D map are lit, and sorted by depth as solid things are.
            return SharedWhileUsed(lit, [] {
                auto made = MakeLayer({.Blend = BlendMode::Opaque}, kOpaqueQueue);
                made->SetFloat("_Lit", 1);
                return made;
            });
        case SVGAsset::SVGShader::Transparent:
            return SharedWhileUsed(transparent,
                                   [] { return MakeLayer({.Blend = BlendMode::Alpha}, SetRenderQueue::Map); });
    }
    Assert::Fail("Shader {}", EnumName(shader));
}

std::shared_ptr<Material> ThreeDObject(SVGAsset::SVGShader shader, std::shared_ptr<const Texture> terrain,
                                       float amount) {
    const std::shared_ptr<const Material> like = Layer(shader);
    auto material = MakeLayer(like->Options(), like->RenderQueue(), kTerrainLayerShader);
    material->SetFloat("_Lit", like->GetFloat("_Lit"));
    material->SetTexture("_TexturesTex", std::move(terrain));
    material->SetFloat("_TextureAmount", amount);
    return material;
}

std::shared_ptr<const Texture> TerrainTexture(std::optional<ByteSpan> image) {
    if (image) {
        if (auto decoded = Texture::Decoded({image->begin(), image->end()})) {
            return decoded;
        }
    }
    return std::make_shared<const Texture>(Bitmap(Vector2Int(2)));
}

std::shared_ptr<Material> BonusLinks() {
    static std::weak_ptr<Material> shared;
    return SharedWhileUsed(
        shared, [] { return MakeLayer({.Blend = BlendMode::Alpha, .DepthTest = false}, SetRenderQueue::BonusLinks); });
}

std::shared_ptr<Material> ArmyNumbers() {
    // Shared by the numbers on screen, and let go with the last of them, so that the atlas it holds goes too.
    static std::weak_ptr<Material> shared;
    std::shared_ptr<Material> material = shared.lock();
    if (!material) {
        material = Make(kArmyNumberShader, {.Blend = BlendMode::Alpha, .DepthTest = false},
                        SetRenderQueue::TerritoryArmyNumbers);
        const auto [glyphs, pictures] = ArmyNumberTextureCoords::Textures();
        material->SetTexture("_MainTex", glyphs);
        material->SetTexture("_Pictures", pictures);
        DynamicTextureManager::RegisterArmyNumberMaterial(material);
        shared = material;
    }
    return material;
}

std::shared_ptr<Material> Glow() {
    static const auto material =
        Make(kGlowShader, {.Blend = BlendMode::Alpha, .DepthTest = false}, SetRenderQueue::SelectedMapGlow);
    return material;
}

std::shared_ptr<Material> Overlay() {
    static const auto material =
        Make(kColorShader, {.Blend = BlendMode::Alpha, .DepthTest = false}, SetRenderQueue::VisualsStart);
    return material;
}

}  // namespace quorvel::MapMaterials
