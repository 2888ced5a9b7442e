#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "client/ui/dialogs/dialog.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/model/game/game_color.hpp"

namespace quorvel {

class LiveVM;
class MiniProfileVM;
class NudgeBootPlayerVM;
class PlayerPopupVM;
class PlayersSummaryPlayer;

/// What can be done about one player of the open game, and what is known of them. At most one is open.
class PlayerPopup final : public Dialog {
public:
    /// Stores a player's colour on this device for the game. The game's screen fills it.
    static std::function<void(GameIDType, PlayerIDType, GameColor)>& SaveLocalColor();

    /// Next to the row, closing the popup that was open before.
    static PlayerPopup& Open(StackRef stack, LiveVM& root, PlayersSummaryPlayer& row);

    PlayerPopup(StackRef stack, LiveVM& root, PlayersSummaryPlayer& row);
    ~PlayerPopup() override;

    engine::ImageRef Image;
    engine::ObjectRef PlayerNameContainer;
    engine::LabelRef TaglineLabel;
    engine::ButtonRef ViewFullProfileBtn, ReportBtn, NudgeBtn, BootBtn, SpeedBtn, ViewTeammateOrdersBtn, ChangeColorBtn,
        IncomeBreakdownBtn, SurrenderBtn, SurrenderDetailsBtn, PrivateMessageBtn;
    engine::ObjectRef SurrenderDetailsContainer;
    engine::LabelRef SurrenderDetailsLabel;
    engine::ImageRef FlagImage;

    const PlayerPopupVM& VM() const { return *_vm; }
    NudgeBootPlayerVM* NudgeBootVMPlayerOpt() const;
    /// Shows what the profile and the game hold now.
    void Msg_LiveRefresh();
    /// Shows the player in that colour on this device, from now on in this game.
    static void ChangePlayersColor(LiveVM& root, PlayerIDType playerID, GameColor color);

    /// Longer surrender details open in a dialog of their own.
    static constexpr int kSurrenderDetailsInline = 40;

private:
    void Build() override;
    void WireButtons();
    void OpenNudgeDialog();
    void OpenBootDialog();
    void OpenMoveSpeedDialog();
    void OpenColorPrompt();
    void OpenIncomeBreakdown();

    LiveVM& _root;
    engine::Handle<PlayersSummaryPlayer> _psp;
    const PlayerIDType _playerID;
    std::unique_ptr<PlayerPopupVM> _vm;
    std::unique_ptr<MiniProfileVM> _miniVM;
    std::optional<std::string> _surrenderDetails;
};

/// Picks the words of a nudge to a slow player.
class NudgeDialog final : public Dialog {
public:
    NudgeDialog(StackRef stack, LiveVM& root, PlayerIDType playerID, std::function<void()> nudged);

    engine::ObjectRef OptionsContainer;

private:
    void Build() override;

    LiveVM& _root;
    PlayerIDType _playerID;
    std::function<void()> _nudged;
};

/// Boots a player who has kept the game waiting too long. It follows the game's refreshes.
class BootDialog final : public Dialog {
public:
    BootDialog(StackRef stack, LiveVM& root, PlayerIDType playerID);

    engine::LabelRef PlayerLabel, InstructionLabel, DirectBootLabel;
    engine::ButtonRef DirectBootBtn;

    void Msg_LiveRefresh();

private:
    void Build() override;
    NudgeBootPlayerVM* VM() const;

    LiveVM& _root;
    PlayerIDType _playerID;
};

/// How fast a player has been taking their turns.
class MoveSpeedDialog final : public Dialog {
public:
    MoveSpeedDialog(StackRef stack, std::string text) : Dialog(stack), _text(std::move(text)) {}

    engine::LabelRef Label;

private:
    void Build() override;

    std::string _text;
};

}  // namespace quorvel
