#include "server/community/chat/chat_rooms.hpp"

#include <cmath>

#include "shared/foundation/app/constants.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/foundation/time/clock.hpp"

namespace quorvel::server {
namespace {

/// The longest message, in UTF-16 units.
constexpr int kLongestMessage = 1000;
/// The longest time-out that a moderator can give.
constexpr TimeSpan kLongestTimeout = TimeSpan::FromDays(30);

}  // namespace

std::string ChatRoomChannel(int room) {
    return fmt::format("ChatRoom_{}", room);
}

bool ChatRooms::MayRead(std::optional<PlayerIDType> reader, int room) {
    if (room == ChatRoomMessage::GlobalChatRoomID) {
        return true;
    }
    if (!reader || room < 0) {
        return false;
    }
    const std::optional<Account> account = Accounts(_db).Find(*reader);
    return account && MayRead(*account, room);
}

bool ChatRooms::MayRead(const Account& reader, int room) {
    return room == ChatRoomMessage::GlobalChatRoomID ||
           (room >= 0 && reader.Player.ClanID && reader.Player.ClanID->GetValue() == room);
}

void ChatRooms::CheckReader(std::optional<PlayerIDType> reader, int room) {
    Require(MayRead(reader, room), ErrorTypes::PermissionDenied);
}

bool ChatRooms::IsModerator(const Account& account, int room) const {
    return ChatRoomMessage::MayModerate(account.Player, room);
}

std::optional<DateTime> ChatRooms::TimedOutUntil(int room, PlayerIDType player) {
    const std::optional<std::int64_t> until = _db.Integer(
        "SELECT until FROM chat_room_timeouts WHERE room = ? AND account = ?", {std::int64_t{room}, Id(player)});
    if (!until || *until <= TimeZk::UtcNow().Ticks()) {
        return std::nullopt;
    }
    return DateTime(*until, DateTimeKind::Utc);
}

GetChatRoomReturn ChatRooms::Read(std::optional<PlayerIDType> reader, int room) {
    CheckReader(reader, room);
    GetChatRoomReturn result;
    result.ServerTime = TimeZk::UtcNow();
    if (reader) {
        result.IsModerator = IsModerator(Accounts(_db).Get(*reader), room);
    }
    Rows rows = _db.Query(
        "SELECT id, sender, kind, at, message, url FROM "
        "(SELECT * FROM chat_room_messages WHERE room = ? ORDER BY id DESC LIMIT ?) ORDER BY id",
        {std::int64_t{room}, std::int64_t{Constants::MaxChatRoomMessages}});
    Dictionary<PlayerIDType, std::optional<PlayerInfo2>> senders;
    while (rows.executeStep()) {
        ChatRoomMessage& message = result.Messages.emplace_back();
        message.ChatRoomID = room;
        message.ID = rows.getColumn(0).getInt64();
        if (!rows.getColumn(1).isNull()) {
            message.FromPlayerID = PlayerIDType(rows.getColumn(1).getInt());
        }
        message.Type = static_cast<ChatRoomMessageType>(rows.getColumn(2).getInt());
        message.Date = DateTime(rows.getColumn(3).getInt64(), DateTimeKind::Utc);
        message.Message = rows.getColumn(4).getString();
        if (!rows.getColumn(5).isNull()) {
            message.Url = rows.getColumn(5).getString();
        }
    }
    for (ChatRoomMessage& message : result.Messages) {
        if (!message.FromPlayerID) {
            continue;
        }
        auto found = senders.find(*message.FromPlayerID);
        if (found == senders.end()) {
            const std::optional<Account> sender = Accounts(_db).Find(*message.FromPlayerID);
            found = senders
                        .emplace(*message.FromPlayerID, sender && !sender->Deleted
                                                            ? std::optional(sender->Player.InfoWithoutClan())
                                                            : std::nullopt)
                        .first;
        }
        message.FromPlayerInfo = found->second;
    }
    Rows timeouts =
        _db.Query("SELECT account, until FROM chat_room_timeouts WHERE room = ? AND until > ? ORDER BY account",
                  {std::int64_t{room}, result.ServerTime.Ticks()});
    while (timeouts.executeStep()) {
        result.TimedOutPlayers[PlayerIDType(timeouts.getColumn(0).getInt())] =
            DateTime(timeouts.getColumn(1).getInt64(), DateTimeKind::Utc);
    }
    return result;
}

std::vector<std::int64_t> ChatRooms::NewerThan(int room, std::int64_t highestKnown) {
    Rows rows = _db.Query(
        "SELECT id FROM (SELECT id FROM chat_room_messages WHERE room = ? AND id > ? ORDER BY id DESC LIMIT ?) "
        "ORDER BY id",
        {std::int64_t{room}, highestKnown, std::int64_t{Constants::MaxChatRoomMessages}});
    std::vector<std::int64_t> ids;
    while (rows.executeStep()) {
        ids.push_back(rows.getColumn(0).getInt64());
    }
    return ids;
}

ChatRoomMessage ChatRooms::Insert(int room, const Account* sender, ChatRoomMessageType type, const std::string& text) {
    const DateTime now = TimeZk::UtcNow();
    _db.Execute("INSERT INTO chat_room_messages (room, sender, kind, at, message, url) VALUES (?, ?, ?, ?, ?, NULL)",
                {std::int64_t{room}, sender ? SqlValue(Id(sender->ID())) : SqlValue(nullptr),
                 std::int64_t{static_cast<int>(type)}, now.Ticks(), text});
    ChatRoomMessage message{
        .ChatRoomID = room, .Date = now, .ID = _db.LastInsertRowID(), .Message = text, .Type = type};
    if (sender) {
        message.FromPlayerID = sender->ID();
        message.FromPlayerInfo = sender->Player.InfoWithoutClan();
    }
    return message;
}

ChatRoomMessage ChatRooms::Post(PlayerIDType senderID, int room, const std::string& text) {
    // Read once: every message of a crowd passes through here, one after another, on the store's writer.
    const Account sender = Accounts(_db).Get(senderID);
    Require(MayRead(sender, room), ErrorTypes::PermissionDenied);
    if (!sender.Player.Name || sender.Player.Name->empty()) {
        throw ServerException(ErrorTypes::CannotChatInChatRoom, "Choose a name before you chat.");
    }
    if (const std::optional<DateTime> until = TimedOutUntil(room, senderID)) {
        const auto minutes = static_cast<long long>(std::ceil((*until - TimeZk::UtcNow()).TotalMinutes()));
        throw ServerException(ErrorTypes::CannotChatInChatRoom,
                              fmt::format("You have been timed out of this chat room for {} more minute{}.", minutes,
                                          minutes == 1 ? "" : "s"));
    }
    const std::string message = Trim(text);
    Require(!message.empty(), ErrorTypes::ArgumentError);
    Require(Utf16Length(message) <= kLongestMessage, ErrorTypes::StringTooLong);
    return Insert(room, &sender, ChatRoomMessageType::PlayerSentMessage, message);
}

ChatRoomMessage ChatRooms::TimeOut(PlayerIDType moderatorID, int room, PlayerIDType playerID, TimeSpan duration) {
    const Account moderator = Accounts(_db).Get(moderatorID);
    Require(MayRead(moderator, room) && IsModerator(moderator, room), ErrorTypes::PermissionDenied);
    const double milliseconds = duration.TotalMilliseconds();
    Require(std::isfinite(milliseconds) && milliseconds >= 0 && duration <= kLongestTimeout, ErrorTypes::ArgumentError);
    const Account player = Accounts(_db).Get(playerID);
    const DateTime until = TimeZk::UtcNow() + duration;
    _db.Execute(
        "INSERT INTO chat_room_timeouts (room, account, until) VALUES (?, ?, ?) "
        "ON CONFLICT DO UPDATE SET until = excluded.until",
        {std::int64_t{room}, Id(playerID), until.Ticks()});
    // The notice names the player as its sender, so that their earlier messages are blanked wherever they are shown.
    ChatRoomMessage notice = Insert(room, &player, ChatRoomMessageType::PlayerTimedOut,
                                    fmt::format("{} was timed out.", player.Player.DisplayName(std::nullopt)));
    return notice;
}

}  // namespace quorvel::server
