#include <cstdlib>

#include <SQLiteCpp/SQLiteCpp.h>
#include <gmock/gmock.h>

#include "server/accounts/accounts.hpp"
#include "server/accounts/coins.hpp"
#include "server/games/store/game_store.hpp"
#include "server/operating/operator_actions.hpp"
#include "server/store/record_versions.hpp"
#include "shared/model/mods/mod.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/protocol/requests/account_requests.hpp"
#include "shared/protocol/requests/game_action_requests.hpp"
#include "shared/protocol/requests/game_requests.hpp"
#include "shared/protocol/requests/mod_requests.hpp"
#include "shared/protocol/requests/sign_in_requests.hpp"
#include "shared/protocol/requests/template_requests.hpp"
#include "shared/protocol/requests/tournament_requests.hpp"
#include "shared/protocol/requests/turn_requests.hpp"
#include "shared/protocol/tournaments/tournament.hpp"
#include "tests/server/games/game_fixture.hpp"
#include "tests/support/game_server/server_process.hpp"
#include "tests/support/game_server/test_database.hpp"
#include "tests/support/game_server/wire_client.hpp"
#include "tests/support/paths.hpp"

// A database written by an earlier release, kept in the tree, must open in every later one with nothing lost.
// `QUORVEL_KEEP_RELEASE=DIR` has the first test write such a database anew, with the build at hand, into DIR.

namespace quorvel::test {
namespace {

constexpr const char* kKeptPassword = "kept for later releases";

std::filesystem::path KeptDatabase(std::string_view release) {
    return SourceDir() / "tests/server/kept" / fmt::format("release-{}.db", release);
}

class KeptRelease : public GamesTest {
protected:
    KeptRelease() {
        // The kept files are SQLite's whichever database the other tests run on.
        Settings.Database.clear();
        Restart();
    }

    void OpenKept(std::string_view release) {
        RestartAfter([&] {
            for (const char* file : {"quorvel.db", "quorvel.db-wal", "quorvel.db-shm"}) {
                std::filesystem::remove(Data.Path() / file);
            }
            std::filesystem::copy_file(KeptDatabase(release), Data.Path() / "quorvel.db");
        });
    }

