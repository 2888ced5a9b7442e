/*
 * Passes drawing and reading back to whichever renderer is active at the call, while the sample
 * count lives in run state, where setting it also advances the graphics revision.
 */
#include "engine/graphics/graphics.hpp"

#include "engine/graphics/gl/renderer.hpp"
#include "shared/foundation/core/run_state.hpp"

namespace quorvel::engine::Graphics {
namespace {

struct Quality {
    int AntiAliasing = 4;
};

}  // namespace

int AntiAliasing() {
    return RunState<Quality>().AntiAliasing;
}

void SetAntiAliasing(int samples) {
    RunState<Quality>().AntiAliasing = samples;
    NextGraphicsRevision();
}

std::string DeviceName() {
    return gl::Renderer::Active().DeviceName();
}

void RenderToTexture(const WorldPass& pass, Texture& target) {
    gl::Renderer::Active().RenderToTexture(pass, target);
}

Bitmap ReadPixels(const Texture& texture) {
    // A texture that is no render target answers with its own pixels, without asking for a
    // renderer.
    return texture.IsRenderTarget() ? gl::Renderer::Active().ReadPixels(texture) : texture.Pixels();
}

Bitmap Capture(const Frame& frame, Vector2Int size) {
    return gl::Renderer::Active().Capture(frame, size);
}

}  // namespace quorvel::engine::Graphics
