/*
 * Draws a tournament's bracket and lets the player find games in it. TournamentBracketScene holds
 * the tournament and embeds one of two drawings by its type: VisualizeSEDE sets out game boxes and
 * straight lines from a TournamentBracketVM, while VisualizeRR puts the teams round a circle and
 * joins those that share a game. ReloadOpen finds the open scenes in a shared list; each match
 * fetches its tournament again, and Show then replaces the whole drawing. Stepping through a
 * player's games uses raw pointers to boxes the elimination drawing owns, so they have to be
 * dropped before that drawing is destroyed. A click on a round robin team opens
 * TournamentRRTeamScene with that team's games.
 */
#include "client/screens/tournaments/tournament_bracket_scene.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <ranges>

#include <fmt/format.h>

#include "client/chat/profile/mini_profile.hpp"
#include "client/platform/network/sockets.hpp"
#include "client/platform/openers/games.hpp"
#include "client/screens/tournaments/tournament_scene.hpp"
#include "client/ui/dialogs/prompts.hpp"
#include "client/ui/layout/adaptive.hpp"
#include "client/ui/screen_kit.hpp"
#include "engine/canvas/graphic.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/scroll_view.hpp"
#include "engine/math/matrix.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/text/phrases.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/protocol/requests/tournament_requests.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {

using namespace engine;

namespace {

constexpr float kNameSize = Theme::kFinePrintSize;
constexpr float kLineThickness = 2;
constexpr float kRRLineThickness = 3;
constexpr Color kNameColor = Theme::kOnBracketTeam;
constexpr Color kRRLineColor = Theme::kBracketRoundLine;
constexpr Color kLoserEnd = Theme::kBracketLoserEnd;
constexpr Color kWinnerEnd = Theme::kSuccess;
/// Bands enough that the shading reads as smooth along the longest line.
constexpr int kGradientSteps = 32;
/// The names fill a bracket's narrow boxes nearly to their edges.
constexpr float kBoxPaddingAcross = 3;

// The first player stands for the whole team, so teammates are taken to share one result. A game
// without GameInfo, a team without players and a player who is not in the game all count as not
// won.
bool WonIn(const TournamentGame& game, const TournamentUtility::TournamentTeam& team) {
    if (!game.GameInfo || team.Players.empty()) {
        return false;
    }
    const auto state = game.GameInfo->Players.find(team.Players.front().PlayerID);
    return state != game.GameInfo->Players.end() && state->second == GamePlayerState::Won;
}

/// The sides of a game read as one box: the top side is rounded above, the bottom side below, those between square.
Corners SideCorners(int side, int sides) {
    constexpr float r = Theme::kControlRadius;
    // With two sides, side 0 gets (r, r, 0, 0) and side 1 gets (0, 0, r, r). A lone side is top
    // and bottom at once, so it is rounded at all four corners here and never reaches the return
    // below.
    if (side == 0) {
        return {r, r, sides == 1 ? r : 0, sides == 1 ? r : 0};
    }
    return side == sides - 1 ? Corners(0, 0, r, r) : Corners(0);
}

/// Whether any of the players is one of the team's.
template <class Range>
bool AnyPlayersInGame(const HashSet<PlayerIDType>& playersInTeam, Range&& playerIDs) {
    return std::ranges::any_of(playerIDs, [&](PlayerIDType id) { return playersInTeam.contains(id); });
}

/// A plain bar at a point of the drawing, from its top-left corner, y down.
Object& Bar(Object& parent, float x, float y, float width, float height, const Color& color, std::string name) {
    // Callers count y downward from the top edge, while the pinned position counts it upward,
    // hence the minus sign.
    return Blank(std::move(name)).Background(color).Size(width, height).Pinned({0, 1}, {x, -y}).AddTo(parent);
}

/// The brackets on screen, to be drawn again when their tournament changes.
std::vector<Handle<TournamentBracketScene>>& OpenBrackets() {
    static std::vector<Handle<TournamentBracketScene>> open;
    // Handles whose scene is gone are swept out on each call, so a caller gets live ones only. The
    // sweep and any later append change the same shared vector, so don't call this again while
    // looping over its result.
    std::erase_if(open, [](const auto& scene) { return !scene; });
    return open;
}

void AddName(StackRef stack, Object& row, const TournamentPlayer& player) {
    MiniProfile::AddAll(
        stack, player.PlayerID, &player.Player, row,
        {.IncludeLevel = false, .FontSize = kNameSize, .OverrideColor = kNameColor, .IncludeClan = true});
}

}  // namespace

// The elimination bracket.

VisualizeSEDE::VisualizeSEDE(StackRef stack, const Tournament& tourn) : _stack(stack), _tourn(tourn) {}

