#pragma once

#include <array>
#include <optional>

#include "engine/scene/ui_component.hpp"

namespace quorvel::engine {

enum class FitMode { Unconstrained, MinSize, PreferredSize };

/// Sizes its object to its content. For objects that no group sizes: dialogs, popups, panels pinned over the map.
class ContentSizeFitter final : public UiComponent {
public:
    explicit ContentSizeFitter(FitMode horizontal = FitMode::Unconstrained, FitMode vertical = FitMode::Unconstrained)
        : _modes{horizontal, vertical} {}

    FitMode Mode(Axis axis) const { return _modes[axis]; }
    void SetMode(Axis axis, FitMode mode) { ChangeLayout(_modes[axis], mode); }
    /// Keeps the object small enough to leave this much of its parent free on every side.
    void SetParentMargin(std::optional<float> margin) { ChangeLayout(_parentMargin, margin); }

    void Fit(Axis axis) override;

private:
    std::unique_ptr<Component> Clone() const override { return std::make_unique<ContentSizeFitter>(*this); }
    void OnParentResized() override;

    std::array<FitMode, 2> _modes;
    std::optional<float> _parentMargin;
};

enum class AspectMode { WidthControlsHeight, HeightControlsWidth, FitInParent, EnvelopeParent };

/// Keeps its object's width at a multiple of its height.
class AspectRatioFitter final : public UiComponent {
public:
    explicit AspectRatioFitter(AspectMode mode = AspectMode::WidthControlsHeight, float ratio = 1)
        : _mode(mode), _ratio(ratio) {}

    float Ratio() const { return _ratio; }
    void SetRatio(float ratio) { ChangeLayout(_ratio, ratio); }
    void SetMode(AspectMode mode) { ChangeLayout(_mode, mode); }

    std::optional<SizeRequest> Measure(Axis axis) const override;
    void Fit(Axis axis) override;

private:
    std::unique_ptr<Component> Clone() const override { return std::make_unique<AspectRatioFitter>(*this); }
    void OnResized() override;
    void OnParentResized() override;

    /// The ratio of an empty picture is zero or not a number.
    float UsableRatio() const;
    void FitToParent();

    AspectMode _mode;
    float _ratio;
};

/// Empty space that takes what is left along its parent's row or column.
class FlexibleSpace final : public UiComponent {
public:
    std::optional<SizeRequest> Measure(Axis axis) const override;

private:
    std::unique_ptr<Component> Clone() const override { return std::make_unique<FlexibleSpace>(*this); }
};

}  // namespace quorvel::engine
