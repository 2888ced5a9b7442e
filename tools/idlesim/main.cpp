#include <cmath>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "shared/foundation/core/random.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/idle/autoplay/kelv_auto_play.hpp"
#include "shared/idle/levels/kelv_level_info.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/saves/kelv_player_xml.hpp"
#include "shared/idle/saves/kelv_session_xml.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/session/kelv_session_player.hpp"
#include "tests/support/idle/level_run.hpp"
#include "tests/support/idle/sample_level.hpp"
#include "tools/idlelevels/core/map_json.hpp"
#include "tools/idlelevels/core/playing.hpp"
#include "tools/idlelevels/core/shipped.hpp"

// Plays the Idle levels that the game ships with the automatic player, faster than real time, and prints how long
// each took beside its estimate. Run it from the root of the tree, or name the root.
//
//     quorvel-idle-sim [--root DIR] [--only l2,l10005,c3] [--seed N]
//     quorvel-idle-sim --sizes 30,120,400 [--step SECONDS] [--days LIMIT]    sample levels on grids
//
// A level saved while it is played goes on in another process as it would have gone on in the first:
//
//     quorvel-idle-sim --level l2 --save DIR --at SECONDS --until SECONDS   plays, saves, and goes on both with the
//                                                                           session and with the save read back
//     quorvel-idle-sim --level l2 --resume DIR --at SECONDS --until SECONDS reads the save and goes on
//
// Each prints a digest of where it came to, and with --out DIR also writes the documents it came to.

namespace {

using namespace quorvel;
using namespace quorvel::idlelevels;

/// A win between these shares of the estimate counts as near it. The levels with an ore goal are played to beat the
/// goal, which lies well below the estimate for the first of them.
constexpr double kNearFrom = 0.5;
constexpr double kNearTo = 1.25;

struct Options {
    std::filesystem::path Root = std::filesystem::current_path();
    std::vector<std::string> Only;
    std::uint64_t Seed = 1;
    std::vector<int> Sizes;
    double Step = 60;
    double Days = 60;
    std::string Level;
    std::optional<std::filesystem::path> Save, Resume, Out;
    double At = 0, Until = 0;
};

Options Parse(const std::vector<std::string>& args) {
    Options options;
    for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
        const std::string& value = args[i + 1];
        if (args[i] == "--root") {
            options.Root = value;
        } else if (args[i] == "--only") {
            options.Only = SharedUtility::SplitOnChar(value, ',');
        } else if (args[i] == "--seed") {
            options.Seed = static_cast<std::uint64_t>(SharedUtility::ParseInt(value, "--seed"));
        } else if (args[i] == "--sizes") {
            for (const std::string& size : SharedUtility::SplitOnChar(value, ',')) {
                options.Sizes.push_back(SharedUtility::ParseInt(size, "--sizes"));
            }
        } else if (args[i] == "--step") {
            options.Step = SharedUtility::ParseDouble(value, "--step");
        } else if (args[i] == "--days") {
            options.Days = SharedUtility::ParseDouble(value, "--days");
        } else if (args[i] == "--level") {
            options.Level = value;
        } else if (args[i] == "--save") {
            options.Save = value;
        } else if (args[i] == "--out") {
            options.Out = value;
        } else if (args[i] == "--resume") {
            options.Resume = value;
        } else if (args[i] == "--at") {
            options.At = SharedUtility::ParseDouble(value, "--at");
        } else if (args[i] == "--until") {
            options.Until = SharedUtility::ParseDouble(value, "--until");
        } else {
            throw std::invalid_argument("Unknown option " + args[i]);
        }
    }
    if (args.size() % 2 != 0) {
        throw std::invalid_argument("Option " + args.back() + " has no value");
    }
    return options;
}

std::string Duration(double seconds) {
    if (seconds < 3600) {
        return fmt::format("{:.1f} min", seconds / 60);
    }
    if (seconds < 3 * 86400) {
        return fmt::format("{:.2f} h", seconds / 3600);
    }
    return fmt::format("{:.2f} d", seconds / 86400);
}

