#pragma once

#include <string>

#include "client/ui/dialogs/dialog.hpp"

namespace quorvel {

class LiveVM;
class PlayersSummaryPlayerVM;

/// One player's row: colour, level, clan, name and marks, the status and income, and whether a surrender or a vote
/// to end waits. It follows its view-model while it is shown; a tap opens the player's popup.
class PlayersSummaryPlayer final : public engine::View {
public:
    PlayersSummaryPlayer(StackRef stack, LiveVM& root, PlayersSummaryPlayerVM& vm);

    engine::PanelRef ColorRect;
    engine::ObjectRef PlayerContainer;
    engine::LabelRef LevelLabel;
    engine::ObjectRef DiplomacyIcon;
    engine::ObjectRef VacationIcon;
    engine::LabelRef PlayerNameLabel;
    engine::ObjectRef BlacklistIcon;
    engine::LabelRef StatusLabel;
    engine::ObjectRef PendingSurrenderLabel;
    engine::ObjectRef VotedToEndTheGameLabel;
    /// The count of unread private messages from the player, while there are some.
    engine::ObjectRef FlashingPMNotification;
    engine::LabelRef FlashingPMNumber;
    engine::ButtonRef RowBtn;

    PlayersSummaryPlayerVM& VM() const { return _vm; }
    /// The caption of the popup's surrender button, or empty when it has none.
    const std::optional<std::string>& SurrenderButtonTextOpt() const;

private:
    void Build() override;
    void Subscribe();
    void SetPlayerName(const std::string& name);
    void SetLevel(int level);
    void SetInfoLabel();
    void SetVacation(const std::optional<std::string>& tooltip);
    void SetDiplomacyImage(const std::optional<std::string>& tooltip);
    void SetFlashingPMNotification(int unread);
    void Clicked();

    StackRef _stack;
    LiveVM& _root;
    PlayersSummaryPlayerVM& _vm;
};

}  // namespace quorvel
