#include <map>
#include <optional>
#include <regex>
#include <span>
#include <sstream>
#include <string_view>

#include <gmock/gmock.h>

#include "shared/ai/bot_factory.hpp"
#include "shared/ai/common/seat.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/model/cards/card_type.hpp"
#include "shared/model/orders/attack_transfer.hpp"
#include "shared/model/orders/card_plays.hpp"
#include "shared/model/orders/placement_orders.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/model/units/special_unit.hpp"
#include "tools/sim/core/game_setup.hpp"
#include "tools/sim/core/options.hpp"
#include "tools/sim/core/simulator.hpp"

namespace quorvel::test {
namespace {

/// One turn of a plan: where everything goes, and whether the turn's first order must come before the enemy's.
struct Step {
    TerritoryIDType To;
    bool First = false;
};

/// Plays the human's seat by a fixed plan: every army, the commander with them, marches step by step, each turn's
/// income and Reinforcement cards deployed where the march stands.
class PlannedMarch final : public ISendrakAI {
public:
    explicit PlannedMarch(std::vector<Step> plan) : _plan(std::move(plan)) {}

    std::vector<TerritoryIDType> GetPicks(const BotView&) override { return {}; }

    OrderList GetOrders(const BotView& view) override {
        const Seat seat(view);
        const auto stack =
            std::ranges::find_if(seat.OurTerritories(), std::bind_front(&Seat::HoldsOurCommander, &seat));
        if (stack == seat.OurTerritories().end() || view.Game.NumberOfTurns >= std::ssize(_plan)) {
            return {};
        }
        const Step& step = _plan[view.Game.NumberOfTurns];
        OrderList orders;
        int armies = seat.BaseIncome().FreeArmies;
        for (const CardInstance& card : seat.UnusedCards()) {
            if (card.CardID == CardType::Reinforcement.CardID) {
                orders.push_back(std::make_shared<GameOrderPlayCardReinforcement>(card.ID, seat.PlayerID));
                armies += card.Armies.value();
            } else if (card.CardID == CardType::OrderPriority.CardID && step.First) {
                orders.push_back(std::make_shared<GameOrderPlayCardOrderPriority>(card.ID, seat.PlayerID));
            }
        }
        orders.push_back(std::make_shared<GameOrderDeploy>(seat.PlayerID, armies, *stack));
        const Armies& standing = seat.ArmiesOn(*stack);
        orders.push_back(std::make_shared<GameOrderAttackTransfer>(
            seat.PlayerID, *stack, step.To, AttackTransferEnum::AttackTransfer, false,
            Armies(standing.NumArmies() + armies,
                   SpecialUnitList(standing.SpecialUnits().begin(), standing.SpecialUnits().end()))));
        // Orders go in the order of the phases that they happen in.
        std::ranges::stable_sort(orders, {}, [](const OrderPtr& order) { return order->OccursInPhase(); });
        return orders;
    }

