#include "shared/viewmodels/tournaments/tournament_bracket_vm.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <stdexcept>

#include <fmt/format.h>

namespace quorvel {
namespace {

int Power(int base, int exponent) {
    int result = 1;
    for (int i = 0; i < exponent; ++i) {
        result *= base;
    }
    return result;
}

}  // namespace

TournamentBracketGameVM::TournamentBracketGameVM(const TournamentBracketVM& vm, int roundNumber, int gamePosition,
                                                 bool isLosersBracket, bool isRightSide)
    : VM(&vm),
      RoundNumber(roundNumber),
      GamePosition(gamePosition),
      IsLosersBracket(isLosersBracket),
      IsRightSide(isRightSide),
      Key(MakeKey(isLosersBracket, roundNumber, gamePosition)) {
    const auto& games = vm.TournamentRef.Games;
    const auto game = std::ranges::find_if(games, [&](const TournamentGame& g) {
        return g.PositionFromTop == gamePosition && g.RoundNumber == roundNumber &&
               g.IsLosersBracket == isLosersBracket;
    });
    if (game != games.end()) {
        GameOpt = *game;
        TeamsOpt = TournamentUtility::TeamsInGame(vm.Teams, *game);
    }
}

std::string TournamentBracketGameVM::MakeKey(bool isLosersBracket, int roundNumber, int gamePosition) {
    return fmt::format("{}_{}_{}", isLosersBracket ? "l" : "w", roundNumber, gamePosition);
}

PointVM TournamentBracketGameVM::ForwardConnectorPoint() const {
    return {IsRightSide ? X : X + static_cast<float>(VM->SEDEGameWidth),
            Y + static_cast<float>(VM->SEDEGameHeight) * 0.5f};
}

PointVM RoundRobinCircle::TeamPoint(int k, int n) const {
    const double angle = k * 2 * std::numbers::pi / n;
    return {static_cast<float>(Width / 2 + Radius * std::cos(angle)),
            static_cast<float>(Height / 2 - RadiusY * std::sin(angle))};
}

PointVM RoundRobinCircle::BoxCentre(PointVM point, float radians) const {
    const auto nearly = [](float a, float b) { return std::abs(a - b) < 1e-6f * std::max(std::abs(a), std::abs(b)); };
    const float half = std::numbers::pi_v<float> / 2;
    if (!nearly(radians, half) && !nearly(radians, 3 * half)) {
        point.X += radians > half && radians < 3 * half ? -Shift : Shift;
    }
    return point;
}

RoundRobinCircle RoundRobinCircle::Fitting(float room, int teams, float tallestBox) {
    RoundRobinCircle circle;
    if (room >= circle.Width) {
        return circle;
    }
    // Half a box and its shift stand outside the oval on either side, and a small margin keeps them off the edge.
    constexpr float kMargin = 4;
    constexpr float kLeastRadius = 40;
    const float outside = circle.Shift + circle.BoxWidth / 2 + kMargin;
    circle.Radius = std::max(kLeastRadius, room / 2 - outside);
    circle.Width = 2 * (circle.Radius + outside);
    const auto boxesMeet = [&](const RoundRobinCircle& oval) {
        std::vector<PointVM> centres;
        for (int k = 0; k < teams; ++k) {
            centres.push_back(
                oval.BoxCentre(oval.TeamPoint(k, teams), static_cast<float>(k * 2 * std::numbers::pi / teams)));
        }
        for (std::size_t a = 0; a < centres.size(); ++a) {
            for (std::size_t b = a + 1; b < centres.size(); ++b) {
                if (std::abs(centres[a].X - centres[b].X) < oval.BoxWidth + kMargin &&
                    std::abs(centres[a].Y - centres[b].Y) < tallestBox + kMargin) {
                    return true;
                }
            }
        }
        return false;
    };
    // Taller by steps until the boxes stand apart, up to a drawing that no round robin needs.
    constexpr float kStep = 10;
    constexpr float kTallest = 8000;
    while (circle.RadiusY < kTallest && boxesMeet(circle)) {
        circle.RadiusY += kStep;
    }
    const float above = RoundRobinCircle().Height / 2 - RoundRobinCircle().RadiusY;
    circle.Height = 2 * (circle.RadiusY + std::max(above, tallestBox / 2 + kMargin));
    return circle;
}

TournamentBracketVM::TournamentBracketVM(const Tournament& tournament, BracketSizing sizing)
    : TournamentRef(tournament), Sizing(sizing), Teams(TournamentUtility::GetTeams(tournament)) {
    const bool elimination = tournament.Type != TournamentType::RoundRobin;
    if (elimination) {
        if (!tournament.TeamsPerGame) {
            throw std::invalid_argument("An elimination tournament without teams per game");
        }
        SEDEGameWidth = tournament.TeamSize == 1 ? Sizing.IndividualGameWidth : Sizing.TeamGameWidth;
        SEDEGameHeight = *tournament.TeamsPerGame * tournament.TeamSize * Sizing.GameHeightMultiplier;
    }
    switch (tournament.Type) {
        case TournamentType::RoundRobin: TournamentBracketRoundRobinVM::Go(*this); break;
        case TournamentType::DoubleElimination: TournamentBracketDoubleElimVM::Go(*this); break;
        case TournamentType::SingleElimination: TournamentBracketSingleElimVM::Go(*this); break;
        default: throw std::logic_error("Tournament type");
    }
    for (const auto& game : Games) {
        GamesDict[game->Key] = game.get();
    }
    if (elimination) {
        SortTeamsWithinGamesSEDE();
    }
}

TournamentBracketGameVM& TournamentBracketVM::AddGame(int roundNumber, int gamePosition, bool isLosersBracket,
                                                      bool isRightSide) {
    Games.push_back(
        std::make_unique<TournamentBracketGameVM>(*this, roundNumber, gamePosition, isLosersBracket, isRightSide));
    return *Games.back();
}

int TournamentBracketVM::GamesInRound(int round, bool isLosersBracket) const {
    return Tournament::NumberOfGamesInRoundStatic(TournamentRef.Type, round, Rounds(), TeamsPerGame(), isLosersBracket);
}

TournamentBracketGameVM* TournamentBracketVM::Find(bool isLosersBracket, int round, int position) const {
    const auto found = GamesDict.find(TournamentBracketGameVM::MakeKey(isLosersBracket, round, position));
    return found == GamesDict.end() ? nullptr : found->second;
}

TournamentBracketGameVM* TournamentBracketVM::LosersFinal() const {
    TournamentBracketGameVM* final = nullptr;
    for (const auto& game : Games) {
        if (game->IsLosersBracket && (!final || game->RoundNumber > final->RoundNumber)) {
            final = game.get();
        }
    }
    return final;
}

// Teams whose feeding game is not known keep their places; the others are sorted among themselves, so that the order
// is well defined whatever mix there is.
void TournamentBracketVM::SortTeamsWithinGamesSEDE() {
    using TournamentUtility::TournamentTeam;
    const auto contains = [](const TournamentBracketGameVM* box, const TournamentTeam& team) {
        return box && box->TeamsOpt && std::ranges::any_of(*box->TeamsOpt, [&](const TournamentTeam& t) {
                   return t.UniqueTeamID() == team.UniqueTeamID();
               });
    };
    for (const auto& box : Games) {
        if (!box->TeamsOpt || box->RoundNumber == 0 || (box->IsLosersBracket && box->RoundNumber % 2 == 1)) {
            continue;
        }
        const int round = box->RoundNumber;
        const TournamentBracketGameVM* above = Find(box->IsLosersBracket, round - 1, box->GamePosition * 2);
        const TournamentBracketGameVM* below = nullptr;
        if (box->IsLosersBracket) {
            below = Find(true, round - 1, box->GamePosition * 2 + 1);
        } else if (round == Rounds()) {
            below = LosersFinal();
        } else if (round > Rounds()) {
            continue;
        } else {
            below = Find(false, round - 1, box->GamePosition * 2 + 1);
        }
        std::vector<TournamentTeam>& teams = *box->TeamsOpt;
        std::vector<std::size_t> slots;
        std::vector<std::pair<std::pair<int, int>, TournamentTeam>> known;
        for (std::size_t i = 0; i < teams.size(); ++i) {
            const TournamentBracketGameVM* origin = contains(above, teams[i])   ? above
                                                    : contains(below, teams[i]) ? below
                                                                                : nullptr;
            if (origin) {
                slots.push_back(i);
                known.emplace_back(std::pair(origin->GamePosition, origin == above ? 0 : 1), teams[i]);
            }
        }
        std::ranges::stable_sort(known, {}, &decltype(known)::value_type::first);
        for (std::size_t k = 0; k < slots.size(); ++k) {
            teams[slots[k]] = known[k].second;
        }
    }
}

namespace TournamentBracketSingleElimVM {

void Go(TournamentBracketVM& vm) {
    AddGames(vm);
    AddLines(vm);
}

void AddGames(TournamentBracketVM& vm) {
    const int w = vm.SEDEGameWidth;
    const int h = vm.SEDEGameHeight;
    const int v = vm.Sizing.VerticalSpacing;
    const int g = vm.Sizing.GapSize;
    const int t = vm.TeamsPerGame();
    const int rounds = vm.Rounds();
    const bool twoSided = rounds > 3 && t == 2;
    for (int r = 0; r < rounds; ++r) {
        const int n = vm.GamesInRound(r, false);
        float y = 0;
        for (int p = 0; p < n; ++p) {
            const bool right = twoSided && n != 1 && p >= n / 2;
            const int positionInSide = right ? p - n / 2 : p;
            if (positionInSide == 0) {
                y = 0;
            }
            TournamentBracketGameVM& box = vm.AddGame(r, p, false, right);
            const int column = right ? 2 * rounds - r - 2 : r;
            box.X = static_cast<float>((w + vm.Sizing.HorizontalSpacing) * column);
            box.Y = y;
            if (r > 0) {
                const int f = Power(t, twoSided && n == 1 ? r - 1 : r);
                const int s = (f - 1) * (h + v) + g * (f / t - 1);
                box.Y += static_cast<float>(s) * 0.5f;
                y += static_cast<float>(s + g);
            } else if (p % t == t - 1) {
                y += static_cast<float>(g);
            }
            y += static_cast<float>(h + v);
        }
        if (r == 0) {
            vm.Height = static_cast<int>(y);
        }
    }
    const int columnWidth = w + vm.Sizing.HorizontalSpacing;
    vm.Width = twoSided ? columnWidth * (2 * rounds - 1) : columnWidth * rounds;
}

void AddLines(TournamentBracketVM& vm) {
    const int t = vm.TeamsPerGame();
    std::vector<std::pair<std::string, std::vector<TournamentBracketGameVM*>>> columns;
    for (const auto& box : vm.Games) {
        if (box->RoundNumber == vm.Rounds() - 1) {
            continue;
        }
        const std::string key = fmt::format("{}_{}", box->RoundNumber, box->IsRightSide);
        auto column = std::ranges::find(columns, key, &decltype(columns)::value_type::first);
        if (column == columns.end()) {
            columns.emplace_back(key, std::vector<TournamentBracketGameVM*>());
            column = columns.end() - 1;
        }
        column->second.push_back(box.get());
    }
    for (auto& [key, boxes] : columns) {
        std::ranges::stable_sort(boxes, {}, &TournamentBracketGameVM::GamePosition);
        for (std::size_t start = 0; start < boxes.size(); start += static_cast<std::size_t>(t)) {
            const std::size_t end = std::min(boxes.size(), start + static_cast<std::size_t>(t));
            const float stub =
                boxes[start]->IsRightSide ? -vm.Sizing.LineDistanceFromGame : vm.Sizing.LineDistanceFromGame;
            std::vector<LineVM> stubs;
            for (std::size_t i = start; i < end; ++i) {
                const PointVM from = boxes[i]->ForwardConnectorPoint();
                stubs.push_back({from.X, from.Y, from.X + stub, from.Y});
            }
            float top = stubs.front().Y1;
            float bottom = stubs.front().Y2;
            for (const LineVM& line : stubs) {
                top = std::min(top, line.Y1);
                bottom = std::max(bottom, line.Y2);
            }
            const LineVM vertical{stubs.front().X2, top, stubs.front().X2, bottom};
            const float middle = vertical.Y1 + (vertical.Y2 - vertical.Y1) * 0.5f;
            const float out =
                boxes[start]->IsRightSide ? -(vm.Sizing.LineDistanceFromGame + 5) : vm.Sizing.LineDistanceFromGame + 5;
            vm.Lines.insert(vm.Lines.end(), stubs.begin(), stubs.end());
            vm.Lines.push_back(vertical);
            vm.Lines.push_back({vertical.X1, middle, vertical.X1 + out, middle});
        }
    }
}

}  // namespace TournamentBracketSingleElimVM

namespace TournamentBracketDoubleElimVM {

void Go(TournamentBracketVM& vm) {
    const PointVM winners = InitWinnersBracket(vm);
    const PointVM losers = InitLosersBracket(vm, winners.Y);
    std::vector<TournamentBracketGameVM*> winnerBoxes;
    std::vector<TournamentBracketGameVM*> loserBoxes;
    for (const auto& box : vm.Games) {
        (box->IsLosersBracket ? loserBoxes : winnerBoxes).push_back(box.get());
    }
    DrawLines(vm, winnerBoxes);
    if (losers.Y >= 0) {
        DrawLines(vm, loserBoxes);
    }
    vm.Height = static_cast<int>(winners.Y + std::max(0.0f, losers.Y));
    const float widest = std::max(winners.X, losers.X);
    vm.Width = static_cast<int>(widest + static_cast<float>(AddChampionshipGames(vm, widest, losers.Y < 0, vm.Height)));
}

PointVM InitWinnersBracket(TournamentBracketVM& vm) {
    const int w = vm.SEDEGameWidth;
    const int h = vm.SEDEGameHeight;
    const int v = vm.Sizing.VerticalSpacing;
    const int g = vm.Sizing.GapSize;
    const int t = vm.TeamsPerGame();
    const int c = static_cast<int>((w + vm.Sizing.HorizontalSpacing) * 1.5);
    int reserved = 0;
    for (int r = 0; r < vm.Rounds(); ++r) {
        const int n = vm.GamesInRound(r, false);
        int s = 0;
        for (int p = 0; p < n; ++p) {
            TournamentBracketGameVM& box = vm.AddGame(r, p, false, false);
            int y = s;
            if (r > 0) {
                const int f = Power(t, r);
                const int d = (f - 1) * (h + v) + g * (f / t - 1);
                y += d / 2;
                s += d;
            }
            box.X = static_cast<float>(c * r);
            box.Y = static_cast<float>(y);
            if (r != 0 || p % t == t - 1) {
                s += g;
            }
            s += h + v;
        }
        if (r == 0) {
            reserved = s + 15;
        }
    }
    return {static_cast<float>(c * vm.Rounds()), static_cast<float>(reserved)};
}

PointVM InitLosersBracket(TournamentBracketVM& vm, float yOffset) {
    const int h = vm.SEDEGameHeight;
    const int v = vm.Sizing.VerticalSpacing;
    const int t = vm.TeamsPerGame();
    const int c = vm.SEDEGameWidth + vm.Sizing.HorizontalSpacing;
    const int rounds = 2 * vm.Rounds() - 2;
    if (rounds <= 0) {
        return {0, -5};
    }
    int height = 0;
    for (int r = 0; r < rounds; ++r) {
        const int n = vm.GamesInRound(r, true);
        int s = 0;
        for (int p = 0; p < n; ++p) {
            TournamentBracketGameVM& box = vm.AddGame(r, p, true, false);
            box.X = static_cast<float>(c * r);
            int y = s;
            if (r >= 2) {
                const int f = Power(t, r / 2);
                const int d = (f - 1) * (h + v) + vm.Sizing.GapSize * (f / t - 1);
                y += d / 2;
                s += d;
            }
            box.Y = static_cast<float>(y) + yOffset;
            if (r >= 2 || p % t == t - 1) {
                s += vm.Sizing.GapSize;
            }
            s += h + v;
        }
        if (r == 0) {
            height = s;
        }
    }
    return {static_cast<float>(c * rounds), static_cast<float>(height)};
}

void DrawLines(TournamentBracketVM& vm, const std::vector<TournamentBracketGameVM*>& games) {
    std::map<int, std::vector<TournamentBracketGameVM*>> rounds;
    for (TournamentBracketGameVM* box : games) {
        rounds[box->RoundNumber].push_back(box);
    }
    if (rounds.size() < 2) {
        return;
    }
    const float w = static_cast<float>(vm.SEDEGameWidth);
    const float b = static_cast<float>(vm.SEDEGameHeight / 2);
    const std::size_t t = static_cast<std::size_t>(vm.TeamsPerGame());
    for (auto later = std::next(rounds.begin()); later != rounds.end(); ++later) {
        std::vector<TournamentBracketGameVM*> from = std::prev(later)->second;
        std::vector<TournamentBracketGameVM*> to = later->second;
        std::ranges::stable_sort(from, {}, &TournamentBracketGameVM::GamePosition);
        std::ranges::stable_sort(to, {}, &TournamentBracketGameVM::GamePosition);
        if (from.size() == to.size()) {
            for (std::size_t i = 0; i < from.size(); ++i) {
                vm.Lines.push_back({from[i]->X + w, from[i]->Y + b, to[i]->X, to[i]->Y + b});
            }
            continue;
        }
        std::size_t next = 0;
        for (TournamentBracketGameVM* target : to) {
            if (next >= from.size()) {
                break;
            }
            if (from.size() - next < t) {
                throw std::logic_error("Too few games feed the next round");
            }
            const float stubX = from[next]->X + w + vm.Sizing.LineDistanceFromGame;
            float top = from[next]->Y + b;
            float bottom = top;
            for (std::size_t i = next; i < next + t; ++i) {
                const float y = from[i]->Y + b;
                vm.Lines.push_back({from[i]->X + w, y, from[i]->X + w + vm.Sizing.LineDistanceFromGame, y});
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
            vm.Lines.push_back({stubX, top, stubX, bottom});
            vm.Lines.push_back({stubX, top + (bottom - top) * 0.5f, target->X, target->Y + b});
            next += t;
        }
    }
}

int AddChampionshipGames(TournamentBracketVM& vm, float maxWinnerLosersWidth, bool noLosersBracket, int height) {
    const int w = vm.SEDEGameWidth;
    const float m = maxWinnerLosersWidth;
    const float middle = static_cast<float>(height / 2);
    TournamentBracketGameVM& first = vm.AddGame(vm.Rounds(), 0, false, false);
    first.X = m;
    first.Y = middle;
    TournamentBracketGameVM& second = vm.AddGame(vm.Rounds() + 1, 0, false, false);
    second.X = static_cast<float>(w) + m + 30;
    second.Y = middle;
    if (noLosersBracket) {
        return -1;
    }
    const TournamentBracketGameVM* winnersFinal = nullptr;
    const TournamentBracketGameVM* losersFinal = nullptr;
    for (const auto& box : vm.Games) {
        const TournamentBracketGameVM*& final = box->IsLosersBracket ? losersFinal : winnersFinal;
        if (box.get() != &first && box.get() != &second && (!final || box->RoundNumber > final->RoundNumber)) {
            final = box.get();
        }
    }
    const float k = static_cast<float>(vm.SEDEGameHeight / 2);
    const float o = m - 10;
    vm.Lines.push_back({m + static_cast<float>(w), middle + k, second.X, middle + k});
    vm.Lines.push_back({winnersFinal->X + static_cast<float>(w), winnersFinal->Y + k, o, winnersFinal->Y + k});
    vm.Lines.push_back({losersFinal->X + static_cast<float>(w), losersFinal->Y + k, o, losersFinal->Y + k});
    vm.Lines.push_back({o, winnersFinal->Y + k, o, losersFinal->Y + k});
    vm.Lines.push_back({o, middle + k, m, middle + k});
    return 2 * w + 30;
}

}  // namespace TournamentBracketDoubleElimVM

namespace TournamentBracketRoundRobinVM {

void Go(TournamentBracketVM& vm) {
    vm.Width = 700;
    vm.Height = 430;
}

}  // namespace TournamentBracketRoundRobinVM
}  // namespace quorvel
