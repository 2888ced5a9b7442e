#include "server/idle/battles/kelv_battles.hpp"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include <fmt/format.h>

#include "server/accounts/accounts.hpp"
#include "server/accounts/player_records.hpp"
#include "server/idle/kelv_saves.hpp"
#include "server/net/server_core.hpp"
#include "server/store/stored_records.hpp"
#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/codecs/compression_utility.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/idle/levels/kelv_level.hpp"
#include "shared/idle/saves/kelv_level_xml.hpp"
#include "shared/model/game/game_color.hpp"
#include "shared/protocol/requests/pushed_messages.hpp"

namespace quorvel::server {
namespace {

/// Far more than any update of a battle needs, so that one player cannot fill the server's disk.
constexpr std::size_t kLargestUpdate = 256U << 10U;
/// How often the players of a running battle are pinged.
constexpr TimeSpan kPingEvery = TimeSpan::FromSeconds(30);

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

bool ValidAttack(KelvBattleAttack attack) {
    const auto value = static_cast<int>(attack);
    return value >= 1 && value <= 9;
}

KelvBattlePlayer& PlayerOf(KelvBattle& battle, PlayerIDType who) {
    auto found = battle.Players.find(who);
    Require(found != battle.Players.end(), ErrorTypes::KelvBattleKeyNotFound);
    return found.value();
}

}  // namespace

std::vector<KelvBattleLevel> ReadKelvBattleLevels(const std::vector<std::filesystem::path>& roots) {
    std::map<std::string, std::filesystem::path> files;
    for (const std::filesystem::path& root : roots) {
        const std::filesystem::path folder = root / "Idle" / "BattleLevels";
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
            if (entry.path().extension() == ".xml") {
                files.emplace(entry.path().filename().string(), entry.path());
            }
        }
    }
    std::vector<KelvBattleLevel> levels;
    for (const auto& [name, file] : files) {
        const std::string text = ReadFile(file);
        const auto level = KelvLevelSerialization::Deserialize(text);
        levels.push_back({.Name = name,
                          .Compressed = CompressionUtility::CompressString(text),
                          .Territories = static_cast<int>(level->TerritoryOrder.size())});
    }
    return levels;
}

KelvBattles::KelvBattles(ServerCore& core, Transaction& db, AfterCommitActions& after)
    : _core(core), _db(db), _after(after) {}

std::optional<KelvBattles::Stored> KelvBattles::Find(int battleID) {
    Rows rows = _db.Query("SELECT record, territories, gathering_since, version FROM kelv_battles WHERE id = ?",
                          {std::int64_t{battleID}});
    if (!rows.executeStep()) {
        return std::nullopt;
    }
    return Stored{.Battle = FromStored<KelvBattle>(_db, rows.getColumn(0).getSpan(), rows.getColumn(3)),
                  .Territories = rows.getColumn(1).getInt(),
                  .GatheringSince = DateTime(rows.getColumn(2).getInt64(), DateTimeKind::Utc)};
}

KelvBattles::Stored KelvBattles::Get(int battleID) {
    std::optional<Stored> stored = Find(battleID);
    Require(stored.has_value(), ErrorTypes::KelvBattleKeyNotFound);
    return std::move(*stored);
}

void KelvBattles::Save(const Stored& stored) {
    const KelvBattle& battle = stored.Battle;
    const StoredRecord record = server::Stored(_db, battle);
    _db.Execute("UPDATE kelv_battles SET record = ?, finished = ?, version = ? WHERE id = ?",
                {record.Record, battle.FinishedOn ? SqlValue(battle.FinishedOn->Ticks()) : SqlValue(nullptr),
                 record.Version, std::int64_t{battle.ID}});
}

bool KelvBattles::Exists(int battleID) {
    return _db.Query("SELECT 1 FROM kelv_battles WHERE id = ?", {std::int64_t{battleID}}).executeStep();
}

std::optional<int> KelvBattles::Open() {
    // A battle gathers until it has a start date; only then does it carry one.
    Rows rows = _db.Query("SELECT id, record, version FROM kelv_battles WHERE finished IS NULL ORDER BY id");
    while (rows.executeStep()) {
        const KelvBattle battle = FromStored<KelvBattle>(_db, rows.getColumn(1).getSpan(), rows.getColumn(2));
        if (!battle.StartDate) {
            return rows.getColumn(0).getInt();
        }
    }
    return std::nullopt;
}

