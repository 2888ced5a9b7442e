#include "server/games/store/game_rows.hpp"

#include <algorithm>
#include <array>
#include <functional>
#include <random>

#include "server/store/row_ids.hpp"
#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/time/clock.hpp"

namespace quorvel::server {
namespace {

/// Numbers below this belong to games on the device.
constexpr std::int64_t kFirstGameID = 1'000'000;

constexpr auto kFinished = static_cast<std::int64_t>(GameState::Finished);

SqlValue Ticks(const std::optional<DateTime>& at) {
    return at ? SqlValue(at->Ticks()) : SqlValue(nullptr);
}

Bytes BlobOf(const Column& column) {
    const auto* bytes = static_cast<const std::uint8_t*>(column.getBlob());
    return Bytes(bytes, bytes + column.getBytes());
}

// The chat that a member has not read: public messages, those of their team and those sent to them, from others,
// beyond what they marked as seen. The row's game is `g` and its member `m`.
constexpr std::string_view kPublicWaiting = R"(EXISTS (SELECT 1 FROM game_chat c WHERE c.game = g.id
    AND c.team IS NULL AND c.recipient IS NULL AND c.sender <> m.account
    AND c.id > COALESCE((SELECT seen FROM game_chat_seen s WHERE s.game = g.id AND s.account = m.account
                         AND s.other = -1), 0)))";
constexpr std::string_view kTeamWaiting = R"(EXISTS (SELECT 1 FROM game_chat c WHERE c.game = g.id
    AND m.team >= 0 AND c.team = m.team AND c.sender <> m.account
    AND c.id > COALESCE((SELECT seen FROM game_chat_seen s WHERE s.game = g.id AND s.account = m.account
                         AND s.other = -2), 0)))";
constexpr std::string_view kPrivateWaiting = R"(EXISTS (SELECT 1 FROM game_chat c WHERE c.game = g.id
    AND c.recipient = m.account
    AND c.id > COALESCE((SELECT seen FROM game_chat_seen s WHERE s.game = g.id AND s.account = m.account
                         AND s.other = c.sender), 0)))";

std::string ChatWaiting() {
    return fmt::format("({} OR {} OR {})", kPublicWaiting, kTeamWaiting, kPrivateWaiting);
}

std::string Condition(MyGamesFilterType filter) {
    const std::string active = fmt::format("g.state <> {}", kFinished);
    switch (filter) {
        case MyGamesFilterType::ActiveGames: return active;
        case MyGamesFilterType::ActiveNotEliminated:
            return fmt::format("{} AND m.state IN ({}, {})", active, static_cast<int>(GamePlayerState::Invited),
                               static_cast<int>(GamePlayerState::Playing));
        case MyGamesFilterType::YourTurn: return fmt::format("{} AND m.waiting = 1", active);
        case MyGamesFilterType::All: return "1";
        // What needs a look: every game still going, and those whose end the player has not seen.
        case MyGamesFilterType::Default: return fmt::format("({} OR m.seen_end = 0)", active);
        case MyGamesFilterType::YourTurnOrPendingChat:
            return fmt::format("(({} AND m.waiting = 1) OR {})", active, ChatWaiting());
        case MyGamesFilterType::ActiveGameOrPendingChat: return fmt::format("({} OR {})", active, ChatWaiting());
        case MyGamesFilterType::Finished: return fmt::format("g.state = {}", kFinished);
    }
    throw ServerException(ErrorTypes::ArgumentError, "Unknown filter");
}

std::string Order(MyGamesSort sort) {
    switch (sort) {
        case MyGamesSort::CreatedDate: return "g.created DESC, g.id DESC";
        case MyGamesSort::GameName: return "g.name, g.id";
        // What waits for the player first, then what moved most recently, and what is over last.
        case MyGamesSort::Actionable:
            return fmt::format("g.state = {0}, (m.waiting = 1 AND g.state <> {0}) DESC, g.last_turn DESC, g.id DESC",
                               kFinished);
        case MyGamesSort::EndedDate: return "g.ended IS NULL, g.ended DESC, g.id DESC";
    }
    throw ServerException(ErrorTypes::ArgumentError, "Unknown sort");
}

}  // namespace

