#pragma once

#include <functional>

#include "engine/layout/linear_layout_group.hpp"
#include "engine/scene/ui_component.hpp"

namespace quorvel {

/// A row that becomes a column once it is no wider than `HorizontalModeIfWiderThan`.
class HamburgerLayout final : public engine::HorizontalLayoutGroup {
public:
    explicit HamburgerLayout(float horizontalModeIfWiderThan = 400, const engine::GroupSettings& settings = {})
        : HorizontalLayoutGroup(settings) {
        SetHorizontalModeIfWiderThan(horizontalModeIfWiderThan);
    }

    float HorizontalModeIfWiderThan() const { return _threshold; }
    void SetHorizontalModeIfWiderThan(float width) {
        _threshold = width;
        SetStackingWidth(width);
    }
    bool IsVerticalMode() const { return Direction() == engine::kVertical; }

private:
    float _threshold = 400;
};

/// Lets its one child spill over the side margins by `OverlapAmount` once it is no wider than `MinSize`.
class NoSidesWhenSmall final : public engine::UiComponent {
public:
    float OverlapAmount = 10;
    float MinSize = 300;

    std::optional<engine::SizeRequest> Measure(engine::Axis axis) const override;
    void Arrange(engine::Axis axis) override;

private:
    engine::Object* OnlyChild() const;
};

/// Calls back when its rectangle changes size.
class SizeChangedTrigger final : public engine::Component {
public:
    std::function<void()> SizeChanged;

private:
    void OnResized() override {
        if (SizeChanged) {
            SizeChanged();
        }
    }
};

}  // namespace quorvel
