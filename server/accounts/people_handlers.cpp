#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "server/accounts/account_handlers.hpp"
#include "server/accounts/accounts.hpp"
#include "server/accounts/kept_friends.hpp"
#include "server/accounts/last_seen.hpp"
#include "server/accounts/player_records.hpp"
#include "server/community/clans/clans.hpp"
#include "server/net/handler_table.hpp"
#include "server/store/store.hpp"
#include "server/store/stored_records.hpp"
#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/errors/server_refusals.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/protocol/requests/friend_requests.hpp"

// The players whom one knows: the invite list of friends, the black list of those one blocks, and finding others by
// name or number.

namespace quorvel::server {
namespace {

constexpr int kMostSearchResults = 50;
constexpr std::size_t kMostSearchedIDs = 200;
constexpr std::size_t kLongestSearch = 100;
/// The players one has played with who join the friends of the invite list, those of the most games first.
constexpr int kMostPlayedWith = 100;
/// What each list holds at most, far beyond anyone's friends or foes; the list comes whole with each look at it.
constexpr int kMostListed = 1000;

/// Refuses a new entry of a list that is full; one already on it may be added again, which changes nothing.
void RequireRoom(Transaction& db, std::string_view table, std::string_view column, PlayerIDType owner,
                 PlayerIDType added, std::string_view what) {
    const std::int64_t id = owner.GetValue();
    const std::string on = fmt::format("SELECT 1 FROM {} WHERE account = ? AND {} = ?", table, column);
    if (db.Integer(on, {id, std::int64_t{added.GetValue()}})) {
        return;
    }
    const std::string count = fmt::format("SELECT COUNT(*) FROM {} WHERE account = ?", table);
    if (db.Integer(count, {id}).value_or(0) >= kMostListed) {
        throw ServerException(ErrorTypes::DenialOfService, ServerRefusals::ListIsFull(kMostListed, what));
    }
}

/// Another player who can be named in a request: one who exists and is not deleted.
Account Other(Caller& who, PlayerIDType player) {
    Require(player != who.ID, ErrorTypes::ArgumentError);
    std::optional<Account> account = Accounts(who.Db).Find(player);
    Require(account && !account->Deleted, ErrorTypes::ServerPlayerKeyNotFound);
    return std::move(*account);
}

bool Blocks(Transaction& db, PlayerIDType player, PlayerIDType other) {
    return db
        .Integer("SELECT 1 FROM blocked_players WHERE account = ? AND blocked = ?",
                 {std::int64_t{player.GetValue()}, std::int64_t{other.GetValue()}})
        .has_value();
}

/// Players' clans change apart from their listings, so they are looked up as they are shown, from the members of
/// clans rather than from each player's whole record.
void AddClans(Transaction& db, PlayerSearchReturn& reply) {
    Clans clans(db);
    for (PlayerSearchResult& result : reply.Results) {
        result.ClanOpt = clans.ClanOf(result.PlayerID);
    }
}

/// The invite list in the order added, then the players one has shared the most games with, those of the most
/// first, less those on the invite list and those whom either blocks; each with the games shared and its clan, which
/// is looked up from the members of clans as a search's is. One statement, so that a list of a hundred players costs
/// one round trip to the database rather than four hundred.
constexpr std::string_view kFriendsSql =
    "WITH played AS (SELECT o.account AS id, COUNT(*) AS games FROM game_members m JOIN game_members o "
    "ON o.game = m.game AND o.account <> m.account WHERE m.account = ? GROUP BY o.account "
    "ORDER BY games DESC, o.account LIMIT ?), "
    "listed AS (SELECT f.favourite AS id, COALESCE((SELECT p.games FROM played p WHERE p.id = f.favourite), 0) "
    "AS games, 0 AS part, f.added AS first_key, f.favourite AS second_key FROM favourite_players f "
    "WHERE f.account = ? "
    "UNION ALL SELECT p.id, p.games, 1, -p.games, p.id FROM played p "
    "WHERE NOT EXISTS (SELECT 1 FROM favourite_players f WHERE f.account = ? AND f.favourite = p.id) "
    "AND NOT EXISTS (SELECT 1 FROM blocked_players b WHERE b.account = ? AND b.blocked = p.id) "
    "AND NOT EXISTS (SELECT 1 FROM blocked_players b WHERE b.account = p.id AND b.blocked = ?)) "
    "SELECT l.games, a.email, a.password_hash, a.deleted, a.record, a.version, c.id, c.name, c.icon_incre, "
    "a.last_seen "
    "FROM listed l JOIN accounts a ON a.id = l.id LEFT JOIN clan_members cm ON cm.account = l.id "
    "LEFT JOIN clans c ON c.id = cm.clan ORDER BY l.part, l.first_key, l.second_key";

/// The list as the database holds it, kept while nothing that it shows changes: the player's friends, blocks and
/// games, and the accounts, clans and last sight of everyone listed (`KeptReads`). A save of a listed account that
/// leaves what the list shows of it, such as a change of time zone, leaves the list.
KeptFriends ReadFriends(Caller& who) {
    const std::int64_t me = Id(who.ID);
    std::vector<PlayerInfo> players;
    std::vector<KeptReads::Showing> shown;
    Rows rows = who.Db.Query(kFriendsSql, {me, std::int64_t{kMostPlayedWith}, me, me, me, me});
    while (rows.executeStep()) {
        const Account account = Accounts::FromColumns(who.Db, rows.getColumn(1), rows.getColumn(2), rows.getColumn(3),
                                                      rows.getColumn(4), rows.getColumn(5));
        shown.emplace_back(account.Player.ID, ShownAs(account));
        if (account.Deleted) {
            continue;
        }
        PlayerInfo& info = players.emplace_back(InfoOf(account));
        info.TimesPlayedWithYou = rows.getColumn(0).getInt();
        if (!rows.getColumn(6).isNull()) {
            info.ClanOpt = ClanPlayerInfo{.ClanID = ClanIDType(rows.getColumn(6).getInt()),
                                          .Name = rows.getColumn(7).getString(),
                                          .IconIncre = rows.getColumn(8).getInt()};
        }
        if (!rows.getColumn(9).isNull()) {
            info.LastSeen = DateTime(rows.getColumn(9).getInt64(), DateTimeKind::Utc);
        }
    }
    KeptFriends read(std::move(players));
    if (KeptReads* kept = who.Db.Kept()) {
        kept->Keep(who.ID, KeptReads::Of::FriendsList, read, who.Db.KeptFrom(), shown);
    }
    return read;
}

/// The answer is the list's encoding, made once while it is kept, with each entry's latest sight and the server's
/// time written between its parts.
EncodedAnswer GetFriends(Caller& who) {
    FriendsOfTheMoment moment{.ServerTime = TimeZk::UtcNow()};
    KeptReads* kept = who.Db.Kept();
    std::shared_ptr<const KeptFriends> list =
        kept ? kept->Find<KeptFriends>(who.ID, KeptReads::Of::FriendsList) : nullptr;
    if (!list) {
        list = std::make_shared<const KeptFriends>(ReadFriends(who));
    }
    moment.LastSeen.reserve(list->Players().size());
    for (const PlayerInfo& info : list->Players()) {
        moment.LastSeen.push_back(ShowLatestSight(who.Db, info.PlayerID, info.LastSeen));
    }
    return {list->Answer(moment, who.Request.Message.Header.Version)};
}

void AddToInviteList(Caller& who, PlayerIDType player) {
    Other(who, player);
    who.Db.DropKept(who.ID, KeptReads::Shown);
    Require(!Blocks(who.Db, who.ID, player) && !Blocks(who.Db, player, who.ID),
            ErrorTypes::CannotAddFriendDueToBlacklist);
    RequireRoom(who.Db, "favourite_players", "favourite", who.ID, player, "players on your invite list");
    who.Db.Execute(
        "INSERT OR IGNORE INTO favourite_players (account, favourite, added) VALUES (?, ?, ?)",
        {std::int64_t{who.ID.GetValue()}, std::int64_t{player.GetValue()}, std::int64_t{TimeZk::UtcNow().Ticks()}});
}

void RemoveFromInviteList(Caller& who, PlayerIDType player) {
    who.Db.DropKept(who.ID, KeptReads::Shown);
    who.Db.Execute("DELETE FROM favourite_players WHERE account = ? AND favourite = ?",
                   {std::int64_t{who.ID.GetValue()}, std::int64_t{player.GetValue()}});
}

/// Blocking someone also takes them off the invite list.
void AddToBlackList(Caller& who, PlayerIDType player) {
    Other(who, player);
    RequireRoom(who.Db, "blocked_players", "blocked", who.ID, player, "players on your black list");
    RemoveFromInviteList(who, player);
    // Each stops showing in the other's list of players shared games with.
    who.Db.DropKept(player, KeptReads::Shown);
    who.Db.Execute(
        "INSERT OR IGNORE INTO blocked_players (account, blocked, added) VALUES (?, ?, ?)",
        {std::int64_t{who.ID.GetValue()}, std::int64_t{player.GetValue()}, std::int64_t{TimeZk::UtcNow().Ticks()}});
}

void RemoveFromBlackList(Caller& who, PlayerIDType player) {
    who.Db.DropKept(who.ID, KeptReads::Shown);
    who.Db.DropKept(player, KeptReads::Shown);
    who.Db.Execute("DELETE FROM blocked_players WHERE account = ? AND blocked = ?",
                   {std::int64_t{who.ID.GetValue()}, std::int64_t{player.GetValue()}});
}

/// Players whose name holds the text, those whose name starts with it first, each group in the order of names.
std::optional<PlayerSearchReturn> PlayerSearch(Caller& who, const std::string& nameSearch) {
    const std::string text = Trim(nameSearch);
    // The search screen sends what was typed as it stands; nothing typed finds no one.
    if (text.empty()) {
        return PlayerSearchReturn{};
    }
    Require(text.size() <= kLongestSearch, ErrorTypes::StringTooLong);
    const std::string key = NameKey(text);
    PlayerSearchReturn reply;
    Accounts accounts(who.Db);
    const auto add = [&](PlayerIDType id, const server::Column& listing, const server::Column& version) {
        reply.Results.push_back(listing.isNull()
                                    ? SearchResultOf(accounts.Get(id))
                                    : server::FromStored<PlayerSearchResult>(who.Db, listing.getSpan(), version));
    };
    // Names that start with the text come in order from the index of names.
    {
        Rows rows = who.Db.Query(
            "SELECT id, listing, version FROM accounts WHERE name_key >= ? AND name_key < ? AND deleted IS NULL "
            "ORDER BY name_key, id LIMIT ?",
            {key, key + "\xF4\x8F\xBF\xBF", std::int64_t{kMostSearchResults}});
        while (rows.executeStep()) {
            add(PlayerIDType(rows.getColumn(0).getInt()), rows.getColumn(1), rows.getColumn(2));
        }
    }
    // The others are found by walking that index alone, which holds nothing but names, and stopping once enough are
    // found; only then are their listings read.
    const auto left = static_cast<std::int64_t>(kMostSearchResults - static_cast<int>(reply.Results.size()));
    if (left > 0) {
        std::vector<PlayerIDType> inside;
        {
            Rows rows = who.Db.Query(
                "SELECT id FROM accounts INDEXED BY accounts_by_name_key WHERE instr(name_key, ?) > 1 AND deleted "
                "IS NULL ORDER BY name_key, id LIMIT ?",
                {key, left});
            while (rows.executeStep()) {
                inside.emplace_back(rows.getColumn(0).getInt());
            }
        }
        for (const PlayerIDType id : inside) {
            Rows rows =
                who.Db.Query("SELECT listing, version FROM accounts WHERE id = ?", {std::int64_t{id.GetValue()}});
            if (rows.executeStep()) {
                add(id, rows.getColumn(0), rows.getColumn(1));
            }
        }
    }
    AddClans(who.Db, reply);
    return reply;
}

std::optional<PlayerSearchReturn> PlayerSearchByID(Caller& who, const std::vector<PlayerIDType>& playerIDs) {
    Require(playerIDs.size() <= kMostSearchedIDs, ErrorTypes::ArgumentError);
    PlayerSearchReturn reply;
    Accounts accounts(who.Db);
    for (const PlayerIDType id : playerIDs) {
        if (const std::optional<Account> account = accounts.Find(id); account && !account->Deleted) {
            reply.Results.push_back(SearchResultOf(*account));
        }
    }
    AddClans(who.Db, reply);
    return reply;
}

}  // namespace

void AddPeopleHandlers(HandlerTable& table) {
    table.OnRead(Message::GetFriendsAsync, GetFriends);
    table.OftenKept(Message::GetFriendsAsync);
    table.On(Message::AddToInviteListAsync, AddToInviteList);
    table.On(Message::RemoveFromInviteListAsync, RemoveFromInviteList);
    table.On(Message::AddToBlackListAsync, AddToBlackList);
    table.On(Message::RemoveFromBlackListAsync, RemoveFromBlackList);
    table.OnRead(Message::PlayerSearchAsync, PlayerSearch);
    table.OnRead(Message::PlayerSearchByIDAsync, PlayerSearchByID);
}

}  // namespace quorvel::server
