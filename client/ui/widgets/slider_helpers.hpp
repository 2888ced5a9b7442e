#pragma once

#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/canvas/graphic.hpp"
#include "engine/ui/refs.hpp"
#include "engine/ui/theme.hpp"

namespace quorvel {

/// A labelled scale of whole numbers under a slider, from 0 to `MaxValue`, with one value marked.
class SliderTickMarks final : public engine::Graphic {
public:
    /// The mark of the one value that the scale points out, such as the fewest armies that take a territory.
    static constexpr engine::Color kHighlight = engine::Theme::kPrize;
    /// Of the ticks and their labels, which hang below the slider.
    static constexpr float kHeight = 24;

    SliderTickMarks() : Graphic(engine::Theme::kStrongBorder) {}

    engine::Color TextColor = engine::Theme::kText;
    float MaxFontSize = engine::Theme::kBadgeType.Size;
    float TickThickness = 1;
    int MaxTicks = 10;
    float SpaceBetweenLabels = 2.4f;
    /// Labels of a letter or two need no more, and wider ones would reach past the ends of a short slider.
    float MostLabelWidth = std::numeric_limits<float>::max();
    float TickHeight = 4.78f;
    int MaxValue = 6;
    int AlwaysShowTicksIfMaxValueIsLessThan = 16;
    std::optional<int> HighlightNumber;
    std::function<std::string(int)> OverrideLabel;

    /// Redraws only for a change.
    void Set(int maxValue, std::optional<int> highlightNumberOpt);

    struct Tick {
        std::string Name;
        int Value = 0;
        /// From the middle of the element.
        float X = 0;
        bool IsHighlight = false;
        /// The width of its label.
        float LabelWidth = 1;
        /// Whether its number is written under it.
        bool Labelled = true;
    };
    /// The ticks at the element's present width, and the extra mark for a highlight between them.
    std::vector<Tick> Ticks() const;

    void Paint(engine::DrawList& list) const override;

private:
    void OnAttach() override { _createLabels = true; }
    void OnResized() override { _createLabels = true; }
    void Update() override;
    void CreateLabels();
    /// Every how many ticks a label is written, so that each has the room its text needs.
    int LabelStride(const std::vector<int>& values, float labelWidth) const;

    bool _createLabels = false;
};

/// A slider of floats that shows and takes doubles far beyond their range, by scaling.
class SliderDouble {
public:
    static constexpr double kLargestFloat = 3.4028234663852886e38;

    explicit SliderDouble(engine::Slider& slider) : _slider(slider) {}

    double Value() const;
    double MinValue() const;
    double MaxValue() const;
    void SetValue(double value);
    void SetMaxValue(double value);
    /// Not told of the changes that a rescaling makes.
    void OnValueChanged(std::function<void(double)> callback);
    void CheckAdjustScale(double value);
    double Scale() const { return _scale; }
    engine::Slider& Control() const;

private:
    void ChangeScale(double newScale);

    engine::SliderRef _slider;
    double _scale = 1;
    bool _changingValues = false;
};

namespace SetIntegerInput {

/// Numbers only, with a sign and a point.
void Init(engine::InputField& input);

}  // namespace SetIntegerInput

}  // namespace quorvel
