/*
 * Builds the texts of the statistics search: one sentence of totals for the whole map, and the
 * rows that match what was typed. Both functions walk the map's bonuses but take each value from
 * the game, so one map can give different numbers in different games. Nothing is kept between
 * calls.
 */
#include "client/live_dialogs/statistics/statistics_search.hpp"

#include <cstdlib>

#include <fmt/format.h>

#include "shared/foundation/text/unicode.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/map/map_details.hpp"

namespace quorvel::StatisticsSearch {
namespace {

// Commerce is tested before the number, so 1 is still "gold". Only exactly 1 is singular: 0 and -1
// give "armies".
std::string Income(int value, bool commerce) {
    return commerce ? "gold" : value == 1 ? "army" : "armies";
}

std::string Bonuses(int count) {
    return count == 1 ? "bonus" : "bonuses";
}

}  // namespace

// Bonus values of 5, 3, 0 and -2 give 2 bonuses worth 8, then 1 negative bonus with -2; the 0 is
// counted in neither.
std::string TotalsText(const GameZk& game, const MapDetails& map, bool commerce) {
    int positive = 0;
    int positiveTotal = 0;
    int negative = 0;
    int negativeTotal = 0;
    for (const auto& [id, bonus] : map.Bonuses) {
        const int value = game.BonusValue(id);
        if (value > 0) {
            ++positive;
            positiveTotal += value;
        } else if (value < 0) {
            ++negative;
            // Summed as a positive amount, because the sentence below writes the minus sign
            // itself.
            negativeTotal += -value;
        }
    }
    std::string text =
        fmt::format("This map has {} territories and {} {} worth a total of {} {} per turn.", map.Territories.size(),
                    positive, Bonuses(positive), positiveTotal, Income(positiveTotal, commerce));
    if (negative > 0) {
        text += fmt::format(" {} negative {}  also exist{} with a total income of -{}", negative, Bonuses(negative),
                            negative == 1 ? "s" : "", negativeTotal);
    }
    return text;
}

std::vector<StatisticsSearchItem> Find(const GameZk& game, const MapDetails& map, std::string_view text,
                                       bool commerce) {
    const std::string wanted = ToLower(Trim(text));
    const auto matches = [&wanted](const std::string& name) {
        // Text that is empty after trimming matches every name, so it lists the whole map except
        // bonuses worth 0.
        return wanted.empty() || ToLower(name).find(wanted) != std::string::npos;
    };
    std::vector<StatisticsSearchItem> items;
    for (const auto& [id, bonus] : map.Bonuses) {
        const int value = game.BonusValue(id);
        if (value != 0 && matches(bonus.Name)) {
            items.push_back(
                {.Text = fmt::format("Bonus: {} worth {} {} per turn", bonus.Name, value, Income(value, commerce)),
                 .Bonus = id});
        }
    }
    for (const auto& [id, territory] : map.Territories) {
        if (matches(territory.Name)) {
            items.push_back({.Text = "Territory: " + territory.Name, .Territory = id});
        }
    }
    return items;
}

}  // namespace quorvel::StatisticsSearch
