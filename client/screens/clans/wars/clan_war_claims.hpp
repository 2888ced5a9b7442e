#pragma once

#include <vector>

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/protocol/clans/clan_war_reward.hpp"
#include "shared/protocol/messaging/reply.hpp"
#include "shared/viewmodels/facades/scene_stack_vm.hpp"

namespace quorvel {

/// One row's claim of clan war rewards: the final ranks of the wars named and the territories, and what they give.
struct ClanWarClaim {
    std::vector<int> WarIDs;
    Dictionary<int, std::vector<TerritoryIDType>> Territories;
    std::vector<ClanWarReward> Rewards;

    bool operator==(const ClanWarClaim&) const = default;
};

/// The server records a claim before the device has saved its rewards in the Idle player. A claim is noted on the
/// device before it is sent and forgotten once its rewards are saved or the server refused it, so that one whose app
/// stopped in between, or whose answer was lost, is sent again at the next start and its rewards taken then.
namespace ClanWarClaims {

enum class Taken { Granted, HeldAlready };

/// Notes the claim, before it is sent.
void Note(const ClanWarClaim& claim);
/// Those noted and not yet seen through, oldest first.
std::vector<ClanWarClaim> Unsaved();

/// The server's answer to the claim: a claim that it took, or that it says was made already while the saved player
/// lacks its rewards, grants them, saves the player and shows its artifacts. One held already grants nothing. Any
/// other error is thrown; one that may have left the claim recorded without an answer keeps it noted.
Taken Take(StackRef stack, const ClanWarClaim& claim, const Reply<>& reply);

/// Sends again each claim noted, once the Idle player is up to date with the server's, and takes what the server
/// says was claimed, telling the player of what it grants. Claims stay noted while the device cannot reach the
/// server or has no Idle player.
void TakeUnsaved(StackRef stack);

}  // namespace ClanWarClaims
}  // namespace quorvel
