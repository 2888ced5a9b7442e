#include <fmt/format.h>
#include <gmock/gmock.h>

#include "server/accounts/accounts.hpp"
#include "server/mods/mod_store.hpp"
#include "shared/foundation/codecs/compression_utility.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_refusals.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/foundation/time/date_time.hpp"
#include "shared/model/mods/mod_files.hpp"
#include "shared/protocol/requests/community_requests.hpp"
#include "shared/protocol/requests/connection_requests.hpp"
#include "shared/protocol/requests/mod_requests.hpp"
#include "shared/protocol/requests/report_requests.hpp"
#include "tests/server/server_fixture.hpp"
#include "tests/support/game_server/code_host_stand_in.hpp"
#include "tests/support/game_server/server_process.hpp"
#include "tests/support/game_server/test_database.hpp"

namespace quorvel::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Optional;

// The operator grants and revokes the right to develop mods with the program itself, on the folder of a server
// that is running, which reads the account afresh for each request.
class ModDevelopers : public ServerTest {};

TEST_F(ModDevelopers, TheOperatorGrantsAndRevokesTheRightWhileTheServerRuns) {
    const Account cat = MakeAccount("cat@example.org", "Cat");
    const auto create = [&] {
        return Client->Ask(Message::CreateModAsync, cat.Login(), std::string("Mine"), std::optional<std::string>(),
                           std::vector<std::string>());
    };
    EXPECT_TRUE(create().Is(ErrorTypes::PermissionDenied));

    const ServerCommandResult granted = RunServerCommand(Data.Path(), {"--grant-mod-developer", "cat@example.org"});
    EXPECT_EQ(granted.Status, 0) << granted.Output;
    EXPECT_EQ(granted.Output, fmt::format("Cat (player {}) may now develop mods\n", cat.ID));
    EXPECT_FALSE(create().Error);
    EXPECT_THAT(RunServerCommand(Data.Path(), {"--grant-mod-developer", "cat@example.org"}).Output,
                HasSubstr("may develop mods already"));

    // By the player's number, and the mod that Cat made stays hers.
    const ServerCommandResult revoked =
        RunServerCommand(Data.Path(), {"--revoke-mod-developer", fmt::format("{}", cat.ID)});
    EXPECT_EQ(revoked.Status, 0) << revoked.Output;
    EXPECT_THAT(revoked.Output, HasSubstr("may no longer develop mods"));
    EXPECT_TRUE(create().Is(ErrorTypes::PermissionDenied));
    EXPECT_EQ(
        Client->Ask(Message::GetModInfosAsync, cat.Login(), false, true, std::vector<ModIDType>()).Require().size(),
        1U);

    // Nobody by that name, and no database at all: nothing is made.
    for (const std::string& account : {std::string("dog@example.org"), std::string("0"), std::string("Cat")}) {
        const ServerCommandResult unknown = RunServerCommand(Data.Path(), {"--grant-mod-developer", account});
        EXPECT_EQ(unknown.Status, 1) << account;
        EXPECT_THAT(unknown.Output, HasSubstr("no account has the address or number " + account));
    }
    if (OnPostgres()) {
        // The database is wherever the operator names it.
        return;
    }
    TempDir empty;
    const ServerCommandResult nowhere = RunServerCommand(empty.Path(), {"--revoke-mod-developer", "cat@example.org"});
    EXPECT_EQ(nowhere.Status, 1);
    EXPECT_THAT(nowhere.Output, HasSubstr("holds no database"));
    EXPECT_FALSE(std::filesystem::exists(empty.Path() / "quorvel.db"));
}

class Mods : public ServerTest {
protected:
    Mods() {
        for (const Account* who : {&Ann, &Bob}) {
            Core().Db.Write([&](server::Transaction& db) {
                server::Accounts accounts(db);
                server::Account account = accounts.Get(who->ID);
                account.Player.Flags.Set(PlayerFlags::ModDevelopmentEnabled, true);
                accounts.Save(account);
            });
        }
    }

