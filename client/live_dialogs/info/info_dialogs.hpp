#pragma once

#include <memory>
#include <string>
#include <vector>

#include "client/ui/dialogs/dialog.hpp"
#include "shared/foundation/core/lifetime.hpp"

namespace quorvel {

class GamePlayer;
class GameStanding;
class LiveVM;
class VoteToEndVM;

/// How a player's income for the turn is made up, line by line, with the total in bold.
class IncomeBreakdownDialog final : public Dialog {
public:
    struct Entry {
        std::string Message;
        std::string Total;
        bool Bold = false;
    };

    IncomeBreakdownDialog(StackRef stack, const GamePlayer& player, const GameStanding& standing,
                          int armiesFromReinforcementCards, std::string instruction);

    engine::LabelRef InstructionLabel;
    engine::ObjectRef RowsContainer;
    const std::vector<Entry>& Lines() const { return _lines; }

private:
    void Build() override;

    std::string _instruction;
    std::vector<Entry> _lines;
};

/// The order in which players move in each turn, and how long each took over the first turn.
class ShowCycleDialog final : public Dialog {
public:
    static void Open(StackRef stack, LiveVM& root);

    struct Detail {
        std::string Name;
        std::string Text;
        std::string Tooltip;
    };
    /// The players who have begun and ended their first turn, fastest first.
    static std::vector<Detail> FirstTurnDetails(const LiveVM& root);

    ShowCycleDialog(StackRef stack, std::string cycle, std::vector<Detail> details);

    engine::LabelRef Label;
    engine::ObjectRef DetailsContainer;
    /// The help page on the order of moves.
    engine::ButtonRef HelpBtn;

private:
    void Build() override;

    std::string _cycle;
    std::vector<Detail> _details;
};

/// Who has voted to end the game, and the viewer's own vote. It follows the game's refreshes while it is open.
class VoteToEndDialog final : public Dialog {
public:
    static void Open(StackRef stack, LiveVM& root);

    VoteToEndDialog(StackRef stack, LiveVM& root);
    ~VoteToEndDialog() override;

    engine::LabelRef MainLabel;
    engine::ObjectRef VoteToEndButtonContainer;
    engine::ButtonRef VoteToEndButton;

    void SetStatusLabel(const std::string& label);
    void SetVoteButtonLabel(const std::optional<std::string>& label);

private:
    void Build() override;

    LiveVM& _root;
    std::unique_ptr<VoteToEndVM> _vm;
    Lifetime _lifetime;
};

}  // namespace quorvel
