#pragma once

#include <string>

#include "shared/foundation/json/json_value.hpp"

namespace quorvel {

/// A rating together with the estimate of skill that it comes from.
struct TrueSkillRating {
    double Rating = 0;
    double StdDev = 0;
    double Mean = 0;

    /// A missing member counts as 0.
    static TrueSkillRating Deserialize(const JsonValue& object);
    JsonValue Serialize() const;

    std::string ToString() const;
    bool operator==(const TrueSkillRating&) const = default;
};

}  // namespace quorvel
