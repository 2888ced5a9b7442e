#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/text/nullable_text.hpp"
#include "shared/foundation/time/date_time.hpp"
#include "shared/model/settings/game_settings_base.hpp"
#include "shared/model/settings/player_invite.hpp"
#include "shared/model/settings/template_category.hpp"
#include "shared/model/templates/single_player_level_data.hpp"

namespace quorvel {

struct PlayerInfo2;

enum class TeamConfiguration { NoTeams, FixedTeams, RandomTeams };

/// A named, saved set of rules, with the seats to fill and, for a level, what makes it one.
class GameTemplate final : public GameSettingsBase {
public:
    static constexpr TemplateIDType NonAssignedTemplateID{-1};
    static constexpr int MaxBuiltInTemplateID = 80'000;

    TemplateIDType ID = NonAssignedTemplateID;
    NullableText TemplateName;
    NullableText TemplateDescription;
    TemplateCategoryType TemplateCategory = TemplateCategoryType::PlayerOwnedMP;
    std::optional<PlayerIDType> TemplateOwner;
    /// The revision of the map's drawing that it was made for.
    int MapRevision = 0;

    std::vector<PlayerInvite> InvitedPlayers;
    /// When above 0, the players are put into random teams of this size as the game starts.
    int AtStartDivideIntoTeamsOf = 0;
    int NumberOfFixedTeams = 0;
    std::optional<quorvel::SinglePlayerLevelData> SinglePlayerLevelData;

    // What the server knows about one stored template. `Clone` leaves it behind.

    std::shared_ptr<const PlayerInfo2> TemplateOwnerInfo;
    PlayerIDType MapCreator;
    /// Lets a player use it who has not unlocked all of its settings.
    bool AllowWithoutPermission = false;
    DateTime Created;
    DateTime Modified;
    DateTime LastUsed;
    bool CachedOverriddenBonusesArePureSkill = false;
    std::optional<std::string> CachedSettingString;

    /// The standard rules on a built-in map with one seat for the local player, as changed by `initializer`.
    static GameTemplate CreateBuiltIn(TemplateIDType templateID, TemplateCategoryType category, std::string name,
                                      MapIDType mapID, DistributionIDType distributionModeID, std::string description,
                                      const std::function<void(GameTemplate&)>& initializer = {});
    /// The same on any map, at the given revision of its drawing.
    static GameTemplate Create(TemplateIDType templateID, TemplateCategoryType category, std::string name,
                               MapIDType mapID, int mapRevision, DistributionIDType distributionModeID,
                               std::string description);
    static bool IsBuiltIn(TemplateIDType templateID);

    /// A copy to make another template from.
    GameTemplate Clone() const;

    /// Throws when the teams are both fixed and random.
    TeamConfiguration TeamGame() const;
    /// Gives a random free slot to each invite that needs one, or clears them all when the rules use no slots.
    void FixSlots();
    void UpdateCachedSettingsString(const MapDetails& map);

    std::string ToString() const override;
    std::uint8_t GetToken() const override { return kTemplateToken; }
    void Fields(BinaryIO& io) override;
};

}  // namespace quorvel
