/*
 * Writes a turn heading, the bonuses each opponent holds and the territories of a map to the AI
 * log. Everything here reads the bot's state and changes none of it. The functions that walk a map
 * first ask whether the log is capturing, so that a normal game doesn't pay for building the text.
 */
#include "shared/ai/search_bot/debug_log.hpp"

#include "shared/ai/ai_log.hpp"
#include "shared/ai/search_bot/bot_main.hpp"
#include "shared/model/map/map_details.hpp"

namespace quorvel::Veduridevev::Debug {
namespace {

constexpr std::string_view kArea = "Debug";

}  // namespace

void PrintDebugOutputBeginTurn(const BotMain& state) {
    // The count starts at -1, so picking is printed as 0 and the first turn as 1.
    AILog::Log(kArea, "========================= NumTurns={} ==========================", state.NumberOfTurns + 1);
}

void PrintDebugOutput(const BotMain& state) {
    if (!AILog::IsCapturing()) {
        return;
    }
    for (const PlayerIDType opponent : state.Opponents()) {
        PrintOpponentBonuses(opponent, state);
    }
}

void PrintOpponentBonuses(PlayerIDType opponentID, const BotMain& state) {
    // Asked again here because this function can also be called directly, not just through
    // `PrintDebugOutput`.
    if (!AILog::IsCapturing()) {
        return;
    }
    std::string line = "Opponent owns Bonuses: ";
    for (const BotBonus* bonus : state.VisibleMap->Bonuses()) {
        if (bonus->IsOwnedByOpponent(opponentID)) {
            line += bonus->Details().Name + ", ";
        }
    }
    AILog::Log(kArea, line);
}

void PrintTerritories(const BotMap& map, const BotMain& state) {
    if (!AILog::IsCapturing()) {
        return;
    }
    AILog::Log(kArea, "Territories:");
    const std::vector<PlayerIDType> opponents = state.Opponents();
    for (const BotTerritory* territory : map.Territories()) {
        // "fog" is the fallback, printed when none of the tests below matches.
        std::string_view owner = "fog";
        if (territory->IsNeutral()) {
            owner = "neutral";
        } else if (territory->IsOwned()) {
            owner = "Me";
        } else if (!opponents.empty() && territory->OwnerPlayerID == opponents.front()) {
            owner = "opponent";
        }
        AILog::Log(kArea, "{}: ({} | {})  --> {}", territory->Details().Name, owner,
                   territory->IsOwnershipHeuristic ? "True" : "False", territory->Armies.AttackPowerOr(10));
    }
}

}  // namespace quorvel::Veduridevev::Debug
