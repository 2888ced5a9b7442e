#pragma once

#include <functional>
#include <string>
#include <vector>

#include "client/ui/dialogs/dialog.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/model/game/game_color.hpp"

namespace quorvel {

/// Asks which of the colours the player wants. Cancel closes it without an answer.
class PromptForColor final : public Dialog {
public:
    PromptForColor(StackRef stack, std::vector<GameColor> colors, std::string header,
                   std::function<void(GameColor)> chosen);

    engine::LabelRef HeaderLabel;
    engine::ObjectRef ColorsContainer;
    engine::ButtonRef CancelBtn;

private:
    void Build() override;

    std::vector<GameColor> _colors;
    std::string _header;
    std::function<void(GameColor)> _chosen;
};

/// Asks which of the teams the player joins; OK without a choice says so and stays.
class PromptForTeam final : public Dialog {
public:
    PromptForTeam(StackRef stack, std::vector<TeamIDType> teams, std::function<void(TeamIDType)> chosen);

    engine::LabelRef HeaderLabel;
    engine::ObjectRef TeamsContainer;
    engine::ButtonRef OkayBtn, CancelBtn;

    void OkayClicked();
    TeamIDType SelectedTeam() const { return _selectedTeam; }

private:
    void Build() override;

    std::vector<TeamIDType> _teams;
    std::function<void(TeamIDType)> _chosen;
    TeamIDType _selectedTeam;
};

}  // namespace quorvel
