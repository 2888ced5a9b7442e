/*
 * Builds the text that explains an order in more depth. OrderTooltip switches on the order's kind
 * and hands it to the builder for that kind, while kinds without one fall back to the bare player
 * line. The text for an attack or transfer is stacked in layers: the outcome if there is a result,
 * then the lines that depend on settings and teams, then the player. An empty optional means that
 * there is nothing to say.
 */
#include "shared/viewmodels/live/orders_list/order_tooltips.hpp"

#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/joins.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/text/phrases.hpp"
#include "shared/model/game/game_texts.hpp"
#include "shared/model/orders/all_orders.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/viewmodels/live/game_links.hpp"
#include "shared/viewmodels/live/visuals/event_visuals.hpp"
#include "shared/viewmodels/live/visuals/placement_visuals.hpp"

namespace quorvel {
namespace {

/// Nothing for the viewer's own orders, and for those whose player is hidden by the fog.
std::optional<std::string> PlayerLine(const GameLinks& links, const GameOrder& order) {
    // Neutral is settled before the lookup, so its line does not depend on whether Players has an
    // entry for it.
    if (order.PlayerID == TerritoryStanding::NeutralPlayerID) {
        return "Player: Neutral";
    }
    if (links.IsUs(order.PlayerID) || !links.GameDetails().Players.contains(order.PlayerID)) {
        return std::nullopt;
    }
    return "Player: " + links.PlayerName(order.PlayerID);
}

/// "3 attacking armies"
std::string CountText(const Armies& armies, std::string_view adjective = {}) {
    return fmt::format("{} {}{}{}", armies.Fogged() ? "(fog)" : std::to_string(armies.NumArmies()), adjective,
                       adjective.empty() ? "" : " ", armies.NumArmies() == 1 ? "army" : "armies");
}

std::string DeathsLine(const Armies& killed, std::string_view side) {
    // The special unit part appears only for a count above 0, so two plain armies lost by the
    // attacker give "2 attacking armies died."
    const auto units = std::ssize(killed.SpecialUnits());
    return CountText(killed, side) + (units > 0 ? " and " + SharedUtility::FormatWithNoun(units, "special unit") : "") +
           " died.\n";
}

std::string LuckLine(std::string_view side, std::optional<float> luck) {
    // A missing luck value gives an empty string, so the whole line vanishes instead of showing a
    // zero.
    return luck ? fmt::format("{} luck: {}\n", side, ZkUtility::FormatFloat(*luck, 2)) : "";
}

std::string OutcomeText(const GameOrderAttackTransferResult& result) {
    // Tested before IsAttack, so a nullified order reports no armies, deaths or luck.
    if (result.IsNullified()) {
        return "Order could not be executed";
    }
    if (!result.IsAttack) {
        return "Successfully transferred " + CountText(result.ActualArmies) + ".";
    }
    std::string text = "Attacked with " + CountText(result.ActualArmies) + ".\n" +
                       DeathsLine(result.AttackingArmiesKilled, "attacking") +
                       DeathsLine(result.DefendingArmiesKilled, "defending") + LuckLine("Offense", result.OffenseLuck) +
                       LuckLine("Defense", result.DefenseLuck);
    // Only the values are used: entries of 3 and 5 give two damage lines, and neither says which
    // unit was hit.
    for (const int damage : Values(result.DamageToSpecialUnits)) {
        text += fmt::format("Special unit took {} damage\n", damage);
    }
    return text;
}

std::string BuildAttackToolTip(const GameLinks& links, const GameOrderAttackTransfer& order) {
    std::string text;
    // Without a result, both the outcome and the original numbers are left out. With one, the
    // armies first ordered are shown after those that really went, since the two can differ.
    if (const auto* result = order.Result()) {
        text += OutcomeText(*result) + "\nOriginal order sent " +
                order.NumArmies.FormatArmies(false, order.ByPercent, links.PlayerNames(), order.PlayerID);
    }
    // The mode is worth a line only where the settings offer a choice other than attack or
    // transfer.
    if (links.Settings->AllowTransferOnly || links.Settings->AllowAttackOnly) {
        text += "\nMode: " + ZkUtility::ToFriendlyStringAttackTransfer(order.AttackTransfer);
    }
    const GamePlayer* player = SharedUtility::GetValueOrNull(links.GameDetails().Players, order.PlayerID);
    // The null test must come first: a player missing from Players has no Team to read, and gets
    // no teammates line.
    if (player && player->Team != NoTeam) {
        text += "\nAttack Teammates: " + SharedUtility::TextOf(order.AttackTeammates);
    }
    if (const auto line = PlayerLine(links, order)) {
        text += "\n" + *line;
    }
    return text;
}

std::optional<std::string> CustomOrderToolTip(const GameLinks& links, const GameOrderCustom& order) {
    // A cost that is absent and a cost with no entries are treated alike, leaving the player line
    // alone.
    if (!order.CostOpt || order.CostOpt->empty()) {
        return PlayerLine(links, order);
    }
    std::vector<std::string> costs;
    for (const auto& [resource, amount] : *order.CostOpt) {
        costs.push_back(fmt::format("{} {}", amount, EnumName(resource)));
    }
    return PlayerLine(links, order).value_or("") + "\n" + SharedUtility::AppendInEnglish(costs);
}

}  // namespace

std::optional<std::string> OrderTooltip(const GameLinks& links, const GameOrder& order) {
    switch (order.Kind()) {
        using enum OrderKind;
        // A pick has no tooltip at all, not even the player line that the default case would give.
        case Pick: return std::nullopt;
        case ActiveCardWoreOff: return "The card that was played on one of the previous turns is no longer active.";
        case AttackTransfer: return BuildAttackToolTip(links, order.As<GameOrderAttackTransfer>());
        case Event: return EventVisual::Tooltip(links, order.As<GameOrderEvent>());
        case Deploy: return DeployVisual::Tooltip(links, order.As<GameOrderDeploy>());
        case Custom: return CustomOrderToolTip(links, order.As<GameOrderCustom>());
        default: return PlayerLine(links, order);
    }
}

}  // namespace quorvel
