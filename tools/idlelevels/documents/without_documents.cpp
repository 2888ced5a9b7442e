#include "shared/idle/levels/kelv_level_documents.hpp"

// This program makes the documents, and so has none of its own: the catalogue that it links finds every level
// without one, which making the documents does not ask of it.

namespace quorvel::KelvLevelDocuments {

std::span<const Entry> Levels() {
    return {};
}

std::span<const Entry> ChallengeLevels() {
    return {};
}

std::span<const Entry> ChallengeOpponents() {
    return {};
}

}  // namespace quorvel::KelvLevelDocuments
