#include "client/ui/widgets/slider_helpers.hpp"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include <fmt/format.h>

#include "client/ui/utility/input_helpers.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/input_field.hpp"
#include "engine/controls/slider.hpp"
#include "engine/layout/layout_pass.hpp"
#include "engine/scene/object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/ui/ui.hpp"
#include "shared/foundation/core/breadcrumb.hpp"

namespace quorvel {

using namespace engine;

namespace {

constexpr float kHighlightFontSize = Theme::kCaptionType.Size;

/// The least of 1, 2, 5, 10, 20, 50... that marks a scale up to `maxValue` with at most `maxTicks` ticks.
int EvenStep(int maxValue, int maxTicks) {
    for (long long power = 1;; power *= 10) {
        for (const long long factor : {1, 2, 5}) {
            const long long step = factor * power;
            if (maxValue / step + 1 <= maxTicks) {
                return static_cast<int>(step);
            }
        }
    }
}

}  // namespace

void SliderTickMarks::Set(int maxValue, std::optional<int> highlightNumberOpt) {
    if (maxValue == MaxValue && highlightNumberOpt == HighlightNumber) {
        return;
    }
    MaxValue = maxValue;
    HighlightNumber = highlightNumberOpt;
    _createLabels = true;
    RequestRedraw();
}

std::vector<SliderTickMarks::Tick> SliderTickMarks::Ticks() const {
    const float w = RectTransform().Width();
    int numTicks = MaxValue + 1;
    bool overMax = false;
    if (numTicks > MaxTicks) {
        overMax = MaxValue >= AlwaysShowTicksIfMaxValueIsLessThan;
        if (overMax) {
            numTicks = MaxTicks;
        }
    }
    std::vector<int> values;
    if (overMax) {
        // A long scale counts in even steps of 1, 2 or 5 times a power of ten, so that the ticks read as a ruler, and
        // ends at its maximum; a step that would crowd the maximum's label gives way to it.
        const int step = EvenStep(MaxValue, std::max(2, MaxTicks));
        for (int value = 0; value < MaxValue; value += step) {
            values.push_back(value);
        }
        if (values.size() > 1 && 2 * (MaxValue - values.back()) < step) {
            values.pop_back();
        }
        values.push_back(MaxValue);
    } else {
        for (int i = 0; i < numTicks; ++i) {
            values.push_back(i);
        }
    }
    int minGap = INT_MAX;
    for (std::size_t i = 1; i < values.size(); ++i) {
        minGap = std::min(minGap, values[i] - values[i - 1]);
    }
    const auto xOf = [&](int value) {
        return MaxValue == 0 ? -w / 2 : w * (static_cast<float>(value) / static_cast<float>(MaxValue)) - w / 2;
    };
    // A scale of one value, such as 0 when there is nothing to send, has no neighbour to share the width with: its
    // label gets room for a couple of digits, no more than the numbers at a scale's ends stand out beyond the
    // slider, instead of a sliver that would shrink it to an ellipsis.
    const float labelWidth =
        std::min(MostLabelWidth, minGap != 0 && MaxValue != 0 && minGap != INT_MAX
                                     ? w / static_cast<float>(MaxValue / minGap) - SpaceBetweenLabels
                                     : std::clamp(2 * MaxFontSize, 1.f, std::max(w, 1.f)));
    // Where the labels would not fit between their ticks, as on a short slider of a narrow screen, only every
    // second, fifth or tenth tick is labelled, and the ends and the marked value always.
    const int every = LabelStride(values, labelWidth);
    const float labelledWidth =
        every == 1 ? labelWidth : std::min(MostLabelWidth, labelWidth * static_cast<float>(every));
    std::vector<Tick> ticks;
    bool highlighted = false;
    const int last = static_cast<int>(values.size()) - 1;
    int highlightIndex = -1;
    for (int i = 0; i <= last; ++i) {
        const int value = values[i];
        const bool isHighlight = !highlighted && HighlightNumber == value;
        highlighted = highlighted || isHighlight;
        highlightIndex = isHighlight ? i : highlightIndex;
        // A label near the last gives way to it when it would crowd it: by ticks, and by the room between them, which
        // a maximum just past an even step leaves short (4000 beside 4321).
        const bool crowdsTheLast = i != last && xOf(values[last]) - xOf(value) < labelledWidth;
        const bool labelled = i == 0 || i == last || (i % every == 0 && 2 * (last - i) >= every && !crowdsTheLast);
        ticks.push_back({fmt::format("Digit_{}_{}", i, value), value, xOf(value), isHighlight, labelledWidth,
                         labelled || isHighlight});
    }
    if (every > 1 && highlightIndex >= 0) {
        // The marked value's neighbours make room for its label.
        for (int i = 1; i < last; ++i) {
            if (i != highlightIndex && std::abs(i - highlightIndex) < every) {
                ticks[i].Labelled = false;
            }
        }
    }
    if (HighlightNumber && !highlighted && *HighlightNumber <= MaxValue) {
        ticks.push_back({"highlighted", *HighlightNumber, xOf(*HighlightNumber), true, labelledWidth, true});
    }
    if (HighlightNumber && *HighlightNumber <= MaxValue) {
        // The marked value stands on its backing over whatever label it is near: one beside it gives way, the ends
        // included, rather than be half hidden (3 over the 0 of a scale of thousands).
        const float highlightX = xOf(*HighlightNumber);
        for (Tick& tick : ticks) {
            if (!tick.IsHighlight && tick.Labelled && std::abs(tick.X - highlightX) < labelledWidth) {
                tick.Labelled = false;
            }
        }
    }
    return ticks;
}

int SliderTickMarks::LabelStride(const std::vector<int>& values, float labelWidth) const {
    std::size_t longest = 1;
    for (const int value : values) {
        longest = std::max(longest, (OverrideLabel ? OverrideLabel(value) : fmt::format("{}", value)).size());
    }
    // A digit of the bold labels is about this share of the type size wide.
    constexpr float kDigitWidth = 0.62f;
    const float needed = static_cast<float>(longest) * kDigitWidth * MaxFontSize;
    for (const int every : {1, 2, 5, 10}) {
        if (labelWidth * static_cast<float>(every) >= needed) {
            return every;
        }
    }
    return 10;
}

void SliderTickMarks::Paint(DrawList& list) const {
    const Rect bounds = Bounds();
    const float top = bounds.Center().y + bounds.Height / 2;
    for (const Tick& tick : Ticks()) {
        const float x = bounds.Center().x + tick.X;
        list.DrawRect(Rect{x - TickThickness / 2, top - TickHeight, TickThickness, TickHeight},
                      tick.IsHighlight ? kHighlight : GetColor());
    }
}

void SliderTickMarks::Update() {
    Breadcrumb::Set("SliderTickMarks.Update");
    if (std::exchange(_createLabels, false)) {
        CreateLabels();
    }
}

void SliderTickMarks::CreateLabels() {
    Owner().DestroyChildren();
    const float h = RectTransform().Height();
    for (const Tick& tick : Ticks()) {
        if (!tick.Labelled) {
            continue;
        }
        const std::string text = OverrideLabel ? OverrideLabel(tick.Value) : fmt::format("{}", tick.Value);
        Node label = Line(text).Bold().Centered().Named(tick.Name);
        if (tick.IsHighlight) {
            label.FontSize(kHighlightFontSize).Tint(Theme::TextOn(kHighlight));
            label = Column(label)
                        .Padding({Theme::kTightGap, Theme::kTightGap, 0, 0})
                        .Background(kHighlight)
                        .Radius(Theme::kSmallRadius)
                        .Named("backing");
            label.Pinned({0.5f, 0.5f}, {tick.X, -0.25f * h});
        } else {
            label.FontSize(MaxFontSize).Tint(TextColor);
            label.Get().GetOrAdd<LayoutElement>().SetIgnoreLayout(true);
            label.Get().RectTransform().Pin({0.5f, 0.5f}, {tick.X, -0.25f * h});
            // As wide as its digits, within the room between the ticks: a short number at an end of a scale of long
            // ones reaches no further beyond the slider than it reads.
            const float digits = MeasureOf(label.Get(), kHorizontal).Preferred;
            label.Get().RectTransform().SetSize({std::clamp(digits, 1.f, std::max(tick.LabelWidth, 1.f)), 0.7f * h});
        }
        label.AddTo(Owner());
    }
}

double SliderDouble::Value() const {
    return _slider->Value() * _scale;
}

double SliderDouble::MinValue() const {
    return _slider->Min() * _scale;
}

double SliderDouble::MaxValue() const {
    return _slider->Max() * _scale;
}

Slider& SliderDouble::Control() const {
    return *_slider;
}

void SliderDouble::SetValue(double value) {
    CheckAdjustScale(value);
    _slider->SetValue(static_cast<float>(value / _scale));
}

void SliderDouble::SetMaxValue(double value) {
    CheckAdjustScale(value);
    _slider->SetRange(_slider->Min(), static_cast<float>(value / _scale));
}

void SliderDouble::CheckAdjustScale(double value) {
    if (value > _scale * kLargestFloat) {
        ChangeScale(value / kLargestFloat * 2);
    }
}

void SliderDouble::ChangeScale(double newScale) {
    _changingValues = true;
    const std::unique_ptr<bool, void (*)(bool*)> release(&_changingValues, [](bool* flag) { *flag = false; });
    Slider& slider = *_slider;
    const auto rescaled = [&](float old) { return static_cast<float>(_scale * old / newScale); };
    const float value = rescaled(slider.Value());
    const float max = rescaled(slider.Max());
    const float min = rescaled(slider.Min());
    slider.SetRange(min, max);
    slider.SetValue(value);
    _scale = newScale;
}

void SliderDouble::OnValueChanged(std::function<void(double)> callback) {
    _slider->ValueChanged.Add([this, callback = std::move(callback)](float value) {
        if (!_changingValues) {
            callback(value * _scale);
        }
    });
}

void PmqExtenz::SetSliderTicks(Slider& slider, bool showTicks, int maxTicks, int alwaysShowTicksIfMaxValueIsLessThan,
                               std::function<std::string(int)> overrideLabelOpt, std::optional<Color> colourOpt,
                               std::optional<int> highlightNumberOpt) {
    Object& area = slider.Owner();
    SliderTickMarks* ticks = area.GetInChildren<SliderTickMarks>();
    if (!ticks) {
        if (!showTicks) {
            return;
        }
        Object& object = Object::CreateUi("SliderTicks", &area);
        object.SetSiblingIndex(0);
        object.Add<LayoutElement>().SetIgnoreLayout(true);
        object.RectTransform().SetAnchors({0, 0}, {1, 0});
        object.RectTransform().SetPivot({0.5f, 1});
        object.RectTransform().SetSizeDelta({0, SliderTickMarks::kHeight});
        object.RectTransform().SetAnchoredPosition({0, -2.2f});
        ticks = &object.Add<SliderTickMarks>();
        ticks->MaxTicks = maxTicks;
        ticks->AlwaysShowTicksIfMaxValueIsLessThan = alwaysShowTicksIfMaxValueIsLessThan;
        ticks->OverrideLabel = std::move(overrideLabelOpt);
        if (colourOpt) {
            ticks->TextColor = *colourOpt;
            ticks->SetColor(*colourOpt);
        }
    }
    ticks->SetActive(showTicks);
    if (showTicks) {
        ticks->Set(static_cast<int>(slider.Max()), highlightNumberOpt);
    }
}

void SetIntegerInput::Init(InputField& input) {
    input.SetContentType(ContentType::DecimalNumber);
}

}  // namespace quorvel
