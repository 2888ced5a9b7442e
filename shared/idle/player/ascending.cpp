#include <algorithm>
#include <stdexcept>

#include <fmt/format.h>

#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/text/phrases.hpp"
#include "shared/idle/core/idle_clock.hpp"
#include "shared/idle/levels/kelv_level.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/session/kelv_session.hpp"

// Ascending, super-ascending and the artifact dig in progress.

namespace quorvel {

void KelvPlayer::Ascend() {
    Assert::Fatal(AvailableAP >= APToAscend, "Cannot afford");
    AvailableAP -= APToAscend;
    HighestLevelWon.reset();
    for (auto entry = Levels.begin(); entry != Levels.end(); ++entry) {
        KelvPlayerLevel& level = entry.value();
        level.APCannibalized = 0;
        level.TimesWonPrirorToAscend += level.TimesWon;
        level.TimesWon = 0;
    }
}

bool KelvPlayer::CanSuperAscend() const {
    const Dictionary<int, double> spent = SpentByPhase();
    const auto phase4 = spent.find(4);
    return (phase4 == spent.end() ? 0 : phase4->second) >= Phase4APToSuperAscend;
}

void KelvPlayer::SuperAscend(const std::vector<std::shared_ptr<KelvArtifact>>& keep, bool extraArtifact,
                             bool extraStartingAP) {
    Assert::Fatal(CanSuperAscend(), "Can't");
    Assert::Fatal(static_cast<int>(keep.size()) <= 2 + (extraArtifact ? 1 : 0) + SAAdditionalArtifacts,
                  "Too many artifacts");
    for (const auto& artifact : keep) {
        Assert::Fatal(std::ranges::find(EquippedArtifacts, artifact) != EquippedArtifacts.end() ||
                          std::ranges::find(UnequippedArtifacts, artifact) != UnequippedArtifacts.end(),
                      "artifact not found");
    }
    AvailableAP = 0;
    TotalAPEarned = 0;
    AP.clear();
    OreAP.clear();
    HighestLevelWon.reset();
    ChallengeLevelsDefeated.clear();
    EquippedArtifacts.clear();
    PadEquippedArtifacts();
    UnequippedArtifacts = keep;
    for (int i = 0; i < 3 && i < static_cast<int>(keep.size()); ++i) {
        const auto& artifact = keep[static_cast<std::size_t>(i)];
        const bool kindEquipped =
            std::ranges::any_of(EquippedArtifacts, [&](const auto& e) { return e->ID == artifact->ID; });
        if (!kindEquipped) {
            EquipArtifact(i, artifact);
        }
    }
    ActiveDigSiteOpt.reset();
    BattlesWon.clear();
    TotalBP = 0;
    // The clan war's rewards were claimed once for good, whatever the player does with their levels.
    HashSet<std::string> claims;
    for (const std::string& id : RewardsEarned) {
        if (id.starts_with(kClanWarClaimPrefix)) {
            claims.insert(id);
        }
    }
    RewardsEarned = std::move(claims);
    for (auto entry = Levels.begin(); entry != Levels.end(); ++entry) {
        KelvPlayerLevel& level = entry.value();
        level.TimesStarted = 0;
        level.TimesWon = 0;
        level.TimesWonPrirorToAscend = 0;
        level.TimesCannibalized = 0;
        level.TotalAPEarned = 0;
        level.TotalAPAdded = 0;
        level.APCannibalized = 0;
        level.FastestWinByAge.reset();
        level.FastestWinByTime.reset();
    }
    AvailableAP = (SAStartingAP + (extraStartingAP ? 1 : 0)) * 100.0;
}

void KelvPlayer::StartDig(KelvPlayerActiveDigSite digSite) {
    if (ActiveDigSiteOpt) {
        throw std::runtime_error("Already digging");
    }
    ActiveDigSiteOpt = std::move(digSite);
}

std::shared_ptr<KelvArtifact> KelvPlayer::ClaimDig() {
    if (!ActiveDigSiteOpt) {
        throw std::runtime_error("No dig");
    }
    if (!ActiveDigSiteOpt->IsComplete()) {
        throw std::runtime_error("Dig not complete");
    }
    std::vector<std::pair<KelvArtifactRarity, double>> weights(ActiveDigSiteOpt->Probabilities.begin(),
                                                               ActiveDigSiteOpt->Probabilities.end());
    // A dig that names no rarity at all, from a hand-made or damaged document, yields the least one rather than
    // drawing from nothing.
    KelvArtifactRarity rarity = KelvArtifactRarity::Poor;
    if (!weights.empty()) {
        RandomUtility::RandomizeOrder(weights);
        rarity = RandomUtility::WeightedRandom(weights, [](const auto& w) { return w.second; }).first;
    }
    ActiveDigSiteOpt.reset();
    return CreateAndGrantArtifact(rarity);
}

KelvPlayerActiveDigSite KelvPlayerActiveDigSite::Create(const std::string& location, const KelvSession& session,
                                                        Dictionary<KelvArtifactRarity, double> probabilities,
                                                        TimeSpan digDuration, double secondsBehind) {
    KelvPlayerActiveDigSite dig;
    dig.LocationAndLevel = session.GetLocationName(location) + " in " + session.Level().Name;
    dig.Probabilities = std::move(probabilities);
    dig.DigDuration = digDuration;
    dig.DigCompleteAt = IdleClock::UtcNowST().Add(digDuration);
    if (secondsBehind > 0) {
        dig.DigCompleteAt = dig.DigCompleteAt.Subtract(TimeSpan::FromSeconds(secondsBehind));
    }
    return dig;
}

bool KelvPlayerActiveDigSite::IsComplete() const {
    // Only the server's clock ends a dig, as it ends an artifact's cooldown: one set forward on the device does not.
    return IdleClock::ServerTimeKnown() && IdleClock::UtcNow() >= DigCompleteAt.Date();
}

TimeSpan KelvPlayerActiveDigSite::Remaining() const {
    return DigCompleteAt.Date() - IdleClock::UtcNow();
}

double KelvPlayerActiveDigSite::PercentComplete() const {
    const double total = DigDuration.TotalSeconds();
    return std::clamp(total <= 0 ? 1.0 : 1 - Remaining().TotalSeconds() / total, 0.0, 1.0);
}

std::string KelvPlayerActiveDigSite::ToString() const {
    std::vector<std::string> probabilities;
    for (const auto& [rarity, weight] : Probabilities) {
        probabilities.push_back(RarityName(rarity) + "=" + ZkUtility::FormatFloat(weight, 2));
    }
    return fmt::format("ActiveDig Loc={} Probs={} Dur={}h", LocationAndLevel,
                       SharedUtility::JoinStrings(probabilities, ","),
                       ZkUtility::FormatFloat(DigDuration.TotalHours(), 2));
}

}  // namespace quorvel
