#include <atomic>
#include <chrono>
#include <future>
#include <iostream>
#include <thread>

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include "server/accounts/accounts.hpp"
#include "server/games/store/game_store.hpp"
#include "server/mods/mod_performance.hpp"
#include "server/mods/mod_store.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/model/mods/mod.hpp"
#include "shared/model/mods/mod_table.hpp"
#include "shared/model/orders/game_order_event.hpp"
#include "shared/model/orders/placement_orders.hpp"
#include "shared/mods/host/lua_script.hpp"
#include "shared/protocol/requests/account_requests.hpp"
#include "shared/protocol/requests/game_requests.hpp"
#include "shared/protocol/requests/lobby_requests.hpp"
#include "shared/protocol/requests/mod_requests.hpp"
#include "shared/protocol/requests/turn_requests.hpp"
#include "tests/server/games/game_fixture.hpp"
#include "tests/support/mods/hostile_mods.hpp"

namespace quorvel::test {
namespace {

using testing::Contains;
using testing::HasSubstr;
using testing::Not;

/// A mod in development, uploaded by its author, played in games on the server.
class ModGames : public GamesTest {
protected:
    ModGames() {
        Core().Db.Write([&](server::Transaction& db) {
            server::Accounts accounts(db);
            server::Account account = accounts.Get(Ann.ID);
            account.Player.Flags.Set(PlayerFlags::ModDevelopmentEnabled, true);
            accounts.Save(account);
        });
        ModID = Client
                    ->Ask(Message::CreateModAsync, Ann.Login(), std::string("Floods"), std::optional<std::string>(),
                          std::vector<std::string>())
                    .Require();
    }

    /// New files of the mod, in development or, once it is published, for every game that plays it.
    auto Upload(const Account& who, ModCodeFiles code, ModOtherFiles other = {}) {
        auto reply = Client->Ask(_published ? Message::PublishModAsync : Message::UploadDevelopmentModAsync,
                                 who.Login(), ModID, PackCodeFiles(code), PackOtherFiles(other));
        if (!reply.Error) {
            _files = {std::move(code), std::move(other)};
        }
        return reply;
    }
    /// Its author publishes the mod with the files that it has.
    void Publish() {
        _published = true;
        const auto published = Upload(Ann, _files.first, _files.second);
        ASSERT_FALSE(published.Error) << published.Error->what();
    }
    /// A game of Ann and Bob alone with the mod published as one that floods each turn, in which they only deploy
    /// (`Deployments`): a seat that fell by the luck of the dice would end the game, or leave a turn to the other.
    GameIDType AnnAndBobWithTheFloodMod() {
        EXPECT_FALSE(Upload(Ann, Code("Server_AdvanceTurn.lua", kFloodMod)).Error);
        Publish();
        const GameIDType game = Create(Ann, {InviteOf(Ann), InviteOf(Bob)}, WithMod());
        Accept(Bob, game);
        return game;
    }
    /// The turn's hook becomes one that runs to its guard, and Ann commits her part of the next turn, which Bob's
    /// orders end; the turn's number.
    int AnnCommitsToATurnWhoseHookRunsLong(GameIDType game) {
        EXPECT_FALSE(Upload(Ann, Code("Server_AdvanceTurn.lua",
                                      "function Server_AdvanceTurn_End(game, addOrder)\n"
                                      "  while true do for id, territory in pairs(game.ServerGame.LatestTurnStanding"
                                      ".Territories) do end end\n"
                                      "end"))
                         .Error);
        const int turn = Latest(Ann, game).TurnNumber + 1;
        EXPECT_FALSE(
            Client->Ask(Message::SendOrdersAsync, Ann.Login(), game, Deployments(Ann, game), turn, false, false).Error);
        return turn;
    }
    OrderList Deployments(const Account& who, GameIDType game) {
        OrderList orders = BotOrders(who, game);
        std::erase_if(orders, [](const OrderPtr& order) { return !order->TryAs<GameOrderDeploy>(); });
        return orders;
    }
    static ModCodeFiles Code(std::string_view file, std::string_view code) {
        ModCodeFiles files;
        files[std::string(file)] = ModCodeFile{.Code = std::string(code)};
        return files;
    }
    GameStartSettings WithMod() const {
        GameStartSettings settings = Rules();
        settings.Mods[ModID] = {ModID};
        return settings;
    }

