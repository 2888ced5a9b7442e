/*
 * Builds sprite names from a prefix such as "Items_" or "Techs_" and the name of an enum member,
 * with fixed exceptions where a picture is shared or named differently. Resource and ResourceTint
 * belong together: the first gives ores and alloys a common picture, the second the colour that
 * tells them apart. Tech, Artifact, Rarity and Glyph check their argument first and throw
 * std::logic_error where they have no picture to name. The tables are constants, so calls may come
 * in any order.
 */
#include "client/ui/utility/idle_pictures.hpp"

#include <array>
#include <cstdint>
#include <stdexcept>

#include "shared/foundation/core/enum_names.hpp"

namespace quorvel::IdlePictures {

std::string Resource(KelvResourceType type) {
    const KelvResource& resource = KelvResource::Get(type);
    switch (resource.Kind) {
        case KelvResourceKind::Ore: return "Rock";
        case KelvResourceKind::Alloy: return "MetalBar";
        // An item leaves the switch for the return below, which builds its name from its own
        // member name.
        case KelvResourceKind::Item: break;
    }
    return "Items_" + resource.MemberName;
}

engine::Color ResourceTint(KelvResourceType type) {
    // The colour of each metal, from copper (ore 1, alloy 101) to unobtanium (ore 23, alloy 123).
    static constexpr std::array<std::uint32_t, 23> kMetalColors = {
        0xFFC000, 0xFFB1FC, 0x65C0C5, 0x907F2C, 0x0017FF, 0xAD3A3A, 0x47FF36, 0xC5C4AA,
        0xE9E9E9, 0xFFEB00, 0xFF00DB, 0x00F5FF, 0xFF8E00, 0x8600FF, 0xFF0026, 0x88A1FF,
        0x734400, 0xD9D4AD, 0xFF6260, 0xFFCD6D, 0x059896, 0xFDC7E5, 0x1A20B0};
    const KelvResource& resource = KelvResource::Get(type);
    // Items must return before the table is indexed, because it holds metals only.
    if (resource.Kind == KelvResourceKind::Item) {
        return engine::kWhite;
    }
    // The last two digits number the metal from 1, so ore 1 and alloy 101 both read index 0, and
    // ore 23 reads index 22, the last. A remainder of 0 gives -1, which turns into a huge index,
    // and `at` throws for it as it does for 24. A new metal needs its colour added at the end.
    return engine::Color::FromRgb(kMetalColors.at(static_cast<std::size_t>(static_cast<int>(type) % 100 - 1)));
}

std::string Tech(KelvTechType type) {
    const std::string name = EnumName(type);
    // Reading the name back proves that it belongs to a member, so a number without one throws
    // here instead of becoming a sprite name.
    if (!ParseEnumName<KelvTechType>(name)) {
        throw std::logic_error("resourceID");
    }
    return "Techs_" + name;
}

std::string Artifact(KelvArtifactID id) {
    // The active kinds have shorter picture names than their members.
    static constexpr std::array<std::string_view, 16> kActive = {"TimeWarp",
                                                                 "FieldHospital",
                                                                 "MoneyCache",
                                                                 "ResourceCache",
                                                                 "ArmyCache",
                                                                 "InspireMercs",
                                                                 "MarketRaid",
                                                                 "ReduceArmies",
                                                                 "RevealTerritories",
                                                                 "SuperchargeArmy",
                                                                 "SuperchargeMine",
                                                                 "UpgradeArmyCampDiscount",
                                                                 "UpgradeHospitalDiscount",
                                                                 "UpgradeMineDiscount",
                                                                 "TripleStrike",
                                                                 "QuadStrike"};
    const int number = static_cast<int>(id);
    // IDs 1 to 16 index the table directly: 1 gives "Artifacts_TimeWarp" and 16 gives
    // "Artifacts_QuadStrike". The order of the table must therefore follow the IDs, and an entry
    // put in the middle would shift the pictures after it. These IDs return without a template
    // lookup.
    if (number >= 1 && number <= static_cast<int>(kActive.size())) {
        return "Artifacts_" + std::string(kActive[number - 1]);
    }
    // The template is looked up only to see that the ID has one; the picture's name comes from the
    // ID.
    if (KelvArtifactTemplate::TryGetByID(id) == nullptr) {
        throw std::logic_error("Artifact image " + ArtifactIDName(id));
    }
    return "Artifacts_" + ArtifactIDName(id);
}

std::string Rarity(KelvArtifactRarity rarity) {
    // The number is checked before it is named, since a cast can carry one outside the enum.
    if (!IsArtifactRarity(static_cast<int>(rarity))) {
        throw std::logic_error("Rarity");
    }
    return "Rarities_" + RarityName(rarity);
}

std::string Glyph(StructureType type) {
    // Draft is handled first because its glyph is not called after the member.
    if (type == StructureType::Draft) {
        return "Glyphs_Drafting";
    }
    const std::string name = EnumName(type);
    // City is a real member and would pass the name check, so it needs a test of its own.
    if (type == StructureType::City || !ParseEnumName<StructureType>(name)) {
        throw std::logic_error("Not implemented: " + name);
    }
    return "Glyphs_" + name;
}

std::span<const std::string_view> Sounds() {
    // Static storage keeps the returned span valid after the call. The size is written out, so it
    // must change with the list: one name too many does not compile, while one too few leaves an
    // empty name at the end.
    static constexpr std::array<std::string_view, 17> kSounds = {"Audio_KelvWinLevel",
                                                                 "Audio_KelvAcquireAsset",
                                                                 "Audio_KelvAcquireTech",
                                                                 "Audio_KelvAcquireArtifact",
                                                                 "Audio_KelvUpgradeArtifact",
                                                                 "Audio_KelvEquipArtifact",
                                                                 "Audio_KelvUseArtifact",
                                                                 "Audio_KelvAuto",
                                                                 "Audio_KelvBonusCapture",
                                                                 "Audio_KelvNegativeBonus",
                                                                 "Audio_KelvDraft",
                                                                 "Audio_KelvDailyBonus",
                                                                 "Audio_KelvUpgradeAsset",
                                                                 "Audio_KelvBuyArmies",
                                                                 "Audio_KelvPurchaseAP",
                                                                 "Audio_KelvIAP",
                                                                 "Audio_Tutorial"};
    return kSounds;
}

}  // namespace quorvel::IdlePictures
