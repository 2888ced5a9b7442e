#pragma once

#include <span>
#include <string_view>

namespace quorvel::KelvLevelDocuments {

/// A built-in document, LZMA-compressed and in base64, under the id of its level or its challenge.
struct Entry {
    int ID;
    std::string_view Compressed;
};

/// Levels 1 to 32 and the hardened ones. The build makes them from the recipes in assets/idle with the program in
/// tools/idlelevels/documents, and links them into every program that links this library; a level whose map is not
/// drawn yet has none.
std::span<const Entry> Levels();
std::span<const Entry> ChallengeLevels();
std::span<const Entry> ChallengeOpponents();

}  // namespace quorvel::KelvLevelDocuments
