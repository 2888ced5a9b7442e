#include <iostream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/foundation/time/clock.hpp"
#include "tests/support/idle/level_run.hpp"
#include "tests/support/idle/sample_level.hpp"

// Plays Idle levels with the automatic player, faster than real time, and prints how long each took.
//
//     quorvel-idle-sim [--sizes 30,120,400] [--step SECONDS] [--days LIMIT] [--seed N]

namespace {

struct Options {
    std::vector<int> Sizes = {30, 60, 120, 240, 400};
    double Step = 60;
    double Days = 60;
    std::uint64_t Seed = 1;
};

Options Parse(const std::vector<std::string>& args) {
    Options options;
    for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
        const std::string& value = args[i + 1];
        if (args[i] == "--sizes") {
            options.Sizes.clear();
            for (const std::string& size : quorvel::SharedUtility::SplitOnChar(value, ',')) {
                options.Sizes.push_back(quorvel::SharedUtility::ParseInt(size, "--sizes"));
            }
        } else if (args[i] == "--step") {
            options.Step = quorvel::SharedUtility::ParseDouble(value, "--step");
        } else if (args[i] == "--days") {
            options.Days = quorvel::SharedUtility::ParseDouble(value, "--days");
        } else if (args[i] == "--seed") {
            options.Seed = static_cast<std::uint64_t>(quorvel::SharedUtility::ParseInt(value, "--seed"));
        } else {
            throw std::invalid_argument("Unknown option " + args[i]);
        }
    }
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace quorvel;
    try {
        const Options options = Parse({argv + 1, argv + argc});
        const ManualClock clock;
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
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return 2;
    }
}
