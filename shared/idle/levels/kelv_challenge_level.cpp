/*
 * Builds the list of challenges from the built-in documents and sets how far each tick advances
 * the game. The documents are unpacked once, when the list is first asked for, and stay in memory
 * as plain text.
 */
#include "shared/idle/levels/kelv_challenge_level.hpp"

#include "shared/foundation/bytes/bytes.hpp"
#include "shared/foundation/codecs/compression_utility.hpp"
#include "shared/idle/levels/kelv_level_documents.hpp"

namespace quorvel {
namespace {

/// Empty while the challenge's map is not drawn.
std::string Document(std::span<const KelvLevelDocuments::Entry> entries, int id) {
    for (const KelvLevelDocuments::Entry& entry : entries) {
        if (entry.ID == id) {
            return CompressionUtility::DecompressString(SharedUtility::FromBase64String(entry.Compressed));
        }
    }
    return {};
}

/// Challenge k plays level k + 1, each with documents of its own.
std::vector<KelvChallengeLevel> BuildLevels() {
    std::vector<KelvChallengeLevel> levels;
    for (int id = 1; id <= 31; ++id) {
        levels.push_back({KelvChallengeLevelIDType(id), KelvLevelIDType(id + 1),
                          Document(KelvLevelDocuments::ChallengeLevels(), id),
                          Document(KelvLevelDocuments::ChallengeOpponents(), id)});
    }
    return levels;
}

}  // namespace

// Built on the first call and kept until the program ends, so references into it stay valid.
const std::vector<KelvChallengeLevel>& KelvChallengeLevel::All() {
    static const std::vector<KelvChallengeLevel> all = BuildLevels();
    return all;
}

double KelvChallengeLevel::TickSpeed(int loopIndex) {
    // This is the last step, used from index 2000 on. Each bound is exclusive: ticks 0 to 119
    // advance 30 seconds each, one hour in all, and tick 120 is the first to advance 3000.
    double base = 200000;
    if (loopIndex < 120) {
        base = 30;
    } else if (loopIndex < 500) {
        base = 3000;
    } else if (loopIndex < 1000) {
        base = 6000;
    } else if (loopIndex < 2000) {
        base = 20000;
    }
    return base * TickModifier;
}

}  // namespace quorvel
