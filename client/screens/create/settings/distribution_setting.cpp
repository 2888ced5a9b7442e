#include "client/screens/create/settings/distribution_setting.hpp"

#include "client/screens/common/map_thumbnail.hpp"
#include "client/ui/animation/panel_animations.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/text.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/viewmodels/caches/map_details_cache.hpp"

namespace quorvel {

using namespace engine;

namespace {

/// The pictures of distribution modes are 500 by 300.
constexpr float kDistributionPictureAspect = 500.f / 300.f;

}  // namespace

void DistributionSetting::Build() {
    Content(Column(Subheading("Distribution mode"),
                   Split(RadioGroup().As(RadioButtonsContainer),
                         Picture(Image).Aspect(kDistributionPictureAspect).Radius(Theme::kControlRadius)))
                .Gap(Theme::kItemGap));
    Image->Owner().SetActive(false);
}

void DistributionSetting::ShowPicture(DistributionIDType mode) {
    _picture.Reset();
    if (!_map) {
        Image->Owner().SetActive(false);
        return;
    }
    FetchDistributionPicture(*_map, mode, _picture.Bind(Bind([this](std::shared_ptr<const engine::Texture> picture) {
        Image->Owner().SetActive(picture != nullptr);
        if (picture) {
            Image->SetTexture(std::move(picture));
        }
    })));
}

DistributionIDType DistributionSetting::GetState() const {
    for (std::size_t i = 0; i < Buttons.size(); ++i) {
        if (Buttons[i] && Buttons[i]->IsOn()) {
            return _choices[i].first;
        }
    }
    Assert::Fail("None checked");
}

void DistributionSetting::SetState(DistributionIDType chosen, const Choices& choices, const MapDetails& map) {
    _choices = choices;
    _map = MapDetailsCacheManager::TryGetSynchronous(map.ID);
    RadioButtonsContainer->DestroyChildren();
    Buttons.assign(choices.size(), {});
    for (std::size_t i = 0; i < choices.size(); ++i) {
        // The names and descriptions of a map's modes come from its author.
        RadioButton(Buttons[i], RichTextUtility::Literal(choices[i].second))
            .FontSize(Theme::kButtonType.Size)
            .AddTo(*RadioButtonsContainer);
        Buttons[i]->SetIsOnSilently(choices[i].first == chosen);
        Buttons[i]->ValueChanged.Add([this, mode = choices[i].first](bool on) {
            if (on) {
                ShowPicture(mode);
            }
        });
    }
    ShowPicture(chosen);
}

void WastelandSetting::Build() {
    const auto row = [](std::string name, SliderRef& slider, InputFieldRef& box, int min, int max) {
        return FormRow(std::move(name),
                       Row(SliderBar(slider, min, max, min).Grow(), NumberField(box)).Gap(Theme::kItemGap));
    };
    Content(
        Column(CheckBox(Check, "Add wastelands", "Neutral territories with many armies, placed at random"),
               SlidingPanel(Slide, Column(row("Number of wastelands", WastelandCountSlider, WastelandCountBox, 1, 20),
                                          row("Armies on each", WastelandSizeSlider, WastelandSizeBox, 1, 200))
                                       .Gap(Theme::kItemGap)
                                       .Padding(Insets{.Left = Theme::kSectionGap})))
            .Gap(Theme::kItemGap));
    Utility::LinkSliderAndTextBox(*WastelandCountSlider, *WastelandCountBox);
    Utility::LinkSliderAndTextBox(*WastelandSizeSlider, *WastelandSizeBox);
    Check->ValueChanged.Add([this](bool on) { Slide->ExpandOrCollapse(on); });
}

int WastelandSetting::GetNumWastelands() const {
    return Check->IsOn() ? SharedUtility::ParseOrZero(WastelandCountBox->Text()) : 0;
}

int WastelandSetting::GetWastelandSize() const {
    return Check->IsOn() ? SharedUtility::ParseOrZero(WastelandSizeBox->Text()) : _sizeWhileOff;
}

void WastelandSetting::SetNumAndSize(int number, int size) {
    Check->SetIsOn(number > 0);
    Slide->ExpandOrCollapse(number > 0, false);
    _sizeWhileOff = size;
    const bool shown = number >= 1;
    WastelandCountBox->SetText(std::to_string(shown ? number : kDefaultNumber));
    WastelandSizeBox->SetText(std::to_string(shown ? size : kDefaultSize));
    // The sliders' ranges may not reach the stored numbers; the boxes keep them.
    WastelandCountBox->SetTextSilently(std::to_string(shown ? number : kDefaultNumber));
    WastelandSizeBox->SetTextSilently(std::to_string(shown ? size : kDefaultSize));
}

}  // namespace quorvel
