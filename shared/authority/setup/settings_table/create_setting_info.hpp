#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/authority/setup/server_game_validate.hpp"
#include "shared/model/settings/create_mode.hpp"
#include "shared/protocol/players/player_flags.hpp"

namespace quorvel {

class GameTemplate;

/// The settings page that a row of the table belongs to.
enum class CreateSettingInfoCategory {
    Basic,
    Map,
    InitialDistribution,
    Army,
    Card,
    OpenSeats,
    PureSkill,
    BootSurrender,
    Players,
    Mods
};

/// Whether the signed-in player may see and change a setting while creating this kind of game.
struct HasAccessArgs {
    /// The player made the family of the chosen map.
    bool IsMapCreator = false;
    CreateMode Mode = CreateMode::MultiPlayer;
    const Player* PlayerOpt = nullptr;

    bool HasFlag(PlayerFlags flag) const;
};

/// One setting that a player can choose when creating a game, a tournament or a template: which page shows it, who
/// may change it, what values and rights it needs, and how it goes back to its default.
///
/// A rule answers nothing when the settings comply, returns the error of a right the player lacks (the caller may
/// refuse, revert or ignore it), and throws for a value that is invalid whoever asks. Some rules tidy the record they
/// check, as their rows say.
class CreateSettingInfo {
public:
    using AccessPredicate = std::function<bool(const HasAccessArgs&)>;
    using Revert = std::function<void(GameTemplate&)>;

    CreateSettingInfo(std::string id, std::string name, CreateSettingInfoCategory category, AccessPredicate hasAccess,
                      ComplianceRule isCompliant = {}, Revert revertToDefault = {});

    CreateSettingInfoCategory Category;
    AccessPredicate SignedInPlayerHasAnyAccess;
    /// Unique within the table; callers find rows by it.
    std::string ID;
    /// What players are shown, for instance in the list of settings that will be reverted.
    std::string Name;
    /// The row is left off the pages of these modes.
    std::vector<CreateMode> DoesNotApplyTo;
    ComplianceRule IsCompliant;
    /// Empty on rows that have nothing to revert.
    Revert RevertToDefault;

    /// Leaves the row off the pages of this mode too. Returns the row, so that calls chain.
    CreateSettingInfo& AddNA(CreateMode mode);
    bool AppliesTo(CreateMode mode) const;

    /// The table, built on first use and kept for the run, in the order of every page.
    static const std::vector<CreateSettingInfo>& AllSettings();
    /// Throws for an ID that the table lacks.
    static const CreateSettingInfo& Get(std::string_view id);

    /// Throws unless every ID of the list is different. It names them all.
    static void CheckIDsDistinct(const std::vector<CreateSettingInfo>& rows);
};

/// The groups of rows, each appended in table order.
namespace CreateSettingRows {

void AddBasicSettings(std::vector<CreateSettingInfo>& rows);
void AddMapSettings(std::vector<CreateSettingInfo>& rows);
void AddInitialDistributionSettings(std::vector<CreateSettingInfo>& rows);
void AddArmySettings(std::vector<CreateSettingInfo>& rows);
void AddCardSettings(std::vector<CreateSettingInfo>& rows);
void AddOpenSeatSettings(std::vector<CreateSettingInfo>& rows);
void AddPureSkillSettings(std::vector<CreateSettingInfo>& rows);
void AddModSetting(std::vector<CreateSettingInfo>& rows);

}  // namespace CreateSettingRows

}  // namespace quorvel
