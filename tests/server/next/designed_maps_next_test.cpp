#include <gmock/gmock.h>

#include "server/maps/map_store.hpp"
#include "server/store/record_versions.hpp"
#include "server/store/store.hpp"
#include "shared/foundation/binary/binary_io.hpp"
#include "shared/protocol/players/player.hpp"
#include "tests/support/game_server/test_database.hpp"
#include "tests/support/paths.hpp"

// The next release packs a designed map's backgrounds with a field more. A row's backgrounds are packed at the
// row's version, the oldest that any process of the database reads: a process of this release beside the next
// reads them as it packs them, and the next release alone reads back its own form whole.

namespace quorvel::test {
namespace {

using server::RecordReaders;
using server::Store;
using server::Transaction;

constexpr std::uint16_t kThis = Serializer::CurrentVersion;
constexpr std::uint16_t kNext = kThis + 1;

server::StoreLocation Reading(const std::filesystem::path& file, std::uint16_t reads) {
    server::StoreLocation location = TestStore(file);
    location.RecordsRead = reads;
    return location;
}

Bytes PackedAt(std::uint16_t version, const std::vector<Bytes>& images) {
    BinaryIO writer = BinaryIO::Writer(version);
    writer.Write(images);
    return writer.TakeBytes();
}

TEST(DesignedMapsNext, ABackgroundsListIsPackedAtTheVersionOfItsRow) {
    const TempDir data;
    const auto file = data.Path() / "q.db";
    Store next(Reading(file, kNext));
    MapFamily family{.Name = "Isles", .CreatedBy = PlayerIDType(1)};
    server::DesignedMap map;
    map.Vision = "<svg/>";
    next.Write([&](Transaction& db) {
        db.Execute("INSERT INTO accounts (id, silent, created, record) VALUES (1, 0, 0, ?)",
                   {SerializeBinaryHelper(Player::Create(PlayerIDType(1), std::nullopt, std::nullopt))});
        server::DesignedMaps maps(db);
        family.ID = maps.CreateFamily(family);
        map.Details.FamilyID = family.ID;
        map.Details.FamilyForClient = family;
        map.Details.ID = maps.Create(map);
    });
    const auto save = [&](const std::vector<Bytes>& images) {
        map.Backgrounds = images;
        next.Write([&](Transaction& db) { server::DesignedMaps(db).Save(map); });
    };
    const auto row = [&] {
        return next.Read([&](Transaction& db) {
            server::Rows rows = db.Query("SELECT backgrounds, version FROM designed_maps WHERE id = ?",
                                         {std::int64_t{map.Details.ID.GetValue()}});
            EXPECT_TRUE(rows.executeStep());
            const ByteSpan packed = rows.getColumn(0).getSpan();
            return std::pair(Bytes(packed.begin(), packed.end()), rows.getColumn(1).getInt64());
        });
    };
    const auto readBack = [&] {
        return next.Read([&](Transaction& db) { return server::DesignedMaps(db).Find(map.Details.ID).value(); });
    };

    // Alone on the database, the next release keeps its own form, which this release's form is not.
    const std::vector<Bytes> sea{{1, 2, 3}, {4}};
    save(sea);
    const auto [alone, aloneAt] = row();
    EXPECT_EQ(aloneAt, kNext);
    EXPECT_NE(alone, PackedAt(kThis, sea)) << "the next release's form is this one's";
    EXPECT_EQ(readBack().Backgrounds, sea);

    // Beside a process of this release it packs them as this release reads them, and reads them back so.
    Store now(Reading(file, kThis));
    RecordReaders old(now, "old", false);
    RecordReaders upgraded(next, "upgraded", false);
    ASSERT_EQ(next.Records().Writes(), kThis);
    const std::vector<Bytes> hills{{5, 6}, {}, {7, 8, 9}};
    save(hills);
    const auto [beside, besideAt] = row();
    EXPECT_EQ(besideAt, kThis);
    EXPECT_EQ(beside, PackedAt(kThis, hills));
    EXPECT_EQ(readBack().Backgrounds, hills);
    now.Read([&](Transaction& db) { EXPECT_EQ(server::DesignedMaps(db).Find(map.Details.ID)->Backgrounds, hills); });
}

}  // namespace
}  // namespace quorvel::test