// The order matters. CreateLine and CreateGameBox take the first child of the owner as their
// canvas, so Content has to come before them, and each box is coloured as soon as it is made, so
// HighlightingPlayerID has to be set by then.
void VisualizeSEDE::Build() {
    HighlightingPlayerID = SignIn::PlayerIDOrNull();
    _vm = std::make_unique<TournamentBracketVM>(_tourn, kSizing);
    Content(Overlay().Size(static_cast<float>(_vm->Width), static_cast<float>(_vm->Height)).Named("Bracket"));
    for (const LineVM& line : _vm->Lines) {
        CreateLine(line);
    }
    for (const auto& game : _vm->Games) {
        CreateGameBox(*game);
    }
}

// The line is taken by value, so the swap below leaves the layout's own copy alone. Swapping only
// the x values is enough: an upright line takes the lesser y and the absolute height, and a level
// one has a single y.
void VisualizeSEDE::CreateLine(LineVM line) {
    if (line.X2 < line.X1) {
        std::swap(line.X1, line.X2);
    }
    const float dx = line.X2 - line.X1;
    const float dy = line.Y2 - line.Y1;
    Object& root = *Owner().Children().front();
    // A line lies to the left of its x, or above its y, so that the lines of one corner meet without a step.
    if (dx == 0) {
        // A line from (100, 40) to (100, 90) becomes a bar at x 98, y 40, 2 wide and 50 high.
        Bar(root, line.X1 - kLineThickness, std::min(line.Y1, line.Y2), kLineThickness, std::abs(dy), kLineColor,
            "Line");
    } else if (dy == 0) {
        Bar(root, line.X1, line.Y1 - kLineThickness, dx, kLineThickness, kLineColor, "Line");
    } else {
        // A bar is never turned in this drawing, so a slanting line cannot be shown. The layout
        // has to give both ends exactly the same x or the same y, as the comparisons allow no
        // rounding error.
        throw std::runtime_error("Expected vert or horz");
    }
}

// Builds one box with a row for each side and, inside it, a row for each place in the team, filled
// or not. The record lives on the heap because Games keeps its address; a record held by value
// would move whenever Boxes grew. It also points at the layout's game, so _vm has to outlive the
// boxes.
void VisualizeSEDE::CreateGameBox(const TournamentBracketGameVM& game) {
    const int perGame = _vm->TeamsPerGame();
    const int teamSize = std::max(1, _tourn.TeamSize);
    auto record = std::make_unique<GameBox>();
    GameBox& box = *record;
    box.Game = &game;
    ObjectRef column;
    const std::string id =
        game.GameOpt && game.GameOpt->GameID ? fmt::format("{}", game.GameOpt->GameID->GetValue()) : std::string();
    Node node = Column()
                    .As(column)
                    .Gap(Theme::kHairGap)
                    .Size(static_cast<float>(_vm->SEDEGameWidth), static_cast<float>(_vm->SEDEGameHeight))
                    .Pinned({0, 1}, {game.X, -game.Y})
                    .Named("GameBox_" + id);
    // Only a game that already has an ID can be opened. The ID is copied into the handler, which
    // therefore does not depend on the layout's game.
    if (game.GameOpt && game.GameOpt->GameID) {
        node = node.OnClick([stack = _stack, gameID = *game.GameOpt->GameID] {
            Open::MultiPlayerGame(stack, gameID, "Tournament", false);
        });
    }
    Object& root = *Owner().Children().front();
    box.Box = &node.AddTo(root);
    // One unit is taken off for each gap between sides and the rest is shared equally: a box 61
    // high with 2 sides gives rows of (61 - 1) / 2 = 30. The division is done in floating point,
    // so nothing is lost to rounding down.
    const float rowHeight = static_cast<float>(_vm->SEDEGameHeight - (perGame - 1)) / static_cast<float>(perGame);
    for (int i = 0; i < perGame; ++i) {
        // Stays empty while the side is not yet known. The row is drawn all the same, so a box
        // keeps its full number of sides.
        std::optional<TournamentUtility::TournamentTeam> team;
        if (game.TeamsOpt && static_cast<int>(game.TeamsOpt->size()) > i) {
            team = (*game.TeamsOpt)[static_cast<std::size_t>(i)];
        }
        PanelRef image;
        ObjectRef rows;
        Column()
            .As(rows)
            .Gap(0)
            .Padding(kBoxPaddingAcross, 0)
            .Height(rowHeight)
            .Align(Alignment::MiddleLeft)
            .Background(kTeamColor)
            .Named("TeamRow")
            .AddTo(*column);
        image = rows->Get<Panel>();
        image->SetRadius(SideCorners(i, perGame));
        // The panel is kept with its team so that RefreshHighlight can recolour the row later
        // without building it again.
        box.Teams.push_back({image.Get(), team});
        // Runs to the tournament's team size, not to the number of players present, so that rows
        // line up across sides. A place without a player reads "bye" in a bye game and is
        // otherwise a blank line that holds the height.
        for (int j = 0; j < teamSize; ++j) {
            ObjectRef row;
            Row().As(row).Gap(Theme::kHairGap).Padding(Theme::kHairGap).Named("PlayerRow").AddTo(*rows);
            if (team && static_cast<int>(team->Players.size()) > j) {
                const TournamentPlayer& player = team->Players[static_cast<std::size_t>(j)];
                // A player's boxes are listed in the order Build walks the layout's games.
                // FindPlayer and NextClicked step through them in that same order.
                Games[player.PlayerID].push_back(&box);
                AddName(_stack, *row, player);
                // The colour is not the only sign of who went on.
                if (j == 0 && game.GameOpt && game.GameOpt->GameInfo && WonIn(*game.GameOpt, *team)) {
                    Row(Spacer(), Caption("won").Tint(kNameColor).FontSize(kNameSize).Named("WonLabel"))
                        .Grow()
                        .AddTo(*row);
                }
            } else if (game.GameOpt && game.GameOpt->IsBye()) {
                Caption("<i>bye</i>").Tint(kNameColor).FontSize(kNameSize).Named("ByeLabel").AddTo(*row);
            } else {
                Caption(" ").FontSize(kNameSize).Named("Spacer").AddTo(*row);
            }
        }
    }
    // Moving the pointer does not move the record, so box and the addresses already stored in
    // Games stay valid.
    Boxes.push_back(std::move(record));
    RefreshHighlight(box);
}

