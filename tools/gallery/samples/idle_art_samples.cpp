/*
 * Turns the names of the Idle mode's pictures into entries with a label and a tint, and lays each
 * list out as a captioned grid on a scrolling page. Most lists walk the game's own tables or enums
 * and ask IdlePictures for the name, so a resource or artifact added there shows up without an
 * edit here. The frame and balloon pictures have no such table and are spelled out by name.
 */
#include <set>

#include "client/ui/utility/assets.hpp"
#include "client/ui/utility/idle_pictures.hpp"
#include "engine/ui/ui.hpp"
#include "tools/gallery/sample.hpp"

// Contact sheets of the Idle mode's pictures, drawn as the game draws them.
namespace quorvel::gallery {
namespace {

using namespace engine;

struct Entry {
    std::string Picture;
    std::string Label;
    engine::Color Tint = engine::kWhite;
};

/// Each picture at the size the screens show it, with its name under it.
Node Sheet(const std::vector<Entry>& entries, float size) {
    // The grid's measure grows with the picture, 18 giving 78 and 48 giving 108, so a caption
    // keeps the same 60 to spare at each scale.
    return Grid(size + 60, Each(entries, [size](const Entry& entry) {
                    return Column(Picture({}, Assets::GetSprite(entry.Picture)).Size(size).Tint(entry.Tint),
                                  Caption(entry.Label))
                        .Gap(Theme::kTightGap);
                }));
}

/// Every ore and alloy in its metal's colour, and every item.
std::vector<Entry> Resources(bool itemsOnly) {
    std::vector<Entry> entries;
    for (const KelvResource& resource : KelvResource::All()) {
        // With itemsOnly set, ores and alloys are skipped; without it the kind is not looked at.
        if (!itemsOnly || resource.Kind == KelvResourceKind::Item) {
            entries.push_back(
                {IdlePictures::Resource(resource.ID), resource.Name, IdlePictures::ResourceTint(resource.ID)});
        }
    }
    return entries;
}

std::vector<Entry> Techs() {
    std::vector<Entry> entries;
    std::set<std::string> shown;
    for (const KelvTechTemplate& node : KelvTechTemplate::Create()) {
        const std::string picture = IdlePictures::Tech(node.Type);
        // The second part of insert's result tells whether the name was new, so a picture shared
        // by several techs is listed once, at the first of them.
        if (shown.insert(picture).second) {
            // The label is what follows the first underscore. A name without one is kept whole,
            // because npos + 1 wraps round to 0.
            entries.push_back({picture, picture.substr(picture.find('_') + 1)});
        }
    }
    return entries;
}

std::vector<Entry> Artifacts() {
    std::vector<Entry> entries;
    for (const KelvArtifactTemplate& kind : KelvArtifactTemplate::All()) {
        entries.push_back({IdlePictures::Artifact(kind.ID), kind.Name});
    }
    return entries;
}

std::vector<Entry> Others() {
    std::vector<Entry> entries;
    // Walks the enum by number, which needs its values to run without gaps from 0 and Insane to
    // stay the last.
    for (int rarity = 0; rarity <= static_cast<int>(KelvArtifactRarity::Insane); ++rarity) {
        entries.push_back({IdlePictures::Rarity(static_cast<KelvArtifactRarity>(rarity)),
                           RarityName(static_cast<KelvArtifactRarity>(rarity))});
    }
    for (const char* other : {"PiggyBank", "HeadAndShoulders", "AttackProjectile", "Border", "RoundedRectangleEmbossed",
                              "ChatCarrot", "BalloonFrame", "BalloonArrow"}) {
        entries.push_back({other, other});
    }
    return entries;
}

std::vector<Entry> Glyphs() {
    std::vector<Entry> entries;
    // Relies on the structure types being numbered without gaps from ArmyCamp to Recipe; a type
    // placed outside that range would be left off the sheet.
    for (int type = static_cast<int>(StructureType::ArmyCamp); type <= static_cast<int>(StructureType::Recipe);
         ++type) {
        const std::string picture = IdlePictures::Glyph(static_cast<StructureType>(type));
        entries.push_back({picture, picture.substr(picture.find('_') + 1)});
    }
    return entries;
}

const Sample kResources("idle/art-resources", [](test::Driver& ui) {
    ui.Show(Scroll(Section("Resources", Sheet(Resources(false), 40)),
                   Section("In a resource row", Sheet(Resources(true), 18))));
});

const Sample kArtifacts("idle/art-artifacts", [](test::Driver& ui) {
    ui.Show(Scroll(Section("Artifacts", Sheet(Artifacts(), 48)), Section("Rarities and others", Sheet(Others(), 32))));
});

const Sample kTechsAndGlyphs("idle/art-techs-and-glyphs", [](test::Driver& ui) {
    ui.Show(Scroll(Section("Techs", Sheet(Techs(), 48)), Section("Map glyphs", Sheet(Glyphs(), 32))));
});

}  // namespace
}  // namespace quorvel::gallery
