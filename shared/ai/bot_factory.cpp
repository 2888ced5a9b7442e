#include "shared/ai/bot_factory.hpp"

#include "shared/ai/common/seat.hpp"
#include "shared/ai/first_production_bot/bot_main.hpp"
#include "shared/ai/flow_bot/malvik_bot.hpp"
#include "shared/ai/production/bot_main.hpp"
#include "shared/ai/search_bot/bot_main.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/core/enum_names.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/protocol/games/latest_game_info.hpp"

namespace quorvel::BotFactory {
namespace {

struct BotRow {
    Bot ID;
    std::unique_ptr<ISendrakAI> (*Construct)();
    const char* ChoiceName;
};

template <class Kind, auto... Arguments>
std::unique_ptr<ISendrakAI> Make() {
    return std::make_unique<Kind>(Arguments...);
}

constexpr BotRow kBots[] = {
    {Bot::Prod1_0, Make<Prod1::BotMain>, "Beginner"},
    {Bot::Prod2_0, Make<Prod::BotMain, false>, "Standard"},
    {Bot::Prod2_0Random, Make<Prod::BotMain, true>, "Standard, less predictable"},
    {Bot::Veduridevev, Make<Veduridevev::BotMain>, "Veduridevev (planner)"},
    {Bot::Malvik, Make<Malvik::MalvikBot>, "Malvik (flow)"},
};

template <class T>
const T* OrNull(const std::optional<T>& value) {
    return value ? &*value : nullptr;
}

Dictionary<PlayerIDType, PlayerIncome> IncomesOn(const GameStanding& standing, const GameZk& game) {
    Dictionary<PlayerIDType, PlayerIncome> incomes;
    for (const GamePlayer* player : game.PlayingPlayers()) {
        try {
            incomes.emplace(player->ID(), player->Income(0, standing));
        } catch (const std::exception& error) {
            throw std::runtime_error(fmt::format("Failed to calc income for {} {}", player->ID(), error.what()));
        }
    }
    return incomes;
}

const BotRow& RowOf(Bot bot) {
    const auto row = std::ranges::find(kBots, bot, &BotRow::ID);
    if (row == std::end(kBots)) {
        throw std::runtime_error("No bot " + EnumName(bot));
    }
    return *row;
}

}  // namespace

std::vector<Bot> All() {
    return SharedUtility::Select(kBots, &BotRow::ID);
}

std::unique_ptr<ISendrakAI> Construct(Bot bot) {
    return RowOf(bot).Construct();
}

std::string ChoiceName(Bot bot) {
    return RowOf(bot).ChoiceName;
}

BotMaker MakerOf(Bot bot) {
    return [bot] { return Construct(bot); };
}

BotView CreateView(PlayerIDType playerID, const GameZk& game, const LatestGameInfo& latest,
                   const GameStanding* distributionStanding, Stopwatch timer, std::span<const std::string> directives) {
    const GameStanding* standing = latest.LatestStanding ? &*latest.LatestStanding : distributionStanding;
    Assert::Fatal(standing, "Neither LatestStanding nor DistStanding are available");

    const PlayerCards cards = game.CountCards(playerID, *standing);
    const int usedByTeammates = SharedUtility::Count(CardsUsedBy(OrNull(latest.TeammatesOrders)));
    return {.Game = game,
            .Settings = game.LinkedSettings(),
            .Map = game.LinkedMap(),
            .PlayerID = playerID,
            .Standing = *standing,
            .DistributionStanding = distributionStanding,
            .PreviousTurnStanding = OrNull(latest.PreviousTurnStanding),
            .PreviousTurn = latest.LatestTurn ? &latest.LatestTurn->Orders : nullptr,
            .TeammatesOrders = OrNull(latest.TeammatesOrders),
            .Incomes = IncomesOn(*standing, game),
            .Cards = SharedUtility::ToVector(Values(cards.WholeCards)),
            .CardsMustPlay = game.MustUseCardFromStanding(playerID, *standing, usedByTeammates),
            .Timer = timer,
            .Directives = directives};
}

}  // namespace quorvel::BotFactory
