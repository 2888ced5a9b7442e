#pragma once

#include <array>

#include "engine/layout/fitters.hpp"
#include "engine/scene/ui_component.hpp"
#include "engine/ui/refs.hpp"

namespace quorvel {

/// Sizes its object to what another object asks for, plus a fixed amount, but never beyond its parent.
class AdvancedContentSizeFitter final : public engine::UiComponent {
public:
    engine::ObjectRef FitTo;
    float Add = 0;

    engine::FitMode HorizontalFit() const { return _modes[engine::kHorizontal]; }
    engine::FitMode VerticalFit() const { return _modes[engine::kVertical]; }
    void SetHorizontalFit(engine::FitMode mode) { ChangeLayout(_modes[engine::kHorizontal], mode); }
    void SetVerticalFit(engine::FitMode mode) { ChangeLayout(_modes[engine::kVertical], mode); }
    void SetDirty() { InvalidateLayout(); }

    void Fit(engine::Axis axis) override;

private:
    void LateUpdate() override;

    std::array<engine::FitMode, 2> _modes{engine::FitMode::Unconstrained, engine::FitMode::Unconstrained};
    /// The object whose size is watched: `FitTo` as the layout last found it.
    engine::ObjectRef _watched;
    engine::Vector2 _fitToSize{-1, -1};
};

/// Keeps its object where another object is, at its size, as for a tab lifted above the row it belongs to.
class FitToOtherObject final : public engine::Component {
public:
    engine::Object* FitTo() const { return _fitTo.Get(); }
    void SetFitTo(engine::Object* fitTo) { _fitTo = fitTo; }
    /// Takes the other object's place now.
    void Set();

private:
    void LateUpdate() override { Set(); }

    engine::ObjectRef _fitTo;
};

/// Gives its object its parent's size turned a quarter round, for content that is rotated by 90 degrees.
class RotationFitter final : public engine::UiComponent {
public:
    void Fit(engine::Axis axis) override;
    void OnParentResized() override { InvalidateLayout(); }
};

/// Puts a copy of a template inside its object when it starts.
class PrefabPlaceholder final : public engine::Component {
public:
    engine::ObjectRef Prefab;

private:
    void Start() override;
};

}  // namespace quorvel