GameMark NewGameMark() {
    // Each thread draws from its own generator, seeded from the system's randomness.
    thread_local std::mt19937_64 draw = [] {
        std::random_device device;
        std::array<std::uint32_t, 8> seed{};
        std::ranges::generate(seed, std::ref(device));
        std::seed_seq sequence(seed.begin(), seed.end());
        return std::mt19937_64(sequence);
    }();
    return static_cast<GameMark>(draw());
}

GameIDType GameRows::NextID() {
    return GameIDType(static_cast<int>(NewRowId(_db, "games", kFirstGameID)));
}

void GameRows::Put(const GameRow& row) {
    const GameInfo& info = row.Listing;
    const bool onPostgres = _db.OnPostgres();
    // Most changes of a game change one seat or none, so only the members that changed are written: a turn's
    // commits are written one after another by the store's one writer. The game's state and name as they were, read
    // before the row is written, come with its members, for the profiles that show them.
    std::vector<GameMember> readBefore;
    std::optional<std::pair<int, std::string>> was;
    // On SQLite the timers' row comes too, so that a change that leaves when they are due, as most commits of orders
    // do, does not write it again. PostgreSQL's writes never read it (below).
    bool wakeKept = false;
    {
        Rows rows = _db.Query(
            onPostgres ? "SELECT m.account, m.state, m.team, m.waiting, m.seen_end, g.state, g.name FROM games g "
                         "LEFT JOIN game_members m ON m.game = g.id WHERE g.id = ? ORDER BY m.account"
                       : "SELECT m.account, m.state, m.team, m.waiting, m.seen_end, g.state, g.name, w.game, w.wake "
                         "FROM games g LEFT JOIN game_members m ON m.game = g.id LEFT JOIN game_wakes w ON "
                         "w.game = g.id WHERE g.id = ? ORDER BY m.account",
            {Id(info.GameID)});
        while (rows.executeStep()) {
            was.emplace(rows.getColumn(5).getInt(), rows.getColumn(6).getString());
            if (!onPostgres) {
                const Column wake = rows.getColumn(8);
                wakeKept = !rows.getColumn(7).isNull() &&
                           (wake.isNull() ? !row.Wake : row.Wake && wake.getInt64() == row.Wake->Ticks());
            }
            if (!rows.getColumn(0).isNull()) {
                readBefore.push_back({.Account = PlayerIDType(rows.getColumn(0).getInt()),
                                      .State = static_cast<GamePlayerState>(rows.getColumn(1).getInt()),
                                      .Team = TeamIDType(rows.getColumn(2).getInt()),
                                      .Waiting = rows.getColumn(3).getInt() != 0,
                                      .SeenEnd = rows.getColumn(4).getInt() != 0});
            }
        }
    }
    const auto openSeats = static_cast<std::int64_t>(info.OpenSeats.size());
    const GameMark mark = row.Mark ? *row.Mark : NewGameMark();
    const Bytes listing = SerializeBinaryHelper(info, static_cast<std::uint16_t>(row.Record.Version));
    if (was) {
        _db.Execute(
            "UPDATE games SET state = ?, name = ?, last_turn = ?, ended = ?, open_seats = ?, listing = ?, record = ?, "
            "version = ?, mark = ? WHERE id = ?",
            {std::int64_t{static_cast<int>(info.State)}, info.Name, info.LastTurnTime.Ticks(), Ticks(row.Ended),
             openSeats, listing, row.Record.Record, row.Record.Version, mark, Id(info.GameID)});
    } else {
        _db.Execute(
            "INSERT INTO games (id, state, name, creator, created, last_turn, ended, open_seats, listing, record, "
            "version, mark) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {Id(info.GameID), std::int64_t{static_cast<int>(info.State)}, info.Name, Id(row.Creator),
             row.Created.Ticks(), info.LastTurnTime.Ticks(), Ticks(row.Ended), openSeats, listing, row.Record.Record,
             row.Record.Version, mark});
    }
    // Written without reading it first on PostgreSQL: a write that read it would meet there every other commit
    // that moved the timers of a game whose row lies on the same page of its index.
    if (!wakeKept) {
        _db.Execute(
            "INSERT INTO game_wakes (game, wake) VALUES (?, ?) ON CONFLICT (game) DO UPDATE SET wake = excluded.wake",
            {Id(info.GameID), Ticks(row.Wake)});
    }
    const std::vector<GameMember> before = std::move(readBefore);
    // A profile counts its player's games in progress, by their pace, which a game keeps from its creation, and
    // names the games that its player favours, any player who played in them.
    if (was && was->second != info.Name) {
        _db.DropKept(PlayerIDType(KeptReads::kEveryProfile), KeptReads::Profile);
    }
    const bool stateChanged = !was || was->first != static_cast<int>(info.State);
    for (const std::vector<GameMember>* members : {&before, &row.Members}) {
        for (const GameMember& each : *members) {
            const auto seat = [&](const std::vector<GameMember>& in) {
                const auto found =
                    std::ranges::find_if(in, [&](const GameMember& other) { return other.Account == each.Account; });
                return found == in.end() ? std::nullopt : std::optional(found->State);
            };
            if (stateChanged || seat(before) != seat(row.Members)) {
                _db.DropKept(each.Account, KeptReads::Profile);
            }
        }
    }
    const auto same = [](const GameMember& one, const GameMember& other) {
        return one.Account == other.Account && one.State == other.State && one.Team == other.Team &&
               one.Waiting == other.Waiting && one.SeenEnd == other.SeenEnd;
    };
    // Every member's friends list counts the games shared with the others.
    const auto member = [](const std::vector<GameMember>& members, const GameMember& one) {
        return std::ranges::any_of(members, [&](const GameMember& other) { return other.Account == one.Account; });
    };
    if (std::ranges::any_of(before, [&](const GameMember& was) { return !member(row.Members, was); }) ||
        std::ranges::any_of(row.Members, [&](const GameMember& now) { return !member(before, now); })) {
        for (const std::vector<GameMember>* members : {&before, &row.Members}) {
            for (const GameMember& each : *members) {
                _db.DropKept(each.Account, KeptReads::Shown);
            }
        }
    }
    for (const GameMember& gone : before) {
        if (std::ranges::none_of(row.Members, [&](const GameMember& now) { return now.Account == gone.Account; })) {
            _db.Execute("DELETE FROM game_members WHERE account = ? AND game = ?", {Id(gone.Account), Id(info.GameID)});
        }
    }
    for (const GameMember& member : row.Members) {
        if (std::ranges::any_of(before, [&](const GameMember& was) { return same(was, member); })) {
            continue;
        }
        // A seat read above is written in place; one that was not there may have been written since by another.
        const bool seated =
            std::ranges::any_of(before, [&](const GameMember& was) { return was.Account == member.Account; });
        _db.Execute(
            seated ? "UPDATE game_members SET state = ?, team = ?, waiting = ?, seen_end = ? WHERE account = ? AND "
                     "game = ?"
                   : "INSERT INTO game_members (state, team, waiting, seen_end, account, game) VALUES (?, ?, ?, "
                     "?, ?, ?) ON CONFLICT (account, game) DO UPDATE SET state = excluded.state, team = "
                     "excluded.team, waiting = excluded.waiting, seen_end = excluded.seen_end",
            {std::int64_t{static_cast<int>(member.State)}, Id(member.Team), std::int64_t{member.Waiting},
             std::int64_t{member.SeenEnd}, Id(member.Account), Id(info.GameID)});
    }
}

