#include "client/screens/maps/map_texts.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/model/map/map_details.hpp"

namespace quorvel::MapTexts {

std::string Count(int count, std::string_view singular, std::string_view plural) {
    return fmt::format("{} {}", count, count == 1 ? singular : plural);
}

std::string Size(const MapDetails& map) {
    return fmt::format(
        "{}, {}, {}", Count(static_cast<int>(map.Territories.size()), "territory", "territories"),
        Count(static_cast<int>(map.Bonuses.size()), "bonus", "bonuses"),
        Count(static_cast<int>(map.DistributionModes.size()), "distribution mode", "distribution modes"));
}

std::string HelpfulStatus(int helpful, int unhelpful) {
    return fmt::format("{} player{} of {} found this review helpful", helpful, helpful == 1 ? "" : "s",
                       static_cast<std::int64_t>(helpful) + unhelpful);
}

std::string ArmiesPerTurn(const std::string& value) {
    return (value == "1" ? std::string("1 army") : value + " armies") + " per turn";
}

namespace {

std::string TooLong(const std::string& length) {
    return fmt::format(
        "Sorry, maps must be smaller than {} bytes.  This SVG is {} bytes long.  If you have images in your map that "
        "you used for tracing, you should remove them before uploading since they'll just waste space.  It's also "
        "possible that the SVG objects contain more detail than is necessary.  Try using Inkscape's Simplify feature "
        "(Path -> Simplify) on complex objects to reduce their detail, which will reduce their size.  If you need "
        "more help, please post on the forum.",
        SharedUtility::ToCommaString(kLongestSvg), length);
}

}  // namespace

std::optional<std::string> SvgTooLong(int length) {
    if (length <= kLongestSvg) {
        return std::nullopt;
    }
    return TooLong(SharedUtility::ToCommaString(length));
}

std::string SvgFileTooLarge(std::size_t mostBytes) {
    return TooLong("more than " + SharedUtility::ToCommaString(static_cast<std::int64_t>(mostBytes)));
}

std::optional<std::string> StoreVisionError(ErrorTypes error, const std::string& supportEmail) {
    switch (error) {
        case ErrorTypes::ServerError:
            return "Whoops!  The Quorvel server had a problem processing this SVG file.  This most likely means "
                   "there's a bug in Quorvel.  I would like to fix this bug - please e-mail this svg file to me at " +
                   supportEmail + " and I will help you!";
        case ErrorTypes::MapsMayOnlyContain4000Territories:
            return "Maps may not contain more than 4000 territories for performance reasons.";
        case ErrorTypes::InvalidXml:
            return "There appears to be an issue with this SVG file.  It does not appear to be a SVG file or it is "
                   "corrupt. Please ensure you are uploading an SVG file and that is not corrupt.";
        case ErrorTypes::VisionTooBig:
            return fmt::format(
                "Sorry, that map is bigger than the allowed maximum size.  The maximum size is {} wide and {} high.  "
                "Since SVG is a vector graphics format, you can reduce the size of your map without losing any "
                "detail at all.  Please post on the forums if you need more help.",
                MapDetails::MaxMapWidth, MapDetails::MaxMapHeight);
        case ErrorTypes::SvgUnitsMustUsePixels:
            return "There appears to be an issue with this svg file.  The svg contains measurements that are in a "
                   "format other than pixels (such as points, inches, centimeters, percents, etc.)  Quorvel only "
                   "supports pixel measurements.  Please configure your application to output the svg in pixels, "
                   "and ensure that percentages aren't used anywhere.";
        case ErrorTypes::CannotUseNegativeTerritoryIDs:
            return "This SVG file has at least one territory whose ID is negative.  Please ensure all of your "
                   "territories use positive numbers.";
        case ErrorTypes::CannotHaveDuplicateTerritoryIDs:
            return "There appears to be an issue with this svg file.  There are duplicate territory IDs.  Please "
                   "check your territory IDs and ensure that they're all unique.  For example, if you have two "
                   "territories named Territory_4 you'll receive this error.";
        case ErrorTypes::CannotUseGroupAsTerritory:
            return "SVG groups cannot be assigned Territory_ identifiers.  This SVG file has at least one group (a "
                   "'g' node) that has an ID starting with Territory_.  In Inkscape, you can fix this by "
                   "right-clicking the offending territory and selecting 'Ungroup'.  An easy way to find this is via "
                   "Inkscape's XML Editor.  Please post on the forums if you need more help.";
        case ErrorTypes::BezierTooBig:
            return "Oops!  This svg file contains an object that was so large that Quorvel could not process it.  "
                   "Try deleting objects out of your SVG file to see which one causes this error, and then try "
                   "simplifying the object that caused the problem.";
        default: return std::nullopt;
    }
}

std::string StateString(MapState state) {
    switch (state) {
        case MapState::Development: return "Development";
        case MapState::Testing: return "Testing";
        case MapState::RequestPublic: return "Pending Public";
        case MapState::Public: return "Public";
        case MapState::Retired: return "Retired";
        // Taken out of use by the operator, whose reason its designer reads on the family's page.
        case MapState::NonUsable: return "Removed by the operator";
    }
    return "Unknown";
}

std::optional<UnlockRecommendation> RecommendUnlockLevel(const std::vector<int>& countsByLevel) {
    if (countsByLevel.size() <= 2) {
        return std::nullopt;
    }
    const auto fewest = std::min_element(countsByLevel.begin() + 2, countsByLevel.end());
    return UnlockRecommendation{.Level = static_cast<int>(fewest - countsByLevel.begin()), .OtherMaps = *fewest};
}

std::string UnlockIntroduction(const std::optional<UnlockRecommendation>& recommended) {
    std::string text =
        "You can specify what level players must be to create games with your map.  If you just want everyone to be "
        "able to use it, simply specify level 1.  The advantage of specifying a level over 1 is increased "
        "visibility: whenever someone levels up to that level, they will be shown your map in the level-up window.  "
        "To maximize this effect, you should try to pick a level that fewer other maps are using to decrease "
        "conflicts.  ";
    if (recommended) {
        text += fmt::format(
            "Quorvel recommends you set your map to level {}, since only {} other map{} currently "
            "assigned to that level.  ",
            recommended->Level, recommended->OtherMaps, recommended->OtherMaps == 1 ? " is" : "s are");
    }
    return text + "You may change this number at any time.";
}

}  // namespace quorvel::MapTexts
