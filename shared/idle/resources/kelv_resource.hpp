#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shared/protocol/idle/kelv_enums.hpp"

namespace quorvel {

enum class KelvResourceKind : std::int32_t { Ore, Alloy, Item };

/// Saves and level documents store these numbers: ores from 1, their bars from 101, items from 201.
enum class KelvResourceType : std::int32_t {
    Copper = 1,
    Tin,
    Iron,
    Zinc,
    Nickel,
    Lead,
    Silicon,
    Aluminum,
    Silver,
    Gold,
    Platinum,
    Titanium,
    Thorium,
    Neodymium,
    Chromium,
    Uranium,
    Lanthanum,
    Samarium,
    Terbium,
    Erbium,
    Yttrium,
    Dysprosium,
    Unobtanium,
    CopperBar = 101,
    TinBar,
    IronBar,
    ZincBar,
    NickelBar,
    LeadBar,
    SiliconBar,
    AluminumBar,
    SilverBar,
    GoldBar,
    PlatinumBar,
    TitaniumBar,
    ThoriumBar,
    NeodymiumBar,
    ChromiumBar,
    UraniumBar,
    LanthanumBar,
    SamariumBar,
    TerbiumBar,
    ErbiumBar,
    YttriumBar,
    DysprosiumBar,
    UnobtaniumBar,
    CopperWire = 201,
    BarbedWire,
    Screw,
    Nail,
    TinCan,
    MetalPipe,
    MetalSheet,
    WeldingRod,
    Twine,
    Glass,
    Rivet,
    Bolt,
    Struct,
    Ceramics,
    BoilingFlask,
    ExplosiveBolt,
    Magnet,
    Diode,
    Transistor,
    Fuse,
    Resistor,
    Solenoid,
    Transformer,
    Relay,
    Capacitor,
    Circuit,
    Antenna,
    Sensor,
    Battery,
    Microchip,
    Lense,
    Motor,
    Speaker,
    Radio,
    WeldingTorch,
    Generator,
    AirCompressor,
    LED,
    DigitalClock,
    Potentiometer,
    Computer,
    SolarPanel,
    Semiconductor,
    CRTScreen,
    Laser,
    RoboticArm,
};

/// One of the 92 resources of the Idle economy.
struct KelvResource {
    KelvResourceType ID{};
    KelvResourceKind Kind{};
    std::string Name;        ///< As the player sees it: "Copper Bar", "Lens".
    std::string MemberName;  ///< As saves and logs spell it: "CopperBar", "Lense".

    /// The ores are numbered from 1 to this.
    static constexpr int OreCount = static_cast<int>(KelvResourceType::Unobtanium);
    static constexpr int ItemCount = static_cast<int>(KelvResourceType::RoboticArm) - 200;

    /// Whether a number names a resource: the ores from 1, their bars from 101 and the items from 201.
    static constexpr bool Exists(KelvResourceType type) {
        const int number = static_cast<int>(type);
        return (number >= 1 && number <= OreCount) || (number >= 101 && number < 101 + OreCount) ||
               (number >= 201 && number < 201 + ItemCount);
    }
    /// Throws for a number that names no resource.
    static const KelvResource& Get(KelvResourceType type);
    static const KelvResource* TryGet(KelvResourceType type);
    /// Ores, alloys and items, each by number.
    static const std::vector<KelvResource>& All();

    /// Throws for a number that names no resource. The ores are the run of numbers from 1.
    static bool IsOre(KelvResourceType type) {
        if (!Exists(type)) {
            Get(type);
        }
        const int number = static_cast<int>(type);
        return number >= 1 && number <= OreCount;
    }
};

}  // namespace quorvel
