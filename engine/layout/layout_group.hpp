#pragma once

#include <optional>
#include <span>
#include <vector>

#include "engine/layout/alignment.hpp"
#include "engine/math/rect.hpp"
#include "engine/scene/ui_component.hpp"

namespace quorvel::engine {

struct GroupSettings {
    Insets Padding;
    float Spacing = 0;
    Alignment ChildAlignment = Alignment::UpperLeft;
    /// Treats every child as flexible along that axis.
    bool ExpandWidth = false;
    bool ExpandHeight = false;

    bool operator==(const GroupSettings&) const = default;
};

/// Sizes and places the active children of its object, and asks of its own parent what they need.
class LayoutGroup : public UiComponent {
public:
    explicit LayoutGroup(const GroupSettings& settings = {}) : _settings(settings) {}

    const GroupSettings& Settings() const { return _settings; }
    void Configure(const GroupSettings& settings) { ChangeLayout(_settings, settings); }
    void SetPadding(const Insets& padding) { ChangeLayout(_settings.Padding, padding); }
    void SetSpacing(float spacing) { ChangeLayout(_settings.Spacing, spacing); }
    void SetChildAlignment(Alignment alignment) { ChangeLayout(_settings.ChildAlignment, alignment); }
    void SetExpand(Axis axis, bool expand);

    void Affect(SubtreeEffect& effect) const override { effect.CullsChildren = true; }

protected:
    struct Item {
        engine::RectTransform* Target = nullptr;
        SizeRequest Request;
        std::optional<Placement> Place;
    };

    /// The children that take part, with what they ask for along the axis.
    std::vector<Item> Items(Axis axis) const;
    /// What items ask for when they lie side by side across the axis, without padding.
    static SizeRequest Largest(std::span<const Item> items);
    SizeRequest Padded(Axis axis, SizeRequest request) const;

    /// The left or top padding.
    float InnerStart(Axis axis) const;
    float InnerSize(Axis axis) const;
    /// Sizes and aligns one item within the stretch that it has to itself.
    void PlaceWithin(const Item& item, Axis axis, float start, float room) const;

private:
    GroupSettings _settings;
};

/// Lays its children over one another, each placed within the whole rectangle.
class OverlayLayoutGroup final : public LayoutGroup {
public:
    using LayoutGroup::LayoutGroup;

    std::optional<SizeRequest> Measure(Axis axis) const override;
    void Arrange(Axis axis) override;

private:
    std::unique_ptr<Component> Clone() const override { return std::make_unique<OverlayLayoutGroup>(*this); }
};

}  // namespace quorvel::engine
