#include "server/store/record_versions.hpp"

#include <fstream>
#include <functional>
#include <iterator>

#include <gmock/gmock.h>

#include "server/accounts/accounts.hpp"
#include "server/games/auto/auto_games.hpp"
#include "server/maps/map_store.hpp"
#include "server/mods/mod_store.hpp"
#include "server/store/stored_records.hpp"
#include "server/templates/template_store.hpp"
#include "shared/model/mods/mod.hpp"
#include "shared/model/settings/game_template.hpp"
#include "tests/support/binary.hpp"
#include "tests/support/game_server/test_database.hpp"
#include "tests/support/paths.hpp"

// Stands in for the next release, which adds a field to a stored record: a store that reads one version more than
// this build, and a record of the tests that gained a field in it, kept and read through the store's own paths.

namespace quorvel::test {
namespace {

using server::RecordReaders;
using server::RecordVersions;
using server::Store;
using server::StoreLocation;
using server::Transaction;

constexpr std::uint16_t kThis = Serializer::CurrentVersion;
constexpr std::uint16_t kNext = kThis + 1;

struct Keepsake {
    std::int32_t Number = 0;
    std::string Text;
    std::int32_t Added = 7;

    void Fields(auto& io) {
        io("Number", Number);
        io("Text", Text);
        io("Added", Added, Since(kNext));
    }
};

/// The server's schema, and a table of keepsakes kept as the server keeps its records.
const std::vector<server::Migration>& WithKeepsakes() {
    static const std::vector<server::Migration> kSteps = [] {
        std::vector<server::Migration> steps = server::SchemaMigrations();
        steps.push_back({1000,
                         "CREATE TABLE keepsakes (id INTEGER PRIMARY KEY, record BLOB NOT NULL, "
                         "version INTEGER NOT NULL DEFAULT 208)"});
        return steps;
    }();
    return kSteps;
}

StoreLocation Reading(const std::filesystem::path& file, std::uint16_t reads) {
    StoreLocation location = TestStore(file);
    location.RecordsRead = reads;
    return location;
}

void Keep(Store& store, int id, const Keepsake& keepsake) {
    store.Write([&](Transaction& db) {
        const server::StoredRecord stored = server::Stored(db, keepsake);
        db.Execute("INSERT OR REPLACE INTO keepsakes (id, record, version) VALUES (?, ?, ?)",
                   {std::int64_t{id}, stored.Record, stored.Version});
    });
}

Keepsake Kept(Store& store, int id) {
    return store.Read([&](Transaction& db) {
        server::Rows rows = db.Query("SELECT record, version FROM keepsakes WHERE id = ?", {std::int64_t{id}});
        EXPECT_TRUE(rows.executeStep());
        return server::FromStored<Keepsake>(db, rows.getColumn(0).getSpan(), rows.getColumn(1));
    });
}

/// The server's schema before the step that keeps the versions.
std::vector<server::Migration> BeforeVersionsWereKept() {
    std::vector<server::Migration> before;
    for (const server::Migration& step : server::SchemaMigrations()) {
        if (step.Version < 35) {
            before.push_back(step);
        }
    }
    return before;
}

void ExpectRefusedAsNewer(const std::function<void()>& read, std::string_view what) {
    try {
        read();
        ADD_FAILURE() << what << " read a record of a newer server";
    } catch (const server::StoredDataFault& refused) {
        EXPECT_THAT(refused.what(), testing::HasSubstr("a newer server wrote it")) << what;
    }
}

std::pair<Bytes, std::int64_t> RowOf(Store& store, int id) {
    return store.Read([&](Transaction& db) {
        server::Rows rows = db.Query("SELECT record, version FROM keepsakes WHERE id = ?", {std::int64_t{id}});
        EXPECT_TRUE(rows.executeStep());
        const ByteSpan bytes = rows.getColumn(0).getSpan();
        return std::pair(Bytes(bytes.begin(), bytes.end()), rows.getColumn(1).getInt64());
    });
}

TEST(RecordVersions, ARecordKeptBeforeItsFieldWasAddedReadsWithTheDefaultAndOneKeptAfterIsRefusedByAnOlderServer) {
    const TempDir data;
    const auto file = data.Path() / "q.db";
    {
        Store now(Reading(file, kThis), WithKeepsakes());
        Keep(now, 1, {.Number = 5, .Text = "hi", .Added = 99});
        EXPECT_EQ(RowOf(now, 1), std::pair(Hex("#5 01 'hi'"), std::int64_t{kThis}));
    }
    Store next(Reading(file, kNext), WithKeepsakes());
    const Keepsake read = Kept(next, 1);
    EXPECT_EQ(read.Number, 5);
    EXPECT_EQ(read.Text, "hi");
    EXPECT_EQ(read.Added, 7);

    // Alone on its database, the next release writes its own form, which this one refuses rather than read short.
    Keep(next, 2, {.Number = 6, .Text = "ho", .Added = 8});
    EXPECT_EQ(RowOf(next, 2), std::pair(Hex("#6 01 'ho' #8"), std::int64_t{kNext}));
    EXPECT_EQ(Kept(next, 2).Added, 8);
    Store now(Reading(file, kThis), WithKeepsakes());
    EXPECT_EQ(Kept(now, 1).Number, 5);
    ExpectRefusedAsNewer([&] { Kept(now, 2); }, "a keepsake");
}

// The designed maps, their families and the automatic series, as kept before their versions were: read at the
// version of those days, written again by the next release at its own, and then refused by this one on every path
// that reads them.
TEST(RecordVersions, DesignedMapsAndAutomaticSeriesAreReadAndWrittenByTheirVersion) {
    const TempDir data;
    const auto file = data.Path() / "q.db";
    const MapFamily family{.ID = MapFamilyIDType(1'000'001), .Name = "Isles", .CreatedBy = PlayerIDType(1)};
    const MapDesignMetadata metadata{.TerrainTextureStrength = 20, .MainTessellationLengthThreshold = 4};
    MapDetails details;
    details.ID = MapIDType(1'000'001);
    details.FamilyID = family.ID;
    details.StateForClient = MapState::Public;
    details.FamilyForClient = family;
    GameTemplate rules;
    rules.TemplateName = "Trio rules";
    {
        Store old(TestStore(file), BeforeVersionsWereKept());
        old.Write([&](Transaction& db) {
            db.Execute("INSERT INTO accounts (id, silent, created, record) VALUES (1, 0, 0, ?)",
                       {SerializeBinaryHelper(Player::Create(PlayerIDType(1), std::nullopt, std::nullopt),
                                              RecordVersions::kUnmarked)});
            db.Execute("INSERT INTO map_families (id, creator, record) VALUES (?, 1, ?)",
                       {std::int64_t{family.ID.GetValue()}, SerializeBinaryHelper(family, RecordVersions::kUnmarked)});
            db.Execute(
                "INSERT INTO designed_maps (id, family, details, metadata, vision) VALUES (?, ?, ?, ?, '<svg/>')",
                {std::int64_t{details.ID.GetValue()}, std::int64_t{family.ID.GetValue()},
                 SerializeBinaryHelper(details, RecordVersions::kUnmarked),
                 SerializeBinaryHelper(metadata, RecordVersions::kUnmarked)});
            db.Execute("INSERT INTO auto_games (id, players, team_size, settings) VALUES ('Trio', 3, 1, ?)",
                       {SerializeBinaryHelper(rules, RecordVersions::kUnmarked)});
        });
    }
    const auto versions = [](Store& store) {
        return store.Read([](Transaction& db) {
            std::vector<std::int64_t> found;
            for (const char* table : {"map_families", "designed_maps", "auto_games"}) {
                found.push_back(*db.Integer(fmt::format("SELECT version FROM {}", table)));
            }
            return found;
        });
    };
    const std::vector<std::int64_t> unmarked(3, RecordVersions::kUnmarked);
    {
        // Alone on the database, with no process of the earlier releases left to write for.
        Store next(Reading(file, kNext));
        EXPECT_EQ(versions(next), unmarked);
        MapFamily renamed = family;
        renamed.Name = "Far Isles";
        next.Write([&](Transaction& db) {
            server::DesignedMaps maps(db);
            EXPECT_EQ(SerializeBinaryHelper(maps.Family(family.ID)), SerializeBinaryHelper(family));
            const server::DesignedMap map = maps.Find(details.ID).value();
            EXPECT_EQ(SerializeBinaryHelper(map.Details), SerializeBinaryHelper(details));
            EXPECT_EQ(map.Metadata, metadata);
            maps.SaveFamily(renamed);
            server::DefineAutoGame(db, {.ID = "Trio", .Rules = rules, .Players = 3});
        });
        EXPECT_EQ(versions(next), std::vector<std::int64_t>(3, kNext));
        next.Read([&](Transaction& db) {
            const server::DesignedMap map = server::DesignedMaps(db).Find(details.ID).value();
            EXPECT_EQ(map.Details.FamilyForClient->Name, "Far Isles");
            EXPECT_EQ(map.Metadata, metadata) << "the metadata went with the details to their version";
        });
    }

    Store now(Reading(file, kThis));
    const std::vector<std::pair<const char*, std::function<void(server::DesignedMaps&)>>> reads{
        {"a family", [&](server::DesignedMaps& maps) { maps.FindFamily(family.ID); }},
        {"a designer's families", [&](server::DesignedMaps& maps) { maps.FamiliesOf(family.CreatedBy); }},
        {"the families awaiting review", [](server::DesignedMaps& maps) { maps.FamiliesAwaitingReview(); }},
        {"a map", [&](server::DesignedMaps& maps) { maps.Find(details.ID); }},
        {"a map's details", [&](server::DesignedMaps& maps) { maps.FindDetails(details.ID); }},
        {"a family's maps", [&](server::DesignedMaps& maps) { maps.MapsIn(family.ID); }},
        {"the public maps", [](server::DesignedMaps& maps) { maps.PublicMaps(); }},
        {"the maps that levels unlock", [](server::DesignedMaps& maps) { maps.UnlockLevelCounts(); }},
        {"the public names", [](server::DesignedMaps& maps) { maps.IsPublicName("Isles", MapFamilyIDType(7)); }},
    };
    now.Read([&](Transaction& db) {
        server::DesignedMaps maps(db);
        for (const auto& [what, read] : reads) {
            ExpectRefusedAsNewer([&] { read(maps); }, what);
        }
    });
}

TEST(RecordVersions, ProcessesSharingADatabaseWriteAtTheOldestVersionThatAnyOfThemReads) {
    const TempDir data;
    const auto file = data.Path() / "q.db";
    Store now(Reading(file, kThis), WithKeepsakes());
    Store next(Reading(file, kNext), WithKeepsakes());
    {
        RecordReaders old(now, "old", false);
        RecordReaders upgraded(next, "upgraded", false);
        EXPECT_EQ(next.Records().Writes(), kThis);
        Keep(next, 1, {.Number = 1, .Added = 2});
        EXPECT_EQ(RowOf(now, 1).second, kThis);
        EXPECT_EQ(Kept(now, 1).Number, 1);

        // A process that stops saying what it reads counts no more once its word expires.
        now.Write([](Transaction& db) { db.Execute("UPDATE record_readers SET expires = 0 WHERE owner = 'old'"); });
        upgraded.Renew();
        EXPECT_EQ(next.Records().Writes(), kNext);
        old.Renew();
        upgraded.Renew();
        EXPECT_EQ(next.Records().Writes(), kThis);

        // One that stops takes its word back at once.
        old.Leave();
        upgraded.Renew();
        EXPECT_EQ(next.Records().Writes(), kNext);
        Keep(next, 2, {.Number = 3, .Added = 4});
        EXPECT_EQ(Kept(next, 2).Added, 4);
    }
    EXPECT_EQ(now.Read([](Transaction& db) { return *db.Integer("SELECT count(*) FROM record_readers"); }), 0);
}

// The database that the first release with versions kept, opened by the next release: every record of it reads.
TEST(RecordVersions, TheKeptDatabaseReadsInTheNextRelease) {
    if (OnPostgres()) {
        GTEST_SKIP() << "The kept database is SQLite's";
    }
    const TempDir data;
    const auto file = data.Path() / "q.db";
    std::filesystem::copy_file(SourceDir() / "tests/server/kept/release-208.db", file);
    Store next(Reading(file, kNext), WithKeepsakes());
    {
        // The processes of the release that wrote it may still run, and say nothing of it.
        RecordReaders upgraded(next, "upgraded", false);
        EXPECT_EQ(next.Records().Writes(), RecordVersions::kUnmarked);
    }
    next.Read([](Transaction& db) {
        server::Accounts accounts(db);
        const server::Account ann = *accounts.FindByEmail("ann@example.org");
        EXPECT_EQ(ann.Player.Name, "Ann");
        EXPECT_EQ(server::Templates(db).Where("name = ?", {std::string("Kept rules")}).size(), 1U);
        EXPECT_EQ(server::Mods(db).Where("name = ?", {std::string("Kept mod")}).size(), 1U);
    });
}

// The step that keeps the versions adds a column of a constant to the tables of records, which neither database
// writes into their rows: on a database of many players it holds the writer for a moment, not for a rewrite of
// every row. On PostgreSQL a row written again has another transaction's number, and a table rewritten new files; on
// SQLite, the pages of rows written again differ once the log is in the file.
std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(RecordVersions, TheStepThatKeepsTheVersionsRewritesNoRowOfALargeDatabase) {
    constexpr int kAccounts = 20'000;
    const TempDir data;
    const auto file = data.Path() / "q.db";
    const std::vector<server::Migration> before = BeforeVersionsWereKept();
    const auto rowsAsWritten = [&](Store& store) {
        return store.Read([](Transaction& db) {
            server::Rows rows = db.Query(
                "SELECT CAST(pg_relation_filenode('accounts') AS TEXT), min(xmin::text), max(xmin::text), count(*) "
                "FROM accounts");
            EXPECT_TRUE(rows.executeStep());
            return fmt::format("{} {} {} {}", rows.getColumn(0).getString(), rows.getColumn(1).getString(),
                               rows.getColumn(2).getString(), rows.getColumn(3).getInt64());
        });
    };
    std::string was;
    {
        Store old(TestStore(file), before);
        old.Write([](Transaction& db) {
            const Bytes record(1'000, 7);
            for (int id = 1; id <= kAccounts; ++id) {
                db.Execute("INSERT INTO accounts (id, silent, created, record) VALUES (?, 0, 0, ?)",
                           {std::int64_t{id}, record});
            }
        });
        if (OnPostgres()) {
            was = rowsAsWritten(old);
        }
    }
    const std::string pagesBefore = OnPostgres() ? std::string() : ReadAll(file);
    {
        Store store(TestStore(file));
        EXPECT_EQ(store.SchemaVersion(), server::SchemaMigrations().back().Version);
        EXPECT_EQ(store.Read(
                      [](Transaction& db) { return *db.Integer("SELECT count(*) FROM accounts WHERE version = 208"); }),
                  kAccounts);
        if (OnPostgres()) {
            EXPECT_EQ(rowsAsWritten(store), was) << "the rows of accounts were written again";
        }
    }
    if (!OnPostgres()) {
        const std::string pagesAfter = ReadAll(file);
        constexpr std::size_t kPage = 4096;
        int changed = 0;
        for (std::size_t at = 0; at + kPage <= std::min(pagesBefore.size(), pagesAfter.size()); at += kPage) {
            changed += std::equal(pagesBefore.begin() + static_cast<std::ptrdiff_t>(at),
                                  pagesBefore.begin() + static_cast<std::ptrdiff_t>(at + kPage),
                                  pagesAfter.begin() + static_cast<std::ptrdiff_t>(at))
                           ? 0
                           : 1;
        }
        EXPECT_LT(changed, 50) << "of " << pagesBefore.size() / kPage << " pages";
    }
}

}  // namespace
}  // namespace quorvel::test