    const Account Ann = MakeAccount("ann@example.org", "Ann");
    const Account Bob = MakeAccount("bob@example.org", "Bob");
    const Account Cat = MakeAccount("cat@example.org", "Cat");

    ModIDType Create(const Account& who, const std::string& name, std::optional<std::string> link = std::nullopt,
                     std::vector<std::string> tags = {}) {
        return Client->Ask(Message::CreateModAsync, who.Login(), name, link, tags).Require();
    }
    std::vector<std::string> Listed(const Account& who, bool approved, bool mine, std::vector<ModIDType> ids = {}) {
        std::vector<std::string> names;
        auto reply = Client->Ask(Message::GetModInfosAsync, who.Login(), approved, mine, std::move(ids));
        for (const ModInfo& info : reply.Require()) {
            names.push_back(info.Name);
        }
        return names;
    }
    /// What an administrator does.
    void Approve(ModIDType id) {
        Core().Db.Write([&](server::Transaction& db) {
            Mod mod = server::Mods(db).Get(id);
            mod.Approved = ModApprovedStatus::ApprovedPublic;
            server::Mods(db).Save(mod);
        });
    }
};

TEST_F(Mods, AnAuthorsModInDevelopmentIsTheirsAlone) {
    EXPECT_TRUE(Client
                    ->Ask(Message::CreateModAsync, Cat.Login(), std::string("Mine"), std::optional<std::string>(),
                          std::vector<std::string>())
                    .Is(ErrorTypes::PermissionDenied))
        << "Cat may not develop mods";
    const ModIDType dev = Create(Ann, "  Fog of war  ");
    EXPECT_THAT(Listed(Ann, false, true), ElementsAre("Fog of war"));
    EXPECT_THAT(Listed(Bob, true, true, {dev}), IsEmpty());
    EXPECT_TRUE(Client->Ask(Message::GetModsByIDAsync, Bob.Login(), std::vector{dev})
                    .Is(ErrorTypes::CannotUseDevelopmentModIfNotOwner));
    EXPECT_EQ(Client->Ask(Message::GetModsByIDAsync, Ann.Login(), std::vector{dev, ModIDType(99)}).Require().size(),
              1U);

    EXPECT_TRUE(
        Client->Ask(Message::RenameModAsync, Bob.Login(), dev, std::string("Taken")).Is(ErrorTypes::PermissionDenied));
    EXPECT_FALSE(Client->Ask(Message::RenameModAsync, Ann.Login(), dev, std::string("Fog")).Error);
    EXPECT_TRUE(Client->Ask(Message::RenameModAsync, Ann.Login(), dev, std::string(" ")).Is(ErrorTypes::ArgumentError));
    EXPECT_THAT(Listed(Ann, false, true), ElementsAre("Fog"));
    EXPECT_TRUE(Client->Ask(Message::DeleteModAsync, Bob.Login(), dev).Is(ErrorTypes::PermissionDenied));
    EXPECT_FALSE(Client->Ask(Message::DeleteModAsync, Ann.Login(), dev).Error);
    EXPECT_THAT(Listed(Ann, false, true), IsEmpty());
}

