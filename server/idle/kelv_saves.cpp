#include "server/idle/kelv_saves.hpp"

#include <algorithm>

#include "server/idle/battles/kelv_battles.hpp"
#include "server/net/handler_table.hpp"
#include "server/net/server_core.hpp"
#include "server/store/stored_records.hpp"
#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/protocol/requests/idle_requests.hpp"

namespace quorvel::server {
namespace {

constexpr std::size_t kMostSessions = 64;
constexpr std::size_t kLongestRevToken = 50;
/// A player who never acknowledges is not sent an endless list.
constexpr int kMostGiftsSent = 100;
constexpr std::size_t kMostGiftsAcknowledged = 1000;

struct SavedPlayer {
    Bytes Compressed;
    int Revision = 0;
    std::string RevToken;
};

std::optional<SavedPlayer> Saved(Transaction& db, PlayerIDType player) {
    Rows rows = db.Query("SELECT player, revision, rev_token FROM kelv_players WHERE account = ?", {Id(player)});
    if (!rows.executeStep()) {
        return std::nullopt;
    }
    const ByteSpan blob = rows.getColumn(0).getSpan();
    return SavedPlayer{.Compressed = Bytes(blob.begin(), blob.end()),
                       .Revision = rows.getColumn(1).getInt(),
                       .RevToken = rows.getColumn(2).getString()};
}

/// The sessions in progress. A finished one stays until an upload leaves it out, so that the upload's answer can name
/// it, but it is no longer played: a device that counted it, or took it back, would open a level that is over.
Dictionary<KelvSessionIDTypeNew, int> SessionRevisions(Transaction& db, PlayerIDType player) {
    Dictionary<KelvSessionIDTypeNew, int> revisions;
    Rows rows =
        db.Query("SELECT session, revision FROM kelv_sessions WHERE account = ? AND finished IS NULL ORDER BY session",
                 {Id(player)});
    while (rows.executeStep()) {
        revisions[KelvSessionIDTypeNew(rows.getColumn(0).getString())] = rows.getColumn(1).getInt();
    }
    return revisions;
}

/// Every session held, finished or not, for numbering the revisions of the next upload.
Dictionary<KelvSessionIDTypeNew, int> AllSessionRevisions(Transaction& db, PlayerIDType player) {
    Dictionary<KelvSessionIDTypeNew, int> revisions;
    Rows rows = db.Query("SELECT session, revision FROM kelv_sessions WHERE account = ?", {Id(player)});
    while (rows.executeStep()) {
        revisions[KelvSessionIDTypeNew(rows.getColumn(0).getString())] = rows.getColumn(1).getInt();
    }
    return revisions;
}

std::vector<KelvGift> WaitingGifts(Transaction& db, PlayerIDType player) {
    std::vector<KelvGift> gifts;
    Rows rows = db.Query(
        "SELECT id, record, version FROM kelv_gifts WHERE account = ? AND acknowledged IS NULL ORDER BY id "
        "LIMIT ?",
        {Id(player), std::int64_t{kMostGiftsSent}});
    while (rows.executeStep()) {
        KelvGift gift = FromStored<KelvGift>(db, rows.getColumn(1).getSpan(), rows.getColumn(2));
        gift.GiftID = rows.getColumn(0).getInt();
        gifts.push_back(std::move(gift));
    }
    return gifts;
}

/// Refuses a save that this server would not keep, before anything of it is written.
void CheckUpload(const std::string& newRevToken, const Bytes& player,
                 const std::vector<KelvSessionCompressed>& sessions, PlayerIDType signedIn,
                 const std::optional<PlayerIDType>& playerIDOpt) {
    Require(!newRevToken.empty(), ErrorTypes::RevTokenNull);
    Require(newRevToken.size() <= kLongestRevToken, ErrorTypes::StringTooLong);
    Require(!playerIDOpt || *playerIDOpt == signedIn, ErrorTypes::InvalidPlayer);
    Require(!player.empty() && player.size() <= kLargestKelvPlayer, ErrorTypes::ServerKelvPlayerKeyNotFound);
    Require(sessions.size() <= kMostSessions, ErrorTypes::ServerKelvSessionKeyNotFound);
    HashSet<std::string> seen;
    for (const KelvSessionCompressed& session : sessions) {
        Require(session.SessionID.has_value() && !session.SessionID->GetValue().empty(),
                ErrorTypes::ServerKelvSessionKeyNotFound);
        Require(session.SessionID->GetValue().size() <= 100, ErrorTypes::StringTooLong);
        Require(session.SessionCompressed.size() <= kLargestKelvSession, ErrorTypes::ServerKelvSessionKeyNotFound);
        Require(seen.insert(session.SessionID->GetValue()).second, ErrorTypes::DupeSessionID);
    }
}

std::optional<KelvUpdateReturn> Update(Caller& who, const HashSet<std::string>& currentRevToken,
                                       const std::string& newRevToken, const Bytes& kelvPlayerCompressed,
                                       const std::vector<KelvSessionCompressed>& sessions,
                                       const std::optional<PlayerIDType>& playerIDOpt, double totalAPEarned,
                                       const std::string& source, bool checkGifts, const std::optional<Bytes>& logOpt,
                                       bool checkBattle) {
    CheckUpload(newRevToken, kelvPlayerCompressed, sessions, who.ID, playerIDOpt);
    const std::optional<SavedPlayer> saved = Saved(who.Db, who.ID);
    // A device may write only over the save that it last saw: another device's upload must reach it first.
    if (saved) {
        Require(saved->RevToken != newRevToken, ErrorTypes::RevTokenReused);
        Require(currentRevToken.contains(saved->RevToken), ErrorTypes::RevTokenIncorrect);
    }
    const DateTime now = TimeZk::UtcNow();
    const int playerRevision = saved ? saved->Revision + 1 : 1;
    who.Db.Execute(
        "INSERT INTO kelv_players (account, player, revision, rev_token, total_ap, source, updated) "
        "VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT (account) DO UPDATE SET player = excluded.player, "
        "revision = excluded.revision, rev_token = excluded.rev_token, total_ap = excluded.total_ap, "
        "source = excluded.source, updated = excluded.updated",
        {Id(who.ID), kelvPlayerCompressed, std::int64_t{playerRevision}, newRevToken,
         std::isfinite(totalAPEarned) ? totalAPEarned : 0.0, source.substr(0, 200), now.Ticks()});

    // The upload holds every session in progress: one that it leaves out is over on the device.
    const Dictionary<KelvSessionIDTypeNew, int> before = AllSessionRevisions(who.Db, who.ID);
    who.Db.Execute("DELETE FROM kelv_sessions WHERE account = ?", {Id(who.ID)});
    KelvUpdateReturn reply;
    reply.PlayerRevision = playerRevision;
    reply.ServerTime = now;
    reply.SesssionIDsOpt.emplace();
    for (const KelvSessionCompressed& session : sessions) {
        const auto old = before.find(*session.SessionID);
        const int revision = old == before.end() ? 1 : old->second + 1;
        const StoredRecord stored = Stored(who.Db, session);
        who.Db.Execute(
            "INSERT INTO kelv_sessions (account, session, revision, finished, record, version) VALUES (?, ?, ?, ?, ?, "
            "?)",
            {Id(who.ID), session.SessionID->GetValue(), std::int64_t{revision},
             session.DateFinished ? SqlValue(session.DateFinished->Ticks()) : SqlValue(nullptr), stored.Record,
             stored.Version});
        reply.RowRevisions[*session.SessionID] = revision;
        reply.SesssionIDsOpt->push_back(*session.SessionID);
        if (session.DateFinished) {
            reply.FinishedSessions.push_back(*session.SessionID);
        }
    }
    if (checkGifts) {
        reply.GiftsOpt = WaitingGifts(who.Db, who.ID);
    }
    if (logOpt) {
        who.Request.Server.Log("Idle upload of player {} from {} came with a log of {} bytes", who.ID.GetValue(),
                               source.substr(0, 200), logOpt->size());
    }
    if (checkBattle) {
        reply.BattleID = KelvBattles(who.Request.Server, who.Db, who.Request.AfterCommit).Open();
    }
    return reply;
}

std::optional<KelvGetRevisionsReturn> GetRevisions(Caller& who, bool checkBattle) {
    KelvGetRevisionsReturn reply;
    if (const std::optional<SavedPlayer> saved = Saved(who.Db, who.ID)) {
        reply.PlayerRevision = saved->Revision;
        reply.RevToken = saved->RevToken;
    }
    reply.SessionRevisions = SessionRevisions(who.Db, who.ID);
    reply.GiftsOpt = WaitingGifts(who.Db, who.ID);
    reply.ServerTime = TimeZk::UtcNow();
    if (checkBattle) {
        reply.BattleID = KelvBattles(who.Request.Server, who.Db, who.Request.AfterCommit).Open();
    }
    return reply;
}

std::optional<KelvRetrieveReturn> Retrieve(Caller& who) {
    KelvRetrieveReturn reply;
    reply.ServerTime = TimeZk::UtcNow();
    const std::optional<SavedPlayer> saved = Saved(who.Db, who.ID);
    if (!saved) {
        return reply;
    }
    reply.KelvPlayerCompressed = saved->Compressed;
    reply.KelvPlayerRevision = saved->Revision;
    reply.RevToken = saved->RevToken;
    Rows rows = who.Db.Query(
        "SELECT session, revision, record, version FROM kelv_sessions WHERE account = ? AND finished IS "
        "NULL ORDER BY session",
        {Id(who.ID)});
    while (rows.executeStep()) {
        const KelvSessionIDTypeNew id(rows.getColumn(0).getString());
        reply.SessionRevisions[id] = rows.getColumn(1).getInt();
        reply.SessionsCompressed[id] =
            FromStored<KelvSessionCompressed>(who.Db, rows.getColumn(2).getSpan(), rows.getColumn(3)).SessionCompressed;
    }
    return reply;
}

void AcknowledgeGift(Caller& who, const std::vector<int>& giftIDs) {
    Require(giftIDs.size() <= kMostGiftsAcknowledged, ErrorTypes::ServerKelvGiftKeyNotFound);
    const std::int64_t now = TimeZk::UtcNow().Ticks();
    for (const int id : giftIDs) {
        // Only the player's own gifts, and each once: a repeat after a lost reply changes nothing.
        who.Db.Execute("UPDATE kelv_gifts SET acknowledged = ? WHERE id = ? AND account = ? AND acknowledged IS NULL",
                       {now, std::int64_t{id}, Id(who.ID)});
    }
}

}  // namespace

int GiveKelvGift(Transaction& db, PlayerIDType player, KelvGift gift) {
    gift.GiftID = 0;
    const StoredRecord stored = Stored(db, gift);
    db.Execute("INSERT INTO kelv_gifts (account, record, created, version) VALUES (?, ?, ?, ?)",
               {Id(player), stored.Record, TimeZk::UtcNow().Ticks(), stored.Version});
    return static_cast<int>(db.LastInsertRowID());
}

void AddIdleSyncHandlers(ServerCore& core) {
    HandlerTable& table = core.Handlers;
    table.On(Message::KelvUpdateAsync, Update);
    table.OnRead(Message::KelvGetRevisionsAsync, GetRevisions);
    table.OnRead(Message::KelvRetrieveAsync, Retrieve);
    table.On(Message::KelvAcknowledgeGiftAsync, AcknowledgeGift);
}

}  // namespace quorvel::server
