#include "shared/viewmodels/live/probability_graph_vm.hpp"

#include <chrono>

#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/settings/game_settings_base.hpp"

namespace quorvel {

namespace {

constexpr auto kSlice = std::chrono::milliseconds(100);
constexpr int kMostPoints = 15;

}  // namespace

ProbabilityGraphVM::ProbabilityGraphVM(const GameSettingsBase& settings, int defendingArmies)
    : ProbabilityGraphVM(
          settings.OffenseKillRate, defendingArmies,
          [offense = settings.OffenseKillRate, defense = settings.DefenseKillRate, luck = settings.LuckModifier,
           rounding = settings.RoundingMode](int attackers, int defenders) {
              return RollSimulator::PercentChanceOfSuccess(attackers, defenders, offense, defense, luck, rounding);
          }) {}

ProbabilityGraphVM::ProbabilityGraphVM(double offenseKillRate, int defendingArmies, Simulate simulate)
    : DefendingArmies(defendingArmies), _simulate(std::move(simulate)) {
    const double x = 1 / offenseKillRate;
    _minProbability =
        defendingArmies >= 10 ? SharedUtility::Round((x - 0.16666666) * defendingArmies - 8, Halves::TowardZero) : 0;
    const int end = SharedUtility::Round((x + 0.1333333) * defendingArmies + 25);
    _probabilitySeries.assign(static_cast<std::size_t>(std::max(0, end - _minProbability)), -1.0f);
}

int ProbabilityGraphVM::ProbabilityPointsToDo() const {
    return std::min(kMostPoints, static_cast<int>(_probabilitySeries.size()));
}

void ProbabilityGraphVM::ProcessTick() {
    std::vector<int> open;
    for (std::size_t i = 0; i < _probabilitySeries.size(); ++i) {
        if (_probabilitySeries[i] == -1) {
            open.push_back(static_cast<int>(i));
        }
    }
    const int i = open.at(static_cast<std::size_t>(RandomUtility::RandomNumber(static_cast<int>(open.size()))));
    const int p = _simulate(_minProbability + i, DefendingArmies);
    Assert::Fatal(p >= 0);
    auto computed = [](auto first, auto last) {
        return static_cast<int>(std::count_if(first, last, [](float v) { return v != -1; }));
    };
    if (p == 0) {
        // Fewer attackers are hopeless too.
        _probabilityPointsDone -= computed(_probabilitySeries.begin(), _probabilitySeries.begin() + i + 1);
        _probabilitySeries.erase(_probabilitySeries.begin(), _probabilitySeries.begin() + i + 1);
        _minProbability += i + 1;
    } else if (p == 100) {
        // More attackers are certain too.
        _probabilityPointsDone -= computed(_probabilitySeries.begin() + i, _probabilitySeries.end());
        _probabilitySeries.erase(_probabilitySeries.begin() + i, _probabilitySeries.end());
    } else {
        _probabilitySeries[static_cast<std::size_t>(i)] = static_cast<float>(p);
        ++_probabilityPointsDone;
    }
}

float ProbabilityGraphVM::Tick() {
    if (_doneProcessing) {
        return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    do {
        if (_probabilityPointsDone >= ProbabilityPointsToDo()) {
            Finish();
            return 1;
        }
        ProcessTick();
    } while (std::chrono::steady_clock::now() - start < kSlice);
    const float progress = static_cast<float>(_probabilityPointsDone) / static_cast<float>(ProbabilityPointsToDo());
    return progress >= 1 ? 0.99f : progress;
}

void ProbabilityGraphVM::Finish() {
    _probabilitySeries.insert(_probabilitySeries.end(), 3, 100.0f);
    for (int added = 0; added < 3 && _minProbability > 0; ++added) {
        _probabilitySeries.insert(_probabilitySeries.begin(), 0.0f);
        --_minProbability;
    }
    std::vector<int> whole;
    for (const float value : _probabilitySeries) {
        whole.push_back(static_cast<int>(value));
    }
    _data = whole;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        if (whole[i] != -1) {
            continue;
        }
        std::size_t j = i;
        while (j > 0 && whole[j] == -1) {
            --j;
        }
        std::size_t k = i;
        while (k + 1 < whole.size() && whole[k] == -1) {
            ++k;
        }
        const int a = whole[j] == -1 ? 0 : whole[j];
        const int b = whole[k] == -1 ? 100 : whole[k];
        // The slope is a whole number, as the chart has always drawn it.
        const int slope = (b - a) / static_cast<int>(std::max<std::size_t>(k - j, 1));
        _data[i] = a + static_cast<int>(i - j) * slope;
    }
    _doneProcessing = true;
}

const std::vector<int>& ProbabilityGraphVM::Data() {
    while (!_doneProcessing) {
        Tick();
    }
    return _data;
}

std::string ProbabilityGraphVM::AttackingString(int armies, int percent) {
    return "Attacking with " + (armies == 1 ? std::string("1 army") : std::to_string(armies) + " armies") +
           " gives approximately " + std::to_string(percent) + "% chance of taking the territory";
}

bool ProbabilityGraphVM::HasLuck(const GameSettingsBase& settings) {
    return settings.LuckModifier > 0 || settings.RoundingMode == RoundingModeEnum::WeightedRandom;
}

}  // namespace quorvel
