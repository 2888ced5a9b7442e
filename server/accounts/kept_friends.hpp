#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "shared/foundation/core/bytes.hpp"
#include "shared/foundation/time/date_time.hpp"
#include "shared/protocol/players/player_summaries.hpp"

namespace quorvel::server {

/// What each answer of a friends list sets for itself: when each player listed was last seen, in the list's order,
/// and the server's time.
struct FriendsOfTheMoment {
    std::vector<std::optional<DateTime>> LastSeen;
    DateTime ServerTime;
};

/// A friends list as the process keeps it (`KeptReads::Of::FriendsList`): its entries as they were read, each with
/// the sight that the read saw, and their encoding, made once for all its answers as a profile's is (`ProfileWire`).
/// The encoding is made at the list's first answer, at that answer's protocol version, and cut where each entry's
/// last sight and the server's time go; an answer at another version is encoded whole. Copies share the encoding,
/// and a list that changes is read again into a new value with an encoding of its own.
class KeptFriends {
public:
    explicit KeptFriends(std::vector<PlayerInfo> players);

    const std::vector<PlayerInfo>& Players() const { return _players; }
    /// The answer as the list with the moment's fields, written as a present `std::optional<GetFriendsReturn>` at
    /// `version`, would be: the same bytes.
    Bytes Answer(const FriendsOfTheMoment& moment, std::uint16_t version) const;

private:
    struct Encoding;

    std::vector<PlayerInfo> _players;
    std::shared_ptr<const Encoding> _encoding;
};

}  // namespace quorvel::server
