#include <map>
#include <optional>
#include <span>
#include <sstream>
#include <string_view>

#include <gmock/gmock.h>

#include "shared/ai/bot_factory.hpp"
#include "shared/ai/common/seat.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/foundation/text/regex.hpp"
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
        static const Regex kDeploy(R"(^D(\d+):(\d+)$)");
        static const Regex kMove(R"(^([ATX])(\d+)>(\d+):(\d+)(c?)$)");
        OrderList orders;
        const std::string turn(_turns[static_cast<std::size_t>(view.Game.NumberOfTurns)]);
        std::istringstream words(turn);
        for (std::string word; words >> word;) {
            std::optional<RegexMatch> match;
            const auto number = [&match](int group) { return std::stoi(std::string(match->Group(group))); };
            if (word == "R" || word == "P") {
                const bool reinforcement = word == "R";
                if (const auto id = play(reinforcement ? CardType::Reinforcement : CardType::OrderPriority)) {
                    orders.push_back(
                        reinforcement ? OrderPtr(std::make_shared<GameOrderPlayCardReinforcement>(*id, seat.PlayerID))
                                      : std::make_shared<GameOrderPlayCardOrderPriority>(*id, seat.PlayerID));
                }
            } else if ((match = kDeploy.Match(word))) {
                orders.push_back(
                    std::make_shared<GameOrderDeploy>(seat.PlayerID, number(2), TerritoryIDType(number(1))));
            } else if ((match = kMove.Match(word))) {
                const TerritoryIDType from(number(2));
                SpecialUnitList units;
                if (!match->Group(5).empty()) {
                    for (const SpecialUnitPtr& unit : seat.ArmiesOn(from).SpecialUnits()) {
                        if (unit->OwnerID == seat.PlayerID) {
                            units.push_back(unit);
                        }
                    }
                }
                const char kind = match->Group(1).front();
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

// Someone stole my oil, won on turn 40.
constexpr std::string_view kBoss2Script[] = {
    "D14:5 A14>21:4c A14>194:4 A14>210:6",
    "D14:3 D210:2 A21>14:3c A210>53:4 A14>1433:3 A194>18:3 A210>50:3",
    "D1433:4 D50:4 D18:1 A14>210:3c A1433>6:3 A1433>71:3 A53>48:3 A50>49:3 A50>52:3 A18>8:3",
    "D48:3 D6:3 D52:3 A48>47:5 A6>86:5 A52>60:5 A49>40:2 A210>14:3c",
    "D21:15 D47:2 A60>62:4 A86>57:4 A14>21:2 A8>1433:1 A71>8:1 A21>22:14 A47>44:5",
    "R D8:7 D62:3 D44:3 D86:3 D57:3 D71:2 D40:1 A14>1433:1c A22>54:4 A22>56:3 A57>142:3 A62>61:3 A8>63:3 A62>64:3 "
    "A8>65:3 A8>66:3 A44>43:4 A44>45:3 A21>46:3 A22>224:3 A86>67:3 A57>82:3 A22>42:3 A71>68:3 A40>39:3",
    "D82:3 D67:3 D42:10 D142:3 D40:3 D224:1 D43:2 D46:1 A1433>8:2c A82>2008:5 A67>2009:5 A42>78:4 A42>80:8 A142>1419:5 "
    "A40>39:1 A40>1002:2 A43>25:5 A54>22:3 A56>57:2 A61>52:2 A63>68:2 A64>62:2 A65>63:2 A66>65:2 A68>67:2",
    "D80:1 D47:3 D43:4 D39:1 D2008:5 D25:2 D1002:2 D78:3 D42:1 D1419:6 D45:1 A8>66:2c A1419>89:4 A2008>58:7 A43>44:3 "
    "A224>2020:3 A78>77:3 A45>44:3 A39>36:2 A43>27:1 A42>94:1 A25>2020:5 A78>74:3 A1002>36:3 A80>1415:4 A47>44:4 "
    "A80>141:4 A1419>141:4 A22>42:3 A46>25:3 A52>49:2 A57>142:2 A62>60:2 A63>68:2 A65>8:2 A67>2009:2 A68>67:2 "
    "A2009>2008:4",
    "D44:5 D2020:2 D36:1 D58:1 D77:3 D25:3 D43:4 D39:1 D142:1 D141:1 D80:14 A66>64:2c A74>100:1 A77>75:2 A77>79:3 "
    "A141>85:5 A94>100:1 A58>88:4 A36>33:3 A25>160:6 A2020>160:9 A44>28:14 A80>79:14 A43>27:4 A8>71:2 A42>78:3 "
    "A49>40:2 A60>52:2 A67>82:2 A68>67:2 A2008>58:4 A2009>2008:2",
    "D57:2 D2008:5 D28:3 D77:1 D79:1 D27:1 D42:2 D75:2 D2020:1 D80:10 D25:1 D43:1 A2008>58:7 A78>74:3 A75>73:4 "
    "A77>117:1 A80>1415:10 A43>26:1 A25>26:1 A28>36:5 A2020>173:1 A28>33:10 A27>24:3 A160>173:8 A79>1475:17 A40>39:2 "
    "A52>49:2 A64>62:2 A67>82:2 A71>86:2",
    "R D224:5 D86:5 D28:5 D78:15 D79:4 A117>81:1 A24>10:2 A57>82:2 A74>73:1 A75>73:1 A79>1415:4 A86>82:7 A1475>83:17 "
    "A173>41:6 A173>23:3 A33>32:9 A36>35:2 A28>30:5 A36>39:3 A78>42:15 A26>24:2 A49>40:2 A62>60:2",
    "D1415:16 D24:4 D173:3 D49:3 D41:3 A64>66:0c A1415>85:20 A1475>83:7 A41>15:8 A30>3:3 A82>142:4 A82>2009:3 "
    "A1475>77:2 A42>80:11 A32>31:5 A32>35:2 A39>38:1 A10>7:1 A24>20:5 A39>40:2 A49>40:4 A173>94:3 A60>52:2 A224>42:2",
    "D77:1 D15:4 D38:1 D142:15 D30:1 D79:1 D83:2 D31:1 D1475:1 D94:2 D39:1 D28:1 D3:1 D85:1 D35:1 D42:1 A66>64:0c "
    "A40>1002:6 A77>74:2 A80>78:3 A31>29:6 A80>141:8 A38>34:2 A7>5:1 A15>23:10 A85>84:15 A3>1:3 A42>78:3 A35>36:3 "
    "A142>2008:19 A94>100:3 A83>81:8 A52>49:2 A67>82:1",
    "D94:4 D57:13 D82:3 D173:3 D79:3 D44:3 A23>13:9 A78>74:4 A94>74:4 A78>77:2 A79>77:4 A81>117:8 A82>2008:4 "
    "A141>1419:8 A173>41:3 A2009>2008:2 A1002>36:4 A39>36:1 A84>87:15 A49>40:2",
    "D86:8 D67:5 D84:1 D2009:3 D2008:1 D78:4 A13>15:8 A84>123:1 A87>59:10 A77>76:1 A117>76:7 A2008>58:3 A57>142:13 "
    "A36>33:2 A1419>142:8 A74>73:5 A41>100:3 A40>39:2 A87>97:5 A29>30:6 A36>39:2",
    "R D15:3 D2020:1 D59:2 D117:1 D78:1 D97:1 D81:1 D24:1 D100:1 D86:1 D83:2 D76:1 D35:1 D10:1 D13:15 A10>7:1 A13>9:15 "
    "A15>17:8 A24>20:1 A30>28:6 A33>28:2 A39>38:4 A58>88:2 A59>130:11 A67>82:5 A76>128:9 A78>79:5 A81>128:1 A83>1475:2 "
    "A86>82:9 A97>95:6 A100>94:4 A117>1475:1 A123>128:1 A142>2008:21 A2020>94:1",
    "D86:5 D68:12 D82:4 D21:4 A95>125:6 A7>4:1 A17>69:8 A94>74:1 A20>9:1 A79>77:1 A82>2009:7 A88>89:2 A1475>77:3 "
    "A82>57:6 A128>93:10 A2008>58:21 A130>55:11 A28>44:8 A38>34:4",
    "D71:7 D56:1 D6:1 D2020:1 A56>22:1 A125>123:5 A93>90:3 A93>76:4 A77>76:4 A9>13:1 A2020>42:1 A2009>67:7 A4>3:1 "
    "A74>100:1 A68>67:12 A69>15:7 A55>99:11 A44>27:8 A58>88:21",
    "D22:3 D6:5 D54:3 D26:2 A100>94:1 A57>86:6 A22>21:4 A6>86:6 A26>25:2 A42>224:1 A27>28:8 A90>92:3 A71>86:7 A76>91:7 "
    "A54>21:3 A123>84:5 A99>108:11 A88>89:21 A67>86:19",
    "D21:2 D61:2 D54:6 D1433:3 A94>74:1 A84>83:5 A89>85:20 A1433>6:3 A91>19:7 A108>106:10 A54>6:6 A21>14:5 A28>30:5 "
    "A86>6:38 A92>90:3",
    "R D21:8 D2020:2 D62:2 D63:2 D65:2 D66:2 D71:1 D1433:1 A19>69:7 A106>2698:3 A14>18:5 A21>22:8 A61>18:2 A83>81:5 "
    "A90>124:3 A1433>18:1 A2020>42:2 A106>99:6 A6>56:46 A85>83:14",
    "D64:23 A64>66:23c A71>8:1 A69>72:4 A81>84:5 A18>8:3 A42>224:2 A65>8:2 A69>73:2 A83>84:14 A66>8:2 A124>125:3 "
    "A99>55:4 A18>61:3 A2698>55:2 A63>8:2 A22>224:8 A56>22:46",
    "D39:1 D42:10 D92:1 D73:1 D128:1 D224:9 A66>65:21c A42>80:10 A61>194:3 A128>76:1 A73>74:2 A8>62:10 A39>36:1 "
    "A92>91:1 A72>15:4 A125>51:3 A55>131:6 A84>95:18 A224>25:19 A22>21:46",
    "D74:13 D42:14 D72:1 D15:1 D35:1 D36:1 A95>96:18 A74>100:2 A76>75:1 A51>70:3 A224>46:4 A15>69:5 A131>101:6 "
    "A91>19:1 A36>28:2 A21>46:46 A35>33:1 A74>78:13 A42>78:14 A80>79:10 A62>61:10 A65>8:21",
    "D65:5 D22:2 D1475:2 D18:2 D28:12 D78:4 D36:1 D39:1 D48:1 D49:1 D46:3 D61:1 D79:1 A65>63:5c A28>44:8 A48>47:1 "
    "A49>47:1 A46>45:35 A61>60:11 A78>77:25 A79>77:11 A78>74:6 A46>224:18 A70>98:3 A19>16:1 A28>27:6 A36>33:1 A69>17:3 "
    "A75>73:1 A101>102:6 A1475>77:2 A96>2698:18",
    "R D78:4 D80:2 D22:2 D70:1 D98:2 D28:1 D33:3 D36:1 D39:1 D8:12 D45:6 D77:2 D224:2 D2698:1 A63>68:5c A16>12:1 "
    "A74>100:3 A28>30:1 A33>30:1 A33>32:3 A36>35:1 A39>38:1 A45>43:39 A77>73:36 A224>2020:11 A2698>105:19 A224>42:2 "
    "A77>75:2 A45>48:2 A22>42:4 A27>24:4 A78>42:4 A80>42:2 A8>18:11 A8>65:22 A70>105:1 A44>43:7 A47>48:2 A98>104:5 "
    "A102>103:6 A60>52:10",
    "D22:1 D78:1 D54:1 D91:2 D93:1 D128:1 D1433:1 D18:2 D35:15 D32:3 D24:1 D27:1 D33:2 D36:1 D38:2 D44:1 D43:2 D52:1 "
    "D65:1 D73:2 D105:1 D42:1 A68>67:5c A24>10:4 A32>29:5 A35>34:16 A38>34:3 A18>194:2 A43>25:47 A52>194:11 A65>66:15 "
    "A73>69:27 A105>107:20 A42>2020:10 A73>19:11 A18>14:11 A27>26:1 A78>94:1 A100>41:3 A103>101:6 A104>105:1",
    "D94:18 D100:6 D24:6 D41:6 D2020:5 A67>2009:5c A41>15:9 A22>224:1 A24>20:6 A48>47:2 A93>76:1 A100>72:6 A128>76:1 "
    "A2020>160:14 A24>10:2 A14>54:11 A19>91:11 A66>8:15 A25>45:47 A33>30:2 A34>31:19 A69>15:26 A101>99:6 A105>70:1 "
    "A107>105:20 A194>14:13",
    "D34:2 D2020:12 D25:23 A2009>2008:5c A31>29:6 A31>35:6 A34>38:2 A25>46:23 A20>13:6 A72>73:6 A76>75:2 A224>21:1 "
    "A2020>173:12 A54>22:7 A91>92:10 A45>46:39 A54>6:2 A54>1433:2 A14>18:11 A14>1433:2 A8>18:13 A8>1433:2 A45>48:6 "
    "A15>12:35 A94>173:19 A45>44:2 A47>44:2 A70>51:1 A99>2698:6 A105>70:20",
    "D38:1 D8:5 D2020:1 D29:1 D73:1 D25:2 D41:1 D63:1 D44:2 D12:1 D69:1 D54:2 D46:2 D35:1 D18:1 D21:4 D24:2 D1002:3 "
    "D6:3 D10:9 D15:1 D20:1 D22:3 A2008>58:5c A38>37:2 A1002>39:3 A6>56:2 A6>71:3 A8>61:2 A8>71:3 A10>7:11 A12>11:36 "
    "A13>9:6 A15>17:1 A18>61:25 A20>23:1 A21>224:5 A22>42:4 A22>56:6 A24>26:2 A25>160:2 A29>32:6 A35>32:5 A41>23:1 "
    "A44>28:4 A46>224:56 A48>47:6 A69>17:1 A73>19:6 A1433>71:6 A2020>160:1 A70>51:20 A75>73:2 A92>91:8 A2698>51:6",
    "R D2020:14 D25:31 D26:13 A58>102:5c A19>16:3 A19>69:3 A23>173:2 A25>45:28 A42>78:4 A47>45:6 A2020>173:14 A11>9:19 "
    "A61>194:27 A32>30:11 A11>13:17 A25>43:3 A26>27:12 A26>43:3 A28>27:4 A39>36:2 A37>34:2 A51>125:27 A54>14:2 "
    "A56>22:7 A63>8:1 A71>8:11 A91>19:6 A224>25:60",
    "D224:12 D42:32 D94:11 D173:11 A102>101:5c A14>18:2 A78>77:4 A173>160:7 A13>20:17 A11>5:3 A8>18:12 A194>18:27 "
    "A25>160:60 A30>3:4 A11>9:6 A30>29:7 A36>33:2 A173>23:6 A16>12:2 A17>15:1 A19>73:6 A22>42:7 A27>24:16 A43>25:5 "
    "A45>25:34 A69>15:2 A125>124:27",
    "D74:35 D100:13 D173:13 D78:12 A101>108:5c A5>2010:3 A77>79:4 A78>79:12 A173>2020:13 A30>3:2 A20>9:17 A24>10:15 "
    "A25>2020:39 A42>2020:39 A160>2020:66 A224>2020:12 A34>35:2 A12>11:2 A15>13:3 A18>8:40 A23>13:4 A73>74:8 "
    "A124>93:27",
    "D72:17 D41:39 D173:17 A108>107:5c A173>94:17 A29>30:7 A10>7:12 A9>7:17 A8>62:40 A74>94:43 A2020>94:168 A11>5:1 "
    "A13>9:7 A79>78:15 A93>76:27",
    "D23:17 D24:16 D2020:16 D27:3 D29:6 D30:3 D38:3 D43:3 D45:3 A27>44:3 A29>32:6 A30>3:2 A30>32:6 A38>37:3 A43>44:3 "
    "A45>44:3 A7>4:28 A41>100:39 A62>64:40 A72>100:17 A94>100:211 A5>2010:1 A9>5:7 A76>77:27 A78>74:14 A107>105:5",
    "R D25:29 D224:28 D8:2 D62:2 D65:2 D2010:5 D26:3 D30:11 A23>173:17 A24>173:13 A100>173:267 A64>66:40 A4>2:16 "
    "A24>27:3 A4>3:12 A44>27:8 A8>66:2 A62>66:2 A65>66:2 A2010>2:6 A26>27:3 A30>28:9 A30>33:2 A32>31:4 A32>33:2 "
    "A37>34:2 A5>2010:7 A74>94:12 A77>78:27 A105>70:5",
    "D74:19 D100:19 D78:18 D2:2 D3:10 D26:3 D44:3 D45:3 D18:3 A107>105:0c A25>2020:26 A173>2020:292 A224>2020:28 "
    "A25>43:3 A66>8:44 A27>43:14 A2>1:22 A3>1:22 A26>43:3 A28>36:9 A31>35:4 A33>35:3 A34>35:2 A44>43:3 A45>43:3 "
    "A70>51:5 A2010>2:7",
    "D72:6 D74:69 D78:5 D2020:5 D42:5 D173:5 A105>104:0c A74>94:88 A78>94:50 A2020>94:350 A42>94:5 A173>94:5 A1>2:17 "
    "A2>2010:17 A8>1433:43 A18>14:1 A35>36:9 A36>28:9 A43>25:25 A51>125:5",
    "D23:12 D24:5 D2020:5 D72:5 D74:5 D94:61 D41:4 A94>173:550 A41>100:4 A72>100:11 A74>100:5 A14>21:1 A2010>7:17 "
    "A2>2010:17 A25>160:25 A28>27:9 A36>28:9 A125>124:5 A1433>14:43",
    "D25:39 D2020:58 A104>98:0c A173>160:550 A14>21:43 A2010>7:17 A7>10:17 A21>46:1 A23>173:12 A24>26:5 A27>26:9 "
    "A28>27:9 A41>173:1 A100>173:15 A124>93:5",
};

// Sinister water, won on turn 19.
constexpr std::string_view kMAIScript[] = {
    "D51:5 A51>38:6",
    "D38:5",
    "D38:5 A38>35:10",
    "D35:5 A35>34:10",
    "D35:3 D34:2 A34>36:10 A35>38:3",
    "D36:5 A36>8:14",
    "D8:5",
    "R D8:10 A8>32:29",
    "D32:5 A32>28:30",
    "D8:3 D32:2 A28>27:100 A8>33:3 A32>33:2",
    "D32:5 A33>8:1 A27>26:9 A27>23:8 A32>30:5",
    "D26:2 D30:2 D27:1 A23>24:8 A27>55:2 A30>8:7",
    "R D26:2 D55:2 D30:2 D28:2 D8:2",
    "D26:5 A8>30:6 A24>25:7 A26>25:18 A30>57:2 A55>56:2",
    "D8:2 D24:3 A8>33:2 A25>22:24 A30>36:6 A56>9:2 A57>58:2",
    "D24:3 D22:2 A22>19:100 A58>7:2",
    "D24:2 D19:2 D22:1 A24>23:100",
    "D55:4 D19:1 A19>22:4 A19>29:17 A55>27:4",
    "D29:5 A29>16:21 A27>26:3",
};

// Better to give, won on turn 35.
constexpr std::string_view kGiftScript[] = {
    "D376:5 A376>32:4c",
    "D32:3 D376:2 A32>33:3 A32>34:3 A376>23:3",
    "D34:1 D33:3 D23:1 A32>33:0c A34>35:3 A33>36:5 A23>24:3",
    "D24:1 D35:1 D195:6 D36:1 A33>32:0c A24>25:3 A35>26:3 A195>92:3 A195>93:3 A36>39:8",
    "D92:8 D93:2 D195:3 A32>33:0c A25>26:1 A26>24:1 A195>88:3 A92>90:9 A93>90:3",
    "R D33:14 A33>37:14c A90>96:10",
    "D92:2 D93:3 D88:4 A92>91:3 A93>94:3 A88>86:3 A88>87:3 A37>38:0c A96>100:6 A37>39:6 A25>24:1",
    "D38:10 A38>41:10c A39>53:6 A94>100:2 A100>98:5",
    "D41:10 A41>54:20c A53>56:5 A98>95:5 A100>96:2",
    "D96:1 D37:1 D38:3 A54>56:20c A98>97:2 A37>33:1 A56>58:5 A38>40:3",
    "R D56:10 A40>41:3 A56>58:30c",
    "D58:5 A58>61:35c",
    "D61:1 D94:4 A61>58:31c A41>38:3 A94>195:4",
    "D100:5 A58>136:25 A38>37:2 A100>96:5 A58>54:6",
    "D58:5 A136>58:24 A54>58:2 A37>39:1",
    "D58:4 D37:4 A58>54:23c A39>52:1 A136>60:1 A54>53:1",
    "D54:5 A37>33:4 A54>53:28c",
    "D58:5 A53>39:17c A53>52:11 A58>59:5",
    "D39:5 A39>36:14c A59>61:5",
    "D36:8 A36>17:20c A61>76:5",
    "D17:5 A17>12:25c",
    "R D12:10 A12>9:35c",
    "D9:5 A9>13:40c",
    "D13:5 A13>95:45c",
    "D95:5 A95>96:50c",
    "D95:5 A96>90:44",
    "D96:5 A90>91:26 A95>96:5 A96>90:6c",
    "D90:5 A90>91:18c A96>100:5",
    "D91:5 A91>85:15c",
    "D85:5 A85>72:14c",
    "D72:5 A72>71:14c",
    "D71:5 A71>64:19c",
    "R D64:10 A64>63:25c",
    "D63:5 A63>65:12c A63>49:18",
    "D65:5 A65>63:17c A49>44:12",
};

INSTANTIATE_TEST_SUITE_P(, ScriptedLevels,
                         testing::Values(ScriptedLevel{BuiltInTemplate::Cmdr, 1, kCmdrScript},
                                         ScriptedLevel{BuiltInTemplate::Airc, 1, kAircScript},
                                         ScriptedLevel{BuiltInTemplate::Bonus, 1, kBonusScript},
                                         ScriptedLevel{BuiltInTemplate::Boss2, 6, kBoss2Script},
                                         ScriptedLevel{BuiltInTemplate::MAI, 4, kMAIScript},
                                         ScriptedLevel{BuiltInTemplate::Gift, 5, kGiftScript}),
                         [](const auto& info) { return std::to_string(info.param.Level.GetValue()); });

}  // namespace
}  // namespace quorvel::test
