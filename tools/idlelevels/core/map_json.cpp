/*
 * Reads maps from JSON files into MapDetails and holds the file helpers around that. ReadMapJson
 * builds a map in stages, first the territories, then their connections, then the bonuses, because
 * connections refer to territories by id. FindMaps lists a folder's maps by the id inside each
 * file. ReadText serves both readers as well as WriteIfChanged, which compares before it writes.
 */
#include "tools/idlelevels/core/map_json.hpp"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/json/json_value.hpp"

namespace quorvel::idlelevels {
namespace {

using namespace JsonValueUtility;

// A missing key counts as an empty list, while a key that is there must hold an array. The empty
// list is static because a reference to it is returned; otherwise the reference points into the
// object, which must outlive it.
const JsonValue& ListOf(const JsonValue& object, std::string_view key) {
    static const JsonValue kEmpty = JsonValue::array();
    return FindMember(object, key) ? GetArrayOrThrow(object, key) : kEmpty;
}

}  // namespace

std::string ReadText(const std::filesystem::path& file) {
    // Binary mode keeps line endings as they are, so WriteIfChanged compares the exact bytes it
    // would write.
    std::ifstream in(file, std::ios::binary);
    Assert::Fatal(in.good(), "Cannot read {}", file.string());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteIfChanged(const std::filesystem::path& file, std::string_view content) {
    // An unchanged file is left alone and keeps its modification time. The existence test comes
    // first because ReadText asserts on a file it cannot open.
    if (std::filesystem::exists(file) && ReadText(file) == content) {
        return;
    }
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    Assert::Fatal(out.good(), "Cannot write {}", file.string());
}

MapDetails ReadMapJson(const std::filesystem::path& file) {
    const JsonValue json = Parse(ReadText(file));
    MapDetails map{.ID = MapIDType(GetIntOrThrow(json, "id")),
                   .VisionRevision = GetIntOrThrow(json, "revision"),
                   .UVisionRevision = GetIntOrThrow(json, "revision")};
    map.FamilyForClient = MapFamily{.Name = GetStringOrThrow(json, "name")};
    for (const JsonValue& entry : ListOf(json, "territories")) {
        const TerritoryIDType id(GetIntOrThrow(entry, "id"));
        Assert::Fatal(!map.Territories.contains(id), "{} has territory {} twice", file.string(), id);
        map.Territories[id] = TerritoryDetails{.ID = id, .Name = GetStringOrThrow(entry, "name")};
    }
    // A second pass, since a territory may border one listed after it: if 1 names 2 and 2 comes
    // later, a single pass would fail on 2.
    for (const JsonValue& entry : ListOf(json, "territories")) {
        const TerritoryIDType id(GetIntOrThrow(entry, "id"));
        // The four kinds of link end up as the same plain connection; which key one came from is
        // not kept.
        for (const std::string_view key : {"connections", "seaRoutes", "wrapsHorizontally", "wrapsVertically"}) {
            for (const JsonValue& other : ListOf(entry, key)) {
                const TerritoryIDType neighbour(AsIntOrThrow(other, key));
                Assert::Fatal(map.Territories.contains(neighbour), "{}: territory {} borders {}, which is not there",
                              file.string(), id, neighbour);
                map.Connect(id, neighbour);
            }
        }
    }
    for (const JsonValue& entry : ListOf(json, "bonuses")) {
        const BonusIDType id(GetIntOrThrow(entry, "id"));
        map.Bonuses[id] =
            BonusDetails{.ID = id, .Name = GetStringOrThrow(entry, "name"), .Amount = GetIntOrThrow(entry, "amount")};
        for (const JsonValue& member : ListOf(entry, "territories")) {
            map.AddToBonus(id, TerritoryIDType(AsIntOrThrow(member, "territories")));
        }
    }
    return map;
}

std::map<int, std::filesystem::path> FindMaps(const std::filesystem::path& folder) {
    std::map<int, std::filesystem::path> maps;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == ".json") {
            // The key is the id in the file's content, not its name, and the map keeps the files
            // sorted by it.
            maps[GetIntOrThrow(Parse(ReadText(entry.path())), "id")] = entry.path();
        }
    }
    return maps;
}

}  // namespace quorvel::idlelevels
