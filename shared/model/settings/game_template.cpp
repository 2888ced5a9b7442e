/*
 * Builds saved templates, copies them, seats their players in a scenario's slots and streams their
 * fields. Both factories start from the standard rules and one local seat; the built-in one looks
 * up the map's revision and then lets a callback change the result. Slots depend on the rules and
 * the invites together, so `FixSlots` has to run again after either changes. The cached settings
 * string is likewise a snapshot, which stays as it was until `UpdateCachedSettingsString` is
 * called with the template's own map.
 */
#include "shared/model/settings/game_template.hpp"

#include <stdexcept>
#include <utility>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/foundation/records/nullable_text_field.hpp"
#include "shared/model/game/player_info2.hpp"
#include "shared/model/map/map_constants.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/settings/game_template_info.hpp"

namespace quorvel {
namespace {

// Invites that already have a slot keep it. `offered` must not be empty, since its front is the
// fallback. With slots 0, 1 and 2 offered, one invite on slot 1 and three without any, two of the
// three draw 0 and 2 and the last gets 0.
void FillSlots(std::vector<PlayerInvite>& invites, const std::vector<SlotType>& offered) {
    HashSet<SlotType> free(offered.begin(), offered.end());
    // Every taken slot leaves the set before the first draw, or an early invite could draw one
    // that a later invite holds.
    for (const PlayerInvite& invite : invites) {
        if (invite.Slot) {
            free.erase(*invite.Slot);
        }
    }
    // Seats beyond the scenario's share its first slot.
    for (PlayerInvite& invite : invites) {
        if (!invite.Slot) {
            invite.Slot = free.empty() ? offered.front() : RandomUtility::ExtractRandomFromHashSet(free);
        }
    }
}

}  // namespace

GameTemplate GameTemplate::CreateBuiltIn(TemplateIDType templateID, TemplateCategoryType category, std::string name,
                                         MapIDType mapID, DistributionIDType distributionModeID,
                                         std::string description,
                                         const std::function<void(GameTemplate&)>& initializer) {
    GameTemplate created = Create(templateID, category, std::move(name), mapID, MapConstants::GetRevision(mapID),
                                  distributionModeID, std::move(description));
    // An empty `std::function` throws when called, and the default argument is empty. The callback
    // runs last, so it can override whatever `Create` has set.
    if (initializer) {
        initializer(created);
    }
    return created;
}

GameTemplate GameTemplate::Create(TemplateIDType templateID, TemplateCategoryType category, std::string name,
                                  MapIDType mapID, int mapRevision, DistributionIDType distributionModeID,
                                  std::string description) {
    GameTemplate created;
    created.ID = templateID;
    created.TemplateCategory = category;
    created.TemplateName = std::move(name);
    created.TemplateDescription = std::move(description);
    created.MapID = mapID;
    created.MapRevision = mapRevision;
    created.DistributionModeID = distributionModeID;
    created.InvitedPlayers = {{.InviteString = PlayerInvite::LocalNonSignedInPlayer}};
    return created;
}

bool GameTemplate::IsBuiltIn(TemplateIDType templateID) {
    // The upper bound is exclusive: 79,999 is built in and 80,000 is not. The unassigned ID, -1,
    // lies below the bound as well and so needs its own test.
    return templateID != NonAssignedTemplateID && templateID.GetValue() < MaxBuiltInTemplateID;
}

// Fills a fresh template by hand, so a field that is not listed here has its default value in the
// copy. The ID is copied too, and both templates share it until the caller assigns another.
GameTemplate GameTemplate::Clone() const {
    GameTemplate clone;
    clone.InitFrom(*this);
    clone.ID = ID;
    clone.TemplateName = TemplateName;
    clone.TemplateDescription = TemplateDescription;
    clone.TemplateCategory = TemplateCategory;
    clone.TemplateOwner = TemplateOwner;
    clone.MapRevision = MapRevision;
    clone.InvitedPlayers = InvitedPlayers;
    clone.AtStartDivideIntoTeamsOf = AtStartDivideIntoTeamsOf;
    clone.NumberOfFixedTeams = NumberOfFixedTeams;
    clone.SinglePlayerLevelData = SinglePlayerLevelData;
    return clone;
}

// A team size of 2 with no fixed teams gives random teams, size 0 with 3 fixed teams gives fixed
// ones, and 0 with 0 gives none.
TeamConfiguration GameTemplate::TeamGame() const {
    if (AtStartDivideIntoTeamsOf > 0 && NumberOfFixedTeams > 0) {
        throw std::runtime_error("Error: Cannot use random teams and fixed teams at the same time");
    }
    if (AtStartDivideIntoTeamsOf > 0) {
        return TeamConfiguration::RandomTeams;
    }
    return NumberOfFixedTeams > 0 ? TeamConfiguration::FixedTeams : TeamConfiguration::NoTeams;
}

void GameTemplate::FixSlots() {
    // The list is also empty when there is no scenario or it has no slots. Both cases take the
    // clearing path, and `FillSlots` never sees an empty list.
    const auto offered = UsesSlots() && CustomScenario ? CustomScenario->SlotsAvailable() : std::vector<SlotType>();
    if (!offered.empty()) {
        FillSlots(InvitedPlayers, offered);
        return;
    }
    for (PlayerInvite& invite : InvitedPlayers) {
        invite.Slot.reset();
    }
}

void GameTemplate::UpdateCachedSettingsString(const MapDetails& map) {
    Assert::Fatal(map.ID == MapID, "Map wrong");
    CachedSettingString = GameInfoSettings::BuildCachedString(*this, &map);
}

std::string GameTemplate::ToString() const {
    return fmt::format("ID={}, TemplateName={}", ID, TemplateName);
}

void GameTemplate::Fields(BinaryIO& io) {
    io("AllowWithoutPermission", AllowWithoutPermission);
    io("AtStartDivideIntoTeamsOf", AtStartDivideIntoTeamsOf);
    io("CachedOverriddenBonusesArePureSkill", CachedOverriddenBonusesArePureSkill);
    io("CachedSettingString", CachedSettingString);
    io("Created", Created);
    io("ID", ID);
    io("InvitedPlayers", InvitedPlayers);
    io("LastUsed", LastUsed);
    io("MapCreator", MapCreator);
    io("MapRevision", MapRevision);
    io("Modified", Modified);
    io("NumberOfFixedTeams", NumberOfFixedTeams);
    io("SinglePlayerLevelData", SinglePlayerLevelData);
    io("TemplateCategory", TemplateCategory);
    NullableTextField(io, "TemplateDescription", TemplateDescription);
    NullableTextField(io, "TemplateName", TemplateName);
    io("TemplateOwner", TemplateOwner);
    io("TemplateOwnerInfo", TemplateOwnerInfo);
    GameSettingsBase::Fields(io);
}

}  // namespace quorvel
