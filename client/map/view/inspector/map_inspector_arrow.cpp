#include "client/map/view/inspector/map_inspector_arrow.hpp"

#include <algorithm>
#include <cmath>

#include "client/map/view/map_render_root.hpp"
#include "client/ui/utility/colors.hpp"
#include "engine/scene/object.hpp"
#include "engine/scene/stage.hpp"
#include "engine/ui/theme.hpp"
#include "shared/viewmodels/map/overlays.hpp"

namespace quorvel {

using namespace engine;

namespace {

/// Pure red stands out from every fill of a territory.
const int kInspectorArrowColor = Utility::MapColorOf(Theme::kInspectorArrow);
constexpr float kShownAlpha = 0.8f;
constexpr float kArrowGrowSeconds = 0.6f;
constexpr float kArrowFadeSeconds = 0.3f;
/// An arrow starts at this share of its length and grows to the whole.
constexpr float kStartShare = 0.2f;

/// Runs a tween of the stage's clock from 0 to 1 over its duration, then removes its object.
class ArrowTween final : public Component {
public:
    ArrowTween(float seconds, std::function<void(float)> step) : _seconds(seconds), _step(std::move(step)) {}

private:
    void Update() override {
        const double now = Owner().Stage().Time();
        if (_start < 0) {
            _start = now;
        }
        const float t = std::clamp(static_cast<float>((now - _start) / _seconds), 0.f, 1.f);
        _step(t);
        if (t >= 1) {
            Owner().Destroy();
        }
    }

    float _seconds;
    std::function<void(float)> _step;
    double _start = -1;
};

/// Holds an arrow that is fading out, so that it goes when its fade ends or with the map, whichever is first.
class FadingArrow final : public Component {
public:
    explicit FadingArrow(std::unique_ptr<MapInspectorArrow> arrow) : Arrow(std::move(arrow)) {}
    std::unique_ptr<MapInspectorArrow> Arrow;
};

}  // namespace

MapInspectorArrow::MapInspectorArrow(MapRenderRoot& map, const TerritoryDetails& from, const TerritoryDetails& to,
                                     TerritoryConnectionWrap wrap)
    : From(from.ID), To(to.ID), _mapObject(map.Owner()) {
    MapRenderVM& vm = map.VM();
    std::vector<BasicArrowVM*> growing;
    for (const ArrowPath& whole : ArrowPath::AcrossBorder(vm, from.ID, to.ID, wrap)) {
        // The arrow starts a little way out of the territory's middle, on whole units of the drawing.
        const PointVM start{whole.Origin.X + std::trunc(std::cos(whole.Angle) * Offset),
                            whole.Origin.Y + std::trunc(std::sin(whole.Angle) * Offset)};
        const ArrowPath path = ArrowPath::Between(start, whole.PointAt(whole.Length));
        auto& part =
            *_parts.emplace_back(std::make_unique<BasicArrowVM>(vm, path, kInspectorArrowColor, from.ID, to.ID));
        part.SetAlpha(0);
        part.DrawBasicArrow(0, part.Path.Length * kStartShare);
        vm.AnimationsLayer.AddChild(part);
        growing.push_back(&part);
    }
    _animator = Object::Create("InspectorArrowGrowing", &map.Owner());
    _animator->Add<ArrowTween>(kArrowGrowSeconds, [growing](float t) {
        const float eased = 1 - (1 - t) * (1 - t);
        for (BasicArrowVM* part : growing) {
            // Fully shown well before it has fully grown.
            part->SetAlpha(std::min(eased / kArrowGrowSeconds, 1.f) * kShownAlpha);
            part->DrawBasicArrow(0, part->Path.Length * (kStartShare + (1 - kStartShare) * eased));
        }
    });
}

MapInspectorArrow::~MapInspectorArrow() {
    if (_animator) {
        _animator->Destroy();
    }
}

void MapInspectorArrow::FadeOutAndDestroy(std::unique_ptr<MapInspectorArrow> arrow) {
    if (!arrow) {
        return;
    }
    if (arrow->_animator) {
        arrow->_animator->Destroy();
    }
    if (!arrow->_mapObject) {
        return;
    }
    std::vector<std::pair<BasicArrowVM*, float>> fading;
    for (const auto& part : arrow->_parts) {
        fading.emplace_back(part.get(), part->GetAlpha());
    }
    Object& holder = Object::Create("InspectorArrowFading", arrow->_mapObject.Get());
    holder.Add<FadingArrow>(std::move(arrow));
    holder.Add<ArrowTween>(kArrowFadeSeconds, [fading](float t) {
        const float eased = 1 - (1 - t) * (1 - t);
        for (const auto& [part, from] : fading) {
            part->SetAlpha(from * (1 - eased));
        }
    });
}

}  // namespace quorvel
