#pragma once

#include <span>
#include <string_view>

namespace quorvel {

/// A country that has a flag image, with that image's size in pixels.
struct Country {
    std::string_view Code;
    int FlagWidth = 0;
    int FlagHeight = 0;
};

namespace Countries {

/// Every country, in the order of the codes.
std::span<const Country> All();

/// The country with this upper-case ISO 3166-1 code, or null when there is no flag for it.
const Country* Find(std::string_view code);

}  // namespace Countries
}  // namespace quorvel
