/*
 * Keeps a shader's property values by name and marks the material changed only when a value or the
 * queue differs from before. The typed setters meet in `Set` and the getters in `Get`, which share
 * one map.
 */
#include "engine/graphics/material.hpp"

#include <algorithm>

#include "engine/graphics/texture.hpp"

namespace quorvel::engine {

constexpr Shader kColorShader{"Color", "vec4 Shade() { return vColor * _Color; }"};

constexpr Shader kTextureShader{"Texture", R"(
    uniform sampler2D _MainTex;
    vec4 Shade() { return Sample(_MainTex, vUV0) * vColor * _Color; }
)"};

// The light's fourth component is 1, so light changes the colour but not the alpha.
constexpr Shader kLitShader{"Lit", R"(
    uniform sampler2D _MainTex;
    vec4 Shade() { return Sample(_MainTex, vUV0) * vColor * _Color * vec4(vLight, 1.0); }
)"};

Material::Material(const Shader& shader, MaterialOptions options)
    : _shader(&shader),
      _options(options),
      _renderQueue(options.Blend == BlendMode::Opaque ? kOpaqueQueue : kTransparentQueue) {
    // Unset properties read as zero, and the shaders above multiply by `_Color`.
    SetColor(kWhite);
}

void Material::SetRenderQueue(int queue) {
    if (std::exchange(_renderQueue, queue) != queue) {
        MarkChanged();
    }
}

template <class Value>
Value Material::Get(std::string_view name) const {
    const auto found = _properties.find(name);
    // A value stored under another type counts as unset: after `SetFloat("x", 1)`,
    // `GetVector("x")` gives zeros.
    const Value* value = found == _properties.end() ? nullptr : std::get_if<Value>(&found->second);
    return value ? *value : Value{};
}

float Material::GetFloat(std::string_view name) const {
    return Get<float>(name);
}

Vector4 Material::GetVector(std::string_view name) const {
    return Get<Vector4>(name);
}

Color Material::GetColor(std::string_view name) const {
    const Vector4 channels = GetVector(name);
    return {channels.r, channels.g, channels.b, channels.a};
}

std::shared_ptr<const Texture> Material::GetTexture(std::string_view name) const {
    return Get<std::shared_ptr<const Texture>>(name);
}

std::uint64_t Material::RevisionWithTextures() const {
    std::uint64_t latest = Revision();
    for (const auto& [name, value] : _properties) {
        // Null textures are skipped. With the material at 7 and a texture at 9, the result is 9.
        if (const auto* texture = std::get_if<std::shared_ptr<const Texture>>(&value); texture && *texture) {
            latest = std::max(latest, (*texture)->Revision());
        }
    }
    return latest;
}

void Material::Set(std::string_view name, Property value) {
    const auto [entry, isNew] = _properties.try_emplace(std::string(name), value);
    // Textures compare by pointer, so a new picture inside the same texture shows only in
    // `RevisionWithTextures`.
    if (isNew || entry->second != value) {
        entry->second = std::move(value);
        MarkChanged();
    }
}

}  // namespace quorvel::engine
