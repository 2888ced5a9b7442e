#pragma once

#include "engine/layout/layout_group.hpp"

namespace quorvel::engine {

/// Who gives way when there is less room than the children prefer.
enum class Shrinking {
    /// Each goes the same fraction of the way from its preferred size to its minimum.
    Proportionally,
    /// The largest are cut down to a common size, so a long text wraps before a short one does.
    LargestFirst,
};

/// When a row continues on a further line.
enum class Wrapping { Never, WhenMinimumsOverflow, WhenPreferredOverflow };

/// A row or a column. Children get their minimum sizes, then their preferred sizes, then share the rest by their
/// flexible sizes.
class LinearLayoutGroup : public LayoutGroup {
public:
    explicit LinearLayoutGroup(Axis direction, const GroupSettings& settings = {})
        : LayoutGroup(settings), _direction(direction) {}

    /// The direction in effect at the present width.
    Axis Direction() const;

    void SetShrinking(Shrinking shrinking) { ChangeLayout(_shrinking, shrinking); }
    void SetWrapping(Wrapping wrapping) { ChangeLayout(_wrapping, wrapping); }
    /// A row that is this wide or narrower becomes a column.
    void SetStackingWidth(std::optional<float> width) { ChangeLayout(_stackingWidth, width); }

    std::optional<SizeRequest> Measure(Axis axis) const override;
    void Arrange(Axis axis) override;

private:
    /// Of each line, the index after its last item.
    std::vector<std::size_t> LineEnds() const;
    SizeRequest Total(std::span<const Item> items) const;
    void PlaceInSequence(std::span<const Item> items, Axis axis) const;
    void PlaceLinesVertically(std::span<const Item> items) const;
    float HeightOfLines(std::span<const Item> items, std::span<const std::size_t> lineEnds) const;

    Axis _direction;
    Shrinking _shrinking = Shrinking::Proportionally;
    Wrapping _wrapping = Wrapping::Never;
    std::optional<float> _stackingWidth;
};

class HorizontalLayoutGroup : public LinearLayoutGroup {
public:
    explicit HorizontalLayoutGroup(const GroupSettings& settings = {}) : LinearLayoutGroup(kHorizontal, settings) {}

private:
    std::unique_ptr<Component> Clone() const override { return std::make_unique<HorizontalLayoutGroup>(*this); }
};

class VerticalLayoutGroup : public LinearLayoutGroup {
public:
    explicit VerticalLayoutGroup(const GroupSettings& settings = {}) : LinearLayoutGroup(kVertical, settings) {}

private:
    std::unique_ptr<Component> Clone() const override { return std::make_unique<VerticalLayoutGroup>(*this); }
};

}  // namespace quorvel::engine
