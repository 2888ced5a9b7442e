#pragma once

#include <memory>
#include <span>
#include <vector>

#include "engine/graphics/material.hpp"
#include "engine/graphics/texture.hpp"

namespace quorvel {

/// One page of pictures that arrive while the game runs, packed row by row.
class DynamicTexture {
public:
    static constexpr int kSize = 2048;
    /// Around every picture, so that neighbours never bleed into each other.
    static constexpr int Padding = 2;

    DynamicTexture();

    const std::shared_ptr<engine::Texture>& Texture() const { return _texture; }
    /// False when the page has no room left. Throws "failed to load image" for what is no picture, and "Texture too
    /// big" for one that no empty page could hold, in both cases before decoding it.
    bool TryAdd(std::span<const std::uint8_t> textureBytes, engine::Vector2& uvTopLeft, engine::Vector2& uvBottomRight);

private:
    std::shared_ptr<engine::Texture> _texture;
    int CurrentRowX = Padding;
    int CurrentRowY = Padding;
    int CurrentRowHeight = 0;
};

/// The pages of mods' own unit pictures, which every army-number material sees beside the atlas.
namespace DynamicTextureManager {

inline constexpr int kMostTextures = 7;

/// Places the picture on the last page, or a new one. Throws as `DynamicTexture::TryAdd` does, and "too many
/// textures" when all pages are full.
void Add(std::span<const std::uint8_t> textureBytes, int& dtmIndex, engine::Vector2& uvTopLeft,
         engine::Vector2& uvBottomRight);
/// Page `uv3` - 1.
std::shared_ptr<const engine::Texture> GetTexture(int uv3);
/// The material samples every page, those made later too, as "_DynTex1" and on.
void RegisterArmyNumberMaterial(const std::shared_ptr<engine::Material>& material);
int TextureCount();

}  // namespace DynamicTextureManager

}  // namespace quorvel
