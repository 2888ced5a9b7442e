#include "server/accounts/level_unlocks.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "shared/protocol/players/player.hpp"

namespace quorvel::server {
namespace {

using enum PlayerFlags;

constexpr std::array kLevelUnlockTable{
    LevelUnlock{2, CanUseOrderPriorityAndOrderDelayCards, "Order Priority and Order Delay Cards",
                "Create games with cards that move your orders to the front of the turn, or an enemy's to the back.",
                LevelUnlockableImage::OrderPriorityCard},
    LevelUnlock{3, CanUseGiftCard, "Gift Card", "Create games with the card that gives a territory to another player.",
                LevelUnlockableImage::GiftCard},
    LevelUnlock{3, CanUseSpyLikeCards, "Spy, Reconnaissance and Surveillance Cards",
                "Create games with the cards that let you see into the fog.", LevelUnlockableImage::SpyCard},
    LevelUnlock{4, CanUseBlockadeCard, "Blockade Card",
                "Create games with the card that turns one of your territories into a neutral wall of armies.",
                LevelUnlockableImage::BlockadeCard},
    LevelUnlock{4, CanUseAbandonCard, "Emergency Blockade Card",
                "Create games with the card that blockades a territory at once, before the turn's attacks.",
                LevelUnlockableImage::AbandonCard},
    LevelUnlock{5, CanUseAirliftCard, "Airlift Card",
                "Create games with the card that moves armies between any two of your territories.",
                LevelUnlockableImage::AirliftCard},
    LevelUnlock{5, CanUseAttackOnlyTransferOnly, "Attack-only and transfer-only",
                "Create games in which an order may be told only to attack or only to transfer."},
    LevelUnlock{6, CanUseDiplomacyCard, "Diplomacy Card",
                "Create games with the card that stops two players attacking each other for a while.",
                LevelUnlockableImage::DiplomacyCard},
    LevelUnlock{6, CanUseSanctionsCard, "Sanctions Card",
                "Create games with the card that cuts another player's income.", LevelUnlockableImage::SanctionsCard},
    LevelUnlock{7, CanUseMultiAttackAndAttackByPercentage, "Multi-attack and attacks by percentage",
                "Create games in which armies attack on from what they took, or attack with a share of a territory."},
    LevelUnlock{8, CanUseHighFog, "Dense, Heavy and Complete Fog",
                "Create games under the thicker fogs, which hide more of the map."},
    LevelUnlock{9, CanChangeKillRates, "Kill rates", "Create games with your own offensive and defensive kill rates."},
    LevelUnlock{10, CanUseWastelands, "Wastelands",
                "Create games with neutral territories of many armies scattered over the map."},
    LevelUnlock{11, CanUseExtraArmiesForTerritories, "Bonus armies for territories",
                "Create games that give extra armies for every few territories a player holds."},
    LevelUnlock{12, CanUseLocalDeployments, "Local Deployments",
                "Create games in which a bonus's armies must be deployed inside that bonus."},
    LevelUnlock{14, CanUseNoSplitMode, "No-Split Mode",
                "Create games in which an order moves all of a territory's armies or none."},
    LevelUnlock{15, CanOverrideBonuses, "Overridden bonus values",
                "Create games in which you set what each bonus of the map is worth."},
    LevelUnlock{16, CanUseOpenSeatPrerequisites, "Open seat prerequisites",
                "Create games whose open seats only players who meet your conditions may take."},
    LevelUnlock{18, CanUseCustomScenariosInMP, "Custom scenarios",
                "Create multi-player games that start from a scenario you set up territory by territory."},
};

// The game counts these rights as held by every signed-in player, whatever the account's flags say, so no level
// opens them: listing them under a level would promise a newcomer a lock that the game does not keep.
constexpr std::array kOpenToEveryoneTable{
    LevelUnlock{0, CanUseBombCard, "Bomb Card",
                "Create games with the card that destroys half the armies of a neighbouring territory."},
    LevelUnlock{0, CanUseCommanders, "Commanders",
                "Create games in which each player has a commander, and loses when it falls."},
};

LevelUnlockable Unlockable(const LevelUnlock& unlock) {
    return {.Apply = {ApplyFlag{.Flag = unlock.Flag}},
            .Description = std::string(unlock.Description),
            .Image = unlock.Image,
            .Name = std::string(unlock.Name)};
}

}  // namespace

std::span<const LevelUnlock> LevelUnlocks() {
    return kLevelUnlockTable;
}

std::span<const LevelUnlock> OpenToEveryone() {
    return kOpenToEveryoneTable;
}

std::vector<LevelUnlockable> UnlockedAtLevel(int level) {
    std::vector<LevelUnlockable> unlocked;
    for (const LevelUnlock& unlock : kLevelUnlockTable) {
        if (unlock.Level == level) {
            unlocked.push_back(Unlockable(unlock));
        }
    }
    return unlocked;
}

bool UnlocksDue(const Player& player) {
    return std::ranges::any_of(kLevelUnlockTable, [&](const LevelUnlock& unlock) {
        return unlock.Level <= player.Level && !player.Flags.IsEnabled(unlock.Flag, false);
    });
}

bool GrantUnlocksDue(Player& player) {
    bool granted = false;
    for (const LevelUnlock& unlock : kLevelUnlockTable) {
        if (unlock.Level <= player.Level && !player.Flags.IsEnabled(unlock.Flag, false)) {
            player.Flags.Enable(unlock.Flag);
            granted = true;
        }
    }
    return granted;
}

}  // namespace quorvel::server
