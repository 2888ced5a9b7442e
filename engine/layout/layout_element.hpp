#pragma once

#include <array>
#include <optional>

#include "engine/layout/alignment.hpp"
#include "engine/scene/ui_component.hpp"

namespace quorvel::engine {

/// Any negative size means that the content decides.
inline constexpr float kUnset = -1;

struct SizeOverride {
    float Min = kUnset;
    float Preferred = kUnset;
    float Flexible = kUnset;
    float Max = kUnset;
    std::optional<Placement> Place;

    bool operator==(const SizeOverride&) const = default;
};

/// Overrides what an object's content asks of the layout, or takes the object out of it.
class LayoutElement final : public UiComponent {
public:
    const SizeOverride& Along(Axis axis) const { return _sizes[axis]; }
    const SizeOverride& Width() const { return _sizes[kHorizontal]; }
    const SizeOverride& Height() const { return _sizes[kVertical]; }
    void Set(Axis axis, const SizeOverride& size) { ChangeLayout(_sizes[axis], size); }

    void SetMin(Axis axis, float size) { ChangeLayout(_sizes[axis].Min, size); }
    void SetPreferred(Axis axis, float size) { ChangeLayout(_sizes[axis].Preferred, size); }
    void SetFlexible(Axis axis, float share) { ChangeLayout(_sizes[axis].Flexible, share); }
    void SetMax(Axis axis, float size) { ChangeLayout(_sizes[axis].Max, size); }
    void SetPlacement(Axis axis, std::optional<Placement> place) { ChangeLayout(_sizes[axis].Place, place); }
    /// Exactly this size, wherever there is room for it.
    void SetFixed(Axis axis, float size) { Set(axis, {size, size, 0, size, _sizes[axis].Place}); }

    /// The parent's group neither measures nor places the object.
    bool IgnoresLayout() const { return _ignoresLayout; }
    void SetIgnoreLayout(bool ignore) { ChangeLayout(_ignoresLayout, ignore); }

    SizeRequest Apply(Axis axis, SizeRequest content) const;

    const LayoutElement* AsLayoutElement() const override { return this; }

private:
    std::unique_ptr<Component> Clone() const override { return std::make_unique<LayoutElement>(*this); }

    std::array<SizeOverride, 2> _sizes;
    bool _ignoresLayout = false;
};

/// The object's enabled layout element, or null.
const LayoutElement* LayoutElementOf(const Object& object);

}  // namespace quorvel::engine