// Sets each row's colour afresh, so it can be run again after HighlightingPlayerID changes. The
// highlight is tested against the players of the game, not of the row, so both sides of the
// player's game light up, and it outranks the winner's colour. A game without GameInfo keeps the
// plain colour.
void VisualizeSEDE::RefreshHighlight(GameBox& box) {
    const std::optional<TournamentGame>& game = box.Game->GameOpt;
    for (GameBoxTeam& row : box.Teams) {
        Color color = kTeamColor;
        if (HighlightingPlayerID && game && game->GameInfo && game->GameInfo->Players.contains(*HighlightingPlayerID)) {
            color = kHighlightColor;
        } else if (row.TeamOpt && game && WonIn(*game, *row.TeamOpt)) {
            color = kWinnerColor;
        }
        if (row.Image) {
            row.Image->SetColor(color);
        }
    }
}

// The round robin.

namespace {

/// The height of a round robin's team box: a row a player, one more for "..." past what it shows.
float TeamBoxHeight(const RoundRobinCircle& circle, const TournamentUtility::TournamentTeam& team) {
    const int count = static_cast<int>(team.Players.size());
    // Five players are shown in full because "..." would take the same room as the fifth name. So
    // 3 players take 3 rows, 5 take 5, and 7 also take 5: four names and the "...". AddTeamBox
    // repeats this rule and has to agree with it, or the rows will not fill the box.
    const int shown = count == 5 ? 5 : 4;
    return circle.RowHeight * static_cast<float>(std::min(shown + 1, count));
}

}  // namespace

VisualizeRR::VisualizeRR(StackRef stack, const Tournament& tourn, float room)
    : _stack(stack), _tourn(tourn), _room(room) {}

// Works out the circle without drawing anything, so FitRoundRobin can compare a new width with the
// present drawing. The tallest box is measured with the row height of a default circle, since the
// fitted one does not exist yet.
RoundRobinCircle VisualizeRR::CircleFor(const Tournament& tourn, float room) {
    const std::vector<TournamentUtility::TournamentTeam> teams = TournamentUtility::GetTeams(tourn);
    float tallest = 0;
    for (const auto& team : teams) {
        tallest = std::max(tallest, TeamBoxHeight(RoundRobinCircle(), team));
    }
    return RoundRobinCircle::Fitting(room, static_cast<int>(teams.size()), tallest);
}

// Returns the game that holds all the given players, or null when there is none. The list must not
// be empty, because an empty one matches each game that has GameInfo.
const TournamentGame* VisualizeRR::FindGame(const Tournament& tourn, const std::vector<PlayerIDType>& playerIDs) {
    const TournamentGame* found = nullptr;
    for (const TournamentGame& game : tourn.Games) {
        if (game.GameInfo &&
            std::ranges::all_of(playerIDs, [&](PlayerIDType id) { return game.GameInfo->Players.contains(id); })) {
            // The search goes on after a match so that a second game between the same players is
            // caught here and not silently left undrawn.
            Assert::Fatal(found == nullptr, "Assert failed");
            found = &game;
        }
    }
    return found;
}

