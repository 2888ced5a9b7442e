#include "server/games/chat/game_chat.hpp"

#include <algorithm>
#include <limits>

#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/foundation/time/clock.hpp"

namespace quorvel::server {
namespace {

/// The most messages of each kind that one answer carries.
constexpr int kMostMessages = 100;
/// The longest message, in UTF-16 units.
constexpr int kLongestMessage = 2000;

constexpr std::int64_t kPublicSeen = -1;
constexpr std::int64_t kTeamSeen = -2;

}  // namespace

TeamIDType GameChat::TeamOf(PlayerIDType reader) const {
    const GamePlayer* seat = SharedUtility::GetValueOrNull(_game.Game.Players, reader);
    return seat ? seat->Team : NoTeam;
}

std::vector<GameMessage> GameChat::Select(const std::string& where, const std::vector<SqlValue>& values, int limit) {
    std::vector<SqlValue> bound{Id(_game.Game.ID)};
    bound.insert(bound.end(), values.begin(), values.end());
    bound.emplace_back(std::int64_t{limit});
    Rows rows = _db.Query(fmt::format("SELECT id, sender, team, recipient, turn, at, message FROM "
                                      "(SELECT * FROM game_chat WHERE game = ? AND {} ORDER BY id DESC LIMIT ?) "
                                      "ORDER BY id",
                                      where),
                          bound);
    std::vector<GameMessage> messages;
    while (rows.executeStep()) {
        GameMessage& message = messages.emplace_back();
        message.ID = rows.getColumn(0).getInt64();
        message.FromPlayerID = PlayerIDType(rows.getColumn(1).getInt());
        if (!rows.getColumn(2).isNull()) {
            message.Team = TeamIDType(rows.getColumn(2).getInt());
        }
        if (!rows.getColumn(3).isNull()) {
            message.ToPlayerID = PlayerIDType(rows.getColumn(3).getInt());
        }
        if (!rows.getColumn(4).isNull()) {
            message.TurnNumber = rows.getColumn(4).getInt();
        }
        message.Date = DateTime(rows.getColumn(5).getInt64(), DateTimeKind::Utc);
        message.Message = rows.getColumn(6).getString();
        message.GameID = _game.Game.ID;
    }
    return messages;
}

std::vector<GameMessage> GameChat::NewFor(PlayerIDType reader, const ChatSeen& seen) {
    std::vector<GameMessage> messages =
        Select("team IS NULL AND recipient IS NULL AND id > ?", {seen.Public}, kMostMessages);
    if (const TeamIDType team = TeamOf(reader); team != NoTeam) {
        const auto teamMessages = Select("team = ? AND id > ?", {Id(team), seen.Team}, kMostMessages);
        messages.insert(messages.end(), teamMessages.begin(), teamMessages.end());
    }
    for (const auto& [other, highest] : seen.Private.value_or(Dictionary<PlayerIDType, std::int64_t>())) {
        const auto privateMessages =
            Select("((sender = ? AND recipient = ?) OR (sender = ? AND recipient = ?)) AND id > ?",
                   {Id(reader), Id(other), Id(other), Id(reader), highest}, kMostMessages);
        messages.insert(messages.end(), privateMessages.begin(), privateMessages.end());
    }
    std::ranges::stable_sort(messages, {}, &GameMessage::ID);
    return messages;
}

std::vector<GameMessage> GameChat::OlderFor(PlayerIDType reader, std::int64_t lowestPublic, std::int64_t lowestTeam) {
    const std::int64_t none = std::numeric_limits<std::int64_t>::max();
    std::vector<GameMessage> messages = Select("team IS NULL AND recipient IS NULL AND id < ?",
                                               {lowestPublic < 0 ? none : lowestPublic}, kMostMessages);
    if (const TeamIDType team = TeamOf(reader); team != NoTeam) {
        const auto teamMessages =
            Select("team = ? AND id < ?", {Id(team), lowestTeam < 0 ? none : lowestTeam}, kMostMessages);
        messages.insert(messages.end(), teamMessages.begin(), teamMessages.end());
    }
    std::ranges::stable_sort(messages, {}, &GameMessage::ID);
    return messages;
}

std::vector<GameMessage> GameChat::OlderPrivate(PlayerIDType reader, PlayerIDType other, std::int64_t lowest) {
    return Select(
        "((sender = ? AND recipient = ?) OR (sender = ? AND recipient = ?)) AND id < ?",
        {Id(reader), Id(other), Id(other), Id(reader), lowest < 0 ? std::numeric_limits<std::int64_t>::max() : lowest},
        kMostMessages);
}

bool GameChat::HasAnyFor(PlayerIDType reader) {
    return !Select("((team IS NULL AND recipient IS NULL) OR team = ? OR sender = ? OR recipient = ?)",
                   {Id(TeamOf(reader)), Id(reader), Id(reader)}, 1)
                .empty();
}

GameMessage GameChat::Post(PlayerIDType sender, const std::string& text, TeamIDType team,
                           std::optional<PlayerIDType> privateTo) {
    const GamePlayer* seat = SharedUtility::GetValueOrNull(_game.Game.Players, sender);
    Require(seat && seat->State != GamePlayerState::Declined && seat->State != GamePlayerState::RemovedByHost,
            ErrorTypes::NotInGame);
    const std::string message = Trim(text);
    Require(!message.empty(), ErrorTypes::ArgumentError);
    Require(Utf16Length(message) <= kLongestMessage, ErrorTypes::StringTooLong);
    if (privateTo) {
        Require(team == NoTeam && *privateTo != sender, ErrorTypes::ArgumentError);
        const GamePlayer* recipient = SharedUtility::GetValueOrNull(_game.Game.Players, *privateTo);
        Require(recipient && !recipient->IsAI(), ErrorTypes::PmChatViewPlayerNotInGame);
    } else if (team != NoTeam) {
        Require(seat->Team == team, ErrorTypes::InvalidTeam);
    }
    const DateTime now = TimeZk::UtcNow();
    const std::optional<int> turn =
        _game.Game.State == GameState::WaitingForPlayers ? std::nullopt : std::optional(_game.Game.TurnNumber());
    _db.Execute("INSERT INTO game_chat (game, sender, team, recipient, turn, at, message) VALUES (?, ?, ?, ?, ?, ?, ?)",
                {Id(_game.Game.ID), Id(sender), team == NoTeam ? SqlValue(nullptr) : SqlValue(Id(team)),
                 privateTo ? SqlValue(Id(*privateTo)) : SqlValue(nullptr),
                 turn ? SqlValue(std::int64_t{*turn}) : SqlValue(nullptr), now.Ticks(), message});
    return {.Date = now,
            .FromPlayerID = sender,
            .GameID = _game.Game.ID,
            .ID = _db.LastInsertRowID(),
            .Message = message,
            .Team = team,
            .ToPlayerID = privateTo,
            .TurnNumber = turn};
}

ChatSeen GameChat::WithMarksOf(PlayerIDType reader, ChatSeen told) {
    Rows rows = _db.Query("SELECT other, seen FROM game_chat_seen WHERE game = ? AND account = ?",
                          {Id(_game.Game.ID), Id(reader)});
    while (rows.executeStep()) {
        const std::int64_t other = rows.getColumn(0).getInt64();
        const std::int64_t seen = rows.getColumn(1).getInt64();
        if (other == kPublicSeen) {
            told.Public = std::max(told.Public, seen);
        } else if (other == kTeamSeen) {
            told.Team = std::max(told.Team, seen);
        } else if (told.Private) {
            if (auto found = told.Private->find(PlayerIDType(static_cast<int>(other))); found != told.Private->end()) {
                found.value() = std::max(found->second, seen);
            }
        }
    }
    return told;
}

void GameChat::MarkSeen(PlayerIDType reader, const ChatSeen& seen) {
    const auto mark = [&](std::int64_t other, std::int64_t highest) {
        if (highest > 0) {
            _db.Execute(
                "INSERT INTO game_chat_seen (game, account, other, seen) VALUES (?, ?, ?, ?) "
                "ON CONFLICT DO UPDATE SET seen = MAX(seen, excluded.seen)",
                {Id(_game.Game.ID), Id(reader), other, highest});
        }
    };
    mark(kPublicSeen, seen.Public);
    mark(kTeamSeen, seen.Team);
    for (const auto& [other, highest] : seen.Private.value_or(Dictionary<PlayerIDType, std::int64_t>())) {
        Require(other != reader, ErrorTypes::PmChatViewForYourself);
        Require(_game.Game.Players.contains(other), ErrorTypes::PmChatViewPlayerNotInGame);
        mark(Id(other), highest);
    }
}

}  // namespace quorvel::server