    std::string Name() const override { return "PlannedMarch"; }
    std::string Description() const override { return "Marches its commander along a fixed route."; }
    bool SupportsSettings(const GameSettingsBase&, std::string&) const override { return true; }
    bool RecommendsSettings(const GameSettingsBase&, std::string&) const override { return true; }

private:
    std::vector<Step> _plan;
};

struct PuzzleLevel {
    TemplateIDType Level;
    std::vector<Step> Plan;
};

struct PuzzleLevels : testing::TestWithParam<PuzzleLevel> {};

// The levels that the bots cannot solve, solved by hand within their gold-star turns on twenty seeds.
TEST_P(PuzzleLevels, AreWonByTheirSolutionInTime) {
    const PuzzleLevel& level = GetParam();
    const int goldStar =
        BuiltInTemplate::GetBuiltInTemplate(level.Level).Template().SinglePlayerLevelData->GoldStar.value();
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        const ScopedRandomSeed seeded(seed);
        sim::Options options;
        options.Template = level.Level;
        ServerGameSP game = sim::StartGame(options);
        const sim::Contestants contestants{[&] { return std::make_unique<PlannedMarch>(level.Plan); },
                                           BotFactory::MakerOf(Bot::Prod2_0)};
        sim::PlayGame(game, contestants, goldStar);
        ASSERT_EQ(game.Game.State, GameState::Finished);
        EXPECT_THAT(game.Game.PlayersOfState(GamePlayerState::Won),
                    testing::Contains(testing::Property(&GamePlayer::IsAI, false)));
    }
}

// In Italy the enemy's commander runs from Foligno towards Trento; the player's crosses from Olbia to Grosseto and
// Arezzo, and strikes it in Rimini before it moves on.
INSTANTIATE_TEST_SUITE_P(, PuzzleLevels,
                         testing::Values(PuzzleLevel{
                             BuiltInTemplate::Prior,
                             {{TerritoryIDType(36)}, {TerritoryIDType(35)}, {TerritoryIDType(32), true}}}),
                         [](const auto& info) { return std::to_string(info.param.Level.GetValue()); });

/// Plays the human's seat from a script that gives each turn's orders on one line. "D45:14" deploys 14 armies on 45;
/// "A45>22:264c" attacks or transfers with 264 armies from 45 to 22, and the "c" takes along the special units that
/// stand there, the commander among them ("T" only transfers, "X" only attacks); "R" plays a Reinforcement card and
/// "P" an Order Priority card. A turn past the script's end orders nothing.
class ScriptedOrders final : public ISendrakAI {
public:
    explicit ScriptedOrders(std::span<const std::string_view> turns) : _turns(turns) {}

    std::vector<TerritoryIDType> GetPicks(const BotView&) override { return {}; }

    OrderList GetOrders(const BotView& view) override {
        const Seat seat(view);
        if (view.Game.NumberOfTurns >= std::ssize(_turns)) {
            return {};
        }
        std::vector<CardInstance> cards = seat.UnusedCards();
        const auto play = [&](const CardType& type) -> std::optional<CardInstanceIDType> {
            const auto card = std::ranges::find(cards, type.CardID, &CardInstance::CardID);
            if (card == cards.end()) {
                return std::nullopt;
            }
            const CardInstanceIDType id = card->ID;
            cards.erase(card);
            return id;
        };
        static const std::regex kDeploy(R"(D(\d+):(\d+))");
        static const std::regex kMove(R"(([ATX])(\d+)>(\d+):(\d+)(c?))");
        OrderList orders;
        const std::string turn(_turns[static_cast<std::size_t>(view.Game.NumberOfTurns)]);
        std::istringstream words(turn);
        for (std::string word; words >> word;) {
            std::smatch match;
            const auto number = [&match](std::size_t index) { return std::stoi(match[index].str()); };
            if (word == "R" || word == "P") {
                const bool reinforcement = word == "R";
                if (const auto id = play(reinforcement ? CardType::Reinforcement : CardType::OrderPriority)) {
                    orders.push_back(
                        reinforcement ? OrderPtr(std::make_shared<GameOrderPlayCardReinforcement>(*id, seat.PlayerID))
                                      : std::make_shared<GameOrderPlayCardOrderPriority>(*id, seat.PlayerID));
                }
            } else if (std::regex_match(word, match, kDeploy)) {
                orders.push_back(
                    std::make_shared<GameOrderDeploy>(seat.PlayerID, number(2), TerritoryIDType(number(1))));
            } else if (std::regex_match(word, match, kMove)) {
                const TerritoryIDType from(number(2));
                SpecialUnitList units;
                if (match[5].matched && match[5].length() > 0) {
                    for (const SpecialUnitPtr& unit : seat.ArmiesOn(from).SpecialUnits()) {
                        if (unit->OwnerID == seat.PlayerID) {
                            units.push_back(unit);
                        }
                    }
                }
                const char kind = match[1].str().front();
                orders.push_back(
                    std::make_shared<GameOrderAttackTransfer>(seat.PlayerID, from, TerritoryIDType(number(3)),
                                                              kind == 'T'   ? AttackTransferEnum::Transfer
                                                              : kind == 'X' ? AttackTransferEnum::Attack
                                                                            : AttackTransferEnum::AttackTransfer,
                                                              false, Armies(number(4), std::move(units))));
            } else {
                ADD_FAILURE() << "Turn " << view.Game.NumberOfTurns << " has an order that reads \"" << word << '"';
            }
        }
        std::ranges::stable_sort(orders, {}, [](const OrderPtr& order) { return order->OccursInPhase(); });
        return orders;
    }

