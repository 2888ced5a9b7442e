#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/net/call.hpp"
#include "server/store/store.hpp"
#include "shared/foundation/core/bytes.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/time/date_time.hpp"
#include "shared/protocol/idle/kelv_battle.hpp"
#include "shared/protocol/idle/kelv_battle_attack.hpp"

namespace quorvel::server {

class ServerCore;

/// The levels that battles are fought on, one document each, as the server's file roots hold them.
struct KelvBattleLevel {
    std::string Name;
    Bytes Compressed;
    /// How many territories a player must own to have conquered the map.
    int Territories = 0;
};

/// Reads "Idle/BattleLevels/*.xml" below the roots, the first root that has a name winning, in the order of names.
std::vector<KelvBattleLevel> ReadKelvBattleLevels(const std::vector<std::filesystem::path>& roots);

/// Timed battles between Idle players, read and changed inside one transaction. What is to be pushed once the
/// change is committed goes into `after`.
class KelvBattles {
public:
    KelvBattles(ServerCore& core, Transaction& db, AfterCommitActions& after);

    /// "KelvBattle_" and the battle's ID: what a battle's players hear.
    static constexpr const char* kChannel = "KelvBattle_";

    /// The battle that is open for joining; one is made when none is and the server has battle levels.
    std::optional<int> Check(const std::vector<KelvBattleLevel>& levels);
    /// The open battle, without making one.
    std::optional<int> Open();
    void Join(PlayerIDType who, int battleID, const Bytes& playerCompressed);
    void Leave(PlayerIDType who, int battleID);
    KelvBattleWaitingForStartReturn Waiting(int battleID);
    void Update(PlayerIDType who, int battleID, const std::optional<Bytes>& update, const std::optional<Bytes>& session,
                bool needsRank);
    void Attack(PlayerIDType who, int battleID, KelvBattleAttack attack, PlayerIDType target);
    void AckAttack(PlayerIDType who, int battleID, const std::string& attackID);
    /// Starts, drops, finishes and pings what is due at `now`, and pushes again the attacks not yet confirmed.
    void Process(DateTime now);
    /// Whether a battle exists that a socket may follow.
    bool Exists(int battleID);

private:
    struct Stored {
        KelvBattle Battle;
        int Territories = 0;
        DateTime GatheringSince;
    };
    std::optional<Stored> Find(int battleID);
    Stored Get(int battleID);
    void Save(const Stored& stored);
    int Create(const KelvBattleLevel& level, DateTime now);
    void Start(Stored& stored, DateTime now);
    void RankIfConquered(Stored& stored, PlayerIDType who);
    void FinishIfOver(Stored& stored, DateTime now);
    void PushAttack(int battleID, std::int64_t attackID, PlayerIDType attacker, PlayerIDType target,
                    KelvBattleAttack attack);
    /// Tells every player of the battle of the sender's update and of the ranks, drops and end as they stand.
    void PushUpdated(const KelvBattle& battle, PlayerIDType sender, const std::optional<Bytes>& update,
                     std::optional<PlayerIDType> onlyTo = std::nullopt);

    ServerCore& _core;
    Transaction& _db;
    AfterCommitActions& _after;
};

/// Brings every battle up to date at `now`, as the server's timer does once a second.
void ProcessKelvBattles(ServerCore& core, DateTime now);

/// The messages of battles, their channel's rule and their timer.
void AddIdleBattleHandlers(ServerCore& core);

}  // namespace quorvel::server
