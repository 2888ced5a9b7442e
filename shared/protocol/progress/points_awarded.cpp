/*
 * Turns an award and its reasons into one line of text. ToString runs Describe over each reason
 * and joins the results with commas.
 */
#include "shared/protocol/progress/points_awarded.hpp"

#include <fmt/format.h>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/collections/sequences.hpp"

namespace quorvel {
namespace {

std::string Describe(const PointsAwardedMetadata& reason) {
    if (const auto* game = std::get_if<PointsAwardedMetadataGame>(&reason)) {
        return fmt::format("GameID={}", game->GameID);
    }
    if (const auto* earned = std::get_if<PointsAwardedMetadataAchievement>(&reason)) {
        return "Achievement=" + ToString(earned->Achievement);
    }
    if (const auto* level = std::get_if<PointsAwardedMetadataSinglePlayerLevel>(&reason)) {
        return fmt::format("Level {}", level->LevelID);
    }
    // Tournament, opponent, penalty and ladder reasons end up here and share this text. A kind
    // newly added to the variant does too, without an error when compiling.
    return "PointsAwardedMetadata";
}

}  // namespace

std::string PointsAwarded::ToString() const {
    return fmt::format("NumPoints={}, metadata={}", NumPoints,
                       fmt::join(SharedUtility::Select(Metadata, Describe), ","));
}

}  // namespace quorvel
