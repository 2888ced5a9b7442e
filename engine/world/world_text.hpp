#pragma once

#include <string>

#include "engine/text/text_style.hpp"
#include "engine/world/mesh_renderer.hpp"

namespace quorvel::engine {

/// A short text lying in its object's xy plane. An em is a tenth of the style's size in world units.
class WorldText final : public MeshRenderer {
public:
    /// `anchor` is the point of the text that lies at the object's origin: (0.5, 0) is the middle of its lower edge.
    /// `options` can let it draw over what stands in front of it, as the map's army numbers do.
    explicit WorldText(const TextStyle& style = {}, const engine::Color& color = kWhite, Vector2 anchor = {0.5f, 0.5f},
                       MaterialOptions options = {});

    const std::string& Text() const { return _text; }
    void SetText(std::string text);
    void SetColor(const engine::Color& color);
    const engine::Color& Color() const { return _color; }

private:
    void Rebuild();

    std::string _text;
    TextStyle _style;
    engine::Color _color;
    Vector2 _anchor;
};

}  // namespace quorvel::engine
