#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/ui/animation/tween.hpp"
#include "client/ui/navigation/screen.hpp"
#include "engine/ui/theme.hpp"
#include "shared/foundation/core/containers.hpp"
#include "shared/protocol/tournaments/tournament.hpp"
#include "shared/viewmodels/tournaments/tournament_bracket_vm.hpp"

namespace quorvel {

class SocketSubscription;

/// An elimination bracket drawn from its layout: a box per game with a row per side, joined by lines to the game
/// that its winners move on to. A tap on a box that has a game opens it.
class VisualizeSEDE final : public engine::View {
public:
    /// Compact enough that a few rounds fit on a phone's screen.
    static constexpr BracketSizing kSizing{.TeamGameWidth = 80,
                                           .IndividualGameWidth = 145,
                                           .VerticalSpacing = 10,
                                           .HorizontalSpacing = 15,
                                           .GapSize = 4,
                                           .LineDistanceFromGame = 8};

    struct GameBoxTeam {
        engine::Panel* Image = nullptr;
        std::optional<TournamentUtility::TournamentTeam> TeamOpt;
    };
    struct GameBox {
        engine::Object* Box = nullptr;
        std::vector<GameBoxTeam> Teams;
        const TournamentBracketGameVM* Game = nullptr;
    };

    VisualizeSEDE(StackRef stack, const Tournament& tourn);

    /// Each player's boxes, in the order they were made.
    Dictionary<PlayerIDType, std::vector<GameBox*>> Games;
    std::optional<PlayerIDType> HighlightingPlayerID;
    std::vector<std::unique_ptr<GameBox>> Boxes;

    void RefreshHighlight(GameBox& box);
    const TournamentBracketVM& Layout() const { return *_vm; }

    static constexpr engine::Color kLineColor = engine::Theme::kBracketLine;
    static constexpr engine::Color kTeamColor = engine::Theme::kBracketTeam;
    static constexpr engine::Color kWinnerColor = engine::Theme::kBracketWinner;
    static constexpr engine::Color kHighlightColor = engine::Theme::kBracketHighlight;

private:
    void Build() override;
    void CreateLine(LineVM line);
    void CreateGameBox(const TournamentBracketGameVM& game);

    StackRef _stack;
    const Tournament& _tourn;
    std::unique_ptr<TournamentBracketVM> _vm;
};

/// A round robin drawn as a circle of teams with a line for each game between two of them; a finished game's line
/// shades from green at the winner to red at the loser.
class VisualizeRR final : public engine::View {
public:
    /// `room` is the width that the view has to draw in.
    VisualizeRR(StackRef stack, const Tournament& tourn, float room);

    const RoundRobinCircle& Circle() const { return _circle; }
    /// The drawing that a view `room` wide would make for the tournament.
    static RoundRobinCircle CircleFor(const Tournament& tourn, float room);

    /// The game that holds every one of the players; none when there is none.
    static const TournamentGame* FindGame(const Tournament& tourn, const std::vector<PlayerIDType>& playerIDs);

private:
    void Build() override;
    void AddTeamBox(PointVM loc, const TournamentUtility::TournamentTeam& team, float radians);
    void AddLine(const TournamentGame& match, PointVM loc, PointVM otherLoc,
                 const TournamentUtility::TournamentTeam& team);

    StackRef _stack;
    const Tournament& _tourn;
    float _room;
    RoundRobinCircle _circle;
    std::unique_ptr<TournamentBracketVM> _vm;
    engine::ObjectRef _lines;
};

/// The bracket of a tournament, scrolling both ways, with a finder that highlights one player's games and steps
/// through them.
class TournamentBracketScene final : public Screen {
public:
    TournamentBracketScene(StackRef stack, Tournament tourn);
    ~TournamentBracketScene() override;

    engine::ObjectRef MainContainer, ResultNotice;
    engine::LabelRef ResultLabel;
    engine::ScrollViewRef Scroller;
    engine::ButtonRef FindBtn, NextBtn;
    engine::Handle<VisualizeSEDE> Sede;
    engine::Handle<VisualizeRR> RR;

    static void Init(const Tournament& tourn, StackRef stack);
    int TournamentID() const { return _tourn.ID; }
    const Tournament& Tourn() const { return _tourn; }
    /// Draws the bracket again from the tournament as it now is, keeping the highlighted player and the scroll.
    void Show(Tournament tourn);
    /// Asks for the tournament again, without a wait dialog, and shows it.
    void Reload();
    /// Reloads every open bracket of the tournament; whether there was any.
    static bool ReloadOpen(int tournamentID);
    /// Who won a finished tournament, "Champion: Bob"; nothing while it is played.
    static std::optional<std::string> ResultText(const Tournament& tourn);
    void FindPlayer(PlayerIDType playerID);
    void FindClicked();
    void NextClicked();
    void CenterCameraOnGame(const VisualizeSEDE::GameBox& box);
    /// The normalized scroll position that brings the box to the middle of the view.
    static engine::Vector2 ScrollPositionForGame(engine::Vector2 view, engine::Vector2 content,
                                                 engine::Vector2 boxCentre);

    int CycleIndex() const { return _cycleIndex; }

private:
    void Build() override;
    void ShowResult();
    void SceneActivated(SceneAnimation animation) override;
    engine::Node BracketView();
    void Highlight(PlayerIDType playerID);
    /// A round robin drawn for another width than the view now has is drawn again for it.
    void FitRoundRobin();

    Tournament _tourn;
    /// The width that the round robin was last drawn for; it starts as wide as its full drawing.
    float _roundRobinRoom = RoundRobinCircle().Width;
    std::unique_ptr<SocketSubscription> _following;
    std::vector<VisualizeSEDE::GameBox*> _gamesCyclingThrough;
    int _cycleIndex = 0;
    bool _firstActivate = true;
    TweenRunnerZk _scrollTween;
};

/// One team of a round robin and its games, each with a way to open it.
class TournamentRRTeamScene final : public Screen {
public:
    TournamentRRTeamScene(StackRef stack, Tournament tourn, TournamentUtility::TournamentTeam team);

private:
    void Build() override;
    Tournament _tourn;
    TournamentUtility::TournamentTeam _team;
};

}  // namespace quorvel
