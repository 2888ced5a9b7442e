#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/core/bytes.hpp"
#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/time/date_time.hpp"
#include "shared/idle/battles/kelv_battle_session.hpp"
#include "shared/protocol/idle/kelv_battle.hpp"

namespace quorvel {

class KelvSession;

/// What the battle panel keeps of the exchange with the server and the other players: their progress as pushed, the
/// attacks on the local session, the target of the next attack and when the next progress update goes out. It draws
/// nothing; the panel tells the screen what changed through `Effects`.
class KelvBattleExchange {
public:
    /// What the exchange asks of the world around it.
    struct Effects {
        /// Sends the local player's progress: no contents for a keep-alive.
        std::function<void(const std::optional<Bytes>& update, bool needsRank, const std::string& logLine)> SendUpdate;
        std::function<void(const std::string& attackID)> AckAttack;
        /// An attack hit `to`; it is shown once per attack ID.
        std::function<void(const std::string& attackID, PlayerIDType from, PlayerIDType to)> AttackShown;
        /// The local session lost that many territories, none perhaps, to an attack by `from`.
        std::function<void(KelvBattleAttack attack, PlayerIDType from, int taken)> AttackEnforced;
        std::function<void(const std::string& line)> Log;
        /// A uniform number in [0, 2147483647), for the random tie-breaks.
        std::function<int()> Random;
    };

    /// `battle` and `session` outlive the exchange; `me` is the signed-in player, who is one of the battle's.
    KelvBattleExchange(KelvBattle& battle, PlayerIDType me, KelvSession& session, const KelvPlayer& player,
                       std::optional<ClanIDType> myClan, Effects effects);

    KelvBattle& Battle() const { return _battle; }
    KelvBattlePlayer& Me() const;

    // Pushes. A push that does not fit this battle is logged and changes nothing.
    /// Another player's progress, the ranks, the drops and the end as the server has them.
    void Updated(int battleID, PlayerIDType from, const std::optional<Bytes>& update,
                 const std::optional<Dictionary<PlayerIDType, int>>& finalRanks,
                 const std::optional<HashSet<PlayerIDType>>& disconnected, const std::optional<DateTime>& battleEnd);
    /// An attack on the local player.
    void Attacked(int battleID, const std::string& attackID, PlayerIDType from, KelvBattleAttack attack,
                  DateTime utcNow, DateTime serverNow);

    // Targets.
    void SetMode(KelvBattleTargetMode mode);
    KelvBattleTargetMode Mode() const { return _mode; }
    /// The player whom the next attack hits, or none when nobody else still plays.
    std::optional<PlayerIDType> SelectedTarget();
    void RefreshSelectedTarget();
    /// New tie-breaks for every player.
    void ReRandomize();
    int RandomSort(PlayerIDType player) const;
    /// The players in the order the panel lists them: the ranked by rank, then by territories, armies and chance.
    std::vector<PlayerIDType> DisplayOrder() const;

    // Progress updates, on the device's clock.
    void NotifyDirty(DateTime utcNow, DateTime serverNow);
    void UpdateTick(DateTime utcNow, DateTime serverNow);
    void SendUpdate(bool nullUpdate, DateTime utcNow, DateTime serverNow,
                    const std::optional<std::string>& attackID = std::nullopt,
                    const std::optional<PlayerIDType>& attackedBy = std::nullopt);
    std::optional<DateTime> ScheduledUpdate() const { return _scheduledUpdateForUtc; }

    static std::string ModeDesc(KelvBattleTargetMode mode);

private:
    bool Before(PlayerIDType a, PlayerIDType b) const;
    void PlayAttackAnimation(const std::string& attackID, PlayerIDType from, PlayerIDType to);

    KelvBattle& _battle;
    PlayerIDType _me;
    KelvSession& _session;
    const KelvPlayer& _player;
    std::optional<ClanIDType> _myClan;
    Effects _effects;
    KelvBattleTargetMode _mode = KelvBattleTargetMode::MostTerritories;
    std::optional<PlayerIDType> _selectedTarget;
    Dictionary<PlayerIDType, int> _randomSort;
    HashSet<std::string> _attacksAgainstOthersProcessed;
    HashSet<std::string> _attacksAgainstUsProcessed;
    std::optional<DateTime> _lastSentUpdateUtc;
    std::optional<DateTime> _scheduledUpdateForUtc;
};

}  // namespace quorvel