    std::string Name() const override { return "ScriptedOrders"; }
    std::string Description() const override { return "Gives each turn the orders that its script gives."; }
    bool SupportsSettings(const GameSettingsBase&, std::string&) const override { return true; }
    bool RecommendsSettings(const GameSettingsBase&, std::string&) const override { return true; }

private:
    std::span<const std::string_view> _turns;
};

struct ScriptedLevel {
    TemplateIDType Level;
    std::uint64_t Seed;
    std::span<const std::string_view> Turns;
};

struct ScriptedLevels : testing::TestWithParam<ScriptedLevel> {};

// The levels that no bot wins, won by a script of every turn's orders. The AIs answer each turn as they see it and
// the dice fall by the seed, so a script holds for its seed alone.
TEST_P(ScriptedLevels, AreWonByTheirScript) {
    const ScriptedLevel& level = GetParam();
    const ScopedRandomSeed seeded(level.Seed);
    sim::Options options;
    options.Template = level.Level;
    ServerGameSP game = sim::StartGame(options);
    const sim::Contestants contestants{[&] { return std::make_unique<ScriptedOrders>(level.Turns); },
                                       BotFactory::MakerOf(Bot::Prod2_0)};
    sim::PlayGame(game, contestants, static_cast<int>(level.Turns.size()));
    ASSERT_EQ(game.Game.State, GameState::Finished) << "after " << game.Game.NumberOfTurns << " turns";
    EXPECT_THAT(game.Game.PlayersOfState(GamePlayerState::Won),
                testing::Contains(testing::Property(&GamePlayer::IsAI, false)));
}

// Each script was found a turn at a time: of the orders that each bot would give, those that did best in games played
// on from them. A change to the bots or to the rules may call for finding them again.
// Kill or be killed, won on turn 30.
constexpr std::string_view kCmdrScript[] = {
    "D11:5 A14>11:0c A11>78:5",
    "D11:5 A11>75:5c",
    "D75:5 A75>61:8c A78>77:3",
    "R D61:10 A61>49:17c",
    "D49:4 D77:1 A49>61:17c A49>50:3 A77>51:3",
    "D61:5 A51>49:2 A61>49:22c",
    "D49:5 A49>48:28c",
    "R D49:5 D78:4 D75:1 A48>49:28c A49>47:5 A78>76:5",
    "D49:5 A47>27:5 A49>48:16c",
    "D49:1 D48:1 D27:3 A48>49:5c A49>61:1 A48>23:1 A27>26:8",
    "R D49:10 A26>25:8 A49>50:14c",
    "D50:5 A25>3:7 A50>55:19c",
    "D55:5 A3>81:6 A55>53:20c",
    "R D81:10 A53>41:8c A53>54:5 A53>38:2 A53>39:2 A53>52:2 A81>82:14",
    "D41:5 A41>40:9c A52>22:2 A54>53:5 A82>83:14",
    "D41:4 D22:1 A41>56:4 A83>36:9 A40>37:0c A40>62:9 A22>38:3",
    "R D37:10 A36>35:8 A37>89:10c A38>89:3 A40>37:4 A56>54:3",
    "D89:3 D36:1 D54:1 A89>37:16c A35>43:8 A36>44:1 A37>39:4 A54>55:4",
    "D35:5 A39>41:3 A55>56:3 A37>38:10 A37>40:2 A43>44:5",
    "R D37:10 A35>33:3 A37>38:10c A38>18:6 A41>39:2 A56>41:2",
    "D38:5 A38>18:5c A39>40:3 A33>32:3 A18>16:5",
    "D18:5 A18>16:5c A32>31:3 A40>37:2",
    "R D16:10 A16>13:15c A31>3:3 A37>38:2",
    "D38:3 D13:2 A13>16:11c A38>52:2 A38>53:2 A13>19:1 A3>81:3",
    "D32:2 D3:2 D53:1 A16>13:9c A19>23:1 A3>4:2 A81>82:2 A32>28:2 A53>39:2 A53>41:1",
    "R D13:10 A13>20:18c A28>32:2 A82>83:2",
    "D20:7 A20>23:22c A32>33:2 A83>36:2",
    "D23:7 A23>47:28c A33>34:2 A36>35:2",
    "R D47:12 A35>34:2 A47>30:40c",
    "D30:5 A30>28:43c",
};

// Calling all reinforcements, won on turn 14.
constexpr std::string_view kAircScript[] = {
    "D45:14 A42>45:50 A43>42:50 A44>45:60 A45>22:264c A214>216:120 A215>216:120 A216>38:120",
    "D22:14 A216>38:239 A38>39:119 A45>22:109 A42>44:49 A22>1:145 A22>121:25",
    "D22:14 A1>205:87 A22>1:124c A38>39:240 A39>40:119 A44>45:49",
    "R D1:34 A1>205:158c A22>1:15 A39>40:240 A40>41:119 A45>22:50 A205>34:76",
    "D45:6 D205:8 A205>1:166c A34>63:56 A34>206:14 A40>41:240 A41>45:119 A42>45:1 A216>38:1",
    "D1:14 A1>2:0c A45>22:126 A1>3:79 A63>67:27 A63>61:19 A206>76:8 A38>39:1 A41>45:240",
    "R D1:34 A1>204:34c A3>5:50 A45>22:311 A61>62:16 A67>66:17 A206>67:2",
    "D204:14 A22>204:311 A62>59:12 A66>62:17 A204>4:48c",
    "R D4:31 A4>15:94c A59>56:10 A62>59:17 A204>4:311",
    "D15:11 A4>15:311 A15>27:100c A56>55:10 A59>56:17",
    "D27:11 A15>27:311 A27>25:108c A55>54:8",
    "R D25:29 A25>29:131c A27>25:311 A54>52:8",
    "D29:9 A25>29:311 A29>18:139c A52>33:8",
    "D25:9 A25>31:8 A33>140:7 A29>28:310 A18>28:103 A18>20:30",
};

// A different approach, won on turn 22.
constexpr std::string_view kBonusScript[] = {
    "A59>31:0c",
    "D31:1 A31>29:0c",
    "D29:1 A29>25:0c",
    "D29:2 A29>26:3",
    "D26:2 A25>26:0c A26>23:4",
    "R D23:8 A23>138:10 A26>139:0c",
    "D23:2 D31:2 A139>23:0c A138>18:3 A138>20:3 A138>22:3 A23>24:3 A31>28:3",
    "D18:4 D20:2 A23>22:0c A20>3260:1 A18>16:3 A18>17:3 A20>19:3",
    "D18:7 A22>18:1c A16>18:1 A24>138:1 A28>29:1 A18>3260:7",
    "D3260:3 D16:2 D18:2 A18>22:2c A3260>8:3 A3260>20:2 A16>15:3 A18>20:2 A3260>17:2 A3260>19:2",
    "R D24:2 D3260:1 D8:1 D15:1 D139:3 D23:1 D19:2 D18:3 A18>138:3 A3260>10:1 A22>138:3c A8>9:4 A24>138:3 A139>138:3 "
    "A19>12:3 A15>166:3 A17>8:1",
    "D9:2 D8:3 D166:1 D15:1 D12:1 D28:2 D20:1 A138>18:6c A9>6:3 A9>5:3 A8>7:4 A15>165:1 A12>11:3 A166>21:3 A28>27:3 "
    "A20>136:2",
    "D136:10 D5:4 A18>3260:6c A136>137:5 A5>4:4 A5>121:3 A7>3:4 A9>6:1 A136>133:3 A136>142:3",
    "D121:6 D137:1 D4:2 D5:3 D7:3 D8:1 A3260>18:6c A4>3:5 A5>6:1 A5>9:2 A7>3:4 A121>1:3 A121>3:3 A121>132:3 A137>63:2 "
    "A137>142:2",
    "D133:6 D136:6 D3:4 D6:1 A18>3260:6c A133>135:2 A133>137:6 A136>137:6 A3>2:14 A6>122:2 A8>7:1",
    "R D135:17 D137:3 D29:2 D27:1 D132:1 A135>37:7 A135>38:6 A135>140:3 A135>40:3 A137>66:13 A29>30:3 A27>35:3 "
    "A132>93:3 A2>121:8 A3260>10:6",
    "D38:19 D140:3 A11>133:1 A66>63:8 A121>165:6 A10>19:6 A21>22:1 A30>25:1 A35>27:1 A93>132:1 A3260>19:0c A66>67:2 "
    "A38>135:21 A140>58:2 A140>60:2",
    "D66:11 D58:2 D63:2 D135:8 A19>10:6c A58>64:3 A63>64:3 A66>64:6 A135>57:7 A135>37:2 A135>39:2 A135>40:2 A135>137:3 "
    "A135>128:7 A63>137:3 A66>137:3 A135>134:3 A66>143:3 A165>162:3 A165>167:3 A7>9:1",
    "D39:12 D135:9 D37:5 A10>8:7c A39>41:14 A135>38:12 A37>128:7 A134>128:2 A121>1:1 A137>142:7 A137>143:2",
    "D41:7 D128:10 D57:2 D135:7 D143:2 A8>9:7c A41>42:1 A41>39:6 A128>39:6 A41>47:14 A128>49:12 A57>58:8 A135>39:7 "
    "A142>32:3 A142>144:3 A143>145:3 A1>121:1 A25>26:1 A38>128:7",
    "R D39:6 D47:8 D49:2 D128:3 D57:12 D58:1 D63:1 D66:2 D143:1 A39>40:18 A47>50:13 A39>43:3 A47>43:3 A47>42:6 "
    "A49>42:6 A128>42:7 A49>45:3 A66>67:2 A128>45:3 A143>67:1 A57>140:12 A58>60:9 A9>124:9 A144>145:2 A30>25:1 "
    "A32>59:2 A121>122:1",
    "D50:4 D45:4 D57:1 D58:1 D60:2 D63:1 D66:12 D128:2 D143:1 D140:1 D42:1 D39:1 D47:3 A9>10:0c A50>48:13 A45>44:10 "
    "A57>64:1 A58>64:1 A60>64:8 A63>64:2 A66>64:12 A128>46:2 A50>141:3 A140>141:12 A60>141:3 A42>41:20 A47>141:3 "
    "A143>70:1 A145>73:1 A122>123:2 A124>125:8 A25>26:1 A40>39:13",
};

INSTANTIATE_TEST_SUITE_P(, ScriptedLevels,
                         testing::Values(ScriptedLevel{BuiltInTemplate::Cmdr, 1, kCmdrScript},
                                         ScriptedLevel{BuiltInTemplate::Airc, 1, kAircScript},
                                         ScriptedLevel{BuiltInTemplate::Bonus, 1, kBonusScript}),
                         [](const auto& info) { return std::to_string(info.param.Level.GetValue()); });

}  // namespace
}  // namespace quorvel::test
