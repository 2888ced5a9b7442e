#include "server/accounts/daily_room.hpp"
#include "server/games/chat/game_chat.hpp"
#include "server/games/game_handlers.hpp"
#include "server/games/play/running_game.hpp"
#include "server/net/handler_table.hpp"
#include "server/net/server_core.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/protocol/requests/game_chat_requests.hpp"
#include "shared/protocol/requests/pushed_messages.hpp"

// Chat in a game. Only its players may write or read it, and team and private messages reach only their own.

namespace quorvel::server {
namespace {

/// Those whom a new message concerns hear of it: everyone for public chat, else the team or the two.
void TellOfMessage(Caller& who, const HostedGame& game, const GameMessage& message) {
    if (!message.ToPlayerID && message.Team == NoTeam) {
        TellGameChanged(who.Request, game.Game.ID, true, false);
        return;
    }
    std::vector<PlayerIDType> readers;
    for (const GamePlayer& seat : Values(game.Game.Players)) {
        const bool reads = message.ToPlayerID ? seat.ID() == *message.ToPlayerID || seat.ID() == who.ID
                                              : seat.IsTeammate(message.Team);
        if (seat.PlayerID && reads) {
            readers.push_back(seat.ID());
        }
    }
    who.Request.AfterCommit.push_back([&core = who.Request.Server, gameID = game.Game.ID, readers] {
        for (const PlayerIDType reader : readers) {
            core.Sockets.PushToPlayer(reader, Message::HandleGameUpdated.Frame(gameID, true, false, std::nullopt));
        }
    });
}

std::optional<std::vector<GameMessage>> SendChat(Caller& who, GameIDType gameID, const std::string& text,
                                                 TeamIDType team, std::optional<PlayerIDType> privateTo,
                                                 std::int64_t highestPublic, std::int64_t highestTeam,
                                                 const std::optional<Message::PrivateChatViews>& views) {
    const auto read = GameStore(who.Request.Server, who.Db).Read(gameID);
    const HostedGame& game = *read;
    GameChat chat(who.Db, game);
    SpendDailyRoomOf(who, kChatOfAnAccount, kChatFromAnAddress, static_cast<std::int64_t>(text.size()));
    const GameMessage posted = chat.Post(who.ID, text, team, privateTo);
    TellOfMessage(who, game, posted);
    ChatSeen seen{highestPublic, highestTeam, views};
    if (posted.ToPlayerID && (!seen.Private || !seen.Private->contains(*posted.ToPlayerID))) {
        (seen.Private ? *seen.Private : seen.Private.emplace())[*posted.ToPlayerID] = posted.ID - 1;
    }
    return chat.NewFor(who.ID, seen);
}

void RegisterChatView(Caller& who, GameIDType gameID, std::int64_t highestPublic, std::int64_t highestTeam,
                      const std::optional<Message::PrivateChatViews>& views) {
    const auto read = ReadForReader(who, gameID);
    const HostedGame& game = *read;
    Require(game.FindSeat(who.ID) != nullptr, ErrorTypes::NotInGame);
    GameChat(who.Db, game).MarkSeen(who.ID, {highestPublic, highestTeam, views});
}

std::optional<std::vector<GameMessage>> RetrieveChat(Caller& who, GameIDType gameID, std::int64_t lowestPublic,
                                                     std::int64_t lowestTeam) {
    const auto read = ReadForReader(who, gameID);
    const HostedGame& game = *read;
    Require(game.FindSeat(who.ID) != nullptr, ErrorTypes::NotInGame);
    return GameChat(who.Db, game).OlderFor(who.ID, lowestPublic, lowestTeam);
}

std::optional<std::vector<GameMessage>> RetrievePrivateMessageHistory(Caller& who, GameIDType gameID,
                                                                      std::int64_t lowest, PlayerIDType other) {
    const auto read = ReadForReader(who, gameID);
    const HostedGame& game = *read;
    Require(game.FindSeat(who.ID) != nullptr, ErrorTypes::NotInGame);
    return GameChat(who.Db, game).OlderPrivate(who.ID, other, lowest);
}

void MuteChat(Caller& who, GameIDType gameID, bool mutePublic, bool muteTeam) {
    GameStore store(who.Request.Server, who.Db);
    HostedGame game = store.Load(gameID);
    GamePlayer& seat = CallersSeat(game, who.ID);
    seat.MutePublicChat = mutePublic;
    seat.MuteTeamChat = muteTeam;
    store.Save(game);
}

}  // namespace

void AddChatHandlers(HandlerTable& table) {
    table.On(Message::SendChatAsync, SendChat);
    table.On(Message::RegisterChatViewAsync, RegisterChatView);
    table.OnRead(Message::RetrieveChatAsync, RetrieveChat);
    table.OnRead(Message::RetrievePrivateMessageHistoryAsync, RetrievePrivateMessageHistory);
    table.On(Message::MuteChatAsync, MuteChat);
}

}  // namespace quorvel::server
