/*
 * Takes the income calculation apart into label and value pairs once, in the constructor, so that
 * building the window only lays out text already held. Neither the player nor the standing is kept
 * as a member.
 */
#include "client/live/dialogs/income_breakdown_dialog.hpp"

#include "client/ui/screen_kit.hpp"
#include "shared/model/game/game_player.hpp"
#include "shared/model/income/player_income.hpp"

namespace quorvel {

using namespace engine;

IncomeBreakdownDialog::IncomeBreakdownDialog(StackRef stack, const GamePlayer& player, const GameStanding& standing,
                                             int armiesFromReinforcementCards, std::string instruction)
    : Dialog(stack), _instruction(std::move(instruction)) {
    // The lines and the total come from this one call, so both rest on the same standing and card
    // armies.
    const PlayerIncome income = player.IncomeWithExplanation(
        armiesFromReinforcementCards, standing, false, false,
        [this](const std::string& label, const std::string& value) { _lines.emplace_back(label, value); });
    _total = income.Total();
}

void IncomeBreakdownDialog::Build() {
    const Node lines = List();
    for (const auto& [label, value] : _lines) {
        // Labels and values are made literal, so markup characters in them show as plain text.
        Detail(RichTextUtility::Literal(label), RichTextUtility::Literal(value)).AddTo(lines.Get());
    }
    DialogWindow("Income", Paragraph(RichTextUtility::Literal(_instruction)), lines,
                 Detail("Total", std::to_string(_total)).Bold(), Actions(PrimaryButton("Done", [this] { Close(); })))
        .Width(420)
        .Named("IncomeBreakdownDialog");
}

}  // namespace quorvel
