#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/ui/node.hpp"
#include "shared/model/settings/settings_panel_category.hpp"
#include "shared/viewmodels/facades/scene_stack_vm.hpp"

namespace quorvel {

class GameLinks;
class GameSettings;
class GameSettingsBase;
struct GameInfo;
struct GameTemplateInfo;
struct TournamentInfo;
struct MapDetails;
enum class CreateSettingInfoCategory;

/// One picture of the row that sums up a game's unusual settings.
struct SettingIcon {
    std::string ID;
    std::optional<std::string> TooltipOpt;
    std::optional<int> LinkToTournamentID;
    /// The page of the create screen that changes it, where there is one.
    std::optional<CreateSettingInfoCategory> CreateCategory;
    SettingsPanelCategory Category = SettingsPanelCategory::Basic;
};

/// The row of small pictures that sums up the unusual settings of a game, tournament or template.
namespace SettingsIcons {

/// In the order they show. Without a map, what needs the map is left out; a map must be the settings' own. A teams
/// text, even an empty one, adds the teams icon.
std::vector<SettingIcon> IconsOf(const GameSettingsBase& settings, const MapDetails* mapOpt,
                                 std::optional<std::string> teamsText, bool isSinglePlayer,
                                 std::optional<int> tournamentID = std::nullopt);

/// The same for a game as a list carries it; nothing when it carries no settings.
std::vector<SettingIcon> IconsOf(const GameInfo& game, bool isSinglePlayer);
/// The same for an open game, summed up as the lists sum it up: a tournament's game leads to its tournament, and a
/// game that deals random teams says how large. The links must be populated.
std::vector<SettingIcon> IconsOf(const GameLinks& links);
/// The same for a template of a list: its teams icon has no hint.
std::vector<SettingIcon> IconsOf(const GameTemplateInfo& summary, bool isSinglePlayer);
/// The same for a tournament of a list, whose teams read "Teams of 2" and up.
std::vector<SettingIcon> IconsOf(const TournamentInfo& tournament);

/// The luck modifier as the icon's tooltip shows it: a whole percentage, cut toward zero.
int LuckPercent(double luck);
/// "Team Game", with the size of random teams where the game deals them; nothing for a game without teams.
std::optional<std::string> TeamsText(const GameInfo& game);

/// The Material icon that draws it.
std::string GlyphOf(const std::string& id);

engine::Node CreateIcon(StackRef stack, const SettingIcon& icon, bool isSinglePlayer);
void AddIcons(StackRef stack, engine::Object& container, const std::vector<SettingIcon>& icons, bool isSinglePlayer);
/// What the coins picture of a coin game says: its entry fee and prize, or a tournament game's prizes.
std::string CoinPrizeText(const GameSettings& settings);
/// The coins picture and the prize of a coin game, to lead its row, each with that text as its hint.
void AddCoinPrize(const GameSettings& settings, engine::Object& container);
engine::Node CreateSmallCoinsIcon();

}  // namespace SettingsIcons
}  // namespace quorvel
