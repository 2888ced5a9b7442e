#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/ui/view.hpp"
#include "shared/viewmodels/facades/scene_stack_vm.hpp"

namespace quorvel {

class CardSettingsVM;
class GenericCardSettingsVM;
class PanelSlideAnimation;
class TweenRunnerZk;

/// A number box that gives back exactly the value it was filled with for as long as nobody edits it, so that a
/// page submitted as it opened writes back what it read, not its rounding.
struct KeptNumberBox {
    engine::SliderRef Slider;
    engine::InputFieldRef Box;
    std::optional<std::pair<double, std::string>> Shown;

    void Set(double value, int decimals);
    std::optional<double> Read() const;
    std::optional<int> ReadWhole() const;
};

/// One kind of card on the cards page: whether it is in the game, and its numbers in a panel that opens.
class CardSettings final : public engine::View {
public:
    CardSettings(StackRef stack, CardSettingsVM& vm);
    ~CardSettings() override;

    engine::ToggleRef Check;
    engine::ImageRef CardImage;
    engine::ButtonRef CustomizeBtn;
    /// A chevron that points down while the numbers are folded away and up while they show.
    engine::IconRef CustomizeBtnImage;
    engine::ButtonRef WikiBtn;
    engine::Handle<PanelSlideAnimation> CustomizeSlideAnimation;
    KeptNumberBox NumPieces;
    KeptNumberBox Weight;
    KeptNumberBox MinPieces;
    KeptNumberBox InitialPieces;
    engine::ObjectRef ReinforcementContainer;
    engine::ToggleRef ReinforcementFixedToggle;
    engine::ToggleRef ReinforcementProgressiveByTerritoriesToggle;
    engine::ToggleRef ReinforcementProgressiveByTurnsToggle;
    KeptNumberBox ReinforcementFixed;
    KeptNumberBox ReinforcementByTerritories;
    KeptNumberBox ReinforcementByTurns;
    engine::ObjectRef DurationRow;
    KeptNumberBox Duration;
    engine::ObjectRef SpyOnNeutralRow;
    engine::ToggleRef SpyOnNeutralToggle;
    engine::ObjectRef MultiplierRow;
    KeptNumberBox Multiplier;

    /// Whether every box holds the kind of number it needs; the first that does not is named in a popup.
    bool Validate(StackRef stack, bool showAlerts) const;

private:
    void Build() override;
    void MakeSpecificVM();
    void ExpandCustomize(bool expand, bool animate);
    KeptNumberBox& SelectedPercentage();

    StackRef _stack;
    CardSettingsVM& _vm;
    std::unique_ptr<GenericCardSettingsVM> _specificVM;
    bool _firstSetComplete = false;
    bool _isExpanded = false;
    std::unique_ptr<TweenRunnerZk> _carrotRotationTween;
};

}  // namespace quorvel