// The author who plays a mod in development on one device hears when its files change on another, so that the game
// there runs the new code; nobody else may follow the mod, and an upload that is refused tells nothing.
TEST_F(Mods, TheAuthorsDevicesHearOfEachNewUploadOfTheirModInDevelopment) {
    const ModIDType dev = Create(Ann, "Floods");
    const std::string channel = fmt::format("Mod_{}", dev.GetValue());
    SocketClient annsDevice(Port(), Ann.Cookie());
    SocketClient bobsDevice(Port(), Bob.Cookie());
    SocketClient guest(Port());
    ASSERT_TRUE(annsDevice.Ask(Message::SubscribeAsync, std::vector<std::string>{channel}).Value->empty());
    for (SocketClient* other : {&bobsDevice, &guest}) {
        EXPECT_TRUE(other->Ask(Message::SubscribeAsync, std::vector<std::string>{channel}).Value->contains(channel));
    }
    const auto upload = [&](std::string_view lua) {
        ModCodeFiles code;
        code["Server_Created.lua"] = ModCodeFile{.Code = std::string(lua)};
        return Client->Ask(Message::UploadDevelopmentModAsync, Ann.Login(), dev, PackCodeFiles(code),
                           PackOtherFiles({}));
    };

    const auto uploaded = upload("function Server_Created(game, settings) end");
    ASSERT_FALSE(uploaded.Error);
    const std::optional<nlohmann::json> told = NextGenericDown(annsDevice);
    ASSERT_TRUE(told);
    EXPECT_EQ(told->at("command"), "ModUpdated");
    EXPECT_EQ(told->at("ModID"), dev.GetValue());
    // The version that the reply brought, so that the device that uploaded it knows it holds it.
    EXPECT_EQ(told->at("Version"), SharedUtility::MillisecondsSinceEpoch(uploaded.Value->LastModifiedDate));
    EXPECT_FALSE(NextGenericDown(bobsDevice, std::chrono::milliseconds(300)));

    EXPECT_TRUE(upload("function Server_Created(").Error.has_value());
    EXPECT_FALSE(NextGenericDown(annsDevice, std::chrono::milliseconds(300))) << "a refused upload changes nothing";
}

TEST_F(Mods, APublishedModGoesThroughApprovalBeforeOthersUseIt) {
    // The server keeps the files of its mods, and takes them from no code host.
    EXPECT_TRUE(Client
                    ->Ask(Message::CreateModAsync, Ann.Login(), std::string("Linked"),
                          std::optional<std::string>("https://code.example.org/ann/mod"), std::vector<std::string>())
                    .Is(ErrorTypes::GithubLinkInvalid));
    const ModIDType linked = Create(Ann, "Linked", std::nullopt, {"Cards", "Fog"});
    ModCodeFiles code;
    code["Server_Created.lua"] = ModCodeFile{.Code = "function Server_Created(game, settings) end"};
    EXPECT_TRUE(Client->Ask(Message::PublishModAsync, Bob.Login(), linked, PackCodeFiles(code), PackOtherFiles({}))
                    .Is(ErrorTypes::PermissionDenied));
    ASSERT_FALSE(
        Client->Ask(Message::PublishModAsync, Ann.Login(), linked, PackCodeFiles(code), PackOtherFiles({})).Error);
    const ModIDType dev = Create(Ann, "Local");
    const auto state = [&](const Account& who, ModIDType id, ModApprovedStatus to) {
        const auto reply = Client->Ask(Message::ChangeModStateAsync, who.Login(), id, to, std::optional<std::string>());
        return reply.Error ? reply.Error->ErrorType : ErrorTypes::ServerError;
    };
    EXPECT_EQ(state(Ann, dev, ModApprovedStatus::PendingApproval), ErrorTypes::NonGithubModCannotBePublic);
    EXPECT_EQ(state(Bob, linked, ModApprovedStatus::PendingApproval), ErrorTypes::PermissionDenied);
    EXPECT_EQ(state(Ann, linked, ModApprovedStatus::ApprovedPublic), ErrorTypes::InvalidModState);
    EXPECT_EQ(state(Ann, linked, ModApprovedStatus::PendingApproval), ErrorTypes::ServerError) << "no error";
    EXPECT_THAT(Listed(Bob, true, false), IsEmpty()) << "not approved yet";

    auto mine = Client->Ask(Message::GetMyModDetailsAsync, Ann.Login(), linked);
    EXPECT_EQ(mine.Require().Approved, ModApprovedStatus::PendingApproval);
    EXPECT_THAT(*mine.Value->Tags, ElementsAre("Cards", "Fog"));
    EXPECT_TRUE(Client->Ask(Message::GetMyModDetailsAsync, Bob.Login(), linked).Is(ErrorTypes::PermissionDenied));
    EXPECT_EQ(Client->Ask(Message::RefreshModFromGithubAsync, Ann.Login(), linked).Require().CodeFiles(), code)
        << "the files that the server holds";

    Approve(linked);
    EXPECT_THAT(Listed(Bob, true, false), ElementsAre("Linked"));
    EXPECT_EQ(Client->Ask(Message::GetModsByIDAsync, Auth(), std::vector{linked}).Require().at(0).Name, "Linked");
    EXPECT_EQ(state(Ann, linked, ModApprovedStatus::ApprovedPrivate), ErrorTypes::ServerError) << "no error";
    EXPECT_EQ(state(Ann, linked, ModApprovedStatus::NotYetRequested), ErrorTypes::InvalidModState);
}

