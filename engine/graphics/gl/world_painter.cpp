/*
 * Draws one world pass into the framebuffer the caller has bound, compiling shader programs as
 * materials first need them. `Paint` sets the viewport and scissor, clears, then takes the draws
 * in their given order. When the material changes, `UseMaterial` sets the blend and depth state,
 * finds or links the program and fills in the light and the material's properties; the matrices
 * follow for each draw. Colours are multiplied by alpha in textures, clears and blended output
 * alike, and the blend functions rely on it.
 */
#include <array>

#include "engine/graphics/gl/painters.hpp"
#include "engine/graphics/gl/uploads.hpp"
#include "engine/graphics/material.hpp"
#include "shared/foundation/core/assert.hpp"

namespace quorvel::engine::gl {
namespace {

// The light shifts brightness about that of a surface facing the camera, so that a flat map keeps its colours.
constexpr std::string_view kWorldPainterVertexShader = R"(
    layout(location = 0) in vec3 aPosition;
    layout(location = 1) in vec4 aColor;
    layout(location = 2) in vec3 aNormal;
    layout(location = 3) in vec2 aUV0;
    layout(location = 4) in vec2 aUV1;
    layout(location = 5) in vec2 aUV2;
    layout(location = 6) in vec2 aUV3;
    uniform mat4 uLocalToClip, uLocalToWorld;
    uniform vec3 uLightDirection, uLightColor;
    out vec4 vColor;
    out vec2 vUV0, vUV1, vUV2, vUV3;
    out vec3 vWorld, vLight;
    void main() {
        gl_Position = uLocalToClip * vec4(aPosition, 1.0);
        vColor = aColor;
        vUV0 = aUV0;
        vUV1 = aUV1;
        vUV2 = aUV2;
        vUV3 = aUV3;
        vWorld = (uLocalToWorld * vec4(aPosition, 1.0)).xyz;
        float facing = max(-dot(normalize(mat3(uLocalToWorld) * aNormal), uLightDirection), 0.0);
        vLight = 1.0 + 2.0 * uLightColor * (facing - uLightDirection.z);
    }
)";

constexpr std::string_view kFragmentPrelude = R"(
    in vec4 vColor;
    in vec2 vUV0, vUV1, vUV2, vUV3;
    in vec3 vWorld, vLight;
    uniform vec4 _Color;
    out vec4 oColor;
    vec4 Sample(sampler2D source, vec2 uv) {
        vec4 texel = texture(source, uv);
        return vec4(texel.rgb / max(texel.a, 0.001), texel.a);
    }
    vec4 Sample(sampler2DArray source, vec3 uvAndLayer) {
        vec4 texel = texture(source, uvAndLayer);
        return vec4(texel.rgb / max(texel.a, 0.001), texel.a);
    }
    #line 1
)";

// Discarded fragments write no depth either, so the holes in an opaque surface show what lies
// behind.
constexpr std::string_view kOpaqueMain = R"(
    void main() {
        vec4 color = Shade();
        if (color.a < 0.002) discard;
        oColor = vec4(color.rgb, 1.0);
    }
)";

// Clamped before the multiplication, so that an alpha above 1 cannot brighten the colour.
constexpr std::string_view kBlendedMain = R"(
    void main() {
        vec4 color = clamp(Shade(), 0.0, 1.0);
        oColor = vec4(color.rgb * color.a, color.a);
    }
)";

void Switch(GLenum capability, bool on) {
    on ? glEnable(capability) : glDisable(capability);
}

}  // namespace

void ClearTo(const Color& color) {
    glClearColor(color.R * color.A, color.G * color.A, color.B * color.A, color.A);
    glClear(GL_COLOR_BUFFER_BIT);
}

// `_whiteLayers` is built from the pixels of `_white`, so `_white` must be declared before it.
WorldPainter::WorldPainter(ObjectPool& pool)
    : _pool(pool),
      _white(Bitmap({1, 1}, kWhite.ToBytes()), {.Filter = TextureFilter::Point}),
      _whiteLayers(Texture::Layered(std::span(&_white.Pixels(), 1), {.Filter = TextureFilter::Point})) {}

