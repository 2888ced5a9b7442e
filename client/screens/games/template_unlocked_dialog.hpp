#pragma once

#include <vector>

#include "client/ui/dialogs/dialog.hpp"
#include "shared/model/settings/game_template_info.hpp"

namespace quorvel {

/// Tells the player which quick-match templates a level-up has just unlocked, each with its map and icons.
class TemplateUnlockedDialog final : public Dialog {
public:
    TemplateUnlockedDialog(StackRef stack, std::vector<GameTemplateInfo> templates);

    engine::LabelRef HeaderLabel;
    engine::ObjectRef TemplatesContainer;

    /// "You've unlocked a new quickmatch template!", "You've unlocked 3 new quickmatch templates!".
    static std::string HeaderText(std::size_t count);

private:
    void Build() override;

    std::vector<GameTemplateInfo> _templates;
};

}  // namespace quorvel
