#include "tests/support/idle/level_run.hpp"

#include <chrono>

#include "shared/idle/autoplay/kelv_auto_play.hpp"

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

}  // namespace quorvel::test
