#include "shared/idle/battles/kelv_battle_exchange.hpp"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include <fmt/format.h>

#include "shared/foundation/collections/joins.hpp"
#include "shared/foundation/errors/exception_report.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/session/kelv_session_player.hpp"
#include "shared/model/map/map_details.hpp"

namespace quorvel {
namespace {

/// Updates go on this long after the end, so that the last ranks reach everybody.
constexpr double kUpdatesAfterEndMinutes = 10;

bool KnownAttack(KelvBattleAttack attack) {
    const auto value = static_cast<int>(attack);
    return value >= 1 && value <= 9;
}

}  // namespace

KelvBattleExchange::KelvBattleExchange(KelvBattle& battle, PlayerIDType me, KelvSession& session,
                                       const KelvPlayer& player, std::optional<ClanIDType> myClan, Effects effects)
    : _battle(battle), _me(me), _session(session), _player(player), _myClan(myClan), _effects(std::move(effects)) {
    for (const auto& [id, entry] : _battle.Players) {
        _randomSort[id] = _effects.Random();
    }
    _mode = KelvBattleAttackData::RandomTargetMode(_battle.CanTargetFewestUnconqueredArmies);
    RefreshSelectedTarget();
}

KelvBattlePlayer& KelvBattleExchange::Me() const {
    auto found = _battle.Players.find(_me);
    if (found == _battle.Players.end()) {
        throw std::logic_error("The signed-in player is not in the battle");
    }
    return found.value();
}

std::string KelvBattleExchange::ModeDesc(KelvBattleTargetMode mode) {
    switch (mode) {
        case KelvBattleTargetMode::MostTerritories: return "Player with most territories";
        case KelvBattleTargetMode::MostArmiesPerSec: return "Player with most armies/sec";
        case KelvBattleTargetMode::FewestUnconqueredArmies: return "Player with fewest unconquered armies";
        case KelvBattleTargetMode::Random: return "Random";
        case KelvBattleTargetMode::Clanmates: return "Clanmates";
    }
    throw std::invalid_argument("ModeDesc");
}

void KelvBattleExchange::Updated(int battleID, PlayerIDType from, const std::optional<Bytes>& update,
                                 const std::optional<Dictionary<PlayerIDType, int>>& finalRanks,
                                 const std::optional<HashSet<PlayerIDType>>& disconnected,
                                 const std::optional<DateTime>& battleEnd) {
    std::string ranksText;
    if (finalRanks) {
        for (const auto& [id, rank] : *finalRanks) {
            ranksText += fmt::format("{}{}={}", ranksText.empty() ? "" : ",", id.GetValue(), rank);
        }
    }
    _effects.Log(fmt::format("BattleUpdated {} from={} update={} finalRanks={} disc={} end={}", battleID,
                             from.GetValue(), update ? std::to_string(update->size()) : "null", ranksText,
                             disconnected ? SharedUtility::JoinToStrings(*disconnected, ",") : "",
                             battleEnd ? std::to_string(battleEnd->Ticks()) : ""));
    if (battleID != _battle.ID) {
        _effects.Log("Ignoring since wrong battle ID");
        return;
    }
    auto sender = _battle.Players.find(from);
    if (sender == _battle.Players.end()) {
        _effects.Log("Ignoring since player is not in this battle");
        return;
    }
    _battle.EndDate = battleEnd;

    if (update && from != _me) {
        // Another device's bytes: one that cannot be read loses its own contents, not the ranks and drops beside it.
        std::optional<KelvBattleUpdateContents> contents;
        try {
            contents = KelvBattleUpdateContents::Deserialize(*update);
        } catch (const std::exception& error) {
            _effects.Log("Skipping an unreadable update: " + SharedUtility::FormatException(error));
        }
        if (contents) {
            KelvBattlePlayer& player = sender.value();
            player.ArmiesPerSec = contents->ArmiesPerSecond;
            player.TerritoriesOwned = contents->TerritoriesOwned;
            // Those who report nothing come last for the fewest unconquered armies.
            player.UnconqueredArmies =
                contents->UnconqueredArmies == 0 ? std::numeric_limits<double>::max() : contents->UnconqueredArmies;
            _effects.Log(fmt::format("Update aps={} terrs={} atk={} atkp={}", contents->ArmiesPerSecond,
                                     contents->TerritoriesOwned.size(), contents->AttackIDOpt.value_or(""),
                                     contents->AttackedBy ? std::to_string(contents->AttackedBy->GetValue()) : ""));
            if (contents->AttackIDOpt) {
                // The attacker must be another player of this battle, or there is nothing to draw.
                const std::optional<PlayerIDType> by = contents->AttackedBy;
                if (by && *by != from && _battle.Players.contains(*by)) {
                    PlayAttackAnimation(*contents->AttackIDOpt, *by, from);
                } else {
                    _effects.Log("Not showing an attack whose attacker is missing or unknown");
                }
            }
        }
    }
    if (disconnected) {
        for (const PlayerIDType id : *disconnected) {
            if (auto found = _battle.Players.find(id); found != _battle.Players.end()) {
                found.value().Disconnected = true;
            }
        }
    }
    if (finalRanks) {
        for (const auto& [id, rank] : *finalRanks) {
            if (auto found = _battle.Players.find(id); found != _battle.Players.end() && rank >= 1) {
                found.value().FinalRank = rank;
            }
        }
    }
}

void KelvBattleExchange::PlayAttackAnimation(const std::string& attackID, PlayerIDType from, PlayerIDType to) {
    if (!_attacksAgainstOthersProcessed.insert(attackID).second) {
        return;
    }
    auto victim = _battle.Players.find(to);
    auto attacker = _battle.Players.find(from);
    if (victim == _battle.Players.end() || attacker == _battle.Players.end() || from == to) {
        return;
    }
    ++victim.value().TimesWasAttacked;
    ++attacker.value().TimesAttackedAnotherPlayer;
    attacker.value().LastAttacked = to;
    if (_effects.AttackShown) {
        _effects.AttackShown(attackID, from, to);
    }
}

void KelvBattleExchange::Attacked(int battleID, const std::string& attackID, PlayerIDType from, KelvBattleAttack attack,
                                  DateTime utcNow, DateTime serverNow) {
    // Only an attack of this battle, by another of its players, of a kind that exists, is acknowledged or enforced.
    if (battleID != _battle.ID) {
        _effects.Log("Ignoring an attack since wrong battle ID");
        return;
    }
    if (from == _me || !_battle.Players.contains(from)) {
        _effects.Log("Ignoring an attack by a player who is not in this battle");
        return;
    }
    if (!KnownAttack(attack)) {
        _effects.Log(fmt::format("Ignoring an attack of kind {}", static_cast<int>(attack)));
        return;
    }
    const KelvSessionPlayer& sp = _session.SP();
    if (!_attacksAgainstUsProcessed.contains(attackID) && Me().Active() && sp.PercentOfTerritoriesCaptured() < 1) {
        _attacksAgainstUsProcessed.insert(attackID);
        const int taken = KelvBattleSession::EnforceAttack(_session, _battle, attack, _player);
        if (_effects.AttackEnforced) {
            _effects.AttackEnforced(attack, from, taken);
        }
        PlayAttackAnimation(attackID, from, _me);
    }
    _effects.AckAttack(attackID);
    SendUpdate(false, utcNow, serverNow, attackID, from);
}

// Targets.

void KelvBattleExchange::SetMode(KelvBattleTargetMode mode) {
    _mode = mode;
    RefreshSelectedTarget();
}

int KelvBattleExchange::RandomSort(PlayerIDType player) const {
    const auto found = _randomSort.find(player);
    return found == _randomSort.end() ? 0 : found->second;
}

void KelvBattleExchange::ReRandomize() {
    for (auto it = _randomSort.begin(); it != _randomSort.end(); ++it) {
        it.value() = _effects.Random();
    }
}

bool KelvBattleExchange::Before(PlayerIDType a, PlayerIDType b) const {
    const KelvBattlePlayer& x = _battle.Players.at(a);
    const KelvBattlePlayer& y = _battle.Players.at(b);
    const auto byArmies = [&] {
        if (x.ArmiesPerSec != y.ArmiesPerSec) {
            return x.ArmiesPerSec > y.ArmiesPerSec;
        }
        return RandomSort(a) < RandomSort(b);
    };
    switch (_mode) {
        case KelvBattleTargetMode::MostTerritories:
            if (x.NumTerritoriesOwned() != y.NumTerritoriesOwned()) {
                return x.NumTerritoriesOwned() > y.NumTerritoriesOwned();
            }
            return byArmies();
        case KelvBattleTargetMode::MostArmiesPerSec: return byArmies();
        case KelvBattleTargetMode::FewestUnconqueredArmies:
            if (x.UnconqueredArmies != y.UnconqueredArmies) {
                return x.UnconqueredArmies < y.UnconqueredArmies;
            }
            return RandomSort(a) < RandomSort(b);
        case KelvBattleTargetMode::Random: return RandomSort(a) < RandomSort(b);
        case KelvBattleTargetMode::Clanmates: {
            const auto mate = [&](const KelvBattlePlayer& p) {
                return _myClan && p.PlayerInfo.ClanOpt && p.PlayerInfo.ClanOpt->ClanID == *_myClan;
            };
            if (mate(x) != mate(y)) {
                return mate(x);
            }
            return RandomSort(a) < RandomSort(b);
        }
    }
    throw std::invalid_argument("target mode");
}

void KelvBattleExchange::RefreshSelectedTarget() {
    std::vector<PlayerIDType> candidates;
    for (const auto& [id, player] : _battle.Players) {
        if (player.Active() && id != _me) {
            candidates.push_back(id);
        }
    }
    std::ranges::stable_sort(candidates, [&](PlayerIDType a, PlayerIDType b) { return Before(a, b); });
    _selectedTarget = candidates.empty() ? std::nullopt : std::optional(candidates.front());
}

std::optional<PlayerIDType> KelvBattleExchange::SelectedTarget() {
    if (!_selectedTarget || !_battle.Players.at(*_selectedTarget).Active()) {
        RefreshSelectedTarget();
    }
    return _selectedTarget;
}

std::vector<PlayerIDType> KelvBattleExchange::DisplayOrder() const {
    std::vector<PlayerIDType> order;
    for (const auto& [id, player] : _battle.Players) {
        order.push_back(id);
    }
    std::ranges::stable_sort(order, [&](PlayerIDType a, PlayerIDType b) {
        const KelvBattlePlayer& x = _battle.Players.at(a);
        const KelvBattlePlayer& y = _battle.Players.at(b);
        if (x.FinalRank.has_value() != y.FinalRank.has_value()) {
            return x.FinalRank.has_value();
        }
        if (x.FinalRank) {
            return *x.FinalRank < *y.FinalRank;
        }
        if (x.NumTerritoriesOwned() != y.NumTerritoriesOwned()) {
            return x.NumTerritoriesOwned() > y.NumTerritoriesOwned();
        }
        if (x.ArmiesPerSec != y.ArmiesPerSec) {
            return x.ArmiesPerSec > y.ArmiesPerSec;
        }
        return RandomSort(a) < RandomSort(b);
    });
    return order;
}

// Progress updates.

void KelvBattleExchange::NotifyDirty(DateTime utcNow, DateTime serverNow) {
    const TimeSpan spacing = TimeSpan::FromMilliseconds(_battle.UpdateFrequencyMS);
    if (_lastSentUpdateUtc && utcNow - *_lastSentUpdateUtc < spacing) {
        if (!_scheduledUpdateForUtc) {
            _scheduledUpdateForUtc = utcNow + spacing;
        }
        return;
    }
    SendUpdate(false, utcNow, serverNow);
}

void KelvBattleExchange::UpdateTick(DateTime utcNow, DateTime serverNow) {
    if (_scheduledUpdateForUtc) {
        if (utcNow >= *_scheduledUpdateForUtc) {
            SendUpdate(false, utcNow, serverNow);
        }
        return;
    }
    if (!_lastSentUpdateUtc || utcNow - *_lastSentUpdateUtc >= TimeSpan::FromMilliseconds(_battle.CheckinFrequencyMS)) {
        SendUpdate(true, utcNow, serverNow);
    }
}

void KelvBattleExchange::SendUpdate(bool nullUpdate, DateTime utcNow, DateTime serverNow,
                                    const std::optional<std::string>& attackID,
                                    const std::optional<PlayerIDType>& attackedBy) {
    if (_battle.Finished(serverNow)) {
        const std::optional<DateTime> over = _battle.FinishedOn ? _battle.FinishedOn : _battle.EndDate;
        if (over && serverNow - *over > TimeSpan::FromMinutes(kUpdatesAfterEndMinutes)) {
            return;
        }
    }
    _lastSentUpdateUtc = utcNow;
    _scheduledUpdateForUtc.reset();
    const KelvSessionPlayer& sp = _session.SP();
    std::optional<Bytes> update;
    if (!nullUpdate) {
        double unconquered = 0;
        for (const auto& [id, territory] : _session.Map().Territories) {
            if (!sp.TerritoriesOwned().contains(id)) {
                unconquered += _session.ActualTerritoryCost(id);
            }
        }
        update = KelvBattleUpdateContents{.ArmiesPerSecond = sp.Stats.ArmiesPerSecond,
                                          .TerritoriesOwned = sp.TerritoriesOwned(),
                                          .UnconqueredArmies = unconquered,
                                          .AttackIDOpt = attackID,
                                          .AttackedBy = attackedBy}
                     .Serialize();
    }
    const bool needsRank = Me().Active() && sp.TerritoriesOwned().size() >= _session.Map().Territories.size();
    _effects.SendUpdate(update, needsRank,
                        fmt::format("Sending battle update.  nullUpdate={} attackID={} needsRank={}", nullUpdate,
                                    attackID.value_or(""), needsRank));
}

}  // namespace quorvel