std::optional<int> KelvBattles::Check(const std::vector<KelvBattleLevel>& levels) {
    if (const std::optional<int> open = Open()) {
        return open;
    }
    if (levels.empty()) {
        return std::nullopt;
    }
    // The levels take turns.
    Rows count = _db.Query("SELECT COUNT(*) FROM kelv_battles");
    count.executeStep();
    const auto index = static_cast<std::size_t>(count.getColumn(0).getInt64()) % levels.size();
    return Create(levels[index], TimeZk::UtcNow());
}

int KelvBattles::Create(const KelvBattleLevel& level, DateTime now) {
    const ServerOptions::IdleBattleRules& rules = _core.Options.IdleBattles;
    KelvBattle battle{.ActionFrequencyMS = rules.ActionFrequencyMS,
                      .AttackIntercept = rules.AttackIntercept,
                      .AttackMaximum = rules.AttackMaximum,
                      .AttackMinimum = rules.AttackMinimum,
                      .AttackSlope = rules.AttackSlope,
                      .CanTargetFewestUnconqueredArmies = rules.CanTargetFewestUnconqueredArmies,
                      .CheckinFrequencyMS = rules.CheckinFrequencyMS,
                      .CreatedDate = now,
                      .DesiredGameLengthInMinutes = rules.GameLengthMinutes,
                      .DesiredPlayers = std::max(2, rules.DesiredPlayers),
                      .DesiredSimLengthInDays = rules.SimLengthDays,
                      .LevelCompressed = level.Compressed,
                      .UpdateFrequencyMS = rules.UpdateFrequencyMS};
    const StoredRecord record = server::Stored(_db, battle);
    _db.Execute("INSERT INTO kelv_battles (record, territories, gathering_since, version) VALUES (?, ?, ?, ?)",
                {record.Record, std::int64_t{level.Territories}, now.Ticks(), record.Version});
    battle.ID = static_cast<int>(_db.LastInsertRowID());
    Save({.Battle = battle, .Territories = level.Territories, .GatheringSince = now});
    _core.Log("Idle battle {} gathers on {}", battle.ID, level.Name);
    return battle.ID;
}

void KelvBattles::Join(PlayerIDType who, int battleID, const Bytes& playerCompressed) {
    Require(!playerCompressed.empty() && playerCompressed.size() <= kLargestKelvPlayer,
            ErrorTypes::ServerKelvPlayerKeyNotFound);
    Stored stored = Get(battleID);
    KelvBattle& battle = stored.Battle;
    Require(!battle.Players.contains(who), ErrorTypes::AlreadyInBattle);
    Require(!battle.StartDate && !battle.FinishedOn, ErrorTypes::BattleFull);
    Require(static_cast<int>(battle.Players.size()) < battle.DesiredPlayers, ErrorTypes::BattleFull);
    // A player fights one battle at a time.
    Rows elsewhere = _db.Query(
        "SELECT 1 FROM kelv_battle_players p JOIN kelv_battles b ON b.id = p.battle "
        "WHERE p.account = ? AND b.finished IS NULL AND b.id <> ?",
        {Id(who), std::int64_t{battleID}});
    Require(!elsewhere.executeStep(), ErrorTypes::AlreadyInBattle);

    const DateTime now = TimeZk::UtcNow();
    KelvBattlePlayer player{.BattleID = battleID, .Created = now, .LastHeardFrom = now, .PlayerID = who};
    player.PlayerInfo = Info2Of(Accounts(_db).Get(who));
    // Each player of a battle paints the map in a colour of their own.
    HashSet<int> taken;
    for (const auto& [id, other] : battle.Players) {
        if (other.PlayerInfo.ColorOpt) {
            taken.insert(other.PlayerInfo.ColorOpt->Index);
        }
    }
    for (int index = 0; index < GameColor::NumberOfBaseColors; ++index) {
        if (!taken.contains(index)) {
            player.PlayerInfo.ColorOpt = GameColor::FromIndex(index);
            break;
        }
    }
    battle.Players[who] = player;
    _db.Execute("INSERT INTO kelv_battle_players (battle, account, player, territories) VALUES (?, ?, ?, 0)",
                {std::int64_t{battleID}, Id(who), playerCompressed});
    if (static_cast<int>(battle.Players.size()) >= battle.DesiredPlayers) {
        Start(stored, now);
    }
    Save(stored);
}

