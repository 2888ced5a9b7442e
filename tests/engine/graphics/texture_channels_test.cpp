#include <memory>
#include <vector>

#include <glm/ext/matrix_clip_space.hpp>
#include <gtest/gtest.h>

#include "engine/graphics/frame.hpp"
#include "engine/graphics/gl/renderer.hpp"
#include "engine/graphics/material.hpp"
#include "engine/graphics/mesh.hpp"
#include "engine/graphics/texture.hpp"
#include "tests/engine/graphics/kept_framebuffer.hpp"

namespace quorvel::engine {
namespace {

constexpr Vector2Int kScreen{160, 120};

// Red and green as they are read; then what the shader reads for blue and alpha.
constexpr Shader kRedGreenShader{"TestRedGreen", R"(
    uniform sampler2D _MainTex;
    uniform float _Other;
    vec4 Shade() {
        vec4 texel = texture(_MainTex, vUV0);
        return _Other > 0.5 ? vec4(texel.b, texel.a, 0.0, 1.0) : vec4(texel.r, texel.g, 0.0, 1.0);
    }
)"};

/// Odd sizes, so that rows of two-byte pixels are not a multiple of four bytes long and every level has an odd side.
Bitmap Noise() {
    Bitmap picture({37, 23});
    std::uint32_t seed = 12345;
    const auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<std::uint8_t>(seed >> 24);
    };
    for (Color32& pixel : picture.Pixels()) {
        pixel = {next(), next(), next(), next()};
    }
    return picture;
}

/// Quads from full size down to a few pixels, each reading smaller levels of the texture than the one before.
std::shared_ptr<Mesh> Quads() {
    auto mesh = std::make_shared<Mesh>("quads");
    std::vector<Vector3> vertices;
    std::vector<Vector2> uvs;
    std::vector<std::uint32_t> triangles;
    float left = 0;
    for (const float size : {74.f, 37.f, 17.f, 9.f, 5.f, 3.f}) {
        const auto first = static_cast<std::uint32_t>(vertices.size());
        // Slanted a little, so that samples fall between the pixels.
        vertices.insert(vertices.end(),
                        {{left, 2, 0}, {left + size, 3.3f, 0}, {left + size, 2 + size, 0}, {left, 1 + size, 0}});
        uvs.insert(uvs.end(), {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
        triangles.insert(triangles.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
        left += size + 1.5f;
    }
    mesh->SetVertices(std::move(vertices));
    mesh->SetUVs(0, std::move(uvs));
    mesh->SetTriangles(std::move(triangles));
    return mesh;
}

Bitmap Drawn(KeptFramebuffer& target, const std::shared_ptr<const Texture>& texture, bool other) {
    auto material = std::make_shared<Material>(kRedGreenShader, MaterialOptions{.Blend = BlendMode::Opaque});
    material->SetTexture("_MainTex", texture);
    material->SetFloat("_Other", other ? 1.f : 0.f);
    const std::shared_ptr<Mesh> quads = Quads();
    Frame frame;
    frame.Interface.Reset(kScreen);
    WorldPass pass{.WorldToClip = glm::ortho(0.f, static_cast<float>(kScreen.x), 0.f, static_cast<float>(kScreen.y)),
                   .Background = Color::FromRgb(0x203040)};
    pass.Draws.push_back(
        {quads, 0, material, Matrix4(1), std::max(quads->Revision(), material->RevisionWithTextures())});
    frame.World.push_back(std::move(pass));
    target.Present(frame, false);
    return target.Shown();
}

TEST(TextureChannels, RedAndGreenAloneReadAsTheyDoFromAllFourAtEveryLevel) {
    gl::Renderer& renderer = gl::Renderer::Active();
    KeptFramebuffer target(renderer, kScreen);
    const TextureOptions four{.Filter = TextureFilter::Mipmapped, .HoldsData = true};
    TextureOptions two = four;
    two.Channels = TextureChannels::RedGreen;
    const auto whole = std::make_shared<const Texture>(Noise(), four);
    const auto halved = std::make_shared<const Texture>(Noise(), two);

    const Bitmap fromFour = Drawn(target, whole, false);
    const Bitmap fromTwo = Drawn(target, halved, false);
    int drawn = 0;
    int differ = 0;
    for (std::size_t i = 0; i < fromFour.Pixels().size(); ++i) {
        drawn += fromFour.Pixels()[i] != fromFour.Pixels()[0];
        differ += fromFour.Pixels()[i] != fromTwo.Pixels()[i];
    }
    EXPECT_GT(drawn, 3000) << "the quads were drawn";
    EXPECT_EQ(differ, 0);

    // Blue reads as nothing and alpha as whole, wherever the quads are; their edges are blended with the background.
    const Bitmap other = Drawn(target, halved, true);
    const Color32 background = other.Pixels()[0];
    int inside = 0;
    for (int y = 1; y + 1 < kScreen.y; ++y) {
        for (int x = 1; x + 1 < kScreen.x; ++x) {
            bool covered = true;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    covered = covered && other.At(x + dx, y + dy) != background;
                }
            }
            if (covered) {
                ++inside;
                EXPECT_EQ(other.At(x, y), (Color32{0, 255, 0, 255})) << x << ", " << y;
            }
        }
    }
    EXPECT_GT(inside, drawn / 2);
}

}  // namespace
}  // namespace quorvel::engine
