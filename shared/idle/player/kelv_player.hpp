#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/time/date_time.hpp"
#include "shared/foundation/time/server_time.hpp"
#include "shared/foundation/time/time_span.hpp"
#include "shared/idle/artifacts/kelv_artifact.hpp"
#include "shared/idle/core/modifiers.hpp"
#include "shared/idle/player/kelv_advancements.hpp"
#include "shared/idle/player/kelv_dig.hpp"
#include "shared/idle/player/kelv_player_level.hpp"
#include "shared/protocol/clans/clan_war_reward.hpp"
#include "shared/protocol/idle/kelv_enums.hpp"

namespace quorvel {

class KelvSession;
class KelvSessionPlayer;
struct KelvLevelInfo;

/// The lasting Idle profile: what survives from one level to the next. Every formula reads its advancements,
/// artifacts, clan rewards and flags at the moment of use; nothing derived from them is stored.
class KelvPlayer {
public:
    static constexpr double LevelAPReductionOnWin = 0.3;
    static constexpr double PercentOfLevelReservedForWins = 0.5;
    static constexpr double APToAscend = 100;
    static constexpr double Phase4APToSuperAscend = 100000;

    std::optional<PlayerIDType> PlayerID;
    DateTime CreatedDate;
    double AvailableAP = 0;
    double TotalAPEarned = 0;  ///< Since the last super-ascend.
    Dictionary<KelvLevelIDType, KelvPlayerLevel> Levels;
    double TotalSessionAge = 0;
    Dictionary<KelvAPType, KelvAP> AP;
    Dictionary<KelvResourceType, KelvAP> OreAP;
    Dictionary<KelvPowerType, int> Powers;
    std::optional<DateTime> LastDailyBonus;
    std::vector<std::string> DailyBonusLog;
    std::optional<KelvLevelIDType> HighestLevelWon;
    HashSet<KelvChallengeLevelIDType> ChallengeLevelsDefeated;
    int APResets = 0;
    std::optional<std::vector<std::string>> Log;

    // The automatic behaviours that the player has switched on. Drafting has none.
    bool AutoConquer = false;
    bool AutoSmelt = false;
    bool AutoSell = false;
    bool AutoUpgradeMines = false;
    bool AutoUpgradeArmyCamps = false;
    bool AutoBuyTechs = false;
    bool AutoBuyFromMarket = false;
    bool AutoBuyMercenaries = false;
    bool AutoUpgradeHospitals = false;
    bool AutoMortars = false;
    bool AutoDig = false;
    bool AutoConquerAdvanced = false;

    bool HasFreeAPReset = false;
    /// The slots in order; an empty one holds a placeholder.
    std::vector<std::shared_ptr<KelvArtifact>> EquippedArtifacts;
    std::vector<std::shared_ptr<KelvArtifact>> UnequippedArtifacts;
    std::optional<KelvPlayerActiveDigSite> ActiveDigSiteOpt;
    Dictionary<int, int> BattlesWon;  ///< Final rank to count.
    int TotalBP = 0;
    /// The level and battle rewards earned, and the clan war claims applied (marked by `kClanWarClaimPrefix`).
    HashSet<std::string> RewardsEarned;
    Dictionary<ClanWarRewardType, ClanWarActiveReward> ActiveClanRewards;
    bool SuperpowersEnabled = false;
    int SAAdditionalArtifacts = 0;
    int SAAdditionalAP = 0;
    int SAFasterDigging = 0;
    int SAStartingAP = 0;
    std::string LastDeviceToken;

    /// The clock of artifacts' cooldowns and upgrades. A battle's copy runs on the battle's clock.
    std::function<DateTime()> GetNowUtc;
    std::function<ServerTime()> GetNowUtcST;
    int MaxPowersCanHold = 5;

    static std::unique_ptr<KelvPlayer> Create(std::optional<PlayerIDType> playerID);
    static std::unique_ptr<KelvPlayer> CreateForDeserialization();

    // Lookups; what is absent counts as 0.
    /// Inline, as a step asks for some twenty of them.
    double GetAdvancementValue(KelvAPType type) const {
        const auto found = AP.find(type);
        return found == AP.end() ? 0 : found->second.Value;
    }
    double GetValueResource(KelvResourceType ore) const;
    double GetArtifactValue(KelvArtifactID id) const {
        for (const auto& artifact : EquippedArtifacts) {
            if (artifact->ID == id) {
                return artifact->Value();
            }
        }
        return 0;
    }
    double GetClanRewardValue(ClanWarRewardType type) const;
    TimeSpan MaxIdleTime() const;
    int MaxLevelsAtOnce() const;
    int MaxArtifacts() const { return Artifact4() ? 4 : 3; }
    /// Out of line, as the rates that every asset works out at every step ask for it while an ad bonus runs.
    double AdWatchModifier() const;
    double SAAdditionalAPValue() const { return SAAdditionalAP * 0.25; }
    int NumSuperAscends() const { return SAAdditionalArtifacts + SAAdditionalAP + SAFasterDigging + SAStartingAP; }
    bool HasSuperAscended() const { return NumSuperAscends() > 0; }

    // Reporters for the breakdowns.
    void AdvancementModifier(KelvAPType type, const ModifierAdd& add) const;
    void ArtifactModifier(KelvArtifactID id, const ModifierAdd& add) const;
    void ClanRewardModifier(ClanWarRewardType type, const ModifierAdd& add) const;
    void IdleTimeModifiers(const ModifierAdd& add) const;
    void APBoostModifiers(const ModifierAdd& add) const;
    void ArenaModifiers(const ModifierAdd& add) const;
    void BattleProtectionModifiers(const ModifierAdd& add) const;

