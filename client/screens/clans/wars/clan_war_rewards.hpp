#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/ui/dialogs/dialog.hpp"
#include "client/ui/navigation/screen.hpp"
#include "shared/foundation/core/containers.hpp"
#include "shared/protocol/clans/clan_war_replies.hpp"

namespace quorvel {

class KelvArtifact;
class KelvPlayer;
struct MapDetails;

/// The Idle mode's player on this device, which a claimed reward changes. The Idle mode fills it; until it has, no
/// player exists and a claim asks the player to open the Idle mode first.
struct ClanWarIdleHooks {
    std::function<bool()> Exists;
    std::function<KelvPlayer&()> Current;
    /// Stores the player on the device and sends it to the server, naming why.
    std::function<void(const std::string& source)> Save;
    /// Brings the device's Idle data up to date with the server's before `cont`; `onFailure` when it cannot connect.
    std::function<void(StackRef stack, const std::string& waitText, Action cont, Action onFailure)> Refresh;
    /// Shows an artifact that a claim has just granted, for the player to claim.
    std::function<void(StackRef stack, std::shared_ptr<KelvArtifact> artifact)> ShowClaimedArtifact;
};
ClanWarIdleHooks& ClanWarIdle();

/// What a season offers, for territories and for final ranks.
class ClanWarRewardsScene final : public Screen {
public:
    ClanWarRewardsScene(StackRef stack, GetClanWarReturn data);

    engine::ObjectRef TerritoryRewardsContainer, RankRewardsContainer;

    static void Init(const GetClanWarReturn& data, StackRef stack);
    /// One line of a reward, with what earns it when `showEarnRequirement`.
    static void AddReward(const ClanWarReward& reward, engine::Object& container, bool showEarnRequirement);
    /// "1st", "2nd - 3rd", "1 territory", "5 territories".
    static std::string EarnRequirement(const ClanWarReward& reward);

private:
    void Build() override;

    GetClanWarReturn _data;
};

/// What the player's clan has earned and not yet claimed: final ranks and territories, each with its rewards and the
/// button that claims them. News without a reward is acknowledged as the dialog opens.
class ClanWarNewsDialog final : public Dialog {
public:
    explicit ClanWarNewsDialog(StackRef stack);

    engine::ObjectRef MainContainer;

    static ClanWarNewsDialog& InitAll(engine::Object& container, StackRef stack, const GetClanWarReturn& data,
                                      std::shared_ptr<const MapDetails> map);
    static ClanWarNewsDialog& InitTerritory(engine::Object& container, StackRef stack, int warID,
                                            const ClanWarTerritoryInfo& data, std::shared_ptr<const MapDetails> map);
    static ClanWarNewsDialog& InitFinalRanks(engine::Object& container, StackRef stack,
                                             const ClanWarFinalRankInfo& data);
    static void InitTerritoryStatic(StackRef stack, int warID, TerritoryIDType terrID);
    static void InitFinalRanksStatic(StackRef stack, int warID);

    void AddFinalRank(const ClanWarFinalRankInfo& data);
    void AddTerritory(int warID, const ClanWarTerritoryInfo& data);
    void AddRow(const std::string& header, const std::vector<ClanWarReward>& rewards, std::optional<bool> claimed,
                std::vector<int> warIDs, Dictionary<int, std::vector<TerritoryIDType>> terrIDs);
    void InitInternal();
    /// Applies one reward to the Idle player. Gives back the artifacts that it granted.
    static std::vector<std::shared_ptr<KelvArtifact>> AwardReward(const ClanWarReward& reward, KelvPlayer& player);
    /// Whether this version knows how to apply every one of the rewards.
    static bool KnowsAll(const std::vector<ClanWarReward>& rewards);
    /// How the Idle player's save marks the claims of one row as applied, so that a claim that the server recorded
    /// but this device never saved is applied once, and one saved already is not applied again.
    static std::vector<std::string> ClaimMarks(const std::vector<int>& warIDs,
                                               const Dictionary<int, std::vector<TerritoryIDType>>& terrIDs);

    const std::vector<int>& AutoAcknowledgeRanks() const { return _autoAcknowledgeRanks; }
    const Dictionary<int, std::vector<TerritoryIDType>>& AutoAcknowledgeTerritories() const {
        return _autoAcknowledgeTerritories;
    }

private:
    void Build() override;
    void Claim(engine::Button& button, std::vector<ClanWarReward> rewards, std::vector<int> warIDs,
               Dictionary<int, std::vector<TerritoryIDType>> terrIDs);

    std::vector<int> _autoAcknowledgeRanks;
    Dictionary<int, std::vector<TerritoryIDType>> _autoAcknowledgeTerritories;
    std::shared_ptr<const MapDetails> _map;
};

}  // namespace quorvel
