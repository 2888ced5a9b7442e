#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/app/constants.hpp"
#include "shared/foundation/errors/error_types_fwd.hpp"
#include "shared/model/map/map_family.hpp"

namespace quorvel {

struct MapDetails;
struct MapReviewInfo;

/// The words of the map pages, my maps and their versions, apart from the screens that show them.
namespace MapTexts {

/// The longest SVG text that a map may be, in UTF-16 units.
inline constexpr int kLongestSvg = Constants::MaxSvgSize;
inline constexpr int kHighestUnlockLevel = 56;

/// "12 territories", "1 bonus": the singular exactly when there is one.
std::string Count(int count, std::string_view singular, std::string_view plural);
/// "12 territories, 3 bonuses, 1 distribution mode".
std::string Size(const MapDetails& map);
/// "3 players of 4 found this review helpful".
std::string HelpfulStatus(int helpful, int unhelpful);
/// "1 army per turn", "5 armies per turn": the bonus's value as it is shown.
std::string ArmiesPerTurn(const std::string& value);

/// The most bytes that a file of `kLongestSvg` characters can take in UTF-8. A larger file is refused unread.
inline constexpr std::size_t kLongestSvgFile = 3 * static_cast<std::size_t>(kLongestSvg);

/// Why an SVG of this length cannot be uploaded, or nothing when it can.
std::optional<std::string> SvgTooLong(int length);
/// The same for a file too large to be read, of which only its size in bytes is known to exceed this.
std::string SvgFileTooLarge(std::size_t mostBytes);
/// What the designer is told of a refused SVG; nothing for an error that is not about the drawing.
std::optional<std::string> StoreVisionError(ErrorTypes error, const std::string& supportEmail);

/// The text of a version's state in its row.
std::string StateString(MapState state);

struct UnlockRecommendation {
    int Level = 2;
    int OtherMaps = 0;
};
/// The level from 2 upward that the fewest maps use, the lowest of those on a tie; nothing without such levels.
std::optional<UnlockRecommendation> RecommendUnlockLevel(const std::vector<int>& countsByLevel);
std::string UnlockIntroduction(const std::optional<UnlockRecommendation>& recommended);

}  // namespace MapTexts
}  // namespace quorvel
