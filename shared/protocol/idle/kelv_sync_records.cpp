#include "shared/protocol/idle/kelv_sync_records.hpp"

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/text/phrases.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/protocol/log_text.hpp"

namespace quorvel {

void KelvGiftArtifact::Fields(BinaryIO& io) {
    io(ID, Rarity);
}

void KelvGift::Fields(BinaryIO& io) {
    io(AP, Armies, ArtifactsOpt, BattlePoints, Cache, FreeAPReset, GiftID, Message, Money, PowersOpt, ResourcesOpt,
       SessionID, Silent);
}

std::string KelvSessionCompressed::ToString() const {
    return fmt::format(
        "SessionID={} LevelID={} NumTerrsConquered={} Age={} DateCreated={} DateFinished={} CompressedSize={}",
        LogText(SessionID), LogText(LevelID), NumTerrsConquered, SharedUtility::DoubleToString(Age),
        quorvel::ToString(DateCreated), DateFinished ? quorvel::ToString(*DateFinished) : "", SessionCompressed.size());
}

void KelvSessionCompressed::Fields(BinaryIO& io) {
    io(Age, DateCreated, DateFinished, LevelID, NumTerrsConquered, SessionCompressed, SessionID);
}

void KelvUpdateReturn::Fields(BinaryIO& io) {
    io(BattleID, FinishedSessions, GiftsOpt, PlayerRevision, RequestSilentReport, RowRevisions, ServerTime,
       SesssionIDsOpt);
}

std::string KelvGetRevisionsReturn::ToString() const {
    std::vector<std::string> sessions;
    for (const auto& [sessionID, revision] : SessionRevisions) {
        sessions.push_back(fmt::format("{}={}", sessionID, revision));
    }
    return fmt::format("PlayerRevision={} SessionRevisions={} Gift={}", PlayerRevision,
                       SharedUtility::JoinStrings(sessions, " "), GiftsOpt ? fmt::to_string(GiftsOpt->size()) : "null");
}

void KelvGetRevisionsReturn::Fields(BinaryIO& io) {
    io(BattleID, GiftsOpt, PlayerRevision, RevToken, ServerTime, SessionRevisions);
}

void KelvRetrieveReturn::Fields(BinaryIO& io) {
    io(RevToken, ServerTime, SessionRevisions, SessionsCompressed, KelvPlayerCompressed, KelvPlayerRevision);
}

}  // namespace quorvel