    Account SignedIn(const std::string& email, const std::string& name) {
        const std::optional<SignInReturn> in = SignIn(EncodedAuth(email, kKeptPassword));
        EXPECT_TRUE(in) << email << " could not sign in";
        EXPECT_EQ(in ? in->PlayerInstance->Name.value_or("") : "", name);
        return {email, kKeptPassword, in ? in->Token : "", in ? in->PlayerInstance->ID : PlayerIDType()};
    }
};

TEST_F(KeptRelease, WriteTheDatabaseOfThisBuild) {
    const char* folder = std::getenv("QUORVEL_KEEP_RELEASE");
    if (folder == nullptr) {
        GTEST_SKIP() << "QUORVEL_KEEP_RELEASE names no folder to write into";
    }
    const Account ann = MakeAccount("ann@example.org", "Ann", kKeptPassword);
    const Account bob = MakeAccount("bob@example.org", "Bob", kKeptPassword);
    Core().Db.Write([&](server::Transaction& db) {
        server::Accounts accounts(db);
        server::Account account = accounts.Get(ann.ID);
        account.Player.Flags.Set(PlayerFlags::ModDevelopmentEnabled, true);
        accounts.Save(account);
        // Even a free tournament costs its creator a few coins.
        server::Coins(db).Grant(ann.ID, 100, server::CoinMovement::FreeGift);
    });

    GameStartSettings settings = Rules();
    settings.Name = "Kept game";
    const GameIDType game = Create(ann, {InviteOf(ann), InviteOf(bob)}, settings);
    Accept(bob, game);
    for (const Account* who : {&ann, &bob}) {
        Client->Ask(Message::SendOrdersAsync, who->Login(), game, BotOrders(*who, game), 1, false, false).Require();
    }

    GameTemplate rules = TemplateRules();
    rules.TemplateName = "Kept rules";
    rules.TemplateCategory = TemplateCategoryType::PlayerOwnedMP;
    Client->Ask(Message::CreateTemplateAsync, ann.Login(), rules).Require();

    GameStartSettings cup = Rules();
    cup.Name = "Kept cup";
    Client
        ->Ask(Message::CreateTournamentAsync, ann.Login(), std::vector{ann.ID}, cup, TournamentType::SingleElimination,
              1, 2, 2, false, 1, true, std::optional<std::string>(), TimeSpan::FromHours(2))
        .Require();

    Client
        ->Ask(Message::CreateModAsync, ann.Login(), std::string("Kept mod"), std::optional<std::string>(),
              std::vector<std::string>{})
        .Require();

    const std::filesystem::path to = std::filesystem::path(folder) / "quorvel.db";
    std::filesystem::remove(to);
    server::BackUp(Data.Path() / "quorvel.db", to);
    // The smallest pages keep the file small in the tree.
    SQLite::Database(to.string(), SQLite::OPEN_READWRITE)
        .exec("PRAGMA journal_mode = DELETE; PRAGMA page_size = 512; VACUUM");
}

TEST_F(KeptRelease, TheFirstReleasesDatabaseOpensWithNothingLost) {
    OpenKept("208");
    const Account ann = SignedIn("ann@example.org", "Ann");
    const Account bob = SignedIn("bob@example.org", "Bob");
    EXPECT_TRUE(Works(bob.Login()));

    const auto only = [&](const char* sql) {
        return Core().Db.Read([&](server::Transaction& db) { return db.Integer(sql).value_or(0); });
    };
    ASSERT_EQ(only("SELECT count(*) FROM games"), 1);
    const GameIDType game(static_cast<int>(only("SELECT id FROM games")));
    const auto kept = Client->Ask(Message::GetGameSettingsAsync, game).Require();
    EXPECT_EQ(kept.Name, "Kept game");
    // Kept before a text could be null, the message is still the empty text that it was.
    EXPECT_FALSE(kept.PersonalMessage.IsNull());
    EXPECT_EQ(kept.PersonalMessage, std::string());
    EXPECT_EQ(Latest(ann, game).TurnNumber, 1);
    // Stored before games had marks, it was given one, and its turn's row changed by hand alone is seen at the next
    // read, as on a store that has had them from the start.
    EXPECT_EQ(only("SELECT count(*) FROM games WHERE mark IS NULL"), 0);
    const auto turnsRead = [&] {
        return Core().Db.Read(
            [&](server::Transaction& db) { return server::GameStore(Core(), db).Read(game)->Turns.size(); });
    };
    ASSERT_EQ(turnsRead(), 1U);
    const auto byHand = [&](const char* sql) {
        Core().Db.Write([&](server::Transaction& db) { db.Execute(sql, {server::Id(game)}); });
    };
    byHand(
        "INSERT INTO game_turns (game, number, turn, version) SELECT game, 1, turn, version FROM game_turns WHERE "
        "game = ? AND number = 0");
    EXPECT_EQ(turnsRead(), 2U) << "the game kept before the turn was added by hand";
    byHand("DELETE FROM game_turns WHERE game = ? AND number = 1");
    EXPECT_EQ(turnsRead(), 1U);
    // The game goes on from where it was kept.
    for (const Account* who : {&ann, &bob}) {
        EXPECT_FALSE(
            Client->Ask(Message::SendOrdersAsync, who->Login(), game, BotOrders(*who, game), 2, false, false).Error);
    }
    EXPECT_EQ(Latest(bob, game).TurnNumber, 2);

    auto templates = Client->Ask(Message::GetTemplatesAsync, ann.Login(), GetTemplatesType::All).Require();
    ASSERT_EQ(templates.size(), 1U);
    EXPECT_EQ(templates[0].Name, "Kept rules");
    EXPECT_EQ(Client->Ask(Message::GetTemplateAsync, templates[0].ID, false).Require().TemplateName, "Kept rules");

    ASSERT_EQ(only("SELECT count(*) FROM tournaments"), 1);
    auto cup = Client->Ask(Message::GetTournamentDetailsAsync, bob.Login(),
                           static_cast<int>(only("SELECT id FROM tournaments")), std::optional<std::int64_t>());
    EXPECT_EQ(cup.Require().Tournament->Settings->Name, "Kept cup");
    EXPECT_EQ(cup.Value->Tournament->Players.size(), 1U);

    auto mods = Client->Ask(Message::GetModInfosAsync, ann.Login(), false, true, std::vector<ModIDType>());
    ASSERT_EQ(mods.Require().size(), 1U);
    EXPECT_EQ(mods.Value->at(0).Name, "Kept mod");
}

// The build that stands for the next release, with one field more in an account's record (tests/farm/next_server),
// opens the kept database too: its accounts, kept before the field was, sign in with its default. For a day after
// the upgrade it writes them as the kept release reads them, which may still serve beside it; once that release's
// word is gone, an account written again keeps the field, and reads back whole.
TEST(KeptReleaseNext, TheFirstReleasesDatabaseOpensInABuildWithAFieldAdded) {
    if (OnPostgres()) {
        GTEST_SKIP() << "the kept database is SQLite's, which the program opens only when no other is named";
    }
    const TempDir data;
    std::filesystem::copy_file(KeptDatabase("208"), data.Path() / "quorvel.db");
    const int next = Serializer::CurrentVersion + 1;
    const auto versionOf = [&](const char* email) {
        SQLite::Database db((data.Path() / "quorvel.db").string());
        SQLite::Statement query(db, "SELECT version FROM accounts WHERE email = ?");
        query.bind(1, email);
        return query.executeStep() ? query.getColumn(0).getInt() : -1;
    };
    for (const int zone : {180, -60}) {
        ServerProcess server(data.Path(), {"--no-rate-limits", "--records-version", std::to_string(next)},
                             BuildDir() / "bin/quorvel-server-next");
        PostClient client(server.Port());
        const auto signIn = [&](const char* email) {
            return client
                .Ask(Message::SignInAsync, Auth(EncodedAuth(email, kKeptPassword)), false, false, false,
                     Platform::Tests, std::optional<PlayerIDType>())
                .Value.value_or(SignInReturn{});
        };
        const SignInReturn ann = signIn("ann@example.org");
        ASSERT_TRUE(ann.PlayerInstance) << "a kept account did not sign in";
        EXPECT_EQ(ann.PlayerInstance->Name, "Ann");
        EXPECT_FALSE(
            client.Ask(Message::ChangeTimezoneAsync, Auth(EncodedAuth("ann@example.org", ann.Token)), zone).Error);
        const SignInReturn again = signIn("ann@example.org");
        ASSERT_TRUE(again.PlayerInstance) << zone;
        EXPECT_EQ(again.PlayerInstance->Timezone, zone);
        EXPECT_EQ(again.PlayerInstance->Name, "Ann");
        EXPECT_EQ(signIn("bob@example.org").PlayerInstance.value_or(Player{}).Name, "Bob");
        EXPECT_TRUE(server.Stop());
        if (zone == 180) {
            EXPECT_EQ(versionOf("ann@example.org"), server::RecordVersions::kUnmarked);
            // As a day after the upgrade.
            SQLite::Database db((data.Path() / "quorvel.db").string(), SQLite::OPEN_READWRITE);
            db.exec("DELETE FROM record_readers");
        }
    }
    EXPECT_EQ(versionOf("ann@example.org"), next);
    EXPECT_EQ(versionOf("bob@example.org"), server::RecordVersions::kUnmarked);
    // The field that the build added, the name a second time after the first.
    SQLite::Database db((data.Path() / "quorvel.db").string());
    EXPECT_EQ(db.execAndGet("SELECT instr(substr(record, instr(record, 'Ann') + 3), 'Ann') > 0 FROM accounts "
                            "WHERE email = 'ann@example.org'")
                  .getInt(),
              1);
}

}  // namespace
}  // namespace quorvel::test
