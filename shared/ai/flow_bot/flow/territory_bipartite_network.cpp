#include "shared/ai/flow_bot/flow/territory_bipartite_network.hpp"

#include "shared/ai/flow_bot/comparators/tolerant_sort.hpp"
#include "shared/foundation/collections/sequences.hpp"

namespace quorvel::Malvik {

void TerritoryBipartiteNetwork::AddAttacker(const BotTerritory& territory, int armiesAvailable) {
    if (!_attackers.contains(territory.ID)) {
        _attackers[territory.ID].Source = AddArc({ArcKind::Source, armiesAvailable});
    }
}

void TerritoryBipartiteNetwork::AddTarget(const BotTerritory& territory, int armiesNeeded) {
    if (!_targets.contains(territory.ID)) {
        _targets[territory.ID].push_back(AddArc({ArcKind::Sink, armiesNeeded}));
    }
}

void TerritoryBipartiteNetwork::AddEdge(const Edge& attack, int capacity) {
    Attacker& attacker = _attackers.at(attack.Start->ID);
    attacker.Attacks.push_back(
        AddArc({.Kind = ArcKind::Attack, .Capacity = capacity, .Attack = attack, .AttackersSource = attacker.Source}));
}

auto TerritoryBipartiteNetwork::GenerateStrictFlow() -> std::vector<Assignment> {
    CreateResidual();
    for (Path path = FindStrictPath(); !path.empty(); path = FindStrictPath()) {
        SendFlow(path);
    }

    std::vector<Assignment> assignments;
    for (const Attacker& attacker : Values(_attackers)) {
        for (const int attack : attacker.Attacks) {
            if (_arcs[attack].Flow > 0) {
                assignments.push_back({_arcs[attack].Attack, _arcs[attack].Flow});
            }
        }
    }
    return assignments;
}

int TerritoryBipartiteNetwork::AddArc(const Arc& arc) {
    _arcs.push_back(arc);
    return SharedUtility::Count(_arcs) - 1;
}

void TerritoryBipartiteNetwork::CreateResidual() {
    for (Attacker& attacker : Values(_attackers)) {
        attacker.BestFirst = attacker.Attacks;
        TolerantSort(attacker.BestFirst,
                     [this](int first, int second) { return Compare(_arcs[first].Attack, _arcs[second].Attack); });
        _arcs[attacker.Source].Onward = &attacker.BestFirst;

        for (const int attack : attacker.Attacks) {
            // A reverse arc starts full, and opens as its attack carries flow.
            const int capacity = _arcs[attack].Capacity;
            const int reverse = AddArc({.Kind = ArcKind::Reverse,
                                        .Capacity = capacity,
                                        .Flow = capacity,
                                        .Onward = &attacker.BestFirst,
                                        .Opposite = attack});
            std::vector<int>& target = _targets.at(_arcs[attack].Attack.End->ID);
            target.push_back(reverse);
            _arcs[attack].Onward = &target;
            _arcs[attack].Opposite = reverse;
        }
    }
    _parents.resize(_arcs.size());
}

auto TerritoryBipartiteNetwork::FindStrictPath() -> Path {
    _visited.assign(_arcs.size(), false);
    Path best;
    for (const Attacker& attacker : Values(_attackers)) {
        if (_arcs[attacker.Source].RemainingFlow() > 0) {
            KeepBetter(best, FindStrictPathWithStart(attacker.Source));
        }
    }
    return best;
}

auto TerritoryBipartiteNetwork::FindStrictPathWithStart(int source) -> Path {
    Path best;
    std::int64_t carried = _arcs[source].RemainingFlow();
    for (std::vector<int> stack = {source}; !stack.empty();) {
        const int current = stack.back();
        stack.pop_back();
        const Arc& arc = _arcs[current];
        if (_visited[current] || arc.RemainingFlow() == 0) {
            continue;
        }
        if (arc.Kind == ArcKind::Sink) {
            KeepBetter(best, TraceBack(current, source));
            continue;
        }
        if (arc.Kind == ArcKind::Attack) {
            // An attacker that was relieved of a target has those armies besides its spare ones.
            const int spare = arc.AttackersSource == source ? 0 : _arcs[arc.AttackersSource].RemainingFlow();
            if (arc.RemainingFlow() > carried + spare) {
                continue;
            }
            carried = arc.RemainingFlow();
        }
        _visited[current] = true;
        for (const int next : *arc.Onward | std::views::reverse) {
            if (!_visited[next]) {
                _parents[next] = current;
                stack.push_back(next);
            }
        }
    }
    return best;
}

auto TerritoryBipartiteNetwork::TraceBack(int sink, int source) const -> Path {
    Path path = {sink};
    while (path.back() != source) {
        path.push_back(_parents[path.back()]);
    }
    std::ranges::reverse(path);
    return path;
}

void TerritoryBipartiteNetwork::KeepBetter(Path& best, Path found) const {
    const auto lastAttack = [this](const Path& path) -> const Edge& { return _arcs[path[path.size() - 2]].Attack; };
    if (best.empty() || (!found.empty() && Compare(lastAttack(found), lastAttack(best)) < 0)) {
        best = std::move(found);
    }
}

void TerritoryBipartiteNetwork::SendFlow(const Path& path) {
    SendFlowSingle(path[0], _arcs[path[1]].RemainingFlow());
    for (std::size_t attack = 1; attack < path.size(); attack += 2) {
        const int flow = _arcs[path[attack]].RemainingFlow();
        SendFlowSingle(path[attack], flow);
        SendFlowSingle(path[attack + 1], flow);
    }
}

void TerritoryBipartiteNetwork::SendFlowSingle(int arc, int flow) {
    Arc& sentOn = _arcs[arc];
    sentOn.Flow += flow;
    if (sentOn.Kind == ArcKind::Attack || sentOn.Kind == ArcKind::Reverse) {
        _arcs[sentOn.Opposite].Flow -= flow;
    }
}

}  // namespace quorvel::Malvik