void WorldPainter::Paint(const WorldPass& pass, Vector2Int size, const Color& backdrop,
                         const std::optional<Rect>& within, Vector2Int origin) {
    // Both corners are rounded, rather than a corner and a size, so viewports that share an edge
    // meet without a gap: at width 101, an edge at 0.3 falls on pixel 30 for both.
    const Vector2Int corner = glm::round(pass.Viewport.Min() * Vector2(size));
    const Vector2Int extent = Vector2Int(glm::round(pass.Viewport.Max() * Vector2(size))) - corner;
    // Moved by whole pixels, every triangle covers the same samples as in the picture drawn whole.
    glViewport(corner.x - origin.x, corner.y - origin.y, extent.x, extent.y);
    Vector2Int scissorMin = corner;
    Vector2Int scissorMax = corner + extent;
    // `within` is in pixels of the whole picture, like `corner`. Where it misses the viewport the
    // area becomes empty, not negative, which `glScissor` would reject: a viewport ending at 100
    // and a part from 120 to 150 give 120 to 120.
    if (within) {
        scissorMin = glm::max(scissorMin, Vector2Int(within->Min()));
        scissorMax = glm::max(scissorMin, glm::min(scissorMax, Vector2Int(within->Max())));
    }
    glScissor(scissorMin.x - origin.x, scissorMin.y - origin.y, scissorMax.x - scissorMin.x,
              scissorMax.y - scissorMin.y);
    // `glClear` heeds the scissor but not the viewport, so a pass smaller than the picture needs
    // the test to keep its clears to itself.
    Switch(GL_SCISSOR_TEST, extent != size || within.has_value());
    if (pass.Background) {
        const Color& background = *pass.Background;
        // A clear overwrites rather than blends, so a translucent background is mixed with the
        // backdrop here: white at alpha 0.25 over opaque black clears to a quarter grey.
        ClearTo(backdrop.A > 0 ? Lerp(backdrop, background.WithAlpha(1), background.A) : background);
    }
    // The depth clear obeys the depth mask, which a blended material may have left off.
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LEQUAL);
    glClear(GL_DEPTH_BUFFER_BIT);

    // Starting from none makes the first draw set up its material, and with it this pass's light,
    // even if the previous pass ended with the same one.
    const Material* material = nullptr;
    const Program* program = nullptr;
    for (const WorldDraw& draw : pass.Draws) {
        if (draw.Surface.get() != material) {
            material = draw.Surface.get();
            program = &UseMaterial(*material, pass);
        }
        const Matrix4 localToClip = pass.WorldToClip * draw.LocalToWorld;
        glUniformMatrix4fv(program->LocalToClip, 1, GL_FALSE, &localToClip[0].x);
        glUniformMatrix4fv(program->LocalToWorld, 1, GL_FALSE, &draw.LocalToWorld[0].x);
        DrawSubMesh(_pool, *draw.Geometry, draw.SubMesh);
    }
    glDisable(GL_SCISSOR_TEST);
}

// One shader gives two programs, opaque and blended, as the `main` appended to its source differs.
const WorldPainter::Program& WorldPainter::ProgramFor(const Material& material) {
    const Shader& shader = material.Program();
    const bool isOpaque = material.Options().Blend == BlendMode::Opaque;
    if (const auto known = _programs.find({&shader, isOpaque}); known != _programs.end()) {
        return known->second;
    }
    const auto fragment =
        std::string(kFragmentPrelude).append(shader.Source).append(isOpaque ? kOpaqueMain : kBlendedMain);
    Program program{LinkProgram(_pool, shader.Name, kWorldPainterVertexShader, fragment)};
    program.LocalToClip = glGetUniformLocation(program.Name, "uLocalToClip");
    program.LocalToWorld = glGetUniformLocation(program.Name, "uLocalToWorld");
    program.LightDirection = glGetUniformLocation(program.Name, "uLightDirection");
    program.LightColor = glGetUniformLocation(program.Name, "uLightColor");

    GLint uniforms = 0;
    glGetProgramiv(program.Name, GL_ACTIVE_UNIFORMS, &uniforms);
    for (GLint i = 0; i < uniforms; ++i) {
        std::array<char, 128> name{};
        GLint length = 0;
        GLenum type = 0;
        glGetActiveUniform(program.Name, i, name.size(), nullptr, &length, &type, name.data());
        // The matrices and the light's `vec3` uniforms fall outside these types, so only values
        // looked up in the material are listed.
        if (type == GL_FLOAT || type == GL_FLOAT_VEC4 || type == GL_SAMPLER_2D || type == GL_SAMPLER_2D_ARRAY) {
            program.Properties.push_back({name.data(), glGetUniformLocation(program.Name, name.data()), type});
        }
    }
    return _programs.emplace(std::pair(&shader, isOpaque), std::move(program)).first->second;
}

const WorldPainter::Program& WorldPainter::UseMaterial(const Material& material, const WorldPass& pass) {
    const MaterialOptions& options = material.Options();
    Switch(GL_BLEND, options.Blend != BlendMode::Opaque);
    glBlendFunc(GL_ONE, options.Blend == BlendMode::Additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
    Switch(GL_DEPTH_TEST, options.DepthTest);
    // Blended surfaces leave depth as it was, so they do not hide what is drawn after them.
    glDepthMask(options.Blend == BlendMode::Opaque);

    const Program& program = ProgramFor(material);
    glUseProgram(program.Name);
    glUniform3fv(program.LightDirection, 1, &pass.LightDirection.x);
    glUniform3f(program.LightColor, pass.LightColor.R, pass.LightColor.G, pass.LightColor.B);
    SetProperties(program, material);
    return program;
}

void WorldPainter::SetProperties(const Program& program, const Material& material) {
    int unit = 0;
    for (const Property& property : program.Properties) {
        if (property.Type == GL_FLOAT) {
            glUniform1f(property.Location, material.GetFloat(property.Name));
        } else if (property.Type == GL_FLOAT_VEC4) {
            const Vector4 value = material.GetVector(property.Name);
            glUniform4fv(property.Location, 1, &value.x);
        } else {
            const auto texture = material.GetTexture(property.Name);
            const bool wantsLayers = property.Type == GL_SAMPLER_2D_ARRAY;
            Assert::Fatal(!texture || texture->IsLayered() == wantsLayers, "{} of shader {} takes a {} texture",
                          property.Name, material.Program().Name, wantsLayers ? "layered" : "plain");
            // The unit must be chosen first, as `BindTexture` binds to the active one. A texture
            // the material lacks reads as opaque white.
            glActiveTexture(GL_TEXTURE0 + unit);
            BindTexture(_pool, texture ? *texture : wantsLayers ? *_whiteLayers : _white);
            glUniform1i(property.Location, unit++);
        }
    }
}

}  // namespace quorvel::engine::gl