int Samples(const Options& options) {
    std::cout << fmt::format("{:<22} {:>14} {:>12} {:>10}  {}\n", "level", "territories", "won after", "wall s",
                             "health");
    int failures = 0;
    for (const int size : options.Sizes) {
        const auto level = test::SampleLevel(size);
        auto player = KelvPlayer::Create(PlayerIDType(1));
        const test::IdleLevelRun run =
            test::PlayToTheEnd(level, *player, options.Seed, options.Step, options.Days * 86400);
        failures += run.Won && !run.Health ? 0 : 1;
        std::cout << fmt::format("{:<22} {:>14} {:>11.2f}h {:>10.3f}  {}\n", level.Level->Name, size,
                                 run.SimulatedSeconds / 3600, run.WallSeconds,
                                 run.Health ? *run.Health
                                 : run.Won  ? "ok"
                                            : "not won");
    }
    return failures == 0 ? 0 : 1;
}

int Table(const Options& options) {
    const ManualClock clock(DateTime::Utc({2026, 1, 1}));
    const MapShelf maps(options.Root / "assets");
    std::cout << fmt::format("{:<7} {:<28} {:>5} {:>11} {:>11} {:>6} {:>8}  {}\n", "level", "title", "terrs",
                             "estimate", "simulated", "share", "wall s", "result");
    int failures = 0, played = 0;
    double wall = 0;
    for (const ShippedLevel& shipped : LoadShippedLevels(options.Root, maps)) {
        if (!options.Only.empty() && std::ranges::find(options.Only, shipped.Key) == options.Only.end()) {
            continue;
        }
        ++played;
        std::string result;
        std::string estimate = "-";
        std::string share = "-";
        PlayedLevel run;
        if (shipped.Challenge) {
            run = PlayChallenge(*shipped.Challenge, shipped.Level, shipped.Map, shipped.Opponents, options.Seed);
            result = fmt::format("{}; the opponent held up to {}",
                                 !run.Ended ? "did not end"
                                 : run.Won  ? "won"
                                            : "lost",
                                 run.OpponentsHeld);
            failures += run.Ended && !run.Health ? 0 : 1;
        } else {
            const double seconds = EstimateSeconds(shipped.LevelID);
            run = PlayLevel(shipped.Level, shipped.Map,
                            {.StepSeconds = StepFor(seconds), .LimitSeconds = 3 * seconds, .Seed = options.Seed});
            const double ratio = run.SimulatedSeconds / seconds;
            bool near = run.Won && ratio >= kNearFrom && ratio <= kNearTo;
            estimate = Duration(seconds);
            share = fmt::format("{:.2f}", ratio);
            result = !run.Won ? "not won" : near ? "won" : "won, far from the estimate";
            const auto goal = KelvLevelInfo::LevelOreReward().find(KelvLevelIDType(shipped.LevelID));
            if (run.Won && goal != KelvLevelInfo::LevelOreReward().end()) {
                const bool withinGoal = run.SimulatedSeconds <= goal->second.first * 86400;
                result +=
                    fmt::format(", {} its ore goal of {} d", withinGoal ? "within" : "beyond", goal->second.first);
                near = near && withinGoal;
            }
            failures += near && !run.Health ? 0 : 1;
        }
        if (run.Health) {
            std::string health = *run.Health;
            std::ranges::replace(health, '\n', ' ');
            result += ", health: " + health;
        }
        wall += run.WallSeconds;
        std::cout << fmt::format("{:<7} {:<28} {:>5} {:>11} {:>11} {:>6} {:>8.2f}  {}\n", shipped.Key,
                                 shipped.Title.substr(0, 28), shipped.Map->Territories.size(), estimate,
                                 Duration(run.SimulatedSeconds), share, run.WallSeconds, result)
                  << std::flush;
    }
    std::cout << fmt::format("{} played in {:.1f} s, {} failed\n", played, wall, failures);
    return failures == 0 ? 0 : 1;
}

ManualClock* TheClock = nullptr;

std::uint64_t Hash(std::string_view text, std::uint64_t hash = 14695981039346656037ULL) {
    for (const char c : text) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    }
    return hash;
}

/// What a run has come to: what the player holds, which two runs share when they made the same choices; its money and
/// armies; and the whole of its documents, which two runs share only when they are the same to the byte.
std::string Digest(const KelvSession& session, const KelvPlayer& player) {
    const KelvSessionPlayer& sp = session.SP();
    std::vector<int> territories;
    for (const TerritoryIDType id : sp.TerritoriesOwned()) {
        territories.push_back(id.GetValue());
    }
    std::ranges::sort(territories);
    std::string holdings = fmt::format("{}", fmt::join(territories, ","));
    for (const auto& [id, asset] : sp.AssetsOwned) {
        holdings += fmt::format(" {}={}", id, asset->Level());
    }
    for (const auto& [type, list] : sp.Techs) {
        for (const auto& [id, tech] : list.List) {
            holdings += fmt::format(" tech{}", id);
        }
    }
    for (const auto& [product, recipe] : sp.Recipes) {
        holdings += fmt::format(" recipe{}", static_cast<int>(product));
    }
    const std::uint64_t documents =
        Hash(KelvPlayerSerialization::Serialize(player), Hash(KelvSessionSerialization::Serialize(session)));
    return fmt::format("age={} holdings={:016x} money={:.9g} armies={:.9g} documents={:016x}", session.Age,
                       Hash(holdings), sp.Money, sp.Armies, documents);
}

