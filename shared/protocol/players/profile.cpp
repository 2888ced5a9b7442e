/*
 * Builds the texts and photo addresses that a profile shows. The methods work from their arguments
 * and from members already filled in, and they change none of them.
 */
#include "shared/protocol/players/profile.hpp"

#include <stdexcept>

#include <fmt/format.h>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/text/phrases.hpp"

namespace quorvel {

std::string Profile::PhotoUrlFromIncre(std::string_view root, PlayerIDType player, int incre, ProfilePhotoSize size) {
    // Integer division spreads the players over folders: player 25000 goes to folder 2, so
    // revision 3 at InGamePopOut ends in Data/Players/2/25000/p_1_3.jpg. The root is joined as it
    // stands and must bring its own slash.
    constexpr int kPlayersPerFolder = 10'000;
    return fmt::format("{}Data/Players/{}/{}/p_{}_{}.jpg", root, player.GetValue() / kPlayersPerFolder, player,
                       static_cast<int>(size), incre);
}

std::string Profile::PhotoUrl(std::string_view root, PlayerIDType player, ProfilePhotoSize size) const {
    return PhotoUrlFromIncre(root, player, Incre, size);
}

std::pair<int, int> Profile::PhotoSize(ProfilePhotoSize size) {
    switch (size) {
        case ProfilePhotoSize::ProfileSize: return {300, 300};
        case ProfilePhotoSize::InGamePopOut: return {50, 50};
    }
    // Reached only by a number cast to the enum that names neither size.
    throw std::invalid_argument("PhotoSize");
}

std::string Profile::RankedStatFriendlyString(int teamSize, int numTeams) {
    if (teamSize == 1 && numTeams != 2) {
        return fmt::format("{} player FFA", numTeams);
    }
    // A negative count would turn into a huge vector size, so it is raised to 0, which gives an
    // empty text.
    return fmt::to_string(fmt::join(std::vector<int>(std::max(numTeams, 0), teamSize), "v"));
}

std::string FullProfileData::AchievementsPercentageString() const {
    return ZkUtility::FormatFloat(AchievementsPercentage * 100, 0) + "%";
}

std::string FullProfileData::GamesInText() const {
    // A kind with no games is left out, so counts of 0 and 3 mention only the real-time games.
    std::vector<std::string> parts;
    if (NumberOfGamesInMD > 0) {
        parts.push_back(SharedUtility::FormatWithNoun(NumberOfGamesInMD, "multi-day game"));
    }
    if (NumberOfGamesInRT > 0) {
        parts.push_back(SharedUtility::FormatWithNoun(NumberOfGamesInRT, "real-time game"));
    }
    return parts.empty() ? "no games" : SharedUtility::AppendInEnglish(parts);
}

}  // namespace quorvel
