#pragma once

#include "shared/ai/flow_bot/flow/edge.hpp"

namespace quorvel::Malvik {

/// Assigns targets to attackers by augmenting paths. The flow is strict: an attack carries its target's whole cost or
/// nothing, and a path may hand a target over to another attacker so as to free the first for a new one.
///
/// This is a heuristic and no maximum flow. The armies that a handover frees or uses up are not booked back, and the
/// search carries one amount along that it does not restore when it backs up; the bot's play depends on both.
class TerritoryBipartiteNetwork {
public:
    struct Assignment {
        Edge Attack;
        int Flow = 0;
    };

    /// Only the first call for a territory counts. No territory may be both.
    void AddAttacker(const BotTerritory& territory, int armiesAvailable);
    void AddTarget(const BotTerritory& territory, int armiesNeeded);
    /// From an attacker to a target, both already added.
    void AddEdge(const Edge& attack, int capacity);

    /// By attacker, in the order in which they were added. It can be asked once.
    std::vector<Assignment> GenerateStrictFlow();

private:
    enum class ArcKind { Source, Attack, Reverse, Sink };

    /// An edge of the residual network. Arcs name one another by their positions.
    struct Arc {
        ArcKind Kind;
        int Capacity = 0;
        int Flow = 0;
        /// The arcs that leave its end, in the order in which they are tried. Null at the sink.
        const std::vector<int>* Onward = nullptr;

        // Of an attack and its reverse.
        Edge Attack;
        int Opposite = 0;
        int AttackersSource = 0;

        int RemainingFlow() const { return Capacity > Flow ? Capacity - Flow : 0; }
    };

    /// Source, attack, any number of times reverse and attack, and sink.
    using Path = std::vector<int>;

    struct Attacker {
        int Source = 0;
        std::vector<int> Attacks;
        std::vector<int> BestFirst;
    };

    int AddArc(const Arc& arc);
    void CreateResidual();

    Path FindStrictPath();
    Path FindStrictPathWithStart(int source);
    Path TraceBack(int sink, int source) const;
    /// Paths are judged by the attack that they end with.
    void KeepBetter(Path& best, Path found) const;

    void SendFlow(const Path& path);
    void SendFlowSingle(int arc, int flow);

    std::vector<Arc> _arcs;
    Dictionary<TerritoryIDType, Attacker> _attackers;
    /// Each target's sink arc, and then its reverse arcs.
    Dictionary<TerritoryIDType, std::vector<int>> _targets;

    // The search's notes on each arc.
    std::vector<bool> _visited;
    std::vector<int> _parents;
};

}  // namespace quorvel::Malvik