void VisualizeRR::Build() {
    _vm = std::make_unique<TournamentBracketVM>(_tourn);
    _circle = CircleFor(_tourn, _room);
    // The lines get a container of their own, made before the team boxes. The loop below makes
    // boxes and lines in turn, and this keeps the lines together ahead of the boxes in child
    // order.
    Content(Overlay(Overlay().As(_lines).Stretched().Named("Lines"))
                .Size(_circle.Width, _circle.Height)
                .Named("RoundRobin"));
    const auto& teams = _vm->Teams;
    const int n = static_cast<int>(teams.size());
    for (int k = 0; k < n; ++k) {
        AddTeamBox(_circle.TeamPoint(k, n), teams[static_cast<std::size_t>(k)],
                   static_cast<float>(k * 2 * std::numbers::pi / n));
        // Starting at k + 1 visits each pair of teams once: 4 teams give 3 + 2 + 1 = 6 pairs. A
        // pair whose game has no GameInfo yet gets no line.
        for (int m = k + 1; m < n; ++m) {
            std::vector<PlayerIDType> ids;
            for (const auto* team : {&teams[static_cast<std::size_t>(k)], &teams[static_cast<std::size_t>(m)]}) {
                for (const TournamentPlayer& player : team->Players) {
                    ids.push_back(player.PlayerID);
                }
            }
            if (const TournamentGame* game = FindGame(_tourn, ids)) {
                // The first point and the team passed last must both belong to k, since AddLine
                // decides from that team which end is the winner's.
                AddLine(*game, _circle.TeamPoint(k, n), _circle.TeamPoint(m, n), teams[static_cast<std::size_t>(k)]);
            }
        }
    }
}

// The box is centred on loc vertically, while its horizontal centre comes from BoxCentre, which
// also takes the team's angle on the circle. The click handler keeps its own copy of the team.
void VisualizeRR::AddTeamBox(PointVM loc, const TournamentUtility::TournamentTeam& team, float radians) {
    const float x = _circle.BoxCentre(loc, radians).X;
    const int count = static_cast<int>(team.Players.size());
    const int shown = count == 5 ? 5 : 4;
    const float height = TeamBoxHeight(_circle, team);
    const auto me = SignIn::PlayerIDOrNull();
    const bool ours =
        me && std::ranges::any_of(team.Players, [&](const TournamentPlayer& p) { return p.PlayerID == *me; });
    ObjectRef box;
    Object& root = *Owner().Children().front();
    // A row a player, each as high as the box gives it, so that the names stay inside the box.
    Column()
        .As(box)
        .Gap(0)
        .Padding(kBoxPaddingAcross, 0)
        .Size(_circle.BoxWidth, height)
        .Background(ours ? VisualizeSEDE::kHighlightColor : VisualizeSEDE::kTeamColor)
        .Radius(Theme::kControlRadius)
        .Pinned({0, 1}, {x - _circle.BoxWidth / 2, -(loc.Y - height / 2)})
        .OnClick([this, team] { PushScreen<TournamentRRTeamScene>(_stack, _tourn, team); })
        .Named("TeamRow")
        .AddTo(root);
    for (int i = 0; i < std::min(shown, count); ++i) {
        ObjectRef row;
        Row()
            .As(row)
            .Gap(Theme::kHairGap)
            .Padding(Theme::kHairGap)
            .Height(_circle.RowHeight)
            .Named("PlayerRow")
            .AddTo(*box);
        AddName(_stack, *row, team.Players[static_cast<std::size_t>(i)]);
    }
    // Takes the one row TeamBoxHeight adds past the names: a team of 6 shows four names and then
    // this.
    if (count > shown) {
        Row(Caption("...").Tint(kNameColor).FontSize(kNameSize).Named("TooManyPlayers"))
            .Gap(Theme::kHairGap)
            .Padding(Theme::kHairGap)
            .Height(_circle.RowHeight)
            .Named("PlayerRow")
            .AddTo(*box);
    }
}

