/*
 * Checks the notation that writes a turn's orders as one line, the search for a winning script and
 * the printing of a script as code. LevelStart sets up a level from a fixed seed and gives the
 * human player's view of it, from which a Seat is made to read and write such lines. A script is a
 * list of these lines, one for each turn: SearchForWin produces it, and ReplayScript plays it from
 * a new start on the same level and seed.
 */
#include "tools/sim/core/search.hpp"

#include <sstream>

#include <gmock/gmock.h>

#include "shared/ai/bot_factory.hpp"
#include "shared/ai/common/seat.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/protocol/games/latest_game_info.hpp"
#include "tools/sim/core/game_setup.hpp"
#include "tools/sim/core/options.hpp"
#include "tools/sim/core/scripted_orders.hpp"
#include "tools/sim/core/simulator.hpp"

namespace quorvel::test {
namespace {

using testing::HasSubstr;

/// The player's view of the first turn of a level.
struct LevelStart {
    ServerGameSP Game;
    LatestGameInfo Latest;
    std::optional<BotView> View;

    explicit LevelStart(TemplateIDType level) {
        // Stays in force until the constructor ends, so setting up the game and the view draws on
        // the same seed each time.
        const ScopedRandomSeed seeded(1);
        sim::Options options;
        options.Template = level;
        Game = sim::StartGame(options);
        Latest = Game.GetLatestGameInfo(Human());
        // The view is built from Game and Latest, so it must come after both are filled; being
        // optional lets it stay empty until then.
        View.emplace(BotFactory::CreateView(Human(), Game.Game, Latest, nullptr));
    }

    PlayerIDType Human() const {
        const auto human =
            std::ranges::find_if(Game.Game.Players, [](const auto& seat) { return !seat.second.IsAI(); });
        return human->first;
    }
};

// The first boss level gives the player two whole Emergency Blockade cards and four territories.
TEST(ScriptedOrders, ReadsEveryWordAndWritesTheSameLineInPhaseOrder) {
    const LevelStart start(BuiltInTemplate::Boss1);
    const Seat seat(*start.View);
    // The words are deliberately out of order. Deployments come out first, then blockades, then
    // the moves, and within each group the given order is kept: E95 before E543, and A, X, T as
    // written.
    const OrderList orders = sim::OrdersOfLine(seat, "A96>95:4 D96:3 E95 X543>542:50% T539>95:2 E543 E539 R");
    // The third blockade and the Reinforcement card find no card left to play, and say nothing.
    EXPECT_EQ(sim::LineOfOrders(seat, orders), "D96:3 E95 E543 A96>95:4 X543>542:50% T539>95:2");
    int skipped = 0;
    EXPECT_EQ(sim::LineOfOrders(seat, orders, &skipped), sim::LineOfOrders(seat, orders));
    EXPECT_EQ(skipped, 0);
    // One bad word refuses the whole line, even after a good one, and the message quotes it.
    // Below, the letter is known but the number of armies is lacking.
    EXPECT_THAT([&] { sim::OrdersOfLine(seat, "D96:3 Q95"); },
                testing::ThrowsMessage<UserConsumeableException>(HasSubstr("\"Q95\"")));
    EXPECT_THAT([&] { sim::OrdersOfLine(seat, "D96"); },
                testing::ThrowsMessage<UserConsumeableException>(HasSubstr("\"D96\"")));
}

// In "Kill or be killed" the commander stands on 14: "c" takes it along, and only from where it stands.
TEST(ScriptedOrders, TakesTheCommanderAlongOnlyWhenAskedAndFromWhereItStands) {
    const LevelStart start(BuiltInTemplate::Cmdr);
    const Seat seat(*start.View);
    const TerritoryIDType home(14);
    ASSERT_TRUE(seat.HoldsOurCommander(home));
    const auto neighbours = seat.NeighborsOf(home);
    const auto away = *std::ranges::find_if(neighbours, [](TerritoryIDType id) { return id != TerritoryIDType(11); });
    // The first order takes the commander from 14 and the second leaves it behind. The third asks
    // for it from 11, where it does not stand, so its "c" is gone when the line is written back.
    const OrderList orders = sim::OrdersOfLine(seat, fmt::format("A14>{0}:0c A14>{0}:0 A11>14:0c", away));
    EXPECT_EQ(sim::LineOfOrders(seat, orders), fmt::format("A14>{0}:0c A14>{0}:0 A11>14:0", away));
}

// With a look-ahead, the win may come from the look-ahead's own turns, which the script must carry too.
TEST(Search, FindsAWinThatItsScriptPlaysAgainFromAFreshStart) {
    for (const int lookahead : {0, 3}) {
        SCOPED_TRACE(lookahead);
        std::ostringstream progress;
        const sim::SearchOutcome found = sim::SearchForWin({.Template = BuiltInTemplate::First,
                                                            .Seed = 3,
                                                            .Beam = 4,
                                                            .Variations = 1,
                                                            .Lookahead = lookahead,
                                                            .MaxTurns = 20},
                                                           progress);
        ASSERT_TRUE(found.Won) << progress.str();
        EXPECT_EQ(std::ssize(found.Script), found.Turns);
        EXPECT_THAT(progress.str(), HasSubstr(fmt::format("turn {}: won", found.Turns)));
        const sim::Replay replay = sim::ReplayScript(BuiltInTemplate::First, 3, found.Script);
        EXPECT_TRUE(replay.Won);
        EXPECT_EQ(replay.Turns, found.Turns);
        // The script's last turn is the one that wins.
        const std::vector<std::string> allButLast(found.Script.begin(), found.Script.end() - 1);
        EXPECT_FALSE(sim::ReplayScript(BuiltInTemplate::First, 3, allButLast).Won);
    }
}

TEST(Search, GivesUpAtItsTurnLimitWithItsBestLine) {
    std::ostringstream progress;
    const sim::SearchOutcome found = sim::SearchForWin(
        {.Template = BuiltInTemplate::First, .Seed = 3, .Beam = 3, .Variations = 1, .MaxTurns = 2}, progress);
    EXPECT_FALSE(found.Won);
    EXPECT_EQ(found.Turns, 2);
    EXPECT_EQ(found.Script.size(), 2U);
    // One line of progress for each of the two turns, and none added for giving up.
    EXPECT_EQ(std::ranges::count(progress.str(), '\n'), 2) << progress.str();
}

TEST(Search, WritesAScriptAsCodeLinesThatFitTheColumns) {
    std::string longLine = "A123>456:789c";
    // Builds 40 words of 13 characters with 39 spaces between them, 559 characters in all, far too
    // long for one line of 120.
    for (int word = 1; word < 40; ++word) {
        longLine += " A123>456:789c";
    }
    const std::string code = sim::ScriptAsCode(std::vector<std::string>{"D1:5", longLine});
    EXPECT_THAT(code, testing::StartsWith("    \"D1:5\",\n    \"A123>456:789c A123"));
    for (const std::string& line : Split(code, "\n")) {
        EXPECT_LE(line.size(), 120U) << line;
    }
    // Undoes the layout. A quote, line break and quote without a comma is a break inside one
    // string and is removed; with a comma it separates two turns and becomes "|". What remains
    // must be the input exactly, so no space may be lost at a break.
    EXPECT_EQ(ReplaceAll(ReplaceAll(code, "\"\n    \"", ""), "\",\n    \"", "|"), "    \"D1:5|" + longLine + "\",\n");
}

}  // namespace
}  // namespace quorvel::test
