#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shared/idle/levels/kelv_level.hpp"
#include "shared/idle/player/kelv_opponent.hpp"
#include "shared/model/map/map_details.hpp"
#include "tools/idlelevels/core/recipes.hpp"

namespace quorvel::idlelevels {

/// Every document that the game ships, as text.
struct ShippedDocuments {
    /// Levels 1 to 49 and the hardened ones, by id.
    std::map<int, std::string> Levels;
    /// By challenge: its level and its opponents.
    std::map<int, std::pair<std::string, std::string>> Challenges;
    /// By battle: the level that its players race through.
    std::map<int, std::string> Battles;
    /// The rows whose map is not drawn yet, as "level 7 (map 85010)".
    std::vector<std::string> Waiting;
};

/// The maps of assets/maps, read once and shared.
class MapShelf {
public:
    explicit MapShelf(const std::filesystem::path& assets);
    /// Null for a map that is not drawn yet.
    std::shared_ptr<const MapDetails> Find(int mapID) const;

private:
    std::map<int, std::filesystem::path> _files;
    mutable std::map<int, std::shared_ptr<const MapDetails>> _read;
};

/// Makes every document from the recipes, or those of the rows that `only` accepts, without writing anything.
ShippedDocuments MakeDocuments(const Recipes& recipes, const MapShelf& maps,
                               const std::function<bool(const LevelRecipe&)>& only = {});
/// The document of one row.
std::string MakeLevelDocument(const LevelRecipe& row, const Recipes& recipes, const MapDetails& map);
std::string MakeOpponentsDocument(const LevelRecipe& row, const Recipes& recipes, const MapDetails& map);

/// The levels after 32 lie in files of their own; the others are compiled into the game, from the source that the
/// build makes with `DocumentsSource` (tools/idlelevels/documents).
bool ShipsAsFile(int levelID);
std::filesystem::path OldLevelFile(const std::filesystem::path& root, int levelID, int revision);
/// Where a battle level lies in the tree; the server reads it from "Idle/BattleLevels/" below its file roots.
std::filesystem::path BattleLevelFile(const std::filesystem::path& root, int battle);

/// The source of the built-in documents, which the build compiles into the game (`KelvLevelDocuments`).
std::string DocumentsSource(const ShippedDocuments& documents);
/// Writes the level files that ship beside the game below the tree's root. Tells what changed.
std::vector<std::string> WriteDocuments(const ShippedDocuments& documents, const std::filesystem::path& root);

}  // namespace quorvel::idlelevels

namespace quorvel::idlelevels {

/// A level as the game ships it, read back from where the game reads it.
struct ShippedLevel {
    std::string Key;  ///< "l2", "l10005", "c3"
    int LevelID = 0;
    std::optional<int> Challenge;
    std::string Title;
    std::string Xml;
    std::string OpponentsXml;
    std::shared_ptr<const KelvLevel> Level;
    std::vector<KelvOpponent> Opponents;
    std::shared_ptr<const MapDetails> Map;
};

/// Every shipped level whose map is drawn: the catalogue's embedded documents, the level files that assets/idle holds
/// for the levels after the path, and the challenges, in the catalogue's order and then by challenge.
std::vector<ShippedLevel> LoadShippedLevels(const std::filesystem::path& root, const MapShelf& maps);

}  // namespace quorvel::idlelevels
