#pragma once

#include <functional>
#include <optional>
#include <string>

#include "client/ui/dialogs/dialog.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/model/game/game_color.hpp"
#include "shared/model/templates/single_player_level_data.hpp"

namespace quorvel {

class GameTemplate;
class PromptFromList;

/// What one slot of a level is dressed with: an AI's name and colour, and the card pieces it starts with. Nothing
/// reaches the template before Submit.
class LevelDataDialog final : public Dialog {
public:
    static constexpr int kMostInitialPieces = 1000;

    /// The template must hold a level's data.
    LevelDataDialog(StackRef stack, SlotType slot, bool isHuman, GameTemplate& settings);

    engine::LabelRef HeaderLabel;
    engine::ButtonRef SubmitBtn;
    engine::InputFieldRef NameBox;
    engine::ObjectRef ColorContainer;
    engine::PanelRef ColorRect;
    engine::LabelRef ColorLabel;
    engine::ButtonRef ChangeColorBtn;
    engine::LabelRef CardModsLabel;
    engine::ButtonRef ChangeCardModsBtn;

    /// "No action", or a line for each card whose pieces change.
    static std::string CardSummary(const std::optional<SinglePlayerLevelCardModification>& mods);

    void ChangeColorClicked();
    void ChangeCardModsClicked();
    void SaveClicked();

private:
    void Build() override;
    void Refresh();

    SlotType _slot;
    bool _isHuman;
    GameTemplate& _settings;
    std::optional<GameColor> _colorOpt;
    std::optional<SinglePlayerLevelCardModification> _cardModsOpt;
    engine::Handle<PromptFromList> _changeColorDlg;
};

/// The pieces of each card that a slot gains or loses as the level begins.
class LevelDataCardModsDialog final : public Dialog {
public:
    LevelDataCardModsDialog(StackRef stack, std::optional<SinglePlayerLevelCardModification> cardModsOpt,
                            std::function<void(SinglePlayerLevelCardModification)> submit);

    engine::ButtonRef SubmitBtn;
    engine::ObjectRef MainContainer;
    std::vector<engine::InputFieldRef> Boxes;

private:
    void Build() override;

    std::optional<SinglePlayerLevelCardModification> _cardModsOpt;
    std::function<void(SinglePlayerLevelCardModification)> _submit;
};

}  // namespace quorvel
