#include "shared/authority/setup/server_game_validate.hpp"

#include "shared/authority/setup/settings_table/create_setting_info.hpp"
#include "shared/foundation/app/constants.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/model/accounts/account_checks.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/settings/custom_scenario.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/protocol/maps/map_info.hpp"
#include "shared/protocol/players/player.hpp"

namespace quorvel {
namespace {

const MapFamily& FamilyOf(const MapDetails* map) {
    Assert::Fatal(map, "Map is null");
    Assert::Fatal(map->FamilyForClient, "Map.FamilyForClient is null");
    return *map->FamilyForClient;
}

}  // namespace

bool CheckComplianceArgs::HasFlag(PlayerFlags flag) const {
    return PlayerOpt && PlayerOpt->Flags.IsEnabled(flag);
}

bool CheckComplianceArgs::IsMapCreator() const {
    return PlayerOpt && FamilyOf(Map).CreatedBy == PlayerOpt->ID;
}

namespace ServerGameValidate {
namespace {

using namespace SharedUtility;
using Invites = std::span<const PlayerInvite>;

constexpr int kMaxNameLength = 50;
constexpr int kMaxInviteLength = 255;
constexpr int kMaxPlayersWithoutCreator = 5;
/// A designer can always try their own map with this many.
constexpr int kMaxPlayersForMapCreator = 24;

/// The boot and bank limits of the game's pace. The create screen holds its player to them too, but a game made any
/// other way is only held to them here.
void ValidateBootSettings(const GameSettingsBase& settings) {
    const bool realTime = settings.RealTimeGame;
    const TimeSpan leastBoot = TimeSpan::FromMinutes(realTime ? GameSettings::MinimumBootTimeForRealTimeGames
                                                              : GameSettings::MinimumBootTimeForMultiDayGames);
    const TimeSpan mostBoot = TimeSpan::FromMinutes(realTime ? GameSettings::MaximumBootTimeForRealTimeGames
                                                             : GameSettings::MaximumDirectBootTimeForMultiDayGames);
    Require(settings.DirectBootTime >= leastBoot, ErrorTypes::DirectBootTimeTooLow);
    Require(settings.DirectBootTime <= mostBoot, ErrorTypes::DirectBootTimeTooHigh);
    if (settings.AutoBootEnabled()) {
        Require(settings.AutoBootTime >= TimeSpan::FromMinutes(1), ErrorTypes::AutoBootCannotBeLessThan1Minute);
        Require(settings.AutoBootTime >= settings.DirectBootTime, ErrorTypes::AutoBootCannotBeLessThanDirectBootTime);
    }
    Require(settings.InitialBank >= TimeSpan::Zero, ErrorTypes::InitialBankCannotBeNegative);
    const TimeSpan mostBank = TimeSpan::FromMinutes(realTime ? GameSettings::MaxInitialBankInRealTimeGames
                                                             : GameSettings::MaximumDirectBootTimeForMultiDayGames);
    Require(settings.InitialBank <= mostBank, ErrorTypes::InitialBankTooHigh);
    const int banked = settings.BankingBootTimes.value_or(0);
    Require(banked >= 0, ErrorTypes::BankingPercentageCannotBeNegative);
    Require(banked == 0 || !settings.AutoBootEnabled() || settings.AutoBootTime == settings.DirectBootTime,
            ErrorTypes::AutoBootMustEqualDirectBootWithBankingBoot);
}

/// Every rule runs even when missing rights are ignored, since rules also check values and tidy them.
void ValidateGameOrTournamentSettingsPlayer(GameSettingsBase& settings, const CheckComplianceArgs& args) {
    const bool ignoreMissingRights = args.IsCoinGame || !args.PlayerOpt;
    const int unlockLevel = FamilyOf(args.Map).UnlockLevel;
    Require(ignoreMissingRights || args.SkipPermissionChecks || HasMapPermission(unlockLevel, args.PlayerOpt),
            ErrorTypes::MapLocked);
    for (const CreateSettingInfo& row : CreateSettingInfo::AllSettings()) {
        if (const auto missingRight = row.IsCompliant(settings, args); missingRight && !ignoreMissingRights) {
            throw *missingRight;
        }
    }
}

/// Anybody may play a built-in template as it is. One that was changed loses its id.
bool ConfirmBuiltInTemplate(GameStartSettings& settings, const SettingsChecks& checks) {
    if (!settings.TemplateIDUsed || !GameTemplate::IsBuiltIn(*settings.TemplateIDUsed)) {
        return false;
    }
    if (checks.EqualsTemplateOpt && !checks.EqualsTemplateOpt(settings)) {
        settings.TemplateIDUsed.reset();
    }
    return settings.TemplateIDUsed.has_value();
}

void ValidateNumberOfInvites(Invites invites, const MapDetails& map, const InviteChecks& checks) {
    if (!checks.IsMegaGame && !checks.SkipPermissionChecks) {
        const bool isMapCreator = checks.CreatorOpt && FamilyOf(&map).CreatedBy == checks.CreatorOpt->ID;
        const int limit = std::max(MaxPlayersAllowed(checks.SystemCreated, checks.CreatorOpt),
                                   isMapCreator ? kMaxPlayersForMapCreator : 0);
        Require(Count(invites) <= limit, ErrorTypes::YouCannotInviteThatMany);
    }
    Require(invites.size() > 1 || checks.IsTutorial, ErrorTypes::TooFewPlayers);
}

void ValidateTeams(Invites invites, int randomTeamSize) {
    if (randomTeamSize == 1 || randomTeamSize < 0 || randomTeamSize >= Count(invites)) {
        throw ServerException(
            ErrorTypes::InvalidTeams,
            fmt::format("atStartDivideIntoTeamsOf={} inviteStrings.Count={}", randomTeamSize, invites.size()));
    }
    const auto teams = ToHashSet(Select(invites, &PlayerInvite::Team));
    if (teams != HashSet<TeamIDType>{NoTeam}) {
        Require(!teams.contains(NoTeam), ErrorTypes::CannotMixTeamsAndNonTeams);
        Require(randomTeamSize == 0, ErrorTypes::CannotSpecifyTeamWithRandomTeams);
        Require(teams.size() > 1, ErrorTypes::CannotHaveOnlyOneTeam);
    }
}

void ValidateAddress(const std::string& invite, const InviteChecks& checks) {
    Require(Utf16Length(invite) <= kMaxInviteLength, ErrorTypes::StringTooLong);
    if (checks.ValidateEmailOpt && !PlayerInvite::IsSpecialInviteString(invite) && !WillParseToInt(invite)) {
        checks.ValidateEmailOpt(invite);
    }
}

GameSize SizeOf(Invites invites, int randomTeamSize) {
    const int players = Count(invites);
    if (randomTeamSize > 0) {
        return {players, (players + randomTeamSize - 1) / randomTeamSize, randomTeamSize};
    }
    const auto teams = GameZk::GroupByTeam(invites, &PlayerInvite::Team);
    return {players, Count(teams), MaxOrZero(Values(teams), [](const auto& team) { return Count(team); })};
}

void ValidateSlots(Invites invites, const GameSettingsBase& settings) {
    const auto slots = Select(Where(invites, [](const PlayerInvite& invite) { return invite.Slot.has_value(); }),
                              [](const PlayerInvite& invite) { return *invite.Slot; });
    if (settings.DistributionModeID != DistributionMode::CustomScenario) {
        Require(slots.empty(), ErrorTypes::CannotAssignSlotsWithoutCustomScenario);
    } else if (!settings.AutomaticTerritoryDistribution) {
        Require(slots.empty(), ErrorTypes::CannotAssignSlotsInManualDistribution);
    } else {
        Require(slots.size() == invites.size(), ErrorTypes::AllSeatsMustHaveASlot);
        Require(ToHashSet(slots).size() == slots.size(), ErrorTypes::CannotAssignSameSlotToMoreThanOneSeat);
        Require(ContainsAll(ToHashSet(settings.CustomScenario->SlotsAvailable()), slots),
                ErrorTypes::SlotNotInScenario);
    }
}

void ValidateAISeats(Invites invites, const GameSettingsBase& settings) {
    const int aiSeats = CountWhere(invites, [](const PlayerInvite& invite) {
        const std::optional<int> playerID = TryParseInt(invite.InviteString);
        return playerID ? Player::IsAI(PlayerIDType(*playerID)) : invite.InviteString == PlayerInvite::AIPlayer;
    });
    if (aiSeats > 0) {
        Require(!settings.RankedGame, ErrorTypes::CannotUseAIInRankedGames);
        Require(Count(invites) - aiSeats > 1, ErrorTypes::GameWithAIsHasTooFewHumans);
    }
}

}  // namespace

void ValidateGameOrTournamentSettings(GameStartSettings& settings, CheckComplianceArgs creator,
                                      const SettingsChecks& checks) {
    if (settings.TemplateIDUsed < TemplateIDType(0)) {
        settings.TemplateIDUsed.reset();
    }
    Require(Utf16Length(settings.Name) <= kMaxNameLength, ErrorTypes::StringTooLong);
    Require(!settings.Name.empty(), ErrorTypes::NameCannotBeNull);
    // The lists show the name to every player, by the rule of players' own names.
    if (const auto problem = ZkUtility::ShownNameProblem(settings.Name)) {
        throw ServerException(ErrorTypes::ArgumentError, std::string(*problem));
    }

    if (creator.IsMultiPlayer) {
        ValidateBootSettings(settings);
    }

    creator.SkipPermissionChecks = creator.SkipPermissionChecks || ConfirmBuiltInTemplate(settings, checks);
    ValidateGameOrTournamentSettingsPlayer(settings, creator);
    if (!checks.InvitedPlayersOpt) {
        return;
    }

    const std::vector<Player> invited = checks.InvitedPlayersOpt();
    CheckComplianceArgs guest = std::move(creator);
    guest.SkipPermissionChecks = false;
    for (const Player& player : invited) {
        guest.PlayerOpt = &player;
        ValidateGameOrTournamentSettingsPlayer(settings, guest);
    }
    for (const Player& player : invited) {
        Require(player.EffectiveCreatePlayerLimit() >= checks.NumPlayersInvitedToGame, ErrorTypes::TooManyPlayersAPI);
    }
}

int MaxPlayersAllowed(bool systemCreated, const Player* creatorOpt) {
    if (systemCreated) {
        return Constants::MaxPlayersInAGame;
    }
    return creatorOpt ? creatorOpt->EffectiveCreatePlayerLimit() : kMaxPlayersWithoutCreator;
}

void ValidateInviteStrings(Invites invites, const GameSettingsBase& settings, const MapDetails& map,
                           const InviteChecks& checks) {
    if (std::ranges::any_of(invites, [](const PlayerInvite& invite) { return invite.InviteString.empty(); })) {
        throw std::runtime_error("InviteString is null or empty");
    }
    ValidateNumberOfInvites(invites, map, checks);
    ValidateTeams(invites, checks.AtStartDivideIntoTeamsOf);
    for (const PlayerInvite& invite : invites) {
        ValidateAddress(invite.InviteString, checks);
    }
    ValidateGameOrTournamentGameSize(SizeOf(invites, checks.AtStartDivideIntoTeamsOf), settings, map,
                                     ErrorTypes::TooManyPlayers, checks.IsTutorial);
    ValidateSlots(invites, settings);
    if (!checks.SinglePlayer) {
        ValidateAISeats(invites, settings);
    }
}

void ValidateGameOrTournamentGameSize(GameSize size, const GameSettingsBase& settings, const MapDetails& map,
                                      ErrorTypes tooManyPlayers, bool isTutorial) {
    Require(size.NumPlayers > 1 || isTutorial, ErrorTypes::TooFewPlayers);
    Require(size.NumPlayers <= std::min(Count(map.Territories), Constants::MaxPlayersInAGame), tooManyPlayers);
    Require(settings.NumberOfWastelands <= map.MaxWastelands(size.NumPlayers), ErrorTypes::TooManyWastelands);

    if (settings.DistributionModeID == DistributionMode::CustomScenario) {
        Require(size.NumPlayers <= settings.CustomScenario->MaxPlayers(settings.AutomaticTerritoryDistribution),
                tooManyPlayers);
        return;
    }
    const DistributionMode mode = map.BuildDistribution(settings.DistributionModeID, [&](BonusIDType bonusID) {
        return GetOr(settings.OverriddenBonuses, bonusID, map.Bonuses.at(bonusID).Amount);
    });
    Require(size.NumTeams <= mode.MaxTeams() && size.BiggestTeamSize <= mode.MaxTeamSize(), tooManyPlayers);
    Require(size.NumPlayers <= mode.MaxPlayers(size.BiggestTeamSize), tooManyPlayers);
}

}  // namespace ServerGameValidate
}  // namespace quorvel
