#include "server/accounts/toasts.hpp"

#include "server/accounts/accounts.hpp"
#include "server/accounts/coins.hpp"
#include "server/accounts/level_unlocks.hpp"
#include "server/games/maps/game_maps.hpp"
#include "server/maps/map_store.hpp"
#include "server/store/kept_reads.hpp"
#include "server/store/stored_records.hpp"
#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/time/clock.hpp"

namespace quorvel::server {
namespace {

/// What a toast row keeps: its data and nothing of the frame around it.
struct StoredToast {
    std::optional<ToastData> Data;

    void Fields(auto& io) { io("Data", Data); }
};

/// That no toast waits for the account, kept until any change of it (`KeptReads::Of::NoToasts`): a game's every read
/// of its latest turn asks, and most players have none waiting.
struct NoToastsKept {};

/// Every writer of an account's toasts tells the processes that keep its reads, as a change of its mail.
void ToastsChanged(Transaction& db, PlayerIDType player) {
    db.DropKept(player, KeptReads::Mail);
}

UnlockedMapInfo UnlockedMap(const MapInfo& map) {
    return {.AverageRating = map.AverageRating,
            .CreatorName = map.CreatorName,
            .FamilyID = map.FamilyID,
            .MapID = map.MapID,
            .Name = map.Name,
            .VisionRevision = map.VisionRevision};
}

}  // namespace

std::vector<ToastDataLevelUp> LevelsReached(Transaction& db, int first, int last) {
    std::vector<ToastDataLevelUp> reached;
    if (first > last) {
        return reached;
    }
    for (int level = first; level <= last; ++level) {
        reached.push_back({.NewLevel = level, .Unlocked = UnlockedAtLevel(level)});
    }
    for (const MapInfo& map : DesignedMaps(db).PublicMaps()) {
        if (map.UnlockLevel >= first && map.UnlockLevel <= last) {
            reached[static_cast<std::size_t>(map.UnlockLevel - first)].MapsUnlocked.push_back(UnlockedMap(map));
        }
    }
    return reached;
}

void AddToast(Transaction& db, PlayerIDType player, std::optional<GameIDType> game, const ToastData& data) {
    const StoredRecord stored = Stored(db, StoredToast{.Data = data});
    db.Execute("INSERT INTO toasts (account, game, data, at, version) VALUES (?, ?, ?, ?, ?)",
               {Id(player), game ? SqlValue(Id(*game)) : SqlValue(nullptr), stored.Record,
                std::int64_t{TimeZk::UtcNow().Ticks()}, stored.Version});
    ToastsChanged(db, player);
}

quorvel::Toasts UnseenToasts(const ServerOptions& options, Transaction& db, PlayerIDType player) {
    const Account account = Accounts(db).Get(player);
    quorvel::Toasts toasts{.CoinsAvailable = Coins(db).Balance(player),
                           .Level = account.Player.Level,
                           .PointsThisLevel = account.Player.PointsThisLevel};
    // Only a notice of a new level names maps, so the list is looked up once one comes.
    std::shared_ptr<const std::vector<MapInfo>> packed;
    Rows rows =
        db.Query("SELECT id, game, data, at, version FROM toasts WHERE account = ? ORDER BY id LIMIT 50", {Id(player)});
    while (rows.executeStep()) {
        auto stored = FromStored<StoredToast>(db, rows.getColumn(2).getSpan(), rows.getColumn(4));
        Toast toast{.Data = std::move(stored.Data),
                    .Date = DateTime(rows.getColumn(3).getInt64(), DateTimeKind::Utc),
                    .ID = rows.getColumn(0).getInt64(),
                    .PlayerID = player};
        if (!rows.getColumn(1).isNull()) {
            toast.GameID = GameIDType(rows.getColumn(1).getInt());
        }
        // The server's own maps lead, read from its list in memory rather than kept with each notice.
        auto* levelUp = toast.Data ? std::get_if<ToastDataLevelUp>(&*toast.Data) : nullptr;
        if (levelUp) {
            if (!packed) {
                packed = MapList(options);
            }
            std::vector<UnlockedMapInfo> maps;
            for (const MapInfo& map : *packed) {
                if (map.UnlockLevel == levelUp->NewLevel) {
                    maps.push_back(UnlockedMap(map));
                }
            }
            levelUp->MapsUnlocked.insert(levelUp->MapsUnlocked.begin(), maps.begin(), maps.end());
        }
        toasts.UnseenToasts.push_back(std::move(toast));
    }
    return toasts;
}

std::optional<quorvel::Toasts> WaitingToasts(const ServerOptions& options, Transaction& db, PlayerIDType player) {
    KeptReads* const kept = db.Kept();
    if (kept && kept->Find<NoToastsKept>(player, KeptReads::Of::NoToasts)) {
        return std::nullopt;
    }
    if (db.Integer("SELECT id FROM toasts WHERE account = ? LIMIT 1", {Id(player)})) {
        return UnseenToasts(options, db, player);
    }
    if (kept && db.Writes()) {
        // Kept once the write is committed, and not if it is undone.
        db.KeepAfterCommit(player, KeptReads::Of::NoToasts, NoToastsKept{}, db.KeptFrom(), {});
    } else if (kept) {
        kept->Keep(player, KeptReads::Of::NoToasts, NoToastsKept{}, db.KeptFrom());
    }
    return std::nullopt;
}

void AcknowledgeToasts(Transaction& db, PlayerIDType player, const std::vector<std::int64_t>& ids) {
    for (const std::int64_t id : ids) {
        db.Execute("DELETE FROM toasts WHERE id = ? AND account = ?", {id, Id(player)});
    }
    if (!ids.empty()) {
        ToastsChanged(db, player);
    }
}

void ForgetAchievementToasts(Transaction& db, PlayerIDType player, AchievementEnum achievement) {
    std::vector<std::int64_t> told;
    {
        Rows rows = db.Query("SELECT id, data, version FROM toasts WHERE account = ? ORDER BY id", {Id(player)});
        while (rows.executeStep()) {
            const auto stored = FromStored<StoredToast>(db, rows.getColumn(1).getSpan(), rows.getColumn(2));
            const auto* award = stored.Data ? std::get_if<ToastDataPointAward>(&*stored.Data) : nullptr;
            const auto* earned = award ? award->Award.Find<PointsAwardedMetadataAchievement>() : nullptr;
            if (earned && earned->Achievement == achievement) {
                told.push_back(rows.getColumn(0).getInt64());
            }
        }
    }
    AcknowledgeToasts(db, player, told);
}

}  // namespace quorvel::server
