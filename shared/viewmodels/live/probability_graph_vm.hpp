#pragma once

#include <functional>
#include <string>
#include <vector>

namespace quorvel {

class GameSettingsBase;

/// The chance of taking a territory for each number of attacking armies, for a chart. A few attacker counts are
/// simulated, picked at random a slice of time at a go, and the rest are filled in between them.
class ProbabilityGraphVM {
public:
    /// The percent chance, 0 to 100, that so many attackers take so many defenders.
    using Simulate = std::function<int(int attackers, int defenders)>;

    ProbabilityGraphVM(const GameSettingsBase& settings, int defendingArmies);
    /// For tests: the combat is whatever the function says.
    ProbabilityGraphVM(double offenseKillRate, int defendingArmies, Simulate simulate);

    const int DefendingArmies;
    /// The attackers of the first entry.
    int MinProbability() const { return _minProbability; }

    /// Works for about 100 ms; the progress, at most 0.99 until done, when it is 1.
    float Tick();
    bool IsComplete() const { return _doneProcessing; }
    /// The percent chance for each attacker count from `MinProbability` on. Finishes the work first.
    const std::vector<int>& Data();
    int ProbabilityPointsToDo() const;

    /// "Attacking with 5 armies gives approximately 40% chance of taking the territory"
    static std::string AttackingString(int armies, int percent);
    /// Whether the settings' combat involves luck, which only the odds chart shows.
    static bool HasLuck(const GameSettingsBase& settings);

private:
    void ProcessTick();
    void Finish();

    Simulate _simulate;
    int _minProbability = 0;
    std::vector<float> _probabilitySeries;
    int _probabilityPointsDone = 0;
    bool _doneProcessing = false;
    std::vector<int> _data;
};

}  // namespace quorvel