void KelvBattles::Start(Stored& stored, DateTime now) {
    const ServerOptions::IdleBattleRules& rules = _core.Options.IdleBattles;
    KelvBattle& battle = stored.Battle;
    battle.StartDate = now + TimeSpan::FromSeconds(static_cast<double>(rules.Countdown.count()));
    battle.EndDate = *battle.StartDate + battle.DesiredGameLength();
    for (auto it = battle.Players.begin(); it != battle.Players.end(); ++it) {
        // The countdown is not silence.
        it.value().LastHeardFrom = *battle.StartDate;
    }
    _core.Log("Idle battle {} starts with {} players", battle.ID, battle.Players.size());
}

void KelvBattles::Leave(PlayerIDType who, int battleID) {
    Stored stored = Get(battleID);
    KelvBattle& battle = stored.Battle;
    KelvBattlePlayer& player = PlayerOf(battle, who);
    if (!battle.StartDate) {
        battle.Players.erase(who);
        _db.Execute("DELETE FROM kelv_battle_players WHERE battle = ? AND account = ?",
                    {std::int64_t{battleID}, Id(who)});
        Save(stored);
        return;
    }
    if (!player.Active()) {
        return;
    }
    player.Disconnected = true;
    const DateTime now = TimeZk::UtcNow();
    FinishIfOver(stored, now);
    Save(stored);
    PushUpdated(battle, who, std::nullopt);
}

KelvBattleWaitingForStartReturn KelvBattles::Waiting(int battleID) {
    return {.Battle = Get(battleID).Battle, .ServerTime = TimeZk::UtcNow()};
}

void KelvBattles::Update(PlayerIDType who, int battleID, const std::optional<Bytes>& update,
                         const std::optional<Bytes>& session, bool needsRank) {
    std::optional<Stored> found = Find(battleID);
    if (!found) {
        return;
    }
    Stored& stored = *found;
    KelvBattle& battle = stored.Battle;
    auto entry = battle.Players.find(who);
    const DateTime now = TimeZk::UtcNow();
    if (entry == battle.Players.end()) {
        return;
    }
    // Updates go on for a while after the end, and count no more. A device that was away when the end was pushed
    // learns of it from the answer to its next one.
    if (battle.FinishedOn || (battle.Started(now) && !battle.Active(now))) {
        PushUpdated(battle, who, std::nullopt, who);
        return;
    }
    if (!battle.Active(now) || !entry->second.Active()) {
        return;
    }
    KelvBattlePlayer& player = entry.value();
    player.LastHeardFrom = now;
    if (session && session->size() <= kLargestKelvSession) {
        _db.Execute("UPDATE kelv_battle_players SET session = ? WHERE battle = ? AND account = ?",
                    {*session, std::int64_t{battleID}, Id(who)});
    }
    std::optional<Bytes> told;
    if (update && update->size() <= kLargestUpdate) {
        // What the others are told must be an update that they can read.
        std::optional<KelvBattleUpdateContents> read;
        try {
            read = KelvBattleUpdateContents::Deserialize(*update);
        } catch (const FormatError&) {
        } catch (const EndOfDataException&) {
        }
        if (!read) {
            _core.Log("Idle battle {}: an update of player {} could not be read", battleID, who.GetValue());
        } else {
            const KelvBattleUpdateContents& contents = *read;
            _db.Execute("UPDATE kelv_battle_players SET territories = ? WHERE battle = ? AND account = ?",
                        {static_cast<std::int64_t>(contents.TerritoriesOwned.size()), std::int64_t{battleID}, Id(who)});
            if (contents.AttackIDOpt) {
                _db.Execute(
                    "UPDATE kelv_battle_attacks SET acknowledged = ? WHERE battle = ? AND target = ? AND "
                    "CAST(id AS TEXT) = ? AND acknowledged IS NULL",
                    {now.Ticks(), std::int64_t{battleID}, Id(who), *contents.AttackIDOpt});
            }
            told = update;
        }
    }
    if (needsRank) {
        RankIfConquered(stored, who);
    }
    FinishIfOver(stored, now);
    Save(stored);
    if (told || needsRank) {
        PushUpdated(battle, who, told);
    }
}

void KelvBattles::RankIfConquered(Stored& stored, PlayerIDType who) {
    KelvBattle& battle = stored.Battle;
    KelvBattlePlayer& player = PlayerOf(battle, who);
    Rows rows = _db.Query("SELECT territories FROM kelv_battle_players WHERE battle = ? AND account = ?",
                          {std::int64_t{battle.ID}, Id(who)});
    // A rank is earned by the whole map, as the player's last readable update showed it.
    if (!rows.executeStep() || rows.getColumn(0).getInt() < stored.Territories || !player.Active()) {
        return;
    }
    int ranked = 0;
    for (const auto& [id, other] : battle.Players) {
        ranked += other.FinalRank ? 1 : 0;
    }
    player.FinalRank = ranked + 1;
}

