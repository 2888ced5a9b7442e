#pragma once

#include <memory>
#include <string>

#include "engine/graphics/texture.hpp"

/// The pictures that ship with the game: NAME.svg in assets/sprites. Each is loaded once in a run.
namespace quorvel::Assets {

/// Empty when there is no such picture.
engine::Sprite GetSprite(const std::string& resourceID);
/// The same picture, made to be tiled. Null when there is none.
std::shared_ptr<const engine::Texture> GetTexture(const std::string& resourceID);

}  // namespace quorvel::Assets
