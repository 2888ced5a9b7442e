#include "client/map/view/map_materials.hpp"

#include <array>
#include <span>

#include <fmt/format.h>

#include "client/map/view/army_number_atlas.hpp"
#include "client/map/view/dynamic_textures.hpp"
#include "client/ui/utility/assets.hpp"
#include "client/ui/utility/shapes.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/enum_names.hpp"

namespace quorvel::MapMaterials {

using namespace engine;

namespace {

/// The texture numbers, in the order of the samplers `_Pattern0` and on. Fog comes first.
constexpr std::array kPatterns{1, 2, 3, 4, 5, 17, 18, 20, 34, 36, 37, 38, 39};

/// A pattern's tile is this many world units across, whatever the zoom, so that patterns read like cloth.
constexpr float kTileSize = 0.16f;

// The fill's pattern is chosen by number; the fog's tile brings its own colour, and the others darken the fill.
constexpr Shader kLayerShader{"MapLayer", R"(
    uniform sampler2D _Pattern0, _Pattern1, _Pattern2, _Pattern3, _Pattern4, _Pattern5, _Pattern6, _Pattern7,
        _Pattern8, _Pattern9, _Pattern10, _Pattern11, _Pattern12;
    uniform float _TileSize, _Lit;
    float Mark(sampler2D pattern, vec2 uv) { return Sample(pattern, uv).a; }
    vec4 Shade() {
        vec4 fill = vColor * _Color;
        fill.rgb *= mix(vec3(1.0), vLight, _Lit);
        float t = floor(vUV1.x + 0.5);
        if (t < 0.5) return fill;
        vec2 uv = vec2(vWorld.x, -vWorld.y) / _TileSize;
        if (t < 1.5) return vec4(Sample(_Pattern0, uv).rgb, fill.a);
        float mark = 0.0;
        if (t < 2.5) mark = Mark(_Pattern1, uv);
        else if (t < 3.5) mark = Mark(_Pattern2, uv);
        else if (t < 4.5) mark = Mark(_Pattern3, uv);
        else if (t < 5.5) mark = Mark(_Pattern4, uv);
        else if (abs(t - 17.0) < 0.5) mark = Mark(_Pattern5, uv);
        else if (abs(t - 18.0) < 0.5) mark = Mark(_Pattern6, uv);
        else if (abs(t - 20.0) < 0.5) mark = Mark(_Pattern7, uv);
        else if (abs(t - 34.0) < 0.5) mark = Mark(_Pattern8, uv);
        else if (abs(t - 36.0) < 0.5) mark = Mark(_Pattern9, uv);
        else if (abs(t - 37.0) < 0.5) mark = Mark(_Pattern10, uv);
        else if (abs(t - 38.0) < 0.5) mark = Mark(_Pattern11, uv);
        else if (abs(t - 39.0) < 0.5) mark = Mark(_Pattern12, uv);
        return vec4(mix(fill.rgb, fill.rgb * 0.35, clamp(mark * 1.6, 0.0, 1.0)), fill.a);
    }
)"};

// The atlas holds data: for plain glyphs red is the glyph and green its outline, which takes the vertex colour; the
// pictures that have colours of their own are flagged in the third channel, which also names their page: 0 the atlas,
// the others mods' pictures. The second channel holds (grey, alpha).
constexpr Shader kArmyNumberShader{"ArmyNumbers", R"(
    uniform sampler2D _MainTex, _DynTex1, _DynTex2, _DynTex3, _DynTex4, _DynTex5, _DynTex6, _DynTex7;
    vec4 Fetch(vec2 uv) {
        float page = floor(vUV2.x + 0.5);
        if (page < 0.5) return texture(_MainTex, uv);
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

std::shared_ptr<Material> MakeLayer(MaterialOptions options, int queue) {
    auto material = Make(kLayerShader, options, queue);
    material->SetFloat("_TileSize", kTileSize);
    for (std::size_t i = 0; i < kPatterns.size(); ++i) {
        const std::string name = kPatterns[i] == 1 ? "MapFog" : fmt::format("RoundedRectangle_Tex{}", kPatterns[i]);
        material->SetTexture(fmt::format("_Pattern{}", i), Assets::GetTexture(name));
    }
    return material;
}

}  // namespace

std::shared_ptr<Material> Layer(SVGAsset::SVGShader shader) {
    static const auto opaque = MakeLayer({.Blend = BlendMode::Opaque}, SetRenderQueue::Map);
    static const auto transparent = MakeLayer({.Blend = BlendMode::Alpha}, SetRenderQueue::Map);
    // The bodies of a 3D map are lit, and sorted by depth as solid things are.
    static const auto lit = [] {
        auto made = MakeLayer({.Blend = BlendMode::Opaque}, kOpaqueQueue);
        made->SetFloat("_Lit", 1);
        return made;
    }();
    switch (shader) {
        case SVGAsset::SVGShader::Opaque: return opaque;
        case SVGAsset::SVGShader::ThreeD: return lit;
        case SVGAsset::SVGShader::Transparent: return transparent;
    }
    Assert::Fail("Shader {}", EnumName(shader));
}

std::shared_ptr<Material> BonusLinks() {
    static const auto material = MakeLayer({.Blend = BlendMode::Alpha, .DepthTest = false}, SetRenderQueue::BonusLinks);
    return material;
}

std::shared_ptr<Material> ArmyNumbers() {
    static const auto material = [] {
        auto made = Make(kArmyNumberShader, {.Blend = BlendMode::Alpha, .DepthTest = false},
                         SetRenderQueue::TerritoryArmyNumbers);
        made->SetTexture("_MainTex", ArmyNumberTextureCoords::Texture());
        DynamicTextureManager::RegisterArmyNumberMaterial(made);
        return made;
    }();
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

std::span<const int> KnownPatterns() {
    return kPatterns;
}

}  // namespace quorvel::MapMaterials
