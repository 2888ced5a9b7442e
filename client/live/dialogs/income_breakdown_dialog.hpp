/*
 * Declares a dialog that holds an income as finished text and a sum, a snapshot that does not
 * follow later changes to the standing.
 */
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "client/ui/dialogs/dialog.hpp"

namespace quorvel {

class GameStanding;
struct GamePlayer;

/// Where a player's income comes from, line by line.
class IncomeBreakdownDialog final : public Dialog {
public:
    IncomeBreakdownDialog(StackRef stack, const GamePlayer& player, const GameStanding& standing,
                          int armiesFromReinforcementCards, std::string instruction);

private:
    void Build() override;

    std::string _instruction;
    // Label first, then value, in the order the calculation reported them.
    std::vector<std::pair<std::string, std::string>> _lines;
    int _total = 0;
};

}  // namespace quorvel