void PlayUntil(KelvSession& session, double step, double until) {
    while (session.Age + 1e-9 < until) {
        const double seconds = std::min(step, until - session.Age);
        TheClock->Advance(TimeSpan::FromSeconds(seconds));
        session.Tick(seconds, true);
        KelvAutoPlay::AutoPlay(session.SP());
    }
}

/// From a save on, every run draws from the same fresh generators.
void GoOn(std::string_view name, KelvSession& session, KelvPlayer& player, const Options& options, double step) {
    const ScopedRandomSeed shared(options.Seed + 1);
    session.SetRandom(Rng(options.Seed + 1));
    session.LastOwnedBy.clear();
    PlayUntil(session, step, options.Until);
    std::cout << name << ": " << Digest(session, player) << '\n';
    if (options.Out) {
        WriteIfChanged(*options.Out / fmt::format("{}-session.xml", name),
                       KelvSessionSerialization::Serialize(session));
        WriteIfChanged(*options.Out / fmt::format("{}-player.xml", name), KelvPlayerSerialization::Serialize(player));
    }
}

/// The session and player of a save, attached to their level.
std::pair<std::unique_ptr<KelvSession>, std::unique_ptr<KelvPlayer>> ReadSave(const std::filesystem::path& folder,
                                                                              const ShippedLevel& shipped) {
    auto player = KelvPlayerSerialization::Deserialize(ReadText(folder / "player.xml"), PlayerIDType(1));
    auto session = KelvSessionSerialization::Deserialize(ReadText(folder / "session.xml"), PlayerIDType(1), false);
    session->PostDeserialize(shipped.Level, shipped.Map, *player);
    return {std::move(session), std::move(player)};
}

int SaveAndGoOn(const Options& options) {
    // The wall clock that the session's times are read from, the same in every process: it starts at the same
    // moment and runs with the play.
    ManualClock clock(DateTime::Utc({2026, 1, 1}));
    TheClock = &clock;
    const MapShelf maps(options.Root / "assets");
    for (const ShippedLevel& shipped : LoadShippedLevels(options.Root, maps)) {
        if (shipped.Key != options.Level || shipped.Challenge) {
            continue;
        }
        const double step = StepFor(EstimateSeconds(shipped.LevelID));
        if (options.Resume) {
            clock.SetWallClock(DateTime::Utc({2026, 1, 1}) + TimeSpan::FromSeconds(options.At));
            auto [session, player] = ReadSave(*options.Resume, shipped);
            GoOn("restored", *session, *player, options, step);
            return 0;
        }
        const ScopedRandomSeed shared(options.Seed);
        auto player = KelvPlayer::Create(PlayerIDType(1));
        auto session = KelvSession::Start(PlayerIDType(1), shipped.Level, shipped.Map, *player, Rng(options.Seed));
        PlayUntil(*session, step, options.At);
        WriteIfChanged(*options.Save / "session.xml", KelvSessionSerialization::Serialize(*session));
        WriteIfChanged(*options.Save / "player.xml", KelvPlayerSerialization::Serialize(*player));
        // The documents keep 15 significant digits, so the session that was saved and the one read back part by a
        // hair; the one read back here must go on exactly as it does in another process.
        GoOn("saved", *session, *player, options, step);
        clock.SetWallClock(DateTime::Utc({2026, 1, 1}) + TimeSpan::FromSeconds(options.At));
        auto [restored, restoredPlayer] = ReadSave(*options.Save, shipped);
        GoOn("restored", *restored, *restoredPlayer, options, step);
        return 0;
    }
    throw std::invalid_argument("No shipped level " + options.Level);
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const Options options = Parse({argv + 1, argv + argc});
        if (!options.Sizes.empty()) {
            return Samples(options);
        }
        if (!options.Level.empty()) {
            return SaveAndGoOn(options);
        }
        return Table(options);
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return 2;
    }
}
