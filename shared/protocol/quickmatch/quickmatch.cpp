/*
 * Holds the rules for quickmatch: which templates a player accepts, how many wins unlock a rank or
 * a vote, and how rating categories are named. Categories are plain strings, where a prefix marks
 * those that belong to a template or a country. Template writes such a string and ReadableString
 * takes it apart again.
 */
#include "shared/protocol/quickmatch/quickmatch.hpp"

#include <array>
#include <cmath>

#include <fmt/format.h>

#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/numbers/rounding.hpp"

namespace quorvel {

namespace Quickmatch {

bool IsEnabled(QuickmatchPlayerTemplateSetting setting, bool realTime) {
    using enum QuickmatchPlayerTemplateSetting;
    // The kind of game selects which restricted setting counts, so RealTimeOnly fails for a
    // multi-day game while On passes for both.
    return setting == On || setting == (realTime ? RealTimeOnly : MultiDayOnly);
}

int NumWinsToUnlockRank(int templateRank) {
    Assert::Fatal(templateRank > 0, "templateRank 0 or negative");
    constexpr double kGrowth = 0.08419011143604543;
    constexpr double kScale = 34.15468358716599;
    // Rank 1 is handled apart because the formula would give -1 for it. Rank 2 comes to about
    // 37.15 - 34.15 - 1 = 2 wins.
    return templateRank == 1 ? 0 : SharedUtility::Round(std::exp((templateRank - 1) * kGrowth) * kScale - kScale - 1);
}

int NumWinsToUnlockVote(int voteCount) {
    Assert::Fatal(voteCount > 0, "voteCount 0 or negative");
    constexpr double kGrowth = 0.16711971075291934;
    constexpr double kScale = 219.9061916293461;
    // The first vote takes about 259.9 - 219.9 = 40 wins, and each further one takes more.
    return SharedUtility::Round(std::exp(voteCount * kGrowth) * kScale - kScale);
}

}  // namespace Quickmatch

namespace QuickmatchRatingCategory {
namespace {

constexpr std::string_view kTemplatePrefix = "Template ";
constexpr std::string_view kCountryPrefix = "Country ";

}  // namespace

std::string Template(TemplateIDType templateID) {
    return fmt::format("{}{}", kTemplatePrefix, templateID);
}

bool IsTemplateRating(std::string_view category) {
    return category.starts_with(kTemplatePrefix);
}

bool IsValidCategory(std::string_view category) {
    // For templates and countries only the prefix is checked, not what follows it.
    return SharedUtility::Contains(std::array{Global, RealTime, MultiDay, OnevOne, Team, FFA}, category) ||
           IsTemplateRating(category) || category.starts_with(kCountryPrefix);
}

std::string ReadableString(std::string_view category,
                           const std::function<std::string(TemplateIDType)>& templateNameOpt) {
    // Without a naming function, a template category falls through and is returned unchanged. With
    // one, "Template 12" is cut after the prefix and 12 is looked up.
    if (templateNameOpt && IsTemplateRating(category)) {
        return templateNameOpt(TemplateIDType(SharedUtility::ParseInt(category.substr(kTemplatePrefix.size()))));
    }
    if (category == RealTime) {
        return "Real-time";
    }
    if (category == MultiDay) {
        return "Multi-day";
    }
    return std::string(category == FFA ? "Free-for-all" : category);
}

}  // namespace QuickmatchRatingCategory

}  // namespace quorvel
