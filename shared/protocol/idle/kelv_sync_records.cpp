/*
 * Builds one-line log texts for an uploaded session and for the revisions that the server reports.
 */
#include "shared/protocol/idle/kelv_sync_records.hpp"

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/text/phrases.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/protocol/log_text.hpp"

namespace quorvel {

std::string KelvSessionCompressed::ToString() const {
    // The compressed session is shown by its size alone. The calls to ToString need the namespace
    // in front, since the member of the same name would hide the free function.
    return fmt::format(
        "SessionID={} LevelID={} NumTerrsConquered={} Age={} DateCreated={} DateFinished={} CompressedSize={}",
        LogText(SessionID), LogText(LevelID), NumTerrsConquered, SharedUtility::DoubleToString(Age),
        quorvel::ToString(DateCreated), DateFinished ? quorvel::ToString(*DateFinished) : "", SessionCompressed.size());
}

std::string KelvGetRevisionsReturn::ToString() const {
    std::vector<std::string> sessions;
    for (const auto& [sessionID, revision] : SessionRevisions) {
        sessions.push_back(fmt::format("{}={}", sessionID, revision));
    }
    // "null" means that no gift list came, while 0 means an empty one.
    return fmt::format("PlayerRevision={} SessionRevisions={} Gift={}", PlayerRevision,
                       SharedUtility::JoinStrings(sessions, " "), GiftsOpt ? fmt::to_string(GiftsOpt->size()) : "null");
}

}  // namespace quorvel