// The line is built level, then turned about its middle to join the two points. The match must
// have GameInfo, which FindGame makes sure of for the games it returns. The team is the one
// standing at loc.
void VisualizeRR::AddLine(const TournamentGame& match, PointVM loc, PointVM otherLoc,
                          const TournamentUtility::TournamentTeam& team) {
    const float length = PointVM::Distance(loc, otherLoc);
    float angle = PointVM::Angle(loc, otherLoc);
    const bool finished = match.GameInfo && match.GameInfo->State == GameState::Finished;
    // The gradient starts with the winner's colour at the end that belongs to loc. When that team
    // did not win, half a turn more swaps the ends and leaves the line in the same place.
    if (finished && !WonIn(match, team)) {
        angle += std::numbers::pi_v<float>;
    }
    const PointVM middle = PointVM::Lerp(loc, otherLoc, 0.5f);
    std::string debug;
    for (const PlayerIDType id : Keys(match.GameInfo->Players)) {
        const auto player = _tourn.Players.find(id);
        debug += (debug.empty() ? "" : "->") + (player != _tourn.Players.end() ? player->second.Player.Name : "");
    }
    // A finished game's line shades from the winner's green to the loser's red; a game being played is a plain bar.
    Node line = Blank("Plain").Background(kRRLineColor).Height(kRRLineThickness).Grow();
    if (finished) {
        // Each band reaches a little into the next, so that no seam shows between them once the line is turned.
        const float band = length / static_cast<float>(kGradientSteps);
        line = Overlay(Each(std::views::iota(0, kGradientSteps),
                            [band](int i) {
                                // Each band takes the shade at its own middle: band 0 has t = 0.5
                                // / 32, about 0.016, and band 31 has 31.5 / 32, about 0.984. The
                                // last band gets no extra unit of width, so the line does not run
                                // past its length.
                                const float t = (static_cast<float>(i) + 0.5f) / static_cast<float>(kGradientSteps);
                                return Blank("Shade")
                                    .Background(Lerp(kWinnerEnd, kLoserEnd, t) * kRRLineColor)
                                    .Size(i + 1 < kGradientSteps ? band + 1 : band, kRRLineThickness)
                                    .Pinned({0, 1}, {band * static_cast<float>(i), 0});
                            }))
                   .Size(length, kRRLineThickness)
                   .Named("Gradient");
    }
    Object& bar = Overlay(std::move(line))
                      .Size(length, kRRLineThickness)
                      .Pinned({0, 1}, {middle.X - length / 2, -(middle.Y - kRRLineThickness / 2)})
                      .Named("Line " + debug)
                      .AddTo(*_lines);
    engine::RectTransform& rect = bar.RectTransform();
    // Placing by the top-left corner would make the line swing about that corner. The pivot goes
    // to the centre first, and the position is then given again as the middle of the line, which
    // is what it now refers to.
    rect.SetPivot({0.5f, 0.5f});
    rect.SetAnchoredPosition({middle.X, -middle.Y});
    // Screen y grows upward in the drawing, so the turn goes the other way.
    bar.Transform().SetLocalRotation(EulerRotation({0, 0, -angle * 180 / std::numbers::pi_v<float>}));
}

// The screen.

TournamentBracketScene::TournamentBracketScene(StackRef stack, Tournament tourn)
    : Screen(stack, "Tournament Bracket"), _tourn(std::move(tourn)) {}

TournamentBracketScene::~TournamentBracketScene() = default;

// The way in that keeps a bracket current: besides pushing the screen, it subscribes to the
// tournament, as "Tournament_42" for ID 42, and enters the scene in the list ReloadOpen searches.
// A scene pushed directly gets neither. When no screen is made, nothing is subscribed.
void TournamentBracketScene::Init(const Tournament& tourn, StackRef stack) {
    TournamentBracketScene* scene = PushScreen<TournamentBracketScene>(stack, tourn);
    if (!scene) {
        return;
    }
    scene->_following = std::make_unique<SocketSubscription>(fmt::format("Tournament_{}", tourn.ID));
    OpenBrackets().emplace_back(*scene);
}

// Returns whether a bracket of this tournament was open, not whether the reload worked, since the
// answer arrives later. The same tournament may be open in more than one scene, so the loop does
// not stop at the first.
bool TournamentBracketScene::ReloadOpen(int tournamentID) {
    bool any = false;
    for (const auto& scene : OpenBrackets()) {
        if (scene->TournamentID() == tournamentID) {
            scene->Reload();
            any = true;
        }
    }
    return any;
}

// Fills either Sede or RR, and the other methods test those references to tell which drawing is on
// screen. The round robin also needs the width last measured by FitRoundRobin.
Node TournamentBracketScene::BracketView() {
    return IsElimination(_tourn.Type) ? Embed(Sede, Stack(), _tourn) : Embed(RR, Stack(), _tourn, _roundRobinRoom);
}

void TournamentBracketScene::FitRoundRobin() {
    if (!RR) {
        return;
    }
    const float room = Scroller->RectTransform().Width();
    const RoundRobinCircle fitted = VisualizeRR::CircleFor(_tourn, room);
    // Drawing again can itself change sizes and lead back here. Stopping when the fitted circle
    // matches the drawn one keeps that from going round forever.
    if (fitted.Width == RR->Circle().Width && fitted.RadiusY == RR->Circle().RadiusY) {
        return;
    }
    // Stored before the delayed Show runs, because BracketView reads it there. Show moves its
    // argument into _tourn, so it is handed a copy.
    _roundRobinRoom = room;
    // Not inside the layout pass that reported the new width: the drawing is made again after it.
    TimerVM::Delay("TournamentBracketScene.FitRoundRobin", 0, Bind([this] { Show(Tournament(_tourn)); }));
}