    /// The events of a turn of the game, as one of its players reads it.
    std::vector<std::string> EventsOfTurn(GameIDType game, int turn, const Account* who = nullptr) {
        auto reply = Client->Ask(Message::GetTurnsAuthenticatedAsync, (who ? *who : Ann).Login(), game,
                                 std::optional(std::vector{turn}));
        std::vector<std::string> events;
        for (const OrderPtr& order : reply.Value.value().at(0).value().Orders) {
            if (const auto* event = order->TryAs<GameOrderEvent>()) {
                events.push_back(event->Message);
            }
        }
        return events;
    }
    /// Ann and Bob, who has accepted, and a bot, with the mod, once published.
    GameIDType Started() {
        Publish();
        const GameIDType game = Create(Ann, {InviteOf(Ann), InviteOf(Bob), AI()}, WithMod());
        Accept(Bob, game);
        return game;
    }
    void PlayTurn(GameIDType game) {
        const int turn = Latest(Ann, game).TurnNumber + 1;
        for (const Account* who : {&Ann, &Bob}) {
            auto reply =
                Client->Ask(Message::SendOrdersAsync, who->Login(), game, BotOrders(*who, game), turn, false, false);
            ASSERT_FALSE(reply.Error) << reply.Error->what();
        }
        ASSERT_EQ(Latest(Ann, game).TurnNumber, turn);
    }

    /// Sends `other`'s writes one after another until `running` is answered, and returns the longest that one took.
    template <class Result>
    std::chrono::steady_clock::duration LongestWriteWhile(const Account& other, std::future<Result>& running) {
        PostClient own(Port());
        std::chrono::steady_clock::duration longest{};
        int sent = 0;
        // A write every thirtieth of the hook's guard, which the sanitizers' builds lengthen: as many writes as a
        // release build sends, within a player's budget of writes.
        while (running.wait_for(mods::LuaScript::WallClockGuard / 30) != std::future_status::ready) {
            const auto began = std::chrono::steady_clock::now();
            EXPECT_FALSE(own.Ask(Message::ChangeTimezoneAsync, other.Login(), 60 + sent).Error);
            longest = std::max(longest, std::chrono::steady_clock::now() - began);
            ++sent;
        }
        EXPECT_GT(sent, 3) << "the hook did not run long";
        return longest;
    }

