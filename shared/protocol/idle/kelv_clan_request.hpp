/*
 * Holds the clan request records and lists their members for serialization. A reply carries the
 * open requests together with player details keyed by player id, and tells whether the receiver
 * may make a request.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/time/date_time.hpp"
#include "shared/foundation/time/time_span.hpp"
#include "shared/model/game/player_info2.hpp"

namespace quorvel {

class BinaryIO;

/// A clanmate's plea for armies or, when it names none, for money.
struct KelvClanRequest {
    double Armies = 0;
    ClanIDType ClanID;
    DateTime CreatedDate;
    std::optional<PlayerIDType> FulfilledBy;
    std::optional<DateTime> FulfilledDate;
    std::int64_t ID = 0;
    std::string Message;
    double Money = 0;
    PlayerIDType PlayerID;
    KelvSessionIDTypeNew SessionID;

    // Members are passed as modifiable lvalues, so one list can serve an io that reads them and
    // one that fills them.
    void Fields(auto& io) {
        io("Armies", Armies);
        io("ClanID", ClanID);
        io("CreatedDate", CreatedDate);
        io("FulfilledBy", FulfilledBy);
        io("FulfilledDate", FulfilledDate);
        io("ID", ID);
        io("Message", Message);
        io("Money", Money);
        io("PlayerID", PlayerID);
        io("SessionID", SessionID);
    }
};

struct KelvGetClanRequestsReturn {
    // The wait before the next request; absent when there is none.
    std::optional<TimeSpan> CanRequestIn;
    Dictionary<PlayerIDType, PlayerInfo2> PlayerInfos;
    std::vector<KelvClanRequest> UnfulfilledRequests;

    // Tests only for presence: a wait of zero length still counts as not yet.
    bool YouCanRequest() const { return !CanRequestIn; }

    void Fields(auto& io) {
        io("CanRequestIn", CanRequestIn);
        io("PlayerInfos", PlayerInfos);
        io("UnfulfilledRequests", UnfulfilledRequests);
    }
};

}  // namespace quorvel
