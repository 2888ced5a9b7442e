/*
 * Reads a map from an SVG drawing and the JSON file of the same name, and makes sure that the two
 * agree. The details come from the JSON first and must be playable before the drawing is read and
 * compared with them. Within the JSON, territories come before bonuses and distributions, because
 * those refer to territories by id and each id is looked up at once. A fault ends the reading, so
 * a MapSource that is returned has passed all of these checks.
 */
#include "tools/mappack/map_source.hpp"

#include <set>

#include <nlohmann/json.hpp>

#include "engine/math/color.hpp"
#include "engine/services/files.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/json/json_value.hpp"
#include "shared/model/game/game_texts.hpp"

namespace quorvel::mappack {
namespace {

using namespace JsonValueUtility;

// Sea routes become normal connections like any other, so the details do not tell the two apart.
// Only the wrapping lists are marked.
constexpr std::pair<std::string_view, TerritoryConnectionWrap> kConnectionLists[] = {
    {"connections", TerritoryConnectionWrap::Normal},
    {"seaRoutes", TerritoryConnectionWrap::Normal},
    {"wrapsHorizontally", TerritoryConnectionWrap::WrapHorizontally},
    {"wrapsVertically", TerritoryConnectionWrap::WrapVertically},
};

/// Fixed, so that packing the same source always gives the same bytes.
DateTime PublicationDate() {
    return DateTime::Utc({2024, 1, 1});
}

/// A list that may be left out when it is empty.
const JsonValue& ListOf(const JsonValue& object, std::string_view key) {
    // The result is a reference, so the empty list must outlive the call and is therefore static.
    static const JsonValue kEmpty = JsonValue::array();
    return FindMember(object, key) ? GetArrayOrThrow(object, key) : kEmpty;
}

// Reads a list of ids and stops at the first that the map does not have, so the territories must
// all be in the map before this is called.
std::vector<TerritoryIDType> TerritoriesOf(const JsonValue& object, std::string_view key, const MapDetails& map) {
    std::vector<TerritoryIDType> ids;
    for (const JsonValue& number : ListOf(object, key)) {
        const TerritoryIDType id = ids.emplace_back(AsIntOrThrow(number, key));
        Assert::Fatal(map.Territories.contains(id), "\"{}\" names territory {} in its {}, but there is none",
                      GetStringOrThrow(object, "name"), id, key);
    }
    return ids;
}

// Adds a record with only its id and name, and returns it for the caller to fill in. An id must be
// new among records of the same kind; a bonus and a territory may share one.
template <class ID, class Record>
Record& AddNew(Dictionary<ID, Record>& records, const JsonValue& object, std::string_view kind) {
    const ID id(GetIntOrThrow(object, "id"));
    Assert::Fatal(!records.contains(id), "There is more than one {} {}", kind, id);
    return SharedUtility::Add(records, id, Record{.ID = id, .Name = GetStringOrThrow(object, "name")});
}

void ReadTerritories(const JsonValue& territories, MapDetails& map) {
    for (const JsonValue& entry : territories) {
        TerritoryDetails& territory = AddNew(map.Territories, entry, "territory");
        const JsonValue& center = GetArrayOrThrow(entry, "center");
        Assert::Fatal(center.size() == 2, "The center of {} is not two numbers", territory.ToString());
        territory.MiddlePointX = AsDoubleOrThrow(center[0], "center");
        territory.MiddlePointY = AsDoubleOrThrow(center[1], "center");
    }
    // A second pass, because a connection may name a territory further down the list: if 1
    // connects to 2, then 2 must already be in the map when the entry of 1 is read.
    for (const JsonValue& entry : territories) {
        for (const auto& [key, wrap] : kConnectionLists) {
            for (const TerritoryIDType neighbour : TerritoriesOf(entry, key, map)) {
                map.Connect(TerritoryIDType(GetIntOrThrow(entry, "id")), neighbour, wrap);
            }
        }
    }
}

void ReadBonus(const JsonValue& entry, MapDetails& map) {
    BonusDetails& bonus = AddNew(map.Bonuses, entry, "bonus");
    bonus.Amount = GetIntOrThrow(entry, "amount");
    // Parse gives nothing for text it cannot read, so the value may be used only after the check
    // below.
    const std::optional<engine::Color> color = engine::Color::Parse(GetStringOrThrow(entry, "color"));
    Assert::Fatal(color.has_value(), "The color of bonus \"{}\" is malformed", bonus.Name);
    const engine::Color32 bytes = color->ToBytes();
    // Filled by position, with alpha first.
    bonus.Color = {bytes.A, bytes.R, bytes.G, bytes.B};
    for (const TerritoryIDType member : TerritoriesOf(entry, "territories", map)) {
        map.AddToBonus(bonus.ID, member);
    }
}

void ReadDistribution(const JsonValue& entry, MapDetails& map) {
    DistributionMode& mode = AddNew(map.DistributionModes, entry, "distribution");
    mode.Description = GetNullableString(entry, "description");
    // The presence of the key decides the kind of the mode. Without it the entry's own territories
    // are the starting land; with it that list is not read, and each scenario brings its own.
    if (!FindMember(entry, "scenarios")) {
        const std::vector<TerritoryIDType> members = TerritoriesOf(entry, "territories", map);
        mode.Kind = NormalDistribution{{members.begin(), members.end()}};
        return;
    }
    auto& scenarios = mode.Kind.emplace<ScenarioDistribution>();
    for (const JsonValue& scenario : ListOf(entry, "scenarios")) {
        // Scenarios are numbered from 0 in the order of the file, because the size is taken before
        // the name is added. The number has 16 bits.
        const auto number = static_cast<std::uint16_t>(scenarios.Names.size());
        scenarios.Names[number] = GetStringOrThrow(scenario, "name");
        for (const TerritoryIDType member : TerritoriesOf(scenario, "territories", map)) {
            // A territory holds one scenario number, so if two scenarios name it the later one
            // counts.
            scenarios.Territories[member] = number;
        }
    }
}

// Builds the details from the parsed JSON. The one revision of the file fills both revision
// fields, and the family's description is the map's own, empty if the file has none.
MapDetails ReadDetails(const JsonValue& json) {
    const JsonValue& family = GetObjectOrThrow(json, "family");
    MapDetails map{.ID = MapIDType(GetIntOrThrow(json, "id")),
                   .FamilyID = MapFamilyIDType(GetIntOrThrow(family, "id")),
                   .DefaultDistributionMode = DistributionMode::FullDistribution,
                   .CreatedOn = PublicationDate(),
                   .LastModified = PublicationDate(),
                   .VisionRevision = GetIntOrThrow(json, "revision"),
                   .UVisionRevision = GetIntOrThrow(json, "revision"),
                   .StateForClient = MapState::Public,
                   .VersionForClient = "1.0"};
    map.FamilyForClient = {.ID = map.FamilyID,
                           .Name = GetStringOrThrow(family, "name"),
                           .Description = GetStringOr(json, "description", ""),
                           .CreatedOn = PublicationDate(),
                           .LastModified = PublicationDate(),
                           .DateMadePublic = PublicationDate()};
    ReadTerritories(ListOf(json, "territories"), map);
    for (const JsonValue& bonus : ListOf(json, "bonuses")) {
        ReadBonus(bonus, map);
    }
    for (const JsonValue& distribution : ListOf(json, "distributions")) {
        ReadDistribution(distribution, map);
    }
    return map;
}

// Territories are compared both ways: each one drawn must be listed, and each one listed must be
// drawn. Bonus links are compared one way only, so a bonus whose link is not drawn passes.
void CheckDrawing(const SvgMapCommands& drawing, const MapDetails& map) {
    Assert::Fatal(drawing.Width <= MapDetails::MaxMapWidth && drawing.Height <= MapDetails::MaxMapHeight,
                  "The drawing is larger than {} by {}", MapDetails::MaxMapWidth, MapDetails::MaxMapHeight);
    // The drawing refers to a bonus by its link name and not by its id, so the names are converted
    // before the comparison.
    std::set<std::string> links;
    for (const BonusDetails& bonus : Values(map.Bonuses)) {
        links.insert(ZkUtility::BonusLinkNameOfBonus(bonus.Name));
    }
    std::set<TerritoryIDType> drawn;
    for (const FlattenedSprite& sprite : drawing.Sprites) {
        if (sprite.TerritoryID) {
            Assert::Fatal(map.Territories.contains(*sprite.TerritoryID), "{} is drawn but not listed", *sprite.ID());
            drawn.insert(*sprite.TerritoryID);
        } else if (sprite.BonusLinkName) {
            Assert::Fatal(links.contains(*sprite.BonusLinkName), "{} belongs to no bonus", *sprite.ID());
        }
    }
    for (const TerritoryDetails& territory : Values(map.Territories)) {
        Assert::Fatal(drawn.contains(territory.ID), "{} is listed but not drawn", territory.ToString());
    }
}

}  // namespace

MapSource ReadMapSource(const std::filesystem::path& svgFile) {
    // Works on a copy of the path, since replace_extension changes the path it is called on. For
    // maps/a.svg this reads maps/a.json.
    const Bytes json = engine::ReadWholeFile(std::filesystem::path(svgFile).replace_extension(".json"));
    MapDetails map = ReadDetails(Parse(AsText(json)));
    // Despite the name of the call, a value here is the text of what is wrong, and no value means
    // that the map can be played.
    if (const std::optional<std::string> problems = map.IsReadyForPlaying(false, true)) {
        throw std::runtime_error(*problems);
    }
    const Bytes svg = engine::ReadWholeFile(svgFile);
    // Needs the revision from the JSON, one more reason to read the details first.
    SvgMapCommands commands = SvgToCommands(AsText(svg), map.VisionRevision);
    CheckDrawing(commands, map);
    // The same text is read a second time into shapes, because the thumbnails are painted from
    // those and not from the commands.
    return {std::move(map), std::move(commands), ReadSvg(AsText(svg))};
}

}  // namespace quorvel::mappack
