#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "server/games/hosted/hosted_game.hpp"
#include "server/store/store.hpp"
#include "shared/foundation/core/containers.hpp"
#include "shared/protocol/games/game_message.hpp"

// A game's chat: public, for a team, or private between two of its players. Each reaches only those it is for.

namespace quorvel::server {

/// What the reader has seen of each kind, by the highest ids; -1 for none.
struct ChatSeen {
    std::int64_t Public = -1;
    std::int64_t Team = -1;
    /// By the other player of each private chat. Without it, no private message is given.
    std::optional<Dictionary<PlayerIDType, std::int64_t>> Private;
};

class GameChat {
public:
    GameChat(Transaction& db, const HostedGame& game) : _db(db), _game(game) {}

    /// The messages that the reader may read and has not seen, oldest first; at most the latest ones of each kind
    /// when nothing has been seen.
    std::vector<GameMessage> NewFor(PlayerIDType reader, const ChatSeen& seen);
    /// Older public and team messages, below the lowest ids known.
    std::vector<GameMessage> OlderFor(PlayerIDType reader, std::int64_t lowestPublic, std::int64_t lowestTeam);
    std::vector<GameMessage> OlderPrivate(PlayerIDType reader, PlayerIDType other, std::int64_t lowest);
    bool HasAnyFor(PlayerIDType reader);

    /// Throws for a destination that the sender may not write to.
    GameMessage Post(PlayerIDType sender, const std::string& text, TeamIDType team,
                     std::optional<PlayerIDType> privateTo);
    void MarkSeen(PlayerIDType reader, const ChatSeen& seen);
    /// What a device says the reader has seen, raised to what the reader marked as seen on any device: a device
    /// that has just started knows nothing, and would count every message it is given as unread.
    ChatSeen WithMarksOf(PlayerIDType reader, ChatSeen told);

private:
    std::vector<GameMessage> Select(const std::string& where, const std::vector<SqlValue>& values, int limit);
    TeamIDType TeamOf(PlayerIDType reader) const;

    Transaction& _db;
    const HostedGame& _game;
};

}  // namespace quorvel::server
