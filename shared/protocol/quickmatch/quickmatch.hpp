#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "shared/foundation/core/ids.hpp"

namespace quorvel {

/// Whether a player wants to be matched on a template.
enum class QuickmatchPlayerTemplateSetting : std::uint8_t { On = 1, Off, RealTimeOnly, MultiDayOnly };

namespace Quickmatch {

inline constexpr int MaxTemplateRank = 40;
inline constexpr int MaxVotes = 10;

bool IsEnabled(QuickmatchPlayerTemplateSetting setting, bool realTime);
int NumWinsToUnlockRank(int templateRank);
int NumWinsToUnlockVote(int voteCount);

}  // namespace Quickmatch

/// Players have a rating in each category: these six, one for each template and one for their country.
namespace QuickmatchRatingCategory {

inline constexpr std::string_view Global = "Global";
inline constexpr std::string_view RealTime = "RT";
inline constexpr std::string_view MultiDay = "MD";
inline constexpr std::string_view OnevOne = "1v1";
inline constexpr std::string_view Team = "Team";
inline constexpr std::string_view FFA = "FFA";

std::string Template(TemplateIDType templateID);
bool IsTemplateRating(std::string_view category);
bool IsValidCategory(std::string_view category);
std::string ReadableString(std::string_view category,
                           const std::function<std::string(TemplateIDType)>& templateNameOpt = {});

}  // namespace QuickmatchRatingCategory

}  // namespace quorvel