// A server that names a code host takes a published mod's files from the mod's folder of its public repository,
// through the checks of an upload, each time its author asks.
TEST_F(Mods, APublishedModTakesItsFilesFromItsRepositoryOnTheCodeHost) {
    CodeHostStandIn host;
    host.Put("ann/beacons", "main", "mod/Client_PresentSettingsUI.lua",
             "function Client_PresentSettingsUI(rootParent) end");
    host.Put("ann/beacons", "main", "mod/images/flag.png", PngOf(8, 8));
    host.Put("ann/beacons", "main", "README.md", "not part of the mod");
    Settings.CodeHost = {.Host = "code.test", .FilesRoot = host.Root()};
    Restart();

    const auto create = [&](const std::string& link) {
        return Client->Ask(Message::CreateModAsync, Ann.Login(), std::string("Beacons"),
                           std::optional<std::string>(link), std::vector<std::string>());
    };
    for (const char* refused : {"https://elsewhere.test/ann/beacons", "https://code.test/ann/beacons/tree/dev/mod",
                                "http://code.test/ann/beacons", "https://code.test/ann/beacons/../bob/mod"}) {
        EXPECT_TRUE(create(refused).Is(ErrorTypes::GithubLinkInvalid)) << refused;
    }
    const ModIDType beacons = create("https://code.test/ann/beacons/tree/main/mod/").Require();
    const auto refresh = [&](const Account& who, ModIDType id) {
        return Client->Ask(Message::RefreshModFromGithubAsync, who.Login(), id);
    };
    EXPECT_TRUE(refresh(Bob, beacons).Is(ErrorTypes::PermissionDenied));
    const Mod fetched = refresh(Ann, beacons).Require();
    const auto names = [](const auto& files) {
        std::vector<std::string> all;
        for (const auto& [name, file] : files) {
            all.push_back(name);
        }
        return all;
    };
    EXPECT_THAT(names(fetched.CodeFiles()), ElementsAre("Client_PresentSettingsUI.lua"));
    EXPECT_THAT(names(fetched.OtherFiles()), ElementsAre("images/flag.png"));
    EXPECT_EQ(Client->Ask(Message::GetModsByIDAsync, Bob.Login(), std::vector{beacons}).Require().at(0).CodeFiles(),
              fetched.CodeFiles())
        << "kept for every game that plays it";

    // Code that does not load leaves the mod as it was.
    host.Put("ann/beacons", "main", "mod/Server_Created.lua", "function Server_Created(");
    const auto broken = refresh(Ann, beacons);
    ASSERT_TRUE(broken.Is(ErrorTypes::ModFilesInvalid));
    EXPECT_THAT(broken.Error->ExtraInfo.value_or(""), HasSubstr("failed verification check"));
    EXPECT_EQ(Client->Ask(Message::GetModsByIDAsync, Ann.Login(), std::vector{beacons}).Require().at(0).CodeFiles(),
              fetched.CodeFiles());

    // A repository that the host does not have, or a folder that it lacks, is a link that does not work.
    for (const char* missing : {"https://code.test/ann/gone", "https://code.test/ann/beacons/tree/main/elsewhere"}) {
        const ModIDType gone = create(missing).Require();
        EXPECT_TRUE(refresh(Ann, gone).Is(ErrorTypes::GithubLinkInvalid)) << missing;
    }
    EXPECT_THAT(host.Asked(), testing::Contains("/ann/gone/list/master/"));
}

