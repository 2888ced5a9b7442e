#include "shared/idle/resources/kelv_resource.hpp"

#include <array>
#include <stdexcept>
#include <string_view>

#include <fmt/format.h>

namespace quorvel {
namespace {

constexpr std::array<std::string_view, 23> kOres = {
    "Copper",    "Tin",      "Iron",     "Zinc",     "Nickel",  "Lead",       "Silicon",   "Aluminum",
    "Silver",    "Gold",     "Platinum", "Titanium", "Thorium", "Neodymium",  "Chromium",  "Uranium",
    "Lanthanum", "Samarium", "Terbium",  "Erbium",   "Yttrium", "Dysprosium", "Unobtanium"};

constexpr std::array<std::string_view, 46> kItems = {
    "CopperWire",    "BarbedWire",    "Screw",  "Nail",         "TinCan",        "MetalPipe", "MetalSheet",
    "WeldingRod",    "Twine",         "Glass",  "Rivet",        "Bolt",          "Struct",    "Ceramics",
    "BoilingFlask",  "ExplosiveBolt", "Magnet", "Diode",        "Transistor",    "Fuse",      "Resistor",
    "Solenoid",      "Transformer",   "Relay",  "Capacitor",    "Circuit",       "Antenna",   "Sensor",
    "Battery",       "Microchip",     "Lense",  "Motor",        "Speaker",       "Radio",     "WeldingTorch",
    "Generator",     "AirCompressor", "LED",    "DigitalClock", "Potentiometer", "Computer",  "SolarPanel",
    "Semiconductor", "CRTScreen",     "Laser",  "RoboticArm"};

/// A space before each capital that follows a small letter: "CopperWire" is "Copper Wire", "CRTScreen" keeps its
/// initials together as "CRT Screen".
std::string Spaced(std::string_view member) {
    if (member == "Lense") {
        return "Lens";
    }
    std::string name;
    for (std::size_t i = 0; i < member.size(); ++i) {
        const char c = member[i];
        const bool upper = c >= 'A' && c <= 'Z';
        const bool afterLower = i > 0 && member[i - 1] >= 'a' && member[i - 1] <= 'z';
        const bool endsInitials = i > 0 && i + 1 < member.size() && member[i - 1] >= 'A' && member[i - 1] <= 'Z' &&
                                  member[i + 1] >= 'a' && member[i + 1] <= 'z';
        if (upper && (afterLower || endsInitials)) {
            name += ' ';
        }
        name += c;
    }
    return name;
}

static_assert(kOres.size() == KelvResource::OreCount && kItems.size() == KelvResource::ItemCount);

/// Ores, then their bars, then items, each run by number.
std::vector<KelvResource> CreateResources() {
    std::vector<KelvResource> all;
    for (std::size_t i = 0; i < kOres.size(); ++i) {
        all.push_back({static_cast<KelvResourceType>(1 + i), KelvResourceKind::Ore, std::string(kOres[i]),
                       std::string(kOres[i])});
    }
    for (std::size_t i = 0; i < kOres.size(); ++i) {
        all.push_back({static_cast<KelvResourceType>(101 + i), KelvResourceKind::Alloy, fmt::format("{} Bar", kOres[i]),
                       fmt::format("{}Bar", kOres[i])});
    }
    for (std::size_t i = 0; i < kItems.size(); ++i) {
        all.push_back({static_cast<KelvResourceType>(201 + i), KelvResourceKind::Item, Spaced(kItems[i]),
                       std::string(kItems[i])});
    }
    return all;
}

const std::vector<KelvResource>& TheCatalogue() {
    static const std::vector<KelvResource> catalogue = CreateResources();
    return catalogue;
}

}  // namespace

const KelvResource* KelvResource::TryGet(KelvResourceType type) {
    // Every award of a resource looks its type up: the catalogue's three runs of numbers find it without a search.
    const int number = static_cast<int>(type);
    const std::size_t ores = kOres.size();
    std::size_t index = 0;
    if (number >= 1 && number <= static_cast<int>(ores)) {
        index = static_cast<std::size_t>(number - 1);
    } else if (number >= 101 && number < 101 + static_cast<int>(ores)) {
        index = ores + static_cast<std::size_t>(number - 101);
    } else if (number >= 201 && number < 201 + static_cast<int>(kItems.size())) {
        index = 2 * ores + static_cast<std::size_t>(number - 201);
    } else {
        return nullptr;
    }
    return &TheCatalogue()[index];
}

const KelvResource& KelvResource::Get(KelvResourceType type) {
    const KelvResource* resource = TryGet(type);
    if (!resource) {
        throw std::out_of_range(fmt::format("No resource {}", static_cast<int>(type)));
    }
    return *resource;
}

const std::vector<KelvResource>& KelvResource::All() {
    return TheCatalogue();
}

}  // namespace quorvel
