/*
 * Builds the web paths of clan pictures and orders clan lists. The root goes in front of "Data"
 * unchanged, so it must bring its own trailing slash.
 */
#include "shared/protocol/clans/clan.hpp"

#include <fmt/format.h>

#include "shared/foundation/app/constants.hpp"
#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/core/assert.hpp"

namespace quorvel {

bool Clan::HasRoomBeside(int members) {
    return members < Constants::MaxPlayersInClan;
}

std::string Clan::IconUrl(std::string_view root) const {
    Assert::Fatal(HasIcon(), "No image");
    return IconUrlFromIncre(root, ID, IconIncre);
}

std::string Clan::IconUrlFromIncre(std::string_view root, ClanIDType clanID, int incre) {
    return fmt::format("{}Data/Clans/{}/Icon/{}.png", root, clanID, incre);
}

// The second pass decides the order, and points only break its ties. That holds only while SortBy
// keeps equal elements in place, so the passes must not be swapped.
void Clan::Sort(std::vector<Clan>& clans) {
    SharedUtility::SortByDescending(clans, &Clan::TotalPointsInThousands);
    SharedUtility::SortBy(clans, &Clan::ClanWarOrderBy);
}

std::string ClanData::ImageUrl(std::string_view root) const {
    Assert::Fatal(HasImage(), "No image");
    return ImageUrlFromIncre(root, ClanID, ImageIncre);
}

std::string ClanData::ImageUrlFromIncre(std::string_view root, ClanIDType clanID, int incre) {
    return fmt::format("{}Data/Clans/{}/Image/{}.jpg", root, clanID, incre);
}

}  // namespace quorvel
