#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <malloc.h>
#include <unistd.h>

#include "shared/foundation/time/clock.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/saves/kelv_session_xml.hpp"
#include "tests/support/idle/sample_level.hpp"

namespace quorvel {
namespace {

constexpr double kMiB = 1024.0 * 1024.0;

/// The size of the largest level of the path.
constexpr int kTerritories = 400;

double ResidentMiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / kMiB;
}

/// A 32-bit FNV-1a hash.
std::uint32_t Hash32(std::string_view bytes) {
    std::uint32_t hash = 2166136261U;
    for (const char byte : bytes) {
        hash = (hash ^ static_cast<unsigned char>(byte)) * 16777619U;
    }
    return hash;
}

/// The whole session document, and then to the last bit what it writes to fifteen digits (the money, the armies,
/// what is held and where it came from) and the last step's rates, which it leaves out.
std::string EndState(const KelvSession& session) {
    const KelvSessionPlayer& sp = session.SP();
    std::string state = KelvSessionSerialization::Serialize(session);
    const auto out = std::back_inserter(state);
    const auto table = [&](const auto& entries) {
        for (const auto& [key, value] : entries) {
            fmt::format_to(out, " {}={}", static_cast<int>(key), value);
        }
        state += '\n';
    };
    fmt::format_to(out, "\n{} {}\n", sp.Money, sp.Armies);
    table(sp.Resources);
    table(sp.MoneySources);
    table(sp.ArmySources);
    fmt::format_to(out, "{} {} {}\n", sp.Stats.Tick, sp.Stats.MoneyPerSecond, sp.Stats.ArmiesPerSecond);
    table(sp.Stats.ResourcesPerSec);
    table(sp.Stats.MoneySpentOn);
    return state;
}

/// Halfway through the level: the half of the territories nearest the start conquered, with their assets, and every
/// recipe known.
std::unique_ptr<KelvSession> HalfwayThrough(const test::BuiltIdleLevel& level, KelvPlayer& player) {
    auto session = level.Start(player, 1);
    KelvSessionPlayer& sp = session->SP();
    sp.SupercampLevel = 1;
    for (const TerritoryIDType terrID : session->Level().TerritoryOrder) {
        if (static_cast<int>(sp.TerritoriesOwned().size()) >= kTerritories / 2) {
            break;
        }
        if (sp.CanConquer(terrID, true)) {
            sp.Armies = session->ActualTerritoryCost(terrID);
            sp.ConquerTerritory(terrID, false, 0);
        }
    }
    for (const auto& [location, recipe] : session->Level().AllRecipesWithLocations()) {
        sp.Recipes[recipe->Produces] = recipe;
    }
    return session;
}

/// A whole day of play in the steps of a tenth of a second that the session's screen ticks. With the automatic
/// behaviours, every advancement that unlocks one is bought, at its first value, and switched on.
void IdleDayOfPlay(benchmark::State& state) {
    const bool automatics = state.range(0) != 0;
    const ManualClock clock;
    const ScopedRandomSeed seed{1};
    const test::BuiltIdleLevel level = test::SampleLevel(kTerritories);
    for (auto _ : state) {
        state.PauseTiming();
        auto player = KelvPlayer::Create(PlayerIDType(1));
        if (automatics) {
            for (const KelvAPTemplate& t : KelvAPTemplate::All()) {
                if (t.Name.starts_with("Auto") || t.Name.starts_with("Advanced")) {
                    player->AP[t.ID] = KelvAP{.Value = t.InitialValue};
                }
            }
        }
        auto session = HalfwayThrough(level, *player);
        state.ResumeTiming();
        for (int step = 0; step < 864000; ++step) {
            session->Tick(0.1);
        }
        // Where the day came to, which a cheaper step must not change.
        const KelvSessionPlayer& sp = session->SP();
        state.counters["owned"] = static_cast<double>(sp.TerritoriesOwned().size());
        state.counters["assets"] = static_cast<double>(sp.AssetsOwned.size());
        state.counters["money"] = sp.Money;
        state.counters["armies"] = sp.Armies;
        state.SetLabel(fmt::format("end {:08x}", Hash32(EndState(*session))));
        state.counters["resident_MiB"] = ResidentMiB();
        state.counters["heap_MiB"] = static_cast<double>(mallinfo2().uordblks) / kMiB;
    }
}
BENCHMARK(IdleDayOfPlay)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace quorvel
