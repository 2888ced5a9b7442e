#include "tests/support/idle/level_run.hpp"

#include <chrono>

#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/idle/autoplay/kelv_auto_play.hpp"
#include "shared/idle/session/kelv_session_player.hpp"
#include "shared/model/map/map_details.hpp"

namespace quorvel::test {

IdleLevelRun PlayToTheEnd(const BuiltIdleLevel& level, KelvPlayer& player, std::uint64_t seed, double stepSeconds,
                          double limitSeconds) {
    const auto started = std::chrono::steady_clock::now();
    const ScopedRandomSeed shared(seed);
    auto session = level.Start(player, seed);
    KelvSessionPlayer& sp = session->SP();
    if (session->Level().SupercampData) {
        sp.SupercampLevel = 1;
    }
    IdleLevelRun run;
    double nextCheck = 3600;
    while (sp.PercentOfTerritoriesCaptured() < 1 && session->Age < limitSeconds) {
        session->Tick(stepSeconds);
        KelvAutoPlay::AutoPlay(sp);
        if (session->Age >= nextCheck) {
            nextCheck += 3600;
            if ((run.Health = session->HealthCheck(2))) {
                break;
            }
        }
    }
    if (!run.Health) {
        run.Health = session->HealthCheck(2);
    }
    run.Won = sp.PercentOfTerritoriesCaptured() >= 1;
    run.SimulatedSeconds = session->Age;
    run.WallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return run;
}

void TakeAllBut(KelvSession& session, std::size_t untaken) {
    KelvSessionPlayer& player = session.SP();
    const std::size_t all = session.Map().Territories.size();
    for (bool took = true; took && player.TerritoriesOwned().size() + untaken < all;) {
        took = false;
        for (const TerritoryIDType t : Keys(session.Map().Territories)) {
            if (player.TerritoriesOwned().size() + untaken < all && player.CanConquer(t, true)) {
                player.Armies += session.ActualTerritoryCost(t);
                player.ConquerTerritory(t, false, 0);
                took = true;
            }
        }
    }
}

}  // namespace quorvel::test
