/*
 * Plays Idle levels without a screen: a session is started, then ticked and handed to the
 * automatic player in turn until an end condition holds. Both play functions share this shape and
 * feed one seed to the scoped random source and the session's own generator. They report through
 * PlayedLevel, where a health failure stands beside the result instead of being thrown. The
 * remaining functions turn a level's length into a tick length and a target time.
 */
#include "tools/idlelevels/core/playing.hpp"

#include <algorithm>
#include <chrono>

#include "shared/foundation/core/random.hpp"
#include "shared/idle/autoplay/kelv_auto_play.hpp"
#include "shared/idle/levels/kelv_challenge_level.hpp"
#include "shared/idle/levels/kelv_level_info.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/session/kelv_session_player.hpp"

namespace quorvel::idlelevels {
namespace {

// Compares counts only, so it relies on the owned territories being distinct ones of this map.
bool OwnsAll(const KelvSessionPlayer& player, const MapDetails& map) {
    return player.TerritoriesOwned().size() == map.Territories.size();
}

double Since(std::chrono::steady_clock::time_point started) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

}  // namespace

// An estimate of 86400 s gives steps of 4.32 s; one of 10000 s would give 0.5 and is raised to 1,
// so short levels get fewer passes.
double StepFor(double estimateSeconds) {
    return std::clamp(estimateSeconds / 20000, 1.0, 20000.0);
}

PlayedLevel PlayLevel(std::shared_ptr<const KelvLevel> level, std::shared_ptr<const MapDetails> map,
                      const PlayOptions& options) {
    const auto started = std::chrono::steady_clock::now();
    const ScopedRandomSeed shared(options.Seed);
    // Declared before the session, which is handed a reference to it, and so destroyed after it.
    auto player = KelvPlayer::Create(PlayerIDType(1));
    auto session = KelvSession::Start(PlayerIDType(1), std::move(level), std::move(map), *player, Rng(options.Seed));
    KelvSessionPlayer& sp = session->SP();
    if (session->Level().SupercampData) {
        sp.SupercampLevel = 1;
    }
    PlayedLevel run;
    double nextCheck = 3600;
    // The limit is tested before a tick, so the final age can pass it by up to one step.
    while (!OwnsAll(sp, session->Map()) && session->Age < options.LimitSeconds) {
        session->Tick(options.StepSeconds, true);
        KelvAutoPlay::AutoPlay(sp);
        if (session->Age >= nextCheck) {
            // Counted from the present age, not the last due time, so long steps leave no backlog:
            // with steps of 5000 s the check at 5000 sets the next to 8600, and it runs at 10000.
            nextCheck = session->Age + 3600;
            if ((run.Health = session->HealthCheck(2))) {
                break;
            }
        }
    }
    // Skipped after a failure, so that the first finding is kept.
    if (!run.Health) {
        run.Health = session->HealthCheck(2);
    }
    run.Won = run.Ended = OwnsAll(sp, session->Map());
    run.SimulatedSeconds = session->Age;
    run.WallSeconds = Since(started);
    return run;
}

PlayedLevel PlayChallenge(int challengeID, std::shared_ptr<const KelvLevel> level,
                          std::shared_ptr<const MapDetails> map, const std::vector<KelvOpponent>& opponents,
                          std::uint64_t seed, int maxTicks) {
    const auto started = std::chrono::steady_clock::now();
    const ScopedRandomSeed shared(seed);
    auto player = KelvPlayer::Create(PlayerIDType(1));
    auto session = KelvSession::Start(PlayerIDType(1), std::move(level), std::move(map), *player, Rng(seed), opponents);
    session->ChallengeLevelID = KelvChallengeLevelIDType(challengeID);
    KelvSessionPlayer& sp = session->SP();
    const auto someoneOwnsAll = [&] {
        return std::ranges::any_of(session->Players,
                                   [&](const auto& entry) { return OwnsAll(*entry.second, session->Map()); });
    };
    PlayedLevel run;
    // Losing the last territory ends the play too, so the player must start with one for any tick
    // to run.
    for (int tick = 0; tick < maxTicks && !someoneOwnsAll() && !sp.TerritoriesOwned().empty(); ++tick) {
        session->Tick(KelvChallengeLevel::TickSpeed(tick), true);
        KelvAutoPlay::AutoPlay(sp);
        std::size_t held = 0;
        // Sums all opponents, leaving out the player by address: two that hold 5 and 7 count as
        // 12.
        for (const auto& [id, player] : session->Players) {
            held += player.get() == &sp ? 0 : player->TerritoriesOwned().size();
        }
        run.OpponentsHeld = std::max(run.OpponentsHeld, held);
        // Ticks count from 0, so the checks follow the 100th, the 200th and so on.
        if (tick % 100 == 99 && (run.Health = session->HealthCheck(2))) {
            break;
        }
    }
    if (!run.Health) {
        run.Health = session->HealthCheck(2);
    }
    run.Won = OwnsAll(sp, session->Map());
    // Running out of ticks leaves this false, while a defeat sets it without Won.
    run.Ended = someoneOwnsAll() || sp.TerritoriesOwned().empty();
    run.SimulatedSeconds = session->Age;
    run.WallSeconds = Since(started);
    return run;
}

}  // namespace quorvel::idlelevels

namespace quorvel::idlelevels {

double EstimateSeconds(int levelID) {
    return KelvLevelInfo::GetLevelByID(KelvLevelIDType(levelID)).TimeEstimate.TotalSeconds();
}

// The goal is in days. With an estimate of 100000 s and a goal of one day, the smaller of 90000
// and 79488 is taken.
double TargetSeconds(int levelID) {
    double target = 0.9 * EstimateSeconds(levelID);
    const auto goal = KelvLevelInfo::LevelOreReward().find(KelvLevelIDType(levelID));
    if (goal != KelvLevelInfo::LevelOreReward().end()) {
        target = std::min(target, 0.92 * goal->second.first * 86400);
    }
    return target;
}

}  // namespace quorvel::idlelevels
