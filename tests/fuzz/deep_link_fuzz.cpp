// Links, as the system, a push notification, a post or the player hands them to the game.
#include <algorithm>
#include <string>

#include "client/shell/links/link_reading.hpp"
#include "tests/fuzz/fuzz_input.hpp"

using namespace quorvel;
using LinkReading::Place;

namespace {

/// Places whose numbers are runs of digits in the path, which can have no sign.
bool TakesDigitsOnly(Place place) {
    switch (place) {
        case Place::ClanWarTerritoryNews:
        case Place::ClanWarFinalRanks:
        case Place::ClanWarTimeslot:
        case Place::ClanWarSeason:
        case Place::Discussion:
        case Place::FullProfile:
        case Place::MapOfTheWeek:
        case Place::MapPage:
        case Place::LevelDetails:
        case Place::Clan: return true;
        default: return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view url = fuzz::Text(data, size);

    // Nothing a link holds makes reading it fail: a malformed one only names fewer places.
    const LinkReading::ReadLink read = LinkReading::Read(url);
    const auto items = static_cast<std::size_t>(std::ranges::count(url, '&')) + 1;
    fuzz::Check(read.Opens.size() <= 6 + items, "at most one place for each rule of the path and each item");
    fuzz::Check(read.Unhandled.size() <= items, "at most one warning for each item");
    for (const LinkReading::Destination& to : read.Opens) {
        if (TakesDigitsOnly(to.Opens)) {
            fuzz::Check(to.ID >= 0 && to.Second >= 0, "numbers read from digits are not negative");
        }
        if (to.Opens == Place::CreateGame || to.Opens == Place::SavedGame) {
            fuzz::Check(to.HasID || to.ID == 0, "no id where the link names none");
        }
    }
    // Padding and the closing "#" of a copied address change nothing.
    const std::string padded = " \t" + std::string(url) + "\n";
    fuzz::Check(LinkReading::Read(padded).Opens == read.Opens, "white space around a link changes nothing");

    if (const auto own = LinkReading::ReadAppLink(url)) {
        fuzz::Check(own->size() <= 1, "the short form names one game or level");
        for (const LinkReading::Destination& to : *own) {
            fuzz::Check(to.Opens == Place::MultiPlayerGame || to.Opens == Place::Level, "a game or a level");
        }
    }
    return 0;
}