    const Account Ann = MakeAccount("ann@example.org", "Ann");
    const Account Bob = MakeAccount("bob@example.org", "Bob");
    ModIDType ModID;

private:
    bool _published = false;
    std::pair<ModCodeFiles, ModOtherFiles> _files;
};

TEST_F(ModGames, AnUploadedModRunsInTheServersTurnsAndABrokenUploadLeavesItWorking) {
    const auto uploaded = Upload(Ann, Code("Server_AdvanceTurn.lua", kFloodMod));
    ASSERT_FALSE(uploaded.Error) << uploaded.Error->what();
    EXPECT_TRUE(uploaded.Value.value().CodeFiles().contains("Server_AdvanceTurn.lua"));

    const GameIDType game = Started();
    // The devices that play the game run its mod too, from the files that the server sends them.
    const auto links = Client->Ask(Message::GetGameLinksAsync, Bob.Login(), game).Require();
    ASSERT_EQ(links.Mods.size(), 1U);
    EXPECT_EQ(links.Mods.at(0).ID, ModID);
    EXPECT_EQ(links.Mods.at(0).CodeFiles().at("Server_AdvanceTurn.lua").Code, kFloodMod);
    PlayTurn(game);
    EXPECT_THAT(EventsOfTurn(game, 0), Contains("A flood"));

    // Code that does not load, a file that a require names but the mod lacks, and a refused image: the mod that the
    // game plays keeps its working code.
    const std::pair<ModCodeFiles, ModOtherFiles> broken[] = {
        {Code("Server_AdvanceTurn.lua", "function Server_AdvanceTurn_End(game, addOrder"), {}},
        {Code("Server_AdvanceTurn.lua", "require('Missing')"), {}},
        {Code("Server_AdvanceTurn.lua", kFloodMod),
         {{"SpecialUnitImages/Dragon.png", ModOtherFile{.Contents = Bytes{1, 2, 3}}}}},
    };
    for (const auto& [code, other] : broken) {
        const auto refused = Upload(Ann, code, other);
        ASSERT_TRUE(refused.Error);
        EXPECT_THAT(refused.Error->ErrorType, testing::AnyOf(ErrorTypes::ModFilesInvalid, ErrorTypes::ModFailed));
    }
    EXPECT_THAT(Upload(Ann, Code("Server_AdvanceTurn.lua", "x = ")).Error->what(),
                HasSubstr("Lua code failed verification check"));
    EXPECT_SERVER_ERROR(Client->Ask(Message::PublishModAsync, Ann.Login(), ModID, Bytes{1, 2}, PackOtherFiles({})),
                        ModFilesInvalid);
    PlayTurn(game);
    EXPECT_THAT(EventsOfTurn(game, 1), Contains("A flood"));

    // A good upload replaces the code, and the next turn plays it.
    ASSERT_FALSE(Upload(Ann, Code("Server_AdvanceTurn.lua", "function Server_AdvanceTurn_End() end")).Error);
    PlayTurn(game);
    EXPECT_THAT(EventsOfTurn(game, 2), Not(Contains("A flood")));
}

// A mod may amend the latest turn between turns, which is then stored again; the turns that nothing amended are
// stored once, and the next turn beside them.
TEST_F(ModGames, ATurnThatAModAmendsBetweenTurnsIsStoredAmended) {
    constexpr std::string_view kAmended = "Mod \"Floods\" set player resource";
    ASSERT_FALSE(Upload(Ann, Code("Server_GameCustomMessage.lua",
                                  "function Server_GameCustomMessage(game, playerID, payload, setReturn) "
                                  "game.ServerGame.SetPlayerResource(playerID, Zk.ResourceType.Gold, 7) "
                                  "setReturn({}) end"))
                     .Error);
    const GameIDType game = Started();
    PlayTurn(game);
    EXPECT_THAT(EventsOfTurn(game, 0), Not(Contains(kAmended)));
    const auto answer = Client->Ask(Message::GameCustomMessageAsync, Ann.Login(), game, ModID, true,
                                    SerializeModTable("CustomMessage", ModTable()));
    ASSERT_FALSE(answer.Error) << answer.Error->what();
    EXPECT_THAT(EventsOfTurn(game, 0), Contains(kAmended));
    PlayTurn(game);
    EXPECT_THAT(EventsOfTurn(game, 0), Contains(kAmended));
    EXPECT_THAT(EventsOfTurn(game, 1), Not(Contains(kAmended)));
}

// Published, a mod's files are the server's to give: every seat of a game plays them, and what fails of them on the
// server is filed for its author.
TEST_F(ModGames, APublishedModReachesEverySeatAndWhatFailsOfItOnTheServerIsReported) {
    ASSERT_FALSE(Upload(Ann, Code("Server_AdvanceTurn.lua", kFloodMod)).Error);
    EXPECT_SERVER_ERROR(Client->Ask(Message::GetModsByIDAsync, Bob.Login(), std::vector{ModID}),
                        CannotUseDevelopmentModIfNotOwner);
    Publish();
    const Mod published = Client->Ask(Message::GetModsByIDAsync, Bob.Login(), std::vector{ModID}).Require().at(0);
    EXPECT_FALSE(published.IsDevelopmentMod());
    EXPECT_EQ(published.GithubLink, fmt::format("/Mod?ModID={}", ModID.GetValue()));
    EXPECT_EQ(published.CodeFiles().at("Server_AdvanceTurn.lua").Code, kFloodMod) << "not yet approved, Bob has it";
    const auto page = Client->Get(*published.GithubLink);
    EXPECT_EQ(page.Status, 200);
    EXPECT_THAT(std::string(page.Body.begin(), page.Body.end()), HasSubstr("addOrder(Zk.GameOrderEvent.Create(0, "));

    const GameIDType game = Create(Ann, {InviteOf(Ann), InviteOf(Bob), AI()}, WithMod());
    Accept(Bob, game);
    PlayTurn(game);
    for (const Account* seat : {&Ann, &Bob}) {
        EXPECT_THAT(EventsOfTurn(game, 0, seat), Contains("A flood")) << seat->Email;
    }

    // A hook that fails refuses the turn to whoever sent the last orders, once a turn, and is filed once.
    ASSERT_FALSE(Upload(Ann, Code("Server_AdvanceTurn.lua", R"(
function Server_AdvanceTurn_End(game, addOrder)
    error('the dam broke')
end)"))
                     .Error);
    const int turn = Latest(Ann, game).TurnNumber + 1;
    ASSERT_FALSE(
        Client->Ask(Message::SendOrdersAsync, Ann.Login(), game, BotOrders(Ann, game), turn, false, false).Error);
    for (int tries = 0; tries < 2; ++tries) {
        EXPECT_SERVER_ERROR(
            Client->Ask(Message::SendOrdersAsync, Bob.Login(), game, BotOrders(Bob, game), turn, false, false),
            ModFailed);
    }
    Core().Db.Drain();
    const auto reports = Client->Ask(Message::GetModReportsAsync, Ann.Login(), ModID).Require();
    ASSERT_EQ(reports.size(), 1U);
    EXPECT_THAT(reports[0].Message(),
                testing::StartsWith(fmt::format("Game {}: Sorry, the mod \"Floods\" has failed.", game.GetValue())));
    EXPECT_THAT(reports[0].Message(), HasSubstr("the dam broke"));
    EXPECT_EQ(reports[0].PlayerID, std::nullopt);
    EXPECT_EQ(Latest(Ann, game).TurnNumber, turn - 1) << "the failed turn is undone";
}

// Each save of a game keeps what its mod's hooks took since the game was loaded, and the mod's details sum them over
// every game that played it.
TEST_F(ModGames, WhatAModsHooksTookInTheServersGamesShowsSummedInItsDetailsAndOnItsPage) {
    ASSERT_FALSE(Upload(Ann, Code("Server_AdvanceTurn.lua", kFloodMod)).Error);
    const auto summary = [&] {
        const auto details = Client->Ask(Message::GetMyModDetailsAsync, Ann.Login(), ModID).Require().DetailsOpt;
        return nlohmann::json::parse(details.value().PerfSummary);
    };
    EXPECT_EQ(summary(), nlohmann::json::object());
    const std::string page = fmt::format("{}?ModID={}", server::kModPerformancePath, ModID.GetValue());
    EXPECT_EQ(Client->Get(page).Status, 404) << "a mod in development has no page";

    const GameIDType first = Started();
    PlayTurn(first);
    PlayTurn(first);
    const GameIDType second = Create(Ann, {InviteOf(Ann), InviteOf(Bob), AI()}, WithMod());
    Accept(Bob, second);
    PlayTurn(second);
    const nlohmann::json figures = summary();
    ASSERT_EQ(figures.size(), 1U) << figures.dump();
    EXPECT_EQ(figures.at("Server_AdvanceTurn_End").at("times"), 3);
    EXPECT_GE(figures.at("Server_AdvanceTurn_End").at("spent").get<double>(), 0);

    // A turn that the mod fails is undone, and so is what its hooks took.
    ASSERT_FALSE(
        Upload(Ann, Code("Server_AdvanceTurn.lua", "function Server_AdvanceTurn_End(game, addOrder) error('x') end"))
            .Error);
    const int turn = Latest(Ann, first).TurnNumber + 1;
    ASSERT_FALSE(
        Client->Ask(Message::SendOrdersAsync, Ann.Login(), first, BotOrders(Ann, first), turn, false, false).Error);
    EXPECT_SERVER_ERROR(
        Client->Ask(Message::SendOrdersAsync, Bob.Login(), first, BotOrders(Bob, first), turn, false, false),
        ModFailed);
    EXPECT_EQ(summary().at("Server_AdvanceTurn_End").at("times"), 3);

    const auto shown = Client->Get(page);
    EXPECT_EQ(shown.Status, 200);
    const std::string body(shown.Body.begin(), shown.Body.end());
    EXPECT_THAT(body, HasSubstr("<title>Performance of Floods</title>"));
    EXPECT_THAT(body, HasSubstr("<tr><td>Server_AdvanceTurn_End</td><td>3</td>"));
    EXPECT_THAT(body, HasSubstr("functions 3 times."));
    for (const std::string query :
         {"", "?ModID=", "?ModID=x", "?ModID=12x", "?ModID=99999", "?ModID=-1", "?ModID=99999999999999999999"}) {
        EXPECT_EQ(Client->Get(std::string(server::kModPerformancePath) + query).Status, 404) << query;
    }

    // Its figures go with the mod.
    const auto deleted = Client->Ask(Message::DeleteModAsync, Ann.Login(), ModID);
    ASSERT_FALSE(deleted.Error) << deleted.Error->what();
    EXPECT_EQ(Client->Get(page).Status, 404);
    EXPECT_EQ(Core().Db.Read([](server::Transaction& db) { return *db.Integer("SELECT COUNT(*) FROM mod_perf"); }), 0);
}

// What the hooks took goes with the game where it is moved, and is saved once, not again by a copy.
TEST_F(ModGames, WhatAGamesHooksTookIsSavedFromTheGameThatItWasMovedTo) {
    ASSERT_FALSE(Upload(Ann, Code("Server_GameCustomMessage.lua",
                                  "function Server_GameCustomMessage(game, playerID, payload, setReturn) "
                                  "setReturn({}) end"))
                     .Error);
    const GameIDType game = Started();
    // The hooks run outside any write, as the server runs them.
    server::HostedGame loaded =
        Core().Db.Read([&](server::Transaction& db) { return server::GameStore(Core(), db).Load(game); });
    loaded.GameCustomMessage(Ann.ID, ModID, SerializeModTable("CustomMessage", ModTable()));
    loaded.GameCustomMessage(Ann.ID, ModID, SerializeModTable("CustomMessage", ModTable()));
    server::HostedGame moved = std::move(loaded);
    server::HostedGame copied = moved;
    Core().Db.Write([&](server::Transaction& db) {
        server::GameStore store(Core(), db);
        store.Save(copied);
        store.Save(moved);
        store.Save(moved);
    });
    const auto details = Client->Ask(Message::GetMyModDetailsAsync, Ann.Login(), ModID).Require().DetailsOpt;
    EXPECT_EQ(nlohmann::json::parse(details.value().PerfSummary).at("Server_GameCustomMessage").at("times"), 2);
}

// Figures count for 30 days: the details and the page sum those of the last 30, and the upkeep drops the older.
TEST_F(ModGames, AModsFiguresCountForThirtyDaysAndAreThenDropped) {
    ManualClock clock(TimeZk::UtcNow() - TimeSpan::FromDays(40));
    const auto keep = [&](std::string function, double spent, int times) {
        Core().Db.Write([&](server::Transaction& db) {
            server::KeepModPerformance(
                db, {{.ModID = ModID, .Function = std::move(function), .Spent = spent, .Times = times}});
        });
    };
    const auto recent = [&] {
        return Core().Db.Read([&](server::Transaction& db) { return server::RecentModPerformance(db, ModID); });
    };
    keep("Server_AdvanceTurn_End", 400, 4);
    keep("Server_Created", 9, 1);
    clock.Advance(TimeSpan::FromDays(10) - TimeSpan::FromMinutes(1));
    keep("Server_AdvanceTurn_End", 30, 3);
    clock.Advance(TimeSpan::FromMinutes(1));
    keep("Server_AdvanceTurn_Order", 5, 10);
    keep("Server_AdvanceTurn_End", 12.5, 2);
    clock.Advance(TimeSpan::FromDays(30));

    const std::vector<server::ModFunctionTotal> expected{{"Server_AdvanceTurn_End", 12.5, 2},
                                                         {"Server_AdvanceTurn_Order", 5, 10}};
    EXPECT_EQ(recent(), expected);
    EXPECT_EQ(
        server::PerformanceSummary(expected),
        R"({"Server_AdvanceTurn_End":{"spent":12.5,"times":2},"Server_AdvanceTurn_Order":{"spent":5.0,"times":10}})");
    EXPECT_EQ(Core().Db.Write([](server::Transaction& db) { return server::DropOldModPerformance(db); }), 3);
    EXPECT_EQ(recent(), expected) << "only the rows outside the 30 days are dropped";
    clock.Advance(TimeSpan::FromMinutes(1));
    EXPECT_EQ(Core().Db.Write([](server::Transaction& db) { return server::DropOldModPerformance(db); }), 2);
    EXPECT_TRUE(recent().empty());

    // A game of many mods keeps them all in one save.
    std::vector<ModFunctionPerf> many(450, {.ModID = ModID, .Function = "Server_AdvanceTurn_Order", .Times = 2});
    many.back() = {.ModID = ModID, .Function = "Server_AdvanceTurn_End", .Spent = 7, .Times = 1};
    Core().Db.Write([&](server::Transaction& db) { server::KeepModPerformance(db, many); });
    EXPECT_EQ(recent(), (std::vector<server::ModFunctionTotal>{{"Server_AdvanceTurn_End", 7, 1},
                                                               {"Server_AdvanceTurn_Order", 0, 898}}));
}

// A commit that meets another server's writes runs each of its writes again, which must find what was checked of the
// upload as the first try did.
TEST_F(ModGames, AnUploadWhoseCommitIsTriedAgainKeepsItsFiles) {
    Core().Db.Drain();
    Core().Db.MeetAnotherAtNextCommit();
    const auto uploaded = Upload(Ann, Code("Server_AdvanceTurn.lua", kFloodMod));
    ASSERT_FALSE(uploaded.Error) << uploaded.Error->what();
    EXPECT_FALSE(Core().Db.WillMeetAnother()) << "no commit was tried again";
    EXPECT_TRUE(uploaded.Value.value().CodeFiles().contains("Server_AdvanceTurn.lua"));
    const Mod kept = Client->Ask(Message::GetModsByIDAsync, Ann.Login(), std::vector{ModID}).Require().at(0);
    EXPECT_EQ(kept.CodeFiles().at("Server_AdvanceTurn.lua").Code, kFloodMod);
}

// Every file of an upload is checked before any is kept: how large, how many and what it is called.
TEST_F(ModGames, AnUploadBeyondTheLimitsOfModFilesIsRefused) {
    ModCodeFiles many;
    for (int i = 0; i < 201; ++i) {
        many[fmt::format("f{}.lua", i)] = ModCodeFile{.Code = "x = 1"};
    }
    ModCodeFiles large = Code("Server_AdvanceTurn.lua", kFloodMod);
    large["big.lua"] = ModCodeFile{.Code = "-- " + std::string(std::size_t{5} << 20, 'a')};
    const std::pair<ModCodeFiles, std::string_view> refused[] = {
        {many, "200 files at most"},
        {large, "4 MB"},
        {Code("../Server_AdvanceTurn.lua", kFloodMod), "not a plain relative path"},
        {Code("/etc/Server_AdvanceTurn.lua", kFloodMod), "not a plain relative path"},
        {Code("lib\\Server_AdvanceTurn.lua", kFloodMod), "not a plain relative path"},
        {Code("lib//a.lua", kFloodMod), "not a plain relative path"},
    };
    for (const auto& [code, why] : refused) {
        const auto reply = Upload(Ann, code);
        ASSERT_TRUE(reply.Error) << why;
        EXPECT_EQ(reply.Error->ErrorType, ErrorTypes::ModFilesInvalid) << why;
        EXPECT_THAT(reply.Error->what(), HasSubstr(why));
    }
    // A file under a folder of the mod is kept; an empty mod is not published.
    EXPECT_FALSE(Upload(Ann, Code("lib/helpers.lua", "x = 1")).Error);
    EXPECT_SERVER_ERROR(
        Client->Ask(Message::PublishModAsync, Ann.Login(), ModID, PackCodeFiles({}), PackOtherFiles({})),
        ModFilesInvalid);
}

TEST_F(ModGames, OnlyItsAuthorUploadsOrPlaysAModInDevelopment) {
    EXPECT_SERVER_ERROR(Upload(Bob, Code("Server_AdvanceTurn.lua", kFloodMod)), PermissionDenied);
    EXPECT_SERVER_ERROR(Client->Ask(Message::CreateGameAsync, Bob.Login(),
                                    std::vector{InviteOf(Bob), InviteOf(Ann), AI()}, 0, WithMod()),
                        CannotUseDevelopmentModIfNotOwner);
    // Nor does its author put it into a game of several players until it is published.
    EXPECT_SERVER_ERROR(Client->Ask(Message::CreateGameAsync, Ann.Login(),
                                    std::vector{InviteOf(Ann), InviteOf(Bob), AI()}, 0, WithMod()),
                        CannotUseDevelopmentModInMultiPlayer);
    GameStartSettings unknown = Rules();
    unknown.Mods[ModIDType(99)] = {ModIDType(99)};
    EXPECT_SERVER_ERROR(
        Client->Ask(Message::CreateGameAsync, Ann.Login(), std::vector{InviteOf(Ann), InviteOf(Bob), AI()}, 0, unknown),
        ModKeyNotFound);
}

TEST_F(ModGames, ANewGameTakesTheSettingsThatItsModGivesIt) {
    ASSERT_FALSE(Upload(Ann, Code("Server_Created.lua", R"(
function Server_Created(game, settings)
    settings.MaxCardsHold = 7
end)"))
                     .Error);
    const GameIDType game = Started();
    EXPECT_EQ(Details(Ann, game).LinkedSettings().MaxCardsHold, 7);
}

TEST_F(ModGames, SettingsThatItsModMakesAndTheServerRefusesNameTheMod) {
    ASSERT_FALSE(Upload(Ann, Code("Server_Created.lua", R"(
function Server_Created(game, settings)
    settings.Name = string.rep('x', 5000)
end)"))
                     .Error);
    Publish();
    const auto reply = Client->Ask(Message::CreateGameAsync, Ann.Login(),
                                   std::vector{InviteOf(Ann), InviteOf(Bob), AI()}, 0, WithMod());
    ASSERT_TRUE(reply.Error);
    EXPECT_EQ(reply.Error->ErrorType, ErrorTypes::ModFailed);
    EXPECT_THAT(reply.Error->ExtraInfo.value_or(""), HasSubstr("has failed"));
    EXPECT_THAT(reply.Error->ExtraInfo.value_or(""), HasSubstr("StringTooLong"));
    EXPECT_THAT(reply.Error->ExtraInfo.value_or(""), HasSubstr("Hook=Server_Created"));
}

// A hostile mod of every kind that the host once let through, in an online game: each ends with an error that names
// the mod, soon and within its memory, and the game plays on once the mod's author mends it.
TEST_F(ModGames, AHostileModOfEveryKindFailsAsItselfAndTheGamePlaysOn) {
    const GameIDType game = AnnAndBobWithTheFloodMod();
    const auto deployments = [&](const Account& who) { return Deployments(who, game); };
    for (const HostileMod& hostile : EveryKindOfHostileMod()) {
        const std::string& code = hostile.File;
        ASSERT_FALSE(Upload(Ann, Code("Server_AdvanceTurn.lua", code)).Error) << code;
        const int turn = Latest(Ann, game).TurnNumber + 1;
        const auto first =
            Client->Ask(Message::SendOrdersAsync, Ann.Login(), game, deployments(Ann), turn, false, false);
        ASSERT_FALSE(first.Error) << first.Error->what() << "\n" << code;
        PeakResidentBytesSinceLastCall();
        // What the turn adds to what the process held before it: under the sanitizers, the process holds their own
        // shadow and quarantine of freed memory besides.
        const std::size_t before = ResidentBytes();
        const auto start = std::chrono::steady_clock::now();
        const auto reply =
            Client->Ask(Message::SendOrdersAsync, Bob.Login(), game, deployments(Bob), turn, false, false);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const std::size_t highest = PeakResidentBytesSinceLastCall();
        const std::size_t peak = highest - std::min(before, highest);
        std::cout << fmt::format("{:.2f} s, at most {} MB more: {}\n", seconds, peak >> 20, code);
        ASSERT_TRUE(reply.Error) << code;
        EXPECT_EQ(reply.Error->ErrorType, ErrorTypes::ModFailed) << code;
        EXPECT_THAT(reply.Error->what(), HasSubstr("Sorry, the mod \"Floods\" has failed")) << code;
        EXPECT_THAT(reply.Error->what(), HasSubstr(hostile.Where)) << code;
        EXPECT_THAT(reply.Error->what(), HasSubstr(hostile.Says)) << code;
        EXPECT_THAT(reply.Error->what(), HasSubstr("Hook=" + hostile.Hook)) << code;
        EXPECT_LT(seconds, HostileModSeconds()) << code;
        EXPECT_LT(peak, std::size_t{500} << 20) << code;
        EXPECT_EQ(Latest(Ann, game).TurnNumber, turn - 1) << code;

        // Mended, the mod plays the turn that it failed.
        ASSERT_FALSE(Upload(Ann, Code("Server_AdvanceTurn.lua", kFloodMod)).Error);
        const auto again =
            Client->Ask(Message::SendOrdersAsync, Bob.Login(), game, deployments(Bob), turn, false, false);
        ASSERT_FALSE(again.Error) << again.Error->what();
        ASSERT_EQ(Latest(Ann, game).TurnNumber, turn) << code;
        EXPECT_THAT(EventsOfTurn(game, turn - 1), Contains("A flood")) << code;
    }
}

// A turn whose mod's hook runs to its guard is worked out before its commit: meanwhile another player's write is
// committed, rather than waiting behind a writing transaction that sits open while the hook runs.
TEST_F(ModGames, ATurnWhoseModRunsLongHoldsNoOtherPlayersWriteMeanwhile) {
    const GameIDType game = AnnAndBobWithTheFloodMod();
    const int turn = AnnCommitsToATurnWhoseHookRunsLong(game);
    const OrderList bobs = Deployments(Bob, game);
    std::atomic<bool> bobAnswered = false;
    std::future<Reply<bool>> ending = std::async(std::launch::async, [&] {
        PostClient own(Port());
        Reply<bool> reply = own.Ask(Message::SendOrdersAsync, Bob.Login(), game, bobs, turn, false, false);
        bobAnswered = true;
        return reply;
    });
    // Bob's orders end the turn, whose hook runs for seconds: Ann's write is sent while it does.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_FALSE(Client->Ask(Message::ChangeTimezoneAsync, Ann.Login(), 60).Error);
    EXPECT_FALSE(bobAnswered) << "Ann's write waited for the turn's hook";
    const auto began = std::chrono::steady_clock::now();
    const Reply<bool> ended = ending.get();
    // The hook did run for a while after Ann's write was answered.
    EXPECT_GT(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(500));
    ASSERT_TRUE(ended.Error);
    EXPECT_EQ(ended.Error->ErrorType, ErrorTypes::ModFailed);
    EXPECT_THAT(ended.Error->what(), HasSubstr("Script timed out after"));
    EXPECT_EQ(Latest(Ann, game).TurnNumber, turn - 1);
}

/// The longest that another player's write may wait while a hook runs on: a third of the bound of a hook's run.
constexpr auto kAnsweredWithin = std::chrono::seconds(1);

// A hook of every kind that runs to its guard runs outside any writing transaction: meanwhile another player's writes
// are committed at once, rather than waiting behind a write that sits open while the hook runs.
TEST_F(ModGames, AHookOfEachKindThatRunsLongHoldsNoOtherPlayersWriteMeanwhile) {
    constexpr std::string_view kForever = "  while true do local t = {} for i = 1, 100 do t[i] = tostring(i) end end\n";
    struct LongHook {
        std::string_view File;
        std::string_view Begins;
        /// Makes the game that the hook runs in, if the request needs one.
        std::function<GameIDType()> Before;
        /// The request that runs the hook, and the player whose writes go on meanwhile.
        std::function<std::optional<ServerException>(PostClient&, GameIDType)> Runs;
        const Account* Other;
    };
    const LongHook hooks[] = {
        {"Server_Created.lua", "function Server_Created(game, settings)\n", [] { return GameIDType(); },
         [&](PostClient& own, GameIDType) {
             return own
                 .Ask(Message::CreateGameAsync, Ann.Login(), std::vector{InviteOf(Ann), InviteOf(Bob), AI()}, 0,
                      WithMod())
                 .Error;
         },
         &Bob},
        {"Server_StartGame.lua", "function Server_StartGame(game, standing)\n",
         [&] {
             return Create(Ann, {InviteOf(Ann), InviteOf(Bob)}, WithMod());
         },
         [&](PostClient& own, GameIDType game) {
             return own.Ask(Message::AcceptGameAsync, Bob.Login(), game, std::optional<GameColor>(), false).Error;
         },
         &Ann},
        {"Server_GameCustomMessage.lua", "function Server_GameCustomMessage(game, playerID, payload, setReturn)\n",
         [&] {
             const GameIDType game = Create(Ann, {InviteOf(Ann), InviteOf(Bob)}, WithMod());
             Accept(Bob, game);
             return game;
         },
         [&](PostClient& own, GameIDType game) {
             return own
                 .Ask(Message::GameCustomMessageAsync, Ann.Login(), game, ModID, true,
                      SerializeModTable("CustomMessage", ModTable()))
                 .Error;
         },
         &Bob},
    };
    bool published = false;
    for (const LongHook& hook : hooks) {
        const std::string code = fmt::format("{}{}end", hook.Begins, kForever);
        ASSERT_FALSE(Upload(Ann, Code(hook.File, code)).Error) << hook.File;
        if (!std::exchange(published, true)) {
            Publish();
        }
        const GameIDType game = hook.Before();
        std::future<std::optional<ServerException>> running = std::async(std::launch::async, [&] {
            PostClient own(Port());
            return hook.Runs(own, game);
        });
        EXPECT_LT(LongestWriteWhile(*hook.Other, running), kAnsweredWithin) << hook.File;
        const std::optional<ServerException> failed = running.get();
        ASSERT_TRUE(failed) << hook.File;
        EXPECT_EQ(failed->ErrorType, ErrorTypes::ModFailed) << hook.File;
        EXPECT_THAT(failed->what(), HasSubstr("Script timed out after")) << hook.File;
        if (hook.File == "Server_StartGame.lua") {
            EXPECT_EQ(StateOf(Ann, game), GameState::WaitingForPlayers) << "a failed start is undone";
        }
    }
}

// A turn worked out ahead from a game that changed before its commit is worked out again outside the write, from the
// game as it is then stored, rather than inside the commit.
TEST_F(ModGames, ATurnWhoseGameChangedBeforeItsCommitIsWorkedOutAgainOutsideTheWrite) {
    const GameIDType game = AnnAndBobWithTheFloodMod();
    const int turn = AnnCommitsToATurnWhoseHookRunsLong(game);
    const OrderList bobs = Deployments(Bob, game);
    const auto began = std::chrono::steady_clock::now();
    std::future<Reply<bool>> ending = std::async(std::launch::async, [&] {
        PostClient own(Port());
        return own.Ask(Message::SendOrdersAsync, Bob.Login(), game, bobs, turn, false, false);
    });
    // While Bob's turn is worked out ahead, the stored game changes: its commit no longer holds.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Core().Db.Write([&](server::Transaction& db) {
        server::GameStore store(Core(), db);
        server::HostedGame stored = store.Load(game);
        ++stored.Game.Players.at(Ann.ID).OrdersRevision;
        store.Save(stored);
    });
    EXPECT_LT(LongestWriteWhile(Ann, ending), kAnsweredWithin);
    const Reply<bool> ended = ending.get();
    const auto took = std::chrono::steady_clock::now() - began;
    ASSERT_TRUE(ended.Error);
    EXPECT_EQ(ended.Error->ErrorType, ErrorTypes::ModFailed);
    EXPECT_THAT(ended.Error->what(), HasSubstr("Script timed out after"));
    // Once ahead, and once again from the changed game: the hook ran to its guard twice.
    EXPECT_GT(took, 2 * mods::LuaScript::WallClockGuard);
    EXPECT_EQ(Latest(Ann, game).TurnNumber, turn - 1);
    const server::HostedGame stored =
        Core().Db.Read([&](server::Transaction& db) { return server::GameStore(Core(), db).Load(game); });
    EXPECT_EQ(stored.Game.Players.at(Ann.ID).OrdersRevision, 2) << "the change between is kept";
}

}  // namespace
}  // namespace quorvel::test