void GameRows::Delete(GameIDType game) {
    for (const GameMember& member : Members(game)) {
        _db.DropKept(member.Account, KeptReads::Shown);
    }
    // The profiles that name it among their player's favourites.
    _db.DropKept(PlayerIDType(KeptReads::kEveryProfile), KeptReads::Profile);
    for (const char* table :
         {"game_members", "game_turns", "game_email_invites", "game_chat", "game_chat_seen", "game_wakes"}) {
        _db.Execute(fmt::format("DELETE FROM {} WHERE game = ?", table), {Id(game)});
    }
    _db.Execute("UPDATE game_invite_codes SET game = NULL WHERE game = ?", {Id(game)});
    _db.Execute("DELETE FROM games WHERE id = ?", {Id(game)});
}

std::optional<StoredRecord> GameRows::Record(GameIDType game) {
    Rows rows = _db.Query("SELECT record, version FROM games WHERE id = ?", {Id(game)});
    if (!rows.executeStep()) {
        return std::nullopt;
    }
    return StoredRecord{BlobOf(rows.getColumn(0)), _db.Records().Readable(rows.getColumn(1).getInt64())};
}

std::optional<GameMark> GameRows::Mark(GameIDType game) {
    return _db.Integer(kMarkOf, {Id(game)});
}