void TournamentBracketScene::Build() {
    const bool elimination = IsElimination(_tourn.Type);
    // The finder stands above the drawing rather than in the header, so that a phone keeps room for the title.
    FixedScreenPage(HeaderTools(TopRightControlPlaceholder()),
                    Column(Notice({ResultLabel, ""}, Tone::Success).As(ResultNotice).Named("ResultNotice"),
                           Row(SecondaryButton(FindBtn, "Find player").WithIcon("person_search").Named("FindBtn"),
                               SecondaryButton(NextBtn, "Next game").WithIcon("skip_next").Named("NextBtn"))
                               .Gap(Theme::kItemGap)
                               .Named("Finder")
                               .Hidden(!elimination),
                           ScrollBoth(Column(BracketView()).As(MainContainer).Named("MainContainer"))
                               .As(Scroller)
                               .GrowHeight()
                               .Named("Scroller"))
                        .Gap(Theme::kItemGap)
                        .GrowHeight());
    SetPageWidth(Theme::kWidePageWidth);
    ShowResult();
    // The drawing is first made without a measured width; this trigger is what fits a round robin
    // to the room it really has, then and at later changes of size.
    Scroller->Owner().Add<SizeChangedTrigger>().SizeChanged = [this] { FitRoundRobin(); };
    if (elimination) {
        // Signed out, there is no player to highlight at the start, so there is nothing to step
        // through. Finding a player with more than one game enables the button again in Highlight.
        if (!SignIn::IsSignedIn()) {
            NextBtn->SetInteractable(false);
        }
        FindBtn->Clicked.Add(*this, [this] { FindClicked(); });
        NextBtn->Clicked.Add(*this, [this] { NextClicked(); });
    }
}

// Swaps in a new state of the tournament while keeping the highlighted player and the scroll
// position. Both are read first, because the old drawing is destroyed on the way.
void TournamentBracketScene::Show(Tournament tourn) {
    const std::optional<PlayerIDType> highlighted = Sede ? Sede->HighlightingPlayerID : std::nullopt;
    const Vector2 at = Scroller->NormalizedPosition();
    // These point at boxes owned by the old drawing, so they go before it does.
    _gamesCyclingThrough.clear();
    _cycleIndex = 0;
    _tourn = std::move(tourn);
    MainContainer->DestroyChildren();
    BracketView().AddTo(*MainContainer);
    ShowResult();
    if (Sede && highlighted) {
        // Highlight is used here, not FindPlayer, which would also scroll. The new drawing starts
        // out highlighting the signed-in player, so the earlier choice has to be put back. The
        // index goes to the last game, from where Next wraps to the first.
        Highlight(*highlighted);
        _cycleIndex = std::max(0, static_cast<int>(_gamesCyclingThrough.size()) - 1);
    }
    Scroller->SetNormalizedPosition(kHorizontal, at.x);
    Scroller->SetNormalizedPosition(kVertical, at.y);
}

// Gives nothing until the tournament is finished. Several players can hold rank 1, as when a team
// wins, and the heading then turns plural. A finished tournament with nobody at rank 1 still gets
// a plain sentence.
std::optional<std::string> TournamentBracketScene::ResultText(const Tournament& tourn) {
    if (tourn.State != TournamentState::Finished) {
        return std::nullopt;
    }
    std::vector<std::string> champions;
    for (const TournamentPlayer& player : Values(tourn.Players)) {
        if (player.WinningRank == 1) {
            champions.push_back(player.Player.Name);
        }
    }
    if (champions.empty()) {
        return "The tournament has ended";
    }
    return fmt::format("{}: {}", champions.size() == 1 ? "Champion" : "Champions",
                       SharedUtility::AppendInEnglish(champions));
}

void TournamentBracketScene::ShowResult() {
    const std::optional<std::string> result = ResultText(_tourn);
    ResultNotice->SetActive(result.has_value());
    ResultLabel->SetText(RichTextUtility::Literal(result.value_or("")));
}