    // Permanent rewards, each earned on the first win of a hardened level.
    bool HasReward(const std::string& id) const { return RewardsEarned.contains(id); }
    /// Marks in `RewardsEarned` of the clan war claims whose rewards the player holds; an ascension keeps them.
    static constexpr const char* kClanWarClaimPrefix = "ClanWarClaim_";
    void SetReward(const std::string& id, bool on);
    bool Superpowers() const { return HasReward("Superpowers"); }
    bool DraftIndicator2() const { return HasReward("DraftIndicator2"); }
    bool AdWatch10() const { return HasReward("AdWatch10"); }
    bool LegendaryTriple() const { return HasReward("LegendaryTriple"); }
    bool MineDoubler() const { return HasReward("MineDoubler"); }
    bool Supercamp10() const { return HasReward("Supercamp10"); }
    bool Artifact4() const { return HasReward("Artifact4"); }
    bool Arena20() const { return HasReward("Arena20"); }
    bool Dig10() const { return HasReward("Dig10"); }
    bool BattleProtection10() const { return HasReward("BattleProtection10"); }
    bool UpdateAllBtn() const { return HasReward("UpdateAllBtn"); }

    void EnableAllAutos(bool on);
    void RecordLog(const std::string& message);
    /// Ends cooldowns, upgrades and clan rewards that have run out. Tells whether anything visible changed.
    bool Tick();
    /// Moves every running timer of the profile on.
    void TimeWarp(TimeSpan span);
    std::string ToString() const;

    /// Its list, as the player document keeps it (`kelv_player_forms.cpp`).
    template <class IO>
    void Fields(IO& io);

    // Advancements.
    KelvAP* TryGetAPFromTemplate(const KelvAPTemplate& apTemplate);
    const KelvAP* TryGetAPFromTemplate(const KelvAPTemplate& apTemplate) const;
    bool IsUnlocked(const KelvAPTemplate& apTemplate) const { return TryGetAPFromTemplate(apTemplate) != nullptr; }
    int TimesSpentAPOn(const KelvAPTemplate& apTemplate) const;
    Dictionary<int, double> SpentByPhase() const;
    static bool PhaseUnlocked(int phase, const Dictionary<int, double>& spent);
    bool CanUnlock(const KelvAPTemplate& apTemplate, const Dictionary<int, double>& spent) const;
    void Unlock(const KelvAPTemplate& apTemplate, const Dictionary<int, double>& spent);
    bool CanUpgrade(const KelvAPTemplate& apTemplate) const;
    void Upgrade(const KelvAPTemplate& apTemplate);
    static double RoundValue(double value);
    void ResetAllSpentAP();

    // Ascending and digs.
    void Ascend();
    bool CanSuperAscend() const;
    int ArtifactsCanKeepThroughSuperAscend() const { return SAAdditionalArtifacts + 2; }
    void SuperAscend(const std::vector<std::shared_ptr<KelvArtifact>>& keep, bool extraArtifact, bool extraStartingAP);
    void StartDig(KelvPlayerActiveDigSite digSite);
    std::shared_ptr<KelvArtifact> ClaimDig();

    // Artifacts.
    void PadEquippedArtifacts();
    /// Null on success, else what to tell the player. A null `toEquip` empties the slot.
    std::optional<std::string> TryEquipArtifact(int slot, const std::shared_ptr<KelvArtifact>& toEquip,
                                                std::optional<int> unequipIndex = std::nullopt);
    void EquipArtifact(int slot, const std::shared_ptr<KelvArtifact>& toEquip);
    void UpgradeArtifact(const std::shared_ptr<KelvArtifact>& toUpgrade,
                         const std::vector<std::shared_ptr<KelvArtifact>>& sacrifice);
    /// Of a random kind unless one is given; it goes to a free slot unless one of its kind is equipped already.
    std::shared_ptr<KelvArtifact> CreateAndGrantArtifact(KelvArtifactRarity rarity,
                                                         std::optional<KelvArtifactID> kind = std::nullopt);

    // Levels and battles.
    KelvPlayerLevel& GetLevel(KelvLevelIDType levelID);
    void StartLevel(const KelvSession& session);
    void WinLevel(const KelvSession& session);
    double APForNextWin(const KelvLevelInfo& levelInfo, bool subtractCannibalized) const;
    static double APEarnedFromCannibalizing(const KelvLevelInfo& levelInfo, const KelvPlayerLevel& playerLevel,
                                            double percentOfLevelBeaten);
    void CannibalizeLevel(const KelvSessionPlayer& sessionPlayer);
    void AddAPToVictory(KelvLevelIDType levelID, double apToAdd);
    int TimesEarnedPowerFromLevel(KelvPowerType power, std::optional<KelvLevelIDType> level) const;
    bool IsLevelUnLocked(KelvLevelIDType levelID) const;
    KelvLevelIDType HighestLevelUnlocked() const;
    int BeatenAllLevelsTimes(bool thisAscention) const;
    bool BeatenLastLevel() const;
    std::vector<KelvPlayerReward> WinBattle(int rank, int& bpEarned);
    KelvPlayerReward GrantReward(const KelvPlayerReward& reward);

private:
    KelvPlayer();
};

}  // namespace quorvel
