/*
 * Carries a rating to and from a JSON object with the short members "r", "d" and "m", and formats
 * it as text.
 */
#include "shared/protocol/ladders/true_skill_rating.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "shared/foundation/numbers/formatting.hpp"

namespace quorvel {

TrueSkillRating TrueSkillRating::Deserialize(const JsonValue& object) {
    // The values fill the struct in the order its fields are declared, Rating, StdDev, Mean, so
    // reordering those fields would silently swap numbers here.
    return {JsonValueUtility::GetDoubleOrZero(object, "r"), JsonValueUtility::GetDoubleOrZero(object, "d"),
            JsonValueUtility::GetDoubleOrZero(object, "m")};
}

JsonValue TrueSkillRating::Serialize() const {
    JsonValue object = JsonValue::object();
    JsonValueUtility::SetNumber(object, "r", Rating);
    JsonValueUtility::SetNumber(object, "d", StdDev);
    JsonValueUtility::SetNumber(object, "m", Mean);
    return object;
}

std::string TrueSkillRating::ToString() const {
    return fmt::format("Rating={} StdDev={} Mean={}", SharedUtility::DoubleToString(Rating),
                       SharedUtility::DoubleToString(StdDev), SharedUtility::DoubleToString(Mean));
}

}  // namespace quorvel