// An error, an empty reply or a reply without a tournament is logged and leaves the present
// drawing as it is.
void TournamentBracketScene::Reload() {
    Message::GetTournamentDetailsAsync(SignIn::AuthOpt(), _tourn.ID, std::nullopt,
                                       Bind([this](Reply<std::optional<GetTournamentDetailsReturn>> reply) {
                                           if (reply.Error || !reply.Value || !reply.Value->Tournament) {
                                               LoggingVM::Log("TournamentBracketScene", "Reload failed");
                                               return;
                                           }
                                           Show(std::move(*reply.Value->Tournament));
                                       }));
}

void TournamentBracketScene::SceneActivated(SceneAnimation) {
    // The jump to the player's own game happens on the first activation only, so coming back from
    // a game leaves the scroll position and highlight alone. The flag is cleared even when nobody
    // is signed in.
    if (!_firstActivate || !Sede) {
        return;
    }
    _firstActivate = false;
    if (const auto me = SignIn::PlayerIDOrNull()) {
        FindPlayer(*me);
    }
}

// For elimination brackets only, as it uses Sede unchecked. All boxes are recoloured, not just the
// player's, so that the previous highlight disappears. A player without a box leaves the list
// empty, and Next is enabled only from two games up.
void TournamentBracketScene::Highlight(PlayerIDType playerID) {
    Sede->HighlightingPlayerID = playerID;
    for (const auto& box : Sede->Boxes) {
        Sede->RefreshHighlight(*box);
    }
    const auto found = Sede->Games.find(playerID);
    _gamesCyclingThrough = found != Sede->Games.end() ? found->second : std::vector<VisualizeSEDE::GameBox*>();
    NextBtn->SetInteractable(_gamesCyclingThrough.size() > 1);
}

// Goes to the last of the player's games and leaves the index on it, so Next starts over from the
// first: with 3 games the index is 2, and (2 + 1) % 3 is 0.
void TournamentBracketScene::FindPlayer(PlayerIDType playerID) {
    Highlight(playerID);
    if (_gamesCyclingThrough.size() > 1) {
        _cycleIndex = static_cast<int>(_gamesCyclingThrough.size()) - 1;
        CenterCameraOnGame(*_gamesCyclingThrough.back());
    } else {
        _cycleIndex = 0;
        if (!_gamesCyclingThrough.empty()) {
            CenterCameraOnGame(*_gamesCyclingThrough.front());
        }
    }
}

void TournamentBracketScene::NextClicked() {
    // Without this check the remainder below would divide by zero.
    if (_gamesCyclingThrough.empty()) {
        return;
    }
    _cycleIndex = (_cycleIndex + 1) % static_cast<int>(_gamesCyclingThrough.size());
    CenterCameraOnGame(*_gamesCyclingThrough[static_cast<std::size_t>(_cycleIndex)]);
}

void TournamentBracketScene::FindClicked() {
    std::vector<TournamentPlayer> players;
    const auto joined = _tourn.PlayingPlayers();
    for (const TournamentPlayer& player : Values(joined)) {
        players.push_back(player);
    }
    std::ranges::stable_sort(players, [](const TournamentPlayer& a, const TournamentPlayer& b) {
        return SharedUtility::CompareStrings(a.Player.Name, b.Player.Name) < 0;
    });
    if (const auto me = SignIn::PlayerIDOrNull()) {
        const auto mine = std::ranges::find(players, *me, &TournamentPlayer::PlayerID);
        if (mine != players.end()) {
            // Brings the signed-in player to the front and keeps the others in name order: A, B,
            // me, C becomes me, A, B, C.
            std::rotate(players.begin(), mine, mine + 1);
        }
    }
    std::vector<Node> options;
    for (const TournamentPlayer& player : players) {
        // The handler copies the ID, since the list of players is gone by the time an option is
        // chosen.
        options.push_back(PromptFromList::CreateButton(RichTextUtility::Literal(player.Player.Name), std::nullopt,
                                                       Bind([this, id = player.PlayerID] { FindPlayer(id); })));
    }
    PromptFromList::Create(GenericContainer(), Stack()).Init("Select Player To Find", std::move(options));
}

Vector2 TournamentBracketScene::ScrollPositionForGame(Vector2 view, Vector2 content, Vector2 p) {
    Vector2 position;
    if (p.x < view.x / 2) {
        position.x = 0;
    } else if (p.x > content.x - view.x / 2) {
        position.x = 1;
    } else {
        position.x = (p.x - view.x / 2) / (content.x - view.x);
    }
    const float d = -p.y;
    if (d < view.y / 2) {
        position.y = 1;
    } else if (d > content.y - view.y / 2) {
        position.y = 0;
    } else {
        position.y = 1 - (d - view.y / 2) / (content.y - view.y);
    }
    return position;
}

