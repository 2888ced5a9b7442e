#include "shared/idle/player/kelv_player.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/idle/core/idle_clock.hpp"

namespace quorvel {

KelvPlayer::KelvPlayer() : GetNowUtc(&IdleClock::UtcNow), GetNowUtcST(&IdleClock::UtcNowST) {}

std::unique_ptr<KelvPlayer> KelvPlayer::Create(std::optional<PlayerIDType> playerID) {
    std::unique_ptr<KelvPlayer> player(new KelvPlayer());
    player->PlayerID = playerID;
    player->CreatedDate = TimeZk::Now();
    player->EnableAllAutos(true);
    player->PadEquippedArtifacts();
    return player;
}

std::unique_ptr<KelvPlayer> KelvPlayer::CreateForDeserialization() {
    return std::unique_ptr<KelvPlayer>(new KelvPlayer());
}

double KelvPlayer::GetValueResource(KelvResourceType ore) const {
    const auto found = OreAP.find(ore);
    return found == OreAP.end() ? 0 : found->second.Value;
}

double KelvPlayer::AdWatchModifier() const {
    return AdWatch10() ? 0.3 : 0.2;
}

double KelvPlayer::GetClanRewardValue(ClanWarRewardType type) const {
    const auto found = ActiveClanRewards.find(type);
    return found == ActiveClanRewards.end() ? 0 : found->second.Value;
}

TimeSpan KelvPlayer::MaxIdleTime() const {
    return TimeSpan::FromMinutes(120 + GetAdvancementValue(KelvAPType::MaxIdleTimeIncreased) +
                                 GetArtifactValue(KelvArtifactID::MaxIdleTime));
}

int KelvPlayer::MaxLevelsAtOnce() const {
    const double value = GetAdvancementValue(KelvAPType::MultiLevel);
    return value == 0 ? 1 : TruncateToInt(value);
}

void KelvPlayer::AdvancementModifier(KelvAPType type, const ModifierAdd& add) const {
    if (const auto found = AP.find(type); found != AP.end()) {
        add("Advancement", found->second.Value);
    }
}

void KelvPlayer::ArtifactModifier(KelvArtifactID id, const ModifierAdd& add) const {
    for (const auto& artifact : EquippedArtifacts) {
        if (artifact->ID == id) {
            add(RarityName(artifact->Rarity) + " Artifact", artifact->Value());
        }
    }
}

void KelvPlayer::ClanRewardModifier(ClanWarRewardType type, const ModifierAdd& add) const {
    if (const auto found = ActiveClanRewards.find(type); found != ActiveClanRewards.end()) {
        add("Clan Reward", found->second.Value);
    }
}

void KelvPlayer::IdleTimeModifiers(const ModifierAdd& add) const {
    AdvancementModifier(KelvAPType::MaxIdleTimeIncreased, add);
    ArtifactModifier(KelvArtifactID::MaxIdleTime, add);
}

void KelvPlayer::APBoostModifiers(const ModifierAdd& add) const {
    AdvancementModifier(KelvAPType::APIncreased, add);
    ClanRewardModifier(ClanWarRewardType::APBoost, add);
    if (SAAdditionalAP > 0) {
        add("Super Ascend Reward", SAAdditionalAP * 0.25);
    }
}

void KelvPlayer::ArenaModifiers(const ModifierAdd& add) const {
    if (Arena20()) {
        add("Hardened Level Reward", 0.2);
    }
}

void KelvPlayer::BattleProtectionModifiers(const ModifierAdd& add) const {
    ClanRewardModifier(ClanWarRewardType::BattleProtection, add);
    if (BattleProtection10()) {
        add("Hardened Level Reward", 0.1);
    }
}

void KelvPlayer::SetReward(const std::string& id, bool on) {
    if (on) {
        RewardsEarned.insert(id);
    } else {
        RewardsEarned.erase(id);
    }
}

void KelvPlayer::EnableAllAutos(bool on) {
    for (bool* flag : {&AutoConquer, &AutoSmelt, &AutoSell, &AutoUpgradeMines, &AutoUpgradeArmyCamps, &AutoBuyTechs,
                       &AutoBuyFromMarket, &AutoBuyMercenaries, &AutoUpgradeHospitals, &AutoMortars, &AutoDig,
                       &AutoConquerAdvanced}) {
        *flag = on;
    }
}

void KelvPlayer::RecordLog(const std::string& message) {
    if (!Log) {
        Log.emplace();
    }
    const auto milliseconds = static_cast<long long>((TimeZk::UtcNow() - DateTime::UnixEpoch).TotalMilliseconds());
    Log->push_back(fmt::format("{}: {}", milliseconds, message));
    while (Log->size() > 50) {
        Log->erase(Log->begin());
    }
}

bool KelvPlayer::Tick() {
    while (static_cast<int>(EquippedArtifacts.size()) > MaxArtifacts()) {
        std::shared_ptr<KelvArtifact> last = EquippedArtifacts.back();
        EquippedArtifacts.pop_back();
        if (!last->IsPlaceholder()) {
            UnequippedArtifacts.push_back(std::move(last));
        }
    }
    bool changed = false;
    for (const auto& artifact : EquippedArtifacts) {
        changed |= artifact->Tick(*this);
    }
    for (const auto& artifact : UnequippedArtifacts) {
        changed |= artifact->Tick(*this);
    }
    // Compared in UTC, whatever clock the expiry was written in.
    const DateTime now = TimeZk::UtcNow();
    std::vector<ClanWarRewardType> expired;
    for (const auto& [type, reward] : ActiveClanRewards) {
        if (reward.ExpirationDate.ToUniversalTime() <= now) {
            expired.push_back(type);
        }
    }
    for (const ClanWarRewardType type : expired) {
        ActiveClanRewards.erase(type);
        changed = true;
    }
    return changed;
}

void KelvPlayer::TimeWarp(TimeSpan span) {
    if (ActiveDigSiteOpt) {
        ActiveDigSiteOpt->DigCompleteAt = ActiveDigSiteOpt->DigCompleteAt.Subtract(span);
    }
    for (const auto* list : {&EquippedArtifacts, &UnequippedArtifacts}) {
        for (const auto& artifact : *list) {
            if (artifact->CooldownFinishedOpt) {
                artifact->CooldownFinishedOpt = artifact->CooldownFinishedOpt->Subtract(span);
            }
            if (artifact->UpgradeFinishedOpt) {
                artifact->UpgradeFinishedOpt = artifact->UpgradeFinishedOpt->Subtract(span);
            }
        }
    }
}

std::string KelvPlayer::ToString() const {
    return fmt::format(
        "TotalAPEarned={} TotalSessionAge={} CreatedDate={} AvailableAP={} HighestLevelWon={} "
        "LastDailyBonus={}",
        SharedUtility::DoubleToString(TotalAPEarned), SharedUtility::DoubleToString(TotalSessionAge),
        quorvel::ToString(CreatedDate), SharedUtility::DoubleToString(AvailableAP),
        HighestLevelWon ? HighestLevelWon->ToString() : "", LastDailyBonus ? quorvel::ToString(*LastDailyBonus) : "");
}

}  // namespace quorvel
