/*
 * Puts a reward into words, one line for each thing it holds, in a fixed order that starts with
 * the asset and ends with the power. Money per second gets no line, so a reward of nothing else
 * gives an empty list.
 */
#include "shared/idle/levels/kelv_reward_lines.hpp"

#include "shared/foundation/markup/rich_text.hpp"
#include "shared/idle/levels/kelv_reward.hpp"
#include "shared/idle/powers/kelv_power.hpp"
#include "shared/idle/resources/kelv_recipe.hpp"
#include "shared/idle/resources/kelv_resource.hpp"
#include "shared/idle/session/kelv_asset_names.hpp"
#include "shared/idle/session/kelv_session_player.hpp"
#include "shared/protocol/idle/kelv_battle_attack.hpp"

namespace quorvel {

std::string KelvCacheName(const KelvCache& cache) {
    if (cache.Armies > 0 && cache.Money > 0) {
        return "Cache";
    }
    // "Resource Cache" is also the answer for a cache that holds nothing at all.
    return cache.Armies > 0 ? "Army Cache" : cache.Money > 0 ? "Money Cache" : "Resource Cache";
}

std::vector<std::string> KelvRewardLines(const KelvReward& reward, const std::string& locationID,
                                         const KelvSessionPlayer* sessionPlayerOpt) {
    using RichTextUtility::Literal;
    std::vector<std::string> lines;
    if (reward.Asset) {
        const KelvAsset& asset = *reward.Asset;
        // The level's own title needs a session to look it up in; without a player the general
        // name of the asset's kind stands in.
        lines.push_back(
            Literal(sessionPlayerOpt ? KelvAssetTitle(asset, sessionPlayerOpt->Session()) : KelvAssetKindName(asset)));
    }
    if (reward.Recipe) {
        lines.push_back("Recipe for " + KelvResource::Get(reward.Recipe->Produces).Name);
    }
    if (reward.Cache) {
        lines.push_back(KelvCacheName(*reward.Cache));
    }
    if (reward.Arena) {
        lines.push_back("Arena: " + Literal(reward.Arena->ID));
    }
    if (reward.DigSite) {
        lines.push_back("Dig Site");
    }
    if (reward.Attack) {
        lines.push_back("Attack: " + std::string(KelvBattleAttackData::GetString(*reward.Attack)));
    }
    if (reward.Power) {
        // Without a player there is no claim status to consult, so the power is shown.
        bool show = sessionPlayerOpt == nullptr;
        if (sessionPlayerOpt) {
            const auto status = sessionPlayerOpt->PowerStatus.find(locationID);
            // A location with no status entry hides the power, as does a status other than the two
            // listed.
            show = status != sessionPlayerOpt->PowerStatus.end() &&
                   (status->second == KelvPowerClaimStatus::NeedsToBeClaimed ||
                    status->second == KelvPowerClaimStatus::Available);
        }
        if (show) {
            lines.push_back("Power: " + KelvPower::Name(*reward.Power));
        }
    }
    return lines;
}

}  // namespace quorvel