void KelvBattles::FinishIfOver(Stored& stored, DateTime now) {
    KelvBattle& battle = stored.Battle;
    if (battle.FinishedOn || !battle.StartDate) {
        return;
    }
    const bool anyActive = std::ranges::any_of(battle.Players, [](const auto& entry) { return entry.second.Active(); });
    if (anyActive && !(battle.EndDate && now > *battle.EndDate)) {
        return;
    }
    // The time is up: those still playing are ranked after those who conquered the map, by the territories they
    // hold, the earlier joiner first on a tie.
    std::vector<std::pair<PlayerIDType, int>> remaining;
    Rows rows =
        _db.Query("SELECT account, territories FROM kelv_battle_players WHERE battle = ?", {std::int64_t{battle.ID}});
    std::map<std::int64_t, int> territories;
    while (rows.executeStep()) {
        territories[rows.getColumn(0).getInt64()] = rows.getColumn(1).getInt();
    }
    int ranked = 0;
    for (const auto& [id, player] : battle.Players) {
        if (player.FinalRank) {
            ++ranked;
        } else if (player.Active()) {
            remaining.emplace_back(id, territories[Id(id)]);
        }
    }
    std::ranges::stable_sort(remaining, [](const auto& a, const auto& b) { return a.second > b.second; });
    for (const auto& [id, count] : remaining) {
        battle.Players.find(id).value().FinalRank = ++ranked;
    }
    battle.FinishedOn = now;
    _core.Log("Idle battle {} is over", battle.ID);
}

void KelvBattles::Attack(PlayerIDType who, int battleID, KelvBattleAttack attack, PlayerIDType target) {
    std::optional<Stored> found = Find(battleID);
    const DateTime now = TimeZk::UtcNow();
    if (!found || !ValidAttack(attack) || who == target || !found->Battle.Active(now)) {
        return;
    }
    const KelvBattle& battle = found->Battle;
    const auto attacker = battle.Players.find(who);
    const auto victim = battle.Players.find(target);
    if (attacker == battle.Players.end() || victim == battle.Players.end() || !attacker->second.Active() ||
        !victim->second.Active()) {
        return;
    }
    _db.Execute(
        "INSERT INTO kelv_battle_attacks (battle, attacker, target, kind, created, pushed) VALUES (?, ?, ?, ?, ?, ?)",
        {std::int64_t{battleID}, Id(who), Id(target), std::int64_t{static_cast<int>(attack)}, now.Ticks(),
         now.Ticks()});
    PushAttack(battleID, _db.LastInsertRowID(), who, target, attack);
}

void KelvBattles::PushAttack(int battleID, std::int64_t attackID, PlayerIDType attacker, PlayerIDType target,
                             KelvBattleAttack attack) {
    // Only the victim enforces an attack; the others learn of it from the victim's next update.
    _after.push_back(
        [&core = _core, target,
         frame = Message::HandleKelvBattleAttacked.Frame(battleID, std::to_string(attackID), attacker, attack)] {
            core.Sockets.PushToPlayer(target, frame);
        });
}

void KelvBattles::AckAttack(PlayerIDType who, int battleID, const std::string& attackID) {
    Rows rows = _db.Query("SELECT 1 FROM kelv_battle_attacks WHERE battle = ? AND target = ? AND CAST(id AS TEXT) = ?",
                          {std::int64_t{battleID}, Id(who), attackID});
    Require(rows.executeStep(), ErrorTypes::ServerKelvBattleAttackKeyNotFound);
    // A repeat after a lost reply changes nothing.
    _db.Execute(
        "UPDATE kelv_battle_attacks SET acknowledged = ? WHERE battle = ? AND CAST(id AS TEXT) = ? AND "
        "acknowledged IS NULL",
        {TimeZk::UtcNow().Ticks(), std::int64_t{battleID}, attackID});
}

void KelvBattles::PushUpdated(const KelvBattle& battle, PlayerIDType sender, const std::optional<Bytes>& update,
                              std::optional<PlayerIDType> onlyTo) {
    Dictionary<PlayerIDType, int> ranks;
    HashSet<PlayerIDType> disconnected;
    for (const auto& [id, player] : battle.Players) {
        if (player.FinalRank) {
            ranks[id] = *player.FinalRank;
        }
        if (player.Disconnected) {
            disconnected.insert(id);
        }
    }
    _after.push_back([&core = _core, channel = fmt::format("{}{}", kChannel, battle.ID), onlyTo,
                      frame = Message::HandleKelvBattleUpdated.Frame(battle.ID, sender, update, std::optional(ranks),
                                                                     std::optional(disconnected), battle.EndDate)] {
        if (onlyTo) {
            core.Sockets.PushToPlayer(*onlyTo, frame);
        } else {
            core.Sockets.Push(channel, frame);
        }
    });
}

