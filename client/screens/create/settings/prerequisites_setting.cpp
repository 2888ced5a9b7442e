/*
 * Edits the conditions for taking an open seat as three rows that share one code path. Each
 * Condition in _rows points at the public controls of its row, so Build, GetState and SetState
 * loop over the rows instead of naming controls. Build creates the controls and then gives the
 * view model callbacks for reading and filling them. SetState remembers the record behind each
 * row, and GetState hands that same record back while the text is unchanged.
 */
#include "client/screens/create/settings/prerequisites_setting.hpp"

#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/text.hpp"
#include "engine/canvas/canvas.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/viewmodels/create/settings_pages/special_settings.hpp"

namespace quorvel {

using namespace engine;

using Kind = OpenSeatPrerequisiteEnum;
using Bounds = OpenSeatPrerequisiteTypeEnum;

// The rows hold addresses of this object's own members, so a copy or a move would leave them
// pointing at the old object. Build picks its labels by index, so the order here must match the
// order there.
PrerequisitesSetting::PrerequisitesSetting(StackRef stack, PrerequisitesSettingVM& vm)
    : SettingControl(std::move(stack), "Open Seat Prerequisites"),
      VM(vm),
      _rows{Condition{Kind::Level, Bounds::MinMax, 10, &LevelToggle, &LevelContainer, &LevelBox, &LevelSlider},
            Condition{Kind::BootPercentage, Bounds::Max, 15, &BootPercentageToggle, &BootPercentageContainer,
                      &BootPercentageBox, &BootPercentageSlider},
            Condition{Kind::Ranked1v1WinPercent, Bounds::Min, 40, &Ranked1v1WinPercentToggle,
                      &Ranked1v1WinPercentContainer, &Ranked1v1WinPercentBox, &Ranked1v1WinPercentSlider}} {}

// MinMax rows are captioned "At least" as well, because GetState puts their number in the first
// bound and leaves the second empty.
Node PrerequisitesSetting::RowNode(Condition& row, std::string label, int maximum) {
    const char* bound = row.Bounds == Bounds::Max ? "At most" : "At least";
    return Column(CheckBox(*row.Toggle, std::move(label)),
                  Row(Caption(bound).Width(Theme::kFigureWidth), SliderBar(*row.Slider, 0, maximum, row.Default).Grow(),
                      NumberField(*row.Box))
                      .Gap(Theme::kItemGap)
                      .Padding(Insets{.Left = Theme::kSectionGap})
                      .With<CanvasGroup>()
                      .As(*row.Container))
        .Gap(Theme::kTightGap);
}

void PrerequisitesSetting::Build() {
    Content(Column(Row(Subheading("Who may take an open seat").Grow(), WikiButton()).Gap(Theme::kItemGap),
                   Caption("Players who do not meet these cannot join the game's open seats."),
                   RowNode(_rows[0], "Player's level", 100),
                   RowNode(_rows[1], "Percentage of the time that the player gets booted", 100),
                   RowNode(_rows[2], "Percentage of the time that the player wins in ranked 1v1 games", 100))
                .Gap(Theme::kItemGap));
    WireWikiButton();
    // This must follow Content, which fills the toggles, boxes, sliders and containers that the
    // rows point to.
    for (Condition& row : _rows) {
        (*row.Box)->SetText(std::to_string(row.Default));
        Utility::LinkSliderAndTextBox(**row.Slider, **row.Box);
        (*row.Toggle)->ValueChanged.Add([container = *row.Container](bool on) {
            if (container) {
                ShowUsable(*container, on);
            }
        });
        ShowUsable(**row.Container, false);
    }
    // The callbacks capture this and use the controls, so they are handed over only once
    // everything is built, and must not be called after this setting is gone.
    VM.InitVMI([this] { return GetState(); },
               [this](const std::vector<OpenSeatPrerequisite>& prerequisites) { SetState(prerequisites); },
               [](bool) { return true; });
}

// The container stays active; only its opacity and its response to input change.
void PrerequisitesSetting::ShowUsable(Object& container, bool on) {
    auto& group = container.GetOrAdd<CanvasGroup>();
    group.SetAlpha(on ? 1 : 0);
    group.SetInteractable(on);
}

std::vector<OpenSeatPrerequisite> PrerequisitesSetting::GetState() const {
    std::vector<OpenSeatPrerequisite> list;
    for (const Condition& row : _rows) {
        if (!(*row.Toggle)->IsOn()) {
            continue;
        }
        const std::string& text = (*row.Box)->Text();
        // A row left as it was shown keeps its record, whichever of its bounds it had.
        if (row.Shown && text == row.ShownText) {
            list.push_back(*row.Shown);
            continue;
        }
        const int value = SharedUtility::ParseOrZero(text);
        // An edited row is written with the row's own bound. If the boot row was filled from a Min
        // record of 30, it returns that record while the box says 30, but Max 35 once 35 is typed.
        switch (row.Bounds) {
            case Bounds::Min: list.push_back(OpenSeatPrerequisite::Min(row.Kind, value)); break;
            case Bounds::Max: list.push_back(OpenSeatPrerequisite::Max(row.Kind, value)); break;
            default: list.push_back(OpenSeatPrerequisite::MinMax(row.Kind, value, std::nullopt)); break;
        }
    }
    return list;
}

void PrerequisitesSetting::SetState(const std::vector<OpenSeatPrerequisite>& prerequisites) {
    for (Condition& row : _rows) {
        const auto found = std::ranges::find(prerequisites, row.Kind, &OpenSeatPrerequisite::PrerequisiteID);
        const bool has = found != prerequisites.end();
        std::string text = std::to_string(row.Default);
        if (has) {
            // The box has room for one number, so a MinMax record shows its minimum if it has one:
            // 20 to 50 shows 20, and a maximum of 50 alone shows 50. A record without the bound in
            // question leaves the box blank.
            const std::optional<int> shown = found->Kind == Bounds::Max   ? found->Maximum
                                             : found->Kind == Bounds::Min ? found->Minimum
                                             : found->Minimum             ? found->Minimum
                                                                          : found->Maximum;
            text = shown ? std::to_string(*shown) : "";
        }
        (*row.Toggle)->SetIsOn(has);
        // Called directly, so that the row is right even if SetIsOn changes nothing and no event
        // follows.
        ShowUsable(**row.Container, has);
        (*row.Box)->SetText(text);
        (*row.Box)->SetTextSilently(text);
        // Clearing the record when there is none keeps GetState from returning one left over from
        // an earlier fill.
        row.Shown = has ? std::optional(*found) : std::nullopt;
        row.ShownText = std::move(text);
    }
}

}  // namespace quorvel
