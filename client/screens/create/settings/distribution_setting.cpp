#include "client/screens/create/settings/distribution_setting.hpp"

#include "client/ui/screen_kit.hpp"
#include "shared/foundation/core/assert.hpp"

namespace quorvel {

using namespace engine;

void DistributionSetting::Build() {
    Content(Column(Subheading("Distribution mode"), RadioGroup().As(RadioButtonsContainer)).Gap(Theme::kGapSmall));
}

DistributionIDType DistributionSetting::GetState() const {
    for (std::size_t i = 0; i < Buttons.size(); ++i) {
        if (Buttons[i] && Buttons[i]->IsOn()) {
            return _choices[i].first;
        }
    }
    Assert::Fail("None checked");
}

void DistributionSetting::SetState(DistributionIDType chosen, const Choices& choices) {
    _choices = choices;
    RadioButtonsContainer->DestroyChildren();
    Buttons.assign(choices.size(), {});
    for (std::size_t i = 0; i < choices.size(); ++i) {
        // The names and descriptions of a map's modes come from its author.
        RadioButton(Buttons[i], RichTextUtility::Literal(choices[i].second)).FontSize(14).AddTo(*RadioButtonsContainer);
        Buttons[i]->SetIsOnSilently(choices[i].first == chosen);
    }
}

}  // namespace quorvel
