#pragma once

#include <string>

#include "engine/graphics/bitmap.hpp"

namespace quorvel::engine {

class Texture;
struct Frame;
struct WorldPass;

/// The graphics device: the window's while one is open, otherwise one without a display that starts on first use.
namespace Graphics {

/// Samples for each pixel of the world; 0 is off. A device that has fewer uses what it has.
int AntiAliasing();
void SetAntiAliasing(int samples);

std::string DeviceName();

/// Replaces the whole picture of a render target.
void RenderToTexture(const WorldPass& pass, Texture& target);
Bitmap ReadPixels(const Texture& texture);
Bitmap Capture(const Frame& frame, Vector2Int size);

}  // namespace Graphics

}  // namespace quorvel::engine
