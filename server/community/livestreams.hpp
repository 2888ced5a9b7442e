#pragma once

#include <optional>
#include <string>

#include "shared/protocol/messaging/message_extras.hpp"

// The live stream that the operator promotes: one at a time, shown on every device's community tab while it runs.
// Each promotion, change and end is numbered one higher than the last, and rides on the server information of a reply
// only to a device that has not yet had that number.

namespace quorvel::server {

class ServerCore;
class Store;
class Transaction;

/// The promoted stream as the database holds it: its number, and the stream, which none is since the last end.
struct PromotedLivestream {
    int Revision = 0;
    std::optional<Livestream> Stream;
};
PromotedLivestream ReadPromotedLivestream(Transaction& db);

/// Puts the promoted stream into every reply to a device that has an older number of it, as the database held it at
/// most half a minute ago.
void AddLivestreams(ServerCore& core);

/// Promotes the stream at `link`, an http(s) address, with so many viewers now. It replaces any stream promoted
/// before; the stream already promoted, by the same address, keeps the moment when it was first promoted.
std::string PromoteLivestream(Store& store, const std::string& link, const std::string& streamerName,
                              const std::string& streamName, int viewers);
/// How many watch the promoted stream now.
std::string SetLivestreamViewers(Store& store, int viewers);
/// No stream promoted from now on; a device that showed one hides it.
std::string EndLivestream(Store& store);

}  // namespace quorvel::server
