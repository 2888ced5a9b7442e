#include "engine/controls/toggle.hpp"

#include <algorithm>

#include "engine/canvas/label.hpp"
#include "engine/text/icons.hpp"
#include "engine/ui/theme.hpp"

namespace quorvel::engine {
namespace {

constexpr float kMarkSize = 20;
const Vector2 kSwitchSize{40, 22};

PanelStyle MarkStyle(const Toggle& toggle, bool filled, float radius) {
    if (filled) {
        const Color veil = toggle.IsPressed() ? kBlack : kWhite;
        return {.Fill = Lerp(Theme::kAccent, veil, toggle.IsHovered() || toggle.IsPressed() ? 0.2f : 0),
                .Radius = radius};
    }
    const Color border = toggle.IsPressed()   ? Theme::kAccent
                         : toggle.IsHovered() ? Theme::kStrongText
                                              : Theme::kMutedText;
    return {.Fill = Theme::kSunken, .Radius = radius, .BorderWidth = 1.5f, .BorderColor = border};
}

void DrawDot(DrawList& list, Vector2 center, float diameter, const Color& color) {
    list.DrawPanel(Rect::FromCenter(center, Vector2(diameter)), {.Fill = color, .Radius = Theme::kPillRadius});
}

}  // namespace

std::vector<Toggle*> ToggleGroup::Toggles() const {
    auto toggles = Owner().GetAllInChildren<Toggle>();
    for (const auto& toggle : _invited) {
        if (toggle && std::ranges::find(toggles, toggle.Get()) == toggles.end()) {
            toggles.push_back(toggle.Get());
        }
    }
    std::erase_if(toggles, [this](const Toggle* toggle) { return toggle->Group() != this; });
    return toggles;
}

Toggle* ToggleGroup::ActiveToggle() const {
    const auto toggles = Toggles();
    const auto active = std::ranges::find_if(toggles, &Toggle::IsOn);
    return active == toggles.end() ? nullptr : *active;
}

const std::string& Toggle::Text() const {
    return Owner().RequireInChildren<Label>().Text();
}

void Toggle::SetText(std::string text) {
    Owner().RequireInChildren<Label>().SetText(std::move(text));
}

ToggleGroup* Toggle::Group() const {
    return _group || _kind != ToggleKind::Radio ? _group.Get() : Owner().GetInParents<ToggleGroup>();
}

void Toggle::SetGroup(ToggleGroup* group) {
    _group = group;
    if (group) {
        std::erase_if(group->_invited, [this](const Handle<Toggle>& toggle) { return !toggle || toggle == this; });
        group->_invited.emplace_back(this);
    }
}

void Toggle::Activate() {
    const ToggleGroup* group = Group();
    const bool staysOn = _on && (group ? !group->AllowSwitchOff : _kind == ToggleKind::Radio);
    if (!staysOn && MayAct()) {
        SetIsOn(!_on);
    }
}

void Toggle::Set(bool on, bool notify) {
    SetIndeterminate(false);
    if (!ChangeLook(_on, on)) {
        return;
    }
    if (const ToggleGroup* group = on ? Group() : nullptr) {
        for (Toggle* other : group->Toggles()) {
            if (other != this) {
                other->Set(false, notify);
            }
        }
    }
    if (notify) {
        ValueChanged.Raise(on);
    }
}

std::optional<SizeRequest> ToggleMark::Measure(Axis axis) const {
    const auto* toggle = Owner().GetInParents<Toggle>();
    const float size = toggle && toggle->Kind() == ToggleKind::Switch ? kSwitchSize[axis] : kMarkSize;
    return SizeRequest{size, size, 0, size};
}

void ToggleMark::Paint(DrawList& list) const {
    const auto* toggle = Owner().GetInParents<Toggle>();
    if (!toggle) {
        return;
    }
    const Rect rect = RectTransform().LocalRect();
    const bool filled = toggle->IsOn() || toggle->IsIndeterminate();
    const float radius = toggle->Kind() == ToggleKind::CheckBox ? Theme::kSmallRadius + 1 : Theme::kPillRadius;
    list.DrawPanel(rect, MarkStyle(*toggle, filled, radius));

    if (toggle->Kind() == ToggleKind::Switch) {
        const float side = toggle->IsIndeterminate() ? 0.f : toggle->IsOn() ? 1.f : -1.f;
        DrawDot(list, rect.Center() + Vector2(side * (rect.Width - rect.Height) / 2, 0), filled ? 16 : 12,
                filled ? Theme::kOnAccent : Theme::kMutedText);
    } else if (filled && toggle->Kind() == ToggleKind::Radio) {
        DrawDot(list, rect.Center(), 8, Theme::kOnAccent);
    } else if (filled) {
        DrawIcon(list, toggle->IsIndeterminate() ? "remove" : "check", rect.Expanded(-1), Theme::kOnAccent);
    }
    if (toggle->ShowsFocus()) {
        DrawFocusRing(list, rect.Expanded(3), radius + 3);
    }
}

}  // namespace quorvel::engine
