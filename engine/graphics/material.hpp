#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "engine/graphics/resource.hpp"
#include "engine/math/color.hpp"
#include "engine/math/vector.hpp"

namespace quorvel::engine {

class Texture;

/// GLSL (ES 3.0) that defines `vec4 Shade()`, the colour of one pixel with alpha not multiplied in. It may use:
///
///     vec4 vColor                 the vertex colour
///     vec2 vUV0, vUV1, vUV2, vUV3 the texture coordinate channels
///     vec3 vWorld                 the position in the world
///     vec3 vLight                 what to multiply by for the directional light; 1 where there is none
///     vec4 _Color                 the material's colour, white unless set
///     vec4 Sample(sampler2D, vec2)  a texture's colour with alpha not multiplied in
///     vec4 Sample(sampler2DArray, vec3)  the same for a layer of a layered texture, the layer in the third number
///
/// and its own uniforms of type float, vec4, sampler2D and sampler2DArray, which are the material's properties. Unset
/// ones are zero, or a white texture. Pixels with no alpha are never drawn, even by an opaque material. A shader must
/// outlive its materials: define it as a constant.
struct Shader {
    std::string_view Name;
    std::string_view Source;
};

/// The vertex colour times `_Color`.
extern const Shader kColorShader;
/// The same times the texture `_MainTex`.
extern const Shader kTextureShader;
/// The same under the directional light.
extern const Shader kLitShader;

enum class BlendMode { Opaque, Alpha, Additive };

/// Lower queues are drawn first.
inline constexpr int kOpaqueQueue = 2000;
inline constexpr int kTransparentQueue = 3000;

struct MaterialOptions {
    /// Only opaque materials write depth.
    BlendMode Blend = BlendMode::Alpha;
    /// Without it the material draws over whatever came before, however far away it is.
    bool DepthTest = true;
};

/// A shader with values for its properties. Held by `std::shared_ptr`; copy it to vary it.
class Material : public GraphicsResource {
public:
    using Property = std::variant<float, Vector4, std::shared_ptr<const Texture>>;

    explicit Material(const Shader& shader = kColorShader, MaterialOptions options = {});

    const Shader& Program() const { return *_shader; }
    const MaterialOptions& Options() const { return _options; }

    int RenderQueue() const { return _renderQueue; }
    void SetRenderQueue(int queue);

    void SetFloat(std::string_view name, float value) { Set(name, value); }
    void SetVector(std::string_view name, Vector4 value) { Set(name, value); }
    void SetColor(std::string_view name, const Color& c) { Set(name, Vector4(c.R, c.G, c.B, c.A)); }
    void SetColor(const Color& color) { SetColor("_Color", color); }
    void SetTexture(std::string_view name, std::shared_ptr<const Texture> texture) { Set(name, std::move(texture)); }

    /// Zero or null when unset.
    float GetFloat(std::string_view name) const;
    Vector4 GetVector(std::string_view name) const;
    Color GetColor(std::string_view name = "_Color") const;
    std::shared_ptr<const Texture> GetTexture(std::string_view name) const;

    /// The latest revision of the material and of its textures.
    std::uint64_t RevisionWithTextures() const;

private:
    void Set(std::string_view name, Property value);
    template <class Value>
    Value Get(std::string_view name) const;

    const Shader* _shader;
    MaterialOptions _options;
    int _renderQueue;
    std::map<std::string, Property, std::less<>> _properties;
};

}  // namespace quorvel::engine
