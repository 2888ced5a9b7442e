#pragma once

#include <string>
#include <string_view>

#include "shared/foundation/records/fields.hpp"
#include "shared/foundation/time/server_time.hpp"

namespace quorvel {

/// One span of play of a session.
struct KelvSessionCheckin {
    ServerTime StartDate;
    ServerTime EndDate;
    double StartAge = 0;  ///< Whole seconds of the session's age.
    double EndAge = 0;

    /// The dates and the start age; the end age only when it cannot be worked out from them.
    std::string Serialize() const;
    static KelvSessionCheckin Deserialize(std::string_view raw);

    bool operator==(const KelvSessionCheckin&) const = default;

    void Fields(auto& io) {
        io("StartDate", StartDate);
        io("EndDate", EndDate);
        io("StartAge", StartAge);
        io("EndAge", EndAge);
    }
};

}  // namespace quorvel
