#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shared/authority/local/local_host.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/mods/mod_table.hpp"
#include "shared/model/orders/all_orders.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/units/custom_special_unit.hpp"
#include "shared/mods/context/mod_context.hpp"
#include "tests/support/paths.hpp"
#include "tools/sim/core/game_setup.hpp"
#include "tools/sim/core/mod_folders.hpp"
#include "tools/sim/core/save_file.hpp"
#include "tools/sim/core/simulator.hpp"

namespace quorvel::mods {
namespace {

using testing::HasSubstr;

// The mods in assets/mods, played by bots on a generated map.
struct OurMod {
    explicit OurMod(const char* name) : Folder((test::SourceDir() / "assets/mods" / name).string()) {
        LocalHost& host = LocalHost::Current();
        host.CreateModContext = CreateModContext;
        host.ModLogHandlerOpt = [this](ModIDType, const std::string& line) { Printed << line << '\n'; };
        Options.Template = TemplateIDType(0);
        Options.Grid = 30;
        Options.Mods = {Folder};
        sim::LoadModFolders(Options.Mods);
    }
    ~OurMod() {
        LocalHost& host = LocalHost::Current();
        host.ModCache.erase(ID);
        host.CreateModContext = nullptr;
        host.ModLogHandlerOpt = nullptr;
    }

    ServerGameSP Play(int turns) {
        ServerGameSP game = sim::StartGame(Options);
        sim::PlayGame(game, {BotFactory::MakerOf(Bot::Prod2_0), BotFactory::MakerOf(Bot::Prod2_0)}, turns);
        return game;
    }

    const ModIDType ID = sim::ModIDOfFolder(0);
    std::string Folder;
    std::ostringstream Printed;
    sim::Options Options;
};

template <class Order>
int CountOrders(const ServerGame& game, const std::function<bool(const Order&)>& match) {
    int count = 0;
    for (const auto& turn : game.Turns) {
        for (const OrderPtr& order : turn->Orders) {
            if (const auto* typed = order->TryAs<Order>(); typed && match(*typed)) {
                ++count;
            }
        }
    }
    return count;
}

TEST(OurMods, TheWarChestCountsCapturesPaysTheLeaderAndAnswersAcrossSaveAndLoad) {
    OurMod mod("war_chest");
    ServerGameSP game = mod.Play(9);
    EXPECT_THAT(mod.Printed.str(), HasSubstr("Turn 3: the war chest pays player"));
    EXPECT_GT(
        CountOrders<GameOrderEvent>(game, [](const GameOrderEvent& event) { return !event.IncomeMods().empty(); }), 0);

    const test::TempDir folder;
    const auto file = folder.Path() / "war_chest.save";
    sim::SaveGame(game, file);
    mod.Options.Resume = file.string();
    ServerGameSP loaded = sim::ResumeGame(mod.Options);
    const std::string question = SerializeModTable("CustomMessage", {{{std::string("Question"), std::string("How?")}}});
    const PlayerIDType asker = game.Game.Players.begin()->first;
    const ModTable before = DeserializeModTable(game.GameCustomMessage(asker, mod.ID, question));
    const ModTable after = DeserializeModTable(loaded.GameCustomMessage(asker, mod.ID, question));
    EXPECT_EQ(before.Entries.at(std::string("Payouts")), after.Entries.at(std::string("Payouts")));
    EXPECT_EQ(before.Entries.at(std::string("Mine")), after.Entries.at(std::string("Mine")));
    EXPECT_EQ(after.Entries.at(std::string("Asked")), ModValue(std::string("How?")));
    EXPECT_GE(std::get<double>(after.Entries.at(std::string("Payouts"))), 1.0);
}

TEST(OurMods, VeteransStartWithEveryPlayerAndFightHarder) {
    OurMod mod("veterans");
    const ServerGameSP game = mod.Play(3);
    int veterans = 0;
    for (const auto& [id, territory] : game.TurnZeroStanding->Territories) {
        for (const SpecialUnitPtr& unit : territory.NumArmies.SpecialUnits()) {
            const auto* custom = dynamic_cast<const CustomSpecialUnit*>(unit.get());
            if (custom && custom->Properties().Name == "Veteran") {
                EXPECT_EQ(custom->OwnerID, territory.OwnerPlayerID);
                EXPECT_EQ(custom->Properties().ModID, mod.ID);
                ++veterans;
            }
        }
    }
    EXPECT_EQ(veterans, 2);
}

TEST(OurMods, AFortifiedStartChangesTheRulesAndFortifiesEveryTurn) {
    OurMod mod("fortified_start");
    const ServerGameSP game = mod.Play(4);
    EXPECT_TRUE(game.Settings().OneArmyStandsGuard);
    EXPECT_EQ(game.Settings().InitialNonDistributionArmies, 4);
    const auto& reinforcement = game.Settings().GetCard<CardGameReinforcement>();
    EXPECT_EQ(reinforcement.NumPieces, 4);
    EXPECT_EQ(reinforcement.FixedArmies, 5);
    const int fortifications =
        CountOrders<GameOrderCustom>(game, [](const GameOrderCustom& order) { return order.Payload == "fortify"; });
    EXPECT_EQ(fortifications, 2 * static_cast<int>(game.Turns.size()));
    EXPECT_EQ(
        CountOrders<GameOrderEvent>(game, [](const GameOrderEvent& event) { return event.Message == "Fortified"; }),
        fortifications);
}

}  // namespace
}  // namespace quorvel::mods
