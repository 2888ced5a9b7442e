#pragma once

#include <memory>
#include <string>

#include "engine/graphics/texture.hpp"

/// The pictures that ship with the game: NAME.svg in assets/sprites.
namespace quorvel::Assets {

/// Empty when there is no such picture. Each sprite is loaded once in a run.
engine::Sprite GetSprite(const std::string& resourceID);
/// The same picture, made to be tiled, loaded anew for the caller to keep as long as it needs it, as a map's
/// patterns do. Null when there is none.
std::shared_ptr<const engine::Texture> GetTexture(const std::string& resourceID);

}  // namespace quorvel::Assets