void TournamentBracketScene::CenterCameraOnGame(const VisualizeSEDE::GameBox& box) {
    const Vector2 view = Scroller->Owner().RectTransform().Size();
    const TournamentBracketVM& layout = Sede->Layout();
    const Vector2 content(static_cast<float>(layout.Width), static_cast<float>(layout.Height));
    const Vector2 centre(box.Game->X + static_cast<float>(layout.SEDEGameWidth) / 2,
                         -(box.Game->Y + static_cast<float>(layout.SEDEGameHeight) / 2));
    const Vector2 target = ScrollPositionForGame(view, content, centre);
    LoggingVM::Log("TournamentBracketScene", "CenterCamera on {} scrollPosition=({}, {})", box.Box->Name(), target.x,
                   target.y);
    const Vector2 from = Scroller->NormalizedPosition();
    // The earlier movement is stopped first, so that quick presses of Next do not leave two tweens
    // setting the position at once.
    _scrollTween.Stop(false, true);
    _scrollTween.StartTween(
        FloatTweenZk(0.15f, EaseType::EaseOutQuad, 0, 1,
                     [this, from, target](float t) {
                         // The tween runs over several frames, so the scroller is checked at each
                         // step. The position moves in proportion: from 0.2 to 0.6, t = 0.5 gives
                         // 0.4.
                         if (Scroller) {
                             Scroller->SetNormalizedPosition(kHorizontal, from.x + (target.x - from.x) * t);
                             Scroller->SetNormalizedPosition(kVertical, from.y + (target.y - from.y) * t);
                         }
                     }),
        this);
}

// One team of a round robin.

TournamentRRTeamScene::TournamentRRTeamScene(StackRef stack, Tournament tourn, TournamentUtility::TournamentTeam team)
    : Screen(stack, "Tournament Round Robin Team", "Team"), _tourn(std::move(tourn)), _team(std::move(team)) {}

void TournamentRRTeamScene::Build() {
    ObjectRef players, games;
    ScreenPage(
        Column(Heading(_team.TeamID == NoTeam ? std::string("Round Robin Player") : GamePlayer::TeamName(_team.TeamID))
                   .Named("HeaderLabel"),
               Column().As(players).Gap(Theme::kTightGap).Named("PlayersContainer"),
               Section("Games", List().As(games).Named("GamesContainer")))
            .Gap(Theme::kGroupGap));
    HashSet<PlayerIDType> ours;
    for (const TournamentPlayer& player : _team.Players) {
        ours.insert(player.PlayerID);
        ObjectRef row;
        Row().As(row).Gap(Theme::kDenseGap).Named("PlayerRow").AddTo(*players);
        AddTournamentProfile(*this, player, *row);
    }
    const std::vector<TournamentUtility::TournamentTeam> teams = TournamentUtility::GetTeams(_tourn);
    for (const TournamentGame& game : _tourn.Games) {
        // Leaves out games that have no GameInfo yet and those none of the team's players are in.
        if (!game.GameInfo || !AnyPlayersInGame(ours, Keys(game.GameInfo->Players))) {
            continue;
        }
        for (const TournamentUtility::TournamentTeam& other : teams) {
            const bool opponent = std::ranges::any_of(other.Players, [&](const TournamentPlayer& p) {
                // The team on show is also among the teams searched, so its own players are ruled
                // out; otherwise it could be listed as its own opponent.
                return !ours.contains(p.PlayerID) && game.GameInfo->Players.contains(p.PlayerID);
            });
            if (!opponent) {
                continue;
            }
            const bool finished = game.GameInfo->State == GameState::Finished;
            // The order of the tests matters: a game without an ID is "Not started" whatever else
            // is known, and "Lost" is what remains for a finished game that WonIn does not count
            // as won.
            const std::string result = !game.GameID         ? "Not started"
                                       : !finished          ? "Playing"
                                       : WonIn(game, _team) ? "Won"
                                                            : "Lost";
            ButtonRef view;
            ListRow((finished ? WonIn(game, _team) ? PrimaryButton(view, "View") : DangerButton(view, "View")
                              : SecondaryButton(view, "View"))
                        .Small()
                        .Disabled(!game.GameID),
                    Paragraph("vs " + RichTextUtility::Literal(other.Name())).Grow().Named("OpponentLabel"),
                    Badge(result, !finished            ? Tone::Neutral
                                  : WonIn(game, _team) ? Tone::Success
                                                       : Tone::Danger))
                .Named("Row")
                .AddTo(*games);
            // Matches the Disabled state above: the handler needs an ID to open, so a game without
            // one gets no handler.
            if (game.GameID) {
                view->Clicked.Add(*this, [this, id = *game.GameID] {
                    Open::MultiPlayerGame(Stack(), id, "TournamentRRTeamScene", false);
                });
            }
            // One opposing team is enough, so each game gives at most one row.
            break;
        }
    }
}

}  // namespace quorvel