void KelvBattles::Process(DateTime now) {
    const ServerOptions::IdleBattleRules& rules = _core.Options.IdleBattles;
    std::vector<int> running;
    Rows rows = _db.Query("SELECT id FROM kelv_battles WHERE finished IS NULL ORDER BY id");
    while (rows.executeStep()) {
        running.push_back(rows.getColumn(0).getInt());
    }
    for (const int id : running) {
        Stored stored = Get(id);
        KelvBattle& battle = stored.Battle;
        if (!battle.StartDate) {
            if (now - stored.GatheringSince < TimeSpan::FromSeconds(static_cast<double>(rules.GatherFor.count()))) {
                continue;
            }
            if (battle.Players.size() >= 2) {
                Start(stored, now);
                Save(stored);
            } else {
                // Too few came: the battle is deleted, and whoever waits for it is told so.
                _db.Execute("DELETE FROM kelv_battle_players WHERE battle = ?", {std::int64_t{id}});
                _db.Execute("DELETE FROM kelv_battles WHERE id = ?", {std::int64_t{id}});
            }
            continue;
        }
        if (!battle.Started(now)) {
            continue;
        }
        bool dropped = false;
        // Silence is counted up to the end: whoever played until then is ranked, however late this runs.
        const DateTime heardBy = battle.EndDate && now > *battle.EndDate ? *battle.EndDate : now;
        for (auto it = battle.Players.begin(); it != battle.Players.end(); ++it) {
            KelvBattlePlayer& player = it.value();
            if (player.Active() &&
                heardBy - player.LastHeardFrom > TimeSpan::FromSeconds(static_cast<double>(rules.SilentFor.count()))) {
                player.Disconnected = true;
                dropped = true;
            }
        }
        const bool wasFinished = battle.FinishedOn.has_value();
        FinishIfOver(stored, now);
        if (!battle.FinishedOn) {
            // Attacks whose victim has not confirmed them yet go out again; the victim enforces each once.
            Rows waiting = _db.Query(
                "SELECT id, attacker, target, kind FROM kelv_battle_attacks WHERE battle = ? AND acknowledged IS NULL "
                "AND pushed < ?",
                {std::int64_t{id},
                 (now - TimeSpan::FromSeconds(static_cast<double>(rules.RepushAttackAfter.count()))).Ticks()});
            std::vector<std::int64_t> repushed;
            while (waiting.executeStep()) {
                const PlayerIDType target(waiting.getColumn(2).getInt());
                const auto victim = battle.Players.find(target);
                if (victim != battle.Players.end() && victim->second.Active()) {
                    PushAttack(id, waiting.getColumn(0).getInt64(), PlayerIDType(waiting.getColumn(1).getInt()), target,
                               static_cast<KelvBattleAttack>(waiting.getColumn(3).getInt()));
                    repushed.push_back(waiting.getColumn(0).getInt64());
                }
            }
            for (const std::int64_t attack : repushed) {
                _db.Execute("UPDATE kelv_battle_attacks SET pushed = ? WHERE id = ?", {now.Ticks(), attack});
            }
            const auto sinceStart = static_cast<std::int64_t>((now - *battle.StartDate).TotalSeconds());
            const auto pingEvery = static_cast<std::int64_t>(kPingEvery.TotalSeconds());
            if (sinceStart % pingEvery == 0) {
                _after.push_back([&core = _core, channel = fmt::format("{}{}", kChannel, id),
                                  frame = Message::HandlePing.Frame(fmt::format("{}-{}", id, sinceStart))] {
                    core.Sockets.Push(channel, frame);
                });
            }
        }
        if (dropped || (battle.FinishedOn && !wasFinished)) {
            Save(stored);
            PushUpdated(battle, battle.Players.begin()->first, std::nullopt);
        }
    }
}

void ProcessKelvBattles(ServerCore& core, DateTime now) {
    core.WriteThenPush([&](Transaction& db, AfterCommitActions& after) { KelvBattles(core, db, after).Process(now); });
}

}  // namespace quorvel::server
