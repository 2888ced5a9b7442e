#pragma once

#include <functional>
#include <optional>
#include <string>

#include "client/ui/dialogs/dialog.hpp"

namespace quorvel {

class GameTemplate;

/// No teams, a number of fixed teams, or random teams of a size. Writes the choice into the template only on OK.
class ConfigureTeamsDialog final : public Dialog {
public:
    /// With a reason given, fixed teams cannot be chosen and the reason says why.
    ConfigureTeamsDialog(StackRef stack, GameTemplate& settings, bool canUseRandomTeams,
                         std::optional<std::string> cantUseFixedTeamsReasonOpt, std::function<void()> finished);

    engine::ButtonRef CancelBtn;
    engine::ButtonRef OkayBtn;
    engine::ButtonRef WikiBtn;
    engine::ToggleRef NoTeamsToggle;
    engine::ToggleRef FixedTeamsToggle;
    engine::ToggleRef RandomTeamsToggle;
    engine::ObjectRef FixedTeamsDetails;
    engine::SliderRef FixedSlider;
    engine::InputFieldRef FixedBox;
    engine::ObjectRef RandomTeamsDetails;
    engine::SliderRef RandomSlider;
    engine::InputFieldRef RandomBox;

    void OkayClicked();

private:
    void Build() override;
    void ToggleChanged();

    GameTemplate& _settings;
    bool _canUseRandomTeams;
    std::optional<std::string> _cantUseFixedTeamsReasonOpt;
    std::function<void()> _finished;
};

}  // namespace quorvel
