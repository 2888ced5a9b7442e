#pragma once

#include <memory>

#include "engine/graphics/mesh.hpp"
#include "engine/scene/component.hpp"
#include "shared/viewmodels/caches/vision.hpp"

namespace quorvel {

/// A flat ring over the map that scales from one size to another over a short time, then removes its object.
class LocatorIndicator final : public engine::Component {
public:
    /// The ring is as wide as the screen has pixels, in hundredths of world units, before scaling.
    LocatorIndicator& Init(MapVisionType visType, engine::Vector3 pos, float duration, float startValue, float endValue,
                           float thickness, bool fadeOut);

private:
    void Update() override;
    void Apply(float progress);

    std::shared_ptr<engine::Mesh> _mesh;
    float _duration = 0;
    float _startValue = 1;
    float _endValue = 1;
    bool _fadeOut = false;
    double _start = -1;
};

}  // namespace quorvel
