/*
 * Makes the level documents from the recipes, puts them where the game finds them, and reads
 * shipped levels back. MakeDocuments builds everything in memory first, so a row that breaks a
 * rule throws before anything is written. From there the documents part: DocumentsSource turns the
 * embedded ones into C++ tables, and WriteDocuments stores the others as files, with ShipsAsFile
 * deciding for the levels on both sides. LoadShippedLevels goes the other way, from the catalogue
 * and the level files to parsed levels with their maps.
 */
#include "tools/idlelevels/core/shipped.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "shared/foundation/bytes/bytes.hpp"
#include "shared/foundation/codecs/compression_utility.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/text/phrases.hpp"
#include "shared/idle/levels/kelv_challenge_level.hpp"
#include "shared/idle/levels/kelv_level_info.hpp"
#include "shared/idle/levels/kelv_old_levels.hpp"
#include "shared/idle/saves/kelv_level_xml.hpp"
#include "shared/idle/saves/kelv_opponent_xml.hpp"
#include "tools/idlelevels/core/generator.hpp"
#include "tools/idlelevels/core/level_rules.hpp"
#include "tools/idlelevels/core/map_json.hpp"

namespace quorvel::idlelevels {
namespace {

// Base64 has no quotes, backslashes or line breaks, so Literal can cut the result at any place and
// put it between quotes without escaping.
std::string Compressed(const std::string& text) {
    return SharedUtility::ToBase64String(CompressionUtility::CompressString(text));
}

/// A long text as adjacent literals of one line each, with its length, so that no compiler counts it out at compile
/// time.
std::string Literal(const std::string& text) {
    // A text of 250 characters becomes pieces of 112, 112 and 26, followed by the length 250. The
    // compiler joins the pieces again. The text must not be empty, as the loop would then write no
    // literal at all.
    std::string literal = "\n     {";
    for (std::size_t at = 0; at < text.size(); at += 112) {
        literal += fmt::format("{}\"{}\"", at == 0 ? "" : "\n      ", text.substr(at, 112));
    }
    return literal + fmt::format(",\n      {}}}", text.size());
}

std::string Table(std::string_view name, const std::vector<std::pair<int, std::string>>& rows) {
    // C++ has no arrays of length zero, so an empty table becomes an empty span under the same
    // name, and the functions that return it need no change.
    if (rows.empty()) {
        return fmt::format("constexpr std::span<const Entry> {};\n\n", name);
    }
    std::string table = fmt::format("constexpr Entry {}[] = {{\n", name);
    for (const auto& [id, text] : rows) {
        table += fmt::format("    {{{},{}}},\n", id, Literal(Compressed(text)));
    }
    return table + "};\n\n";
}

// Gathers all broken rules into one message, so that a recipe can be mended in one go.
void Check(const std::string& what, const KelvLevel& level, const MapDetails& map) {
    const std::vector<std::string> faults = BrokenRules(level, map);
    if (!faults.empty()) {
        throw std::runtime_error(what + " breaks the rules of a level:\n  " +
                                 SharedUtility::JoinStrings(faults, "\n  "));
    }
}

}  // namespace

// Only lists the files; a map is parsed when it is first asked for.
MapShelf::MapShelf(const std::filesystem::path& assets) : _files(FindMaps(assets / "maps")) {}

// Fills the cache although it is const, and takes no lock, so one shelf should not be used from
// several threads at once.
std::shared_ptr<const MapDetails> MapShelf::Find(int mapID) const {
    if (const auto read = _read.find(mapID); read != _read.end()) {
        return read->second;
    }
    const auto file = _files.find(mapID);
    if (file == _files.end()) {
        return nullptr;
    }
    // The right side is evaluated first, so a map file that fails to read throws before an entry
    // is made, and no null pointer is left in the cache.
    return _read[mapID] = std::make_shared<const MapDetails>(ReadMapJson(file->second));
}

std::string MakeLevelDocument(const LevelRecipe& row, const Recipes& recipes, const MapDetails& map) {
    const auto level = GenerateLevel(row, recipes.TheEconomy, map);
    Check(row.Key(), *level, map);
    return KelvLevelSerialization::Serialize(*level);
}

// Generates the level again, because the opponents are made to fit it, but does not check it. In
// MakeDocuments the level document comes first in the braces and is therefore made, and checked,
// before this runs.
std::string MakeOpponentsDocument(const LevelRecipe& row, const Recipes& recipes, const MapDetails& map) {
    const auto level = GenerateLevel(row, recipes.TheEconomy, map);
    return KelvOpponentSerialization::Serialize(GenerateOpponents(row, *level, map));
}

ShippedDocuments MakeDocuments(const Recipes& recipes, const MapShelf& maps,
                               const std::function<bool(const LevelRecipe&)>& only) {
    ShippedDocuments documents;
    for (const LevelRecipe& row : recipes.Levels) {
        // An empty function accepts every row, and calling it would throw, hence the test before
        // the call.
        if (only && !only(row)) {
            continue;
        }
        const auto map = maps.Find(row.Map);
        // A missing map is no error: the row is noted and the others are still made.
        if (!map) {
            documents.Waiting.push_back(fmt::format("{} {} (map {})",
                                                    row.Challenge ? "challenge"
                                                    : row.Battle  ? "battle"
                                                                  : "level",
                                                    row.ID, row.Map));
            continue;
        }
        // Each kind has its own map, so equal numbers of different kinds do not overwrite each
        // other.
        if (row.Battle) {
            documents.Battles[row.ID] = MakeLevelDocument(row, recipes, *map);
        } else if (row.Challenge) {
            documents.Challenges[row.ID] = {MakeLevelDocument(row, recipes, *map),
                                            MakeOpponentsDocument(row, recipes, *map)};
        } else {
            documents.Levels[row.ID] = MakeLevelDocument(row, recipes, *map);
        }
    }
    return documents;
}

// Both ends are exclusive: 33 and 9999 ship as files, while 32 and 10005 are embedded.
// DocumentsSource and WriteDocuments ask the opposite question of it, so each level ends up in
// exactly one of the two places.
bool ShipsAsFile(int levelID) {
    return levelID > 32 && levelID < 10000;
}

std::filesystem::path BattleLevelFile(const std::filesystem::path& root, int battle) {
    return root / "assets" / "idle" / "BattleLevels" / fmt::format("{}.xml", battle);
}

std::filesystem::path OldLevelFile(const std::filesystem::path& root, int levelID, int revision) {
    return root / "assets" / "idle" / "OldKelvLevels" / fmt::format("{}_{}.bin", levelID, revision);
}

// Battles are left out, as they ship as files. The ids come from ordered maps, so the same
// documents give the same text and the build's output stays unchanged.
std::string DocumentsSource(const ShippedDocuments& documents) {
    std::vector<std::pair<int, std::string>> levels, challengeLevels, opponents;
    for (const auto& [id, text] : documents.Levels) {
        if (!ShipsAsFile(id)) {
            levels.emplace_back(id, text);
        }
    }
    for (const auto& [id, texts] : documents.Challenges) {
        challengeLevels.emplace_back(id, texts.first);
        opponents.emplace_back(id, texts.second);
    }
    std::string source =
        "// Made by quorvel-idle-documents from the recipes in assets/idle as the game is built.\n"
        "#include \"shared/idle/levels/kelv_level_documents.hpp\"\n\n"
        "namespace quorvel::KelvLevelDocuments {\n"
        "namespace {\n\n";
    // These names must match the ones that the functions in the text below return.
    source +=
        Table("kLevels", levels) + Table("kChallengeLevels", challengeLevels) + Table("kChallengeOpponents", opponents);
    source +=
        "}  // namespace\n\n"
        "std::span<const Entry> Levels() {\n    return kLevels;\n}\n\n"
        "std::span<const Entry> ChallengeLevels() {\n    return kChallengeLevels;\n}\n\n"
        "std::span<const Entry> ChallengeOpponents() {\n    return kChallengeOpponents;\n}\n\n"
        "}  // namespace quorvel::KelvLevelDocuments\n";
    return source;
}

std::vector<std::string> WriteDocuments(const ShippedDocuments& documents, const std::filesystem::path& root) {
    std::vector<std::string> written;
    const auto write = [&](const std::filesystem::path& file, std::string_view content) {
        // Compared here as well because WriteIfChanged does not tell whether it wrote, and the
        // caller wants a list of the changed files.
        const bool same = std::filesystem::exists(file) && ReadText(file) == content;
        if (!same) {
            WriteIfChanged(file, content);
            written.push_back(std::filesystem::relative(file, root).string());
        }
    };
    for (const auto& [id, text] : documents.Levels) {
        if (ShipsAsFile(id)) {
            // The view passed on points into these bytes, so they need a name that outlives the
            // call. The size is given because compressed data may contain zero bytes.
            const Bytes bytes = CompressionUtility::CompressString(text);
            write(OldLevelFile(root, id, 19),
                  std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        }
    }
    for (const auto& [id, text] : documents.Battles) {
        // Unlike the level files above, a battle is stored as plain XML.
        write(BattleLevelFile(root, id), text);
    }
    return written;
}

// Levels without a document or a map are passed over silently, so the result can be shorter than
// the catalogue. Battles are not among them.
std::vector<ShippedLevel> LoadShippedLevels(const std::filesystem::path& root, const MapShelf& maps) {
    std::vector<ShippedLevel> shipped;
    for (const KelvLevelInfo& info : KelvLevelInfo::All()) {
        const int id = info.ID.GetValue();
        std::optional<std::string> xml = info.EmbeddedLevelXml();
        // The embedded document goes first; the file is tried only for ids that ship as one.
        if (!xml && ShipsAsFile(id)) {
            xml = KelvOldLevels::ReadLocal(root / "assets" / "idle", info.ID, info.LevelRevision);
        }
        const auto map = maps.Find(info.MapID.GetValue());
        if (!xml || !map) {
            continue;
        }
        shipped.push_back({.Key = "l" + std::to_string(id),
                           .LevelID = id,
                           .Title = info.Name,
                           .Xml = *xml,
                           .Level = KelvLevelSerialization::Deserialize(*xml),
                           .Map = map});
    }
    for (const KelvChallengeLevel& challenge : KelvChallengeLevel::All()) {
        if (challenge.LevelXml.empty()) {
            continue;
        }
        // Parsed before the map is looked up, because the map's id is taken from the level itself.
        auto level = KelvLevelSerialization::Deserialize(challenge.LevelXml);
        const auto map = maps.Find(level->MapID.GetValue());
        if (!map) {
            continue;
        }
        // The key carries the challenge's own number, while LevelID is the level that the
        // catalogue ties to it.
        shipped.push_back({.Key = "c" + std::to_string(challenge.ID.GetValue()),
                           .LevelID = challenge.LevelID.GetValue(),
                           .Challenge = challenge.ID.GetValue(),
                           .Title = level->Name,
                           .Xml = challenge.LevelXml,
                           .OpponentsXml = challenge.OpponentsXml,
                           .Level = level,
                           .Opponents = KelvOpponentSerialization::Deserialize(challenge.OpponentsXml),
                           .Map = map});
    }
    return shipped;
}

}  // namespace quorvel::idlelevels