TEST_F(Mods, OnlyTheAuthorReadsAndClearsTheErrorsOfTheirMod) {
    const ModIDType mod = Create(Ann, "Buggy");
    Core().Db.Write([&](server::Transaction& db) {
        for (const char* message : {"first", "second"}) {
            db.Execute("INSERT INTO mod_reports (mod, at, account, message) VALUES (?, ?, ?, ?)",
                       {std::int64_t{mod.GetValue()}, TimeZk::UtcNow().Ticks(), std::int64_t{Bob.ID.GetValue()},
                        CompressionUtility::CompressString(message)});
        }
    });
    auto reports = Client->Ask(Message::GetModReportsAsync, Ann.Login(), mod);
    ASSERT_EQ(reports.Require().size(), 2U);
    EXPECT_EQ(reports.Value->at(0).Message(), "second");
    EXPECT_TRUE(Client->Ask(Message::GetModReportsAsync, Bob.Login(), mod).Is(ErrorTypes::PermissionDenied));
    const int first = reports.Value->at(1).ID;
    EXPECT_TRUE(Client->Ask(Message::DeleteModReportAsync, Bob.Login(), first).Is(ErrorTypes::ModReportKeyNotFound));
    EXPECT_FALSE(Client->Ask(Message::DeleteModReportAsync, Ann.Login(), first).Error);
    const auto details = Client->Ask(Message::GetMyModDetailsAsync, Ann.Login(), mod).Require().DetailsOpt;
    EXPECT_EQ(details->NumRecentErrors, 2);
    EXPECT_EQ(details->NumRecentErrorsUnDeleted, 1);
    EXPECT_FALSE(Client->Ask(Message::DeleteAllModReportsAsync, Ann.Login(), mod).Error);
    auto cleared = Client->Ask(Message::GetModReportsAsync, Ann.Login(), mod);
    EXPECT_THAT(cleared.Require(), IsEmpty());
}

TEST_F(Mods, AFailureThatAGameReportsReachesTheAuthorOfTheMod) {
    const ModIDType mod = Create(Ann, "Fragile");
    ASSERT_FALSE(Client
                     ->Ask(Message::ReportModFailureAsync, Bob.Login(), std::optional<GameIDType>(GameIDType(12)), mod,
                           std::string("attempt to index a nil value"), std::string("line 3"))
                     .Error);
    EXPECT_TRUE(Client
                    ->Ask(Message::ReportModFailureAsync, Bob.Login(), std::optional<GameIDType>(), ModIDType(999),
                          std::string("lost"), std::string())
                    .Is(ErrorTypes::ModKeyNotFound));
    const auto reports = Client->Ask(Message::GetModReportsAsync, Ann.Login(), mod).Require();
    ASSERT_EQ(reports.size(), 1U);
    EXPECT_EQ(reports[0].Message(), "Game 12: attempt to index a nil value");
    EXPECT_EQ(reports[0].Log(), "line 3");
    EXPECT_EQ(reports[0].PlayerID, Bob.ID);
}

TEST_F(Mods, OnePlayersReportsOfFailuresStoreFourMebibytesADay) {
    const ModIDType mod = Create(Ann, "Fragile");
    const auto report = [&](const std::string& log) {
        return Client->Ask(Message::ReportModFailureAsync, Bob.Login(), std::optional<GameIDType>(), mod,
                           std::string("failed"), log);
    };
    const std::string log(1'500'000, 'l');
    EXPECT_FALSE(report(log).Error);
    EXPECT_FALSE(report(log).Error);
    const auto refused = report(log);
    ASSERT_TRUE(refused.Is(ErrorTypes::DenialOfService));
    EXPECT_THAT(ServerRefusals::ForThePlayer(refused.Error->ExtraInfo.value_or("")),
                Optional(testing::StartsWith("The server takes no more reports of mods' failures from you today")));
    // What is left still takes a short report, and another player's.
    EXPECT_FALSE(report("line 3").Error);
    EXPECT_FALSE(Client
                     ->Ask(Message::ReportModFailureAsync, Ann.Login(), std::optional<GameIDType>(), mod,
                           std::string("failed"), log)
                     .Error);
}

}  // namespace
}  // namespace quorvel::test