std::vector<GameMember> GameRows::Members(GameIDType game) {
    Rows rows = _db.Query(
        "SELECT account, state, team, waiting, seen_end FROM game_members WHERE game = ? ORDER BY account", {Id(game)});
    std::vector<GameMember> members;
    while (rows.executeStep()) {
        members.push_back({.Account = PlayerIDType(rows.getColumn(0).getInt()),
                           .State = static_cast<GamePlayerState>(rows.getColumn(1).getInt()),
                           .Team = TeamIDType(rows.getColumn(2).getInt()),
                           .Waiting = rows.getColumn(3).getInt() != 0,
                           .SeenEnd = rows.getColumn(4).getInt() != 0});
    }
    return members;
}

std::optional<GameMember> GameRows::Member(GameIDType game, PlayerIDType account) {
    for (GameMember& member : Members(game)) {
        if (member.Account == account) {
            return member;
        }
    }
    return std::nullopt;
}

MyGamesReturn GameRows::MyGames(PlayerIDType player, MyGamesFilterType filter, MyGamesSort sort, int numberPerPage,
                                int offset) {
    Require(offset >= 0 && numberPerPage > 0, ErrorTypes::ArgumentError);
    const std::string condition = Condition(filter);
    MyGamesReturn reply{.ServerTime = TimeZk::UtcNow()};
    reply.NumResults =
        static_cast<int>(_db.Integer(fmt::format("SELECT COUNT(*) FROM game_members m JOIN games g ON g.id = m.game "
                                                 "WHERE m.account = ? AND {}",
                                                 condition),
                                     {Id(player)})
                             .value_or(0));

    Rows rows = _db.Query(fmt::format("SELECT g.listing, m.seen_end, {}, {}, {}, g.version FROM game_members m "
                                      "JOIN games g ON g.id = m.game WHERE m.account = ? AND {} "
                                      "ORDER BY {} LIMIT ? OFFSET ?",
                                      kPublicWaiting, kTeamWaiting, kPrivateWaiting, condition, Order(sort)),
                          {Id(player), std::int64_t{numberPerPage}, std::int64_t{offset}});
    const DateTime now = TimeZk::UtcNow();
    while (rows.executeStep()) {
        GameInfo info = FromStored<GameInfo>(_db, rows.getColumn(0).getSpan(), rows.getColumn(5));
        info.SeenEndGameWindow = info.State != GameState::Finished || rows.getColumn(1).getInt() != 0;
        info.PublicChatWaiting = rows.getColumn(2).getInt() != 0;
        info.TeamChatWaiting = rows.getColumn(3).getInt() != 0;
        info.PrivateMessagesWaiting = rows.getColumn(4).getInt() != 0;
        info.WaitingFor = info.State == GameState::Finished ? TimeSpan::Zero : now - info.LastTurnTime;
        reply.Games.push_back(std::move(info));
    }
    return reply;
}

}  // namespace quorvel::server
