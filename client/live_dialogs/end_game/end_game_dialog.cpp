#include "client/live_dialogs/end_game/end_game_dialog.hpp"

#include "client/idle/store/kelv_player_vm.hpp"
#include "client/live_dialogs/info/info_dialogs.hpp"
#include "client/platform/openers/account.hpp"
#include "client/platform/openers/games.hpp"
#include "client/platform/openers/idle.hpp"
#include "client/platform/openers/live_game.hpp"
#include "client/platform/openers/maps.hpp"
#include "client/platform/openers/tournaments.hpp"
#include "client/ui/dialogs/alert.hpp"
#include "client/ui/notifications/tooltip.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/links.hpp"
#include "client/ui/utility/text.hpp"
#include "shared/authority/local/server_game_sp.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/model/game/game_player.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/standing/game_standing.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/protocol/requests/level_requests.hpp"
#include "shared/singleplayer/levels/level_progression.hpp"
#include "shared/viewmodels/facades/feedback.hpp"
#include "shared/viewmodels/live/history/history_manager.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/states/history_state.hpp"
#include "shared/viewmodels/session/error_handler_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/singleplayer/local_game.hpp"
#include "shared/viewmodels/singleplayer/spe_manager.hpp"

namespace quorvel {

using namespace engine;

namespace {

/// The leaderboard's names in a column, so that what each won lines up.
constexpr float kLeaderboardNameColumn = 180;

constexpr float kPictureSize = 56;
constexpr float kGraphHeight = 200;
constexpr float kStatWidth = 140;

std::string WithCommas(int number) {
    return SharedUtility::ToCommaString(number);
}

}  // namespace

void EndGameDialog::Open(StackRef stack, LiveVM& root) {
    if (!root.Links.Us()) {
        return;
    }
    EndGameWindowVM::Launch(root,
                            root.Bind([stack](std::shared_ptr<EndGameWindowVM> vm) { Launch(stack, std::move(vm)); }));
}

void EndGameDialog::OpenSummary(StackRef stack, LiveVM& root) {
    if (!root.Links.Us()) {
        return;
    }
    EndGameWindowVM::LaunchSummary(
        root, root.Bind([stack](std::shared_ptr<EndGameWindowVM> vm) { Launch(stack, std::move(vm)); }));
}

EndGameDialog& EndGameDialog::Launch(StackRef stack, std::shared_ptr<EndGameWindowVM> vm) {
    vm->InitVM([stack](GameIDType gameID) { Open::MultiPlayerGame(stack, gameID, "LaunchEndGameDialog", false); });
    EndGameChoices choices = EndGameChoices::From(*vm);
    // What the game asked while it ran is moot once it is over: the question of a commit, the vote to end it.
    Alert::CloseQuestion(stack, "EndGameDialog");
    CloseDialogsOf<VoteToEndDialog>(GenericContainerOf(stack));
    // A window that is still open from before gives way to this one.
    return ShowSoleDialog<EndGameDialog>(GenericContainerOf(stack), stack, std::move(vm), std::move(choices));
}

EndGameDialog::EndGameDialog(StackRef stack, std::shared_ptr<EndGameWindowVM> vm, EndGameChoices choices,
                             std::optional<Statistics::Graph> graphOpt)
    : Dialog(stack), _vm(std::move(vm)), _choices(std::move(choices)), _graph(std::move(graphOpt)) {}

void EndGameDialog::Build() {
    AnalyticsVM::Track("EndGameDialog/Init");
    ErrorHandlerVM::SetMarker1("EndGameDialog.Init.start");
    if (_vm->Root && SignIn::IsSignedIn() && _vm->Root->Links.Settings->MultiPlayer()) {
        SignIn::CurrentPlayer().Flags.Enable(PlayerFlags::FinishedAMultiPlayerGame);
    }
    DialogWindow("Game over", Outcome(), Earnings(), Figures(), Links(), WaysOnward()).Width(Theme::kWideDialogWidth);
    Wire();
    SetStats();
    LoadGraph();
    if (_vm->DataOpt && SignIn::IsSignedIn()) {
        SignIn::CurrentPlayer().CanSpinWheel = _vm->DataOpt->CanSpinWheel;
    }
}

Node EndGameDialog::Outcome() {
    using enum EndGameChoices::Picture;
    const EndGameChoices::Picture picture = _choices.Outcome;
    return Column(
               Row(Overlay(
                       IconTile("star", Tone::Warning, kPictureSize).As(GoldStarImage).Hidden(picture != GoldStar),
                       IconTile("check", Tone::Success, kPictureSize).As(CheckMarkImage).Hidden(picture != CheckMark),
                       IconTile("flag", Tone::Danger, kPictureSize).As(DefeatSplosionImage).Hidden(picture != Defeat))
                       .Size(kPictureSize)
                       .Hidden(picture == None),
                   Column(Heading(MainText, _vm->HeaderText), Paragraph(SubText, _vm->SubText),
                          Caption(StatNumTurns, ""))
                       .Gap(Theme::kTightGap)
                       .Grow())
                   .Gap(Theme::kGroupGap),
               Notice(_choices.WinSaveText.value_or(""), Tone::Success)
                   .As(WinSaveContainer)
                   .Hidden(!_choices.WinSaveText),
               Row(Paragraph(LikeText, "Did you enjoy this level? Let its maker know.").Grow(),
                   SecondaryButton(LikeButton, "Like").WithIcon("thumb_up"))
                   .As(LikeContainer)
                   .Hidden(!_choices.Like))
        .Gap(Theme::kGroupGap);
}

Node EndGameDialog::Earnings() {
    const Node earnings = Column().Gap(Theme::kGroupGap);
    if (_choices.PointsText) {
        Paragraph(*_choices.PointsText).Named("PointsEarnedContainer").AddTo(earnings.Get());
    }
    if (!_choices.Achievements.empty()) {
        const Node list =
            Column(Paragraph(_choices.AchievementsHeader)).Gap(Theme::kTightGap).Named("AchievementsContainer");
        for (const EndGameChoices::AchievementLine& line : _choices.Achievements) {
            Object& text = Caption(line.Text).Named(line.Name).AddTo(list.Get());
            if (!line.Tooltip.empty()) {
                Utility::SetTooltip(text, line.Tooltip);
            }
        }
        list.AddTo(earnings.Get());
    }
    if (_choices.CoinsText) {
        const Node coins = Column(Paragraph(*_choices.CoinsText)).Gap(Theme::kTightGap).Named("CoinsContainer");
        if (_choices.CoinsLeaderboardText) {
            Caption(*_choices.CoinsLeaderboardText).AddTo(coins.Get());
        }
        for (const EndGameChoices::LeaderboardRow& row : _choices.Leaderboard) {
            Row(Line(row.Name).Plain().Width(kLeaderboardNameColumn), Line(row.Won).Plain().Grow())
                .Named("LeaderboardRow")
                .AddTo(coins.Get());
        }
        coins.AddTo(earnings.Get());
    }
    if (_choices.QuickmatchText) {
        Paragraph(*_choices.QuickmatchText).Named("QuickmatchContainer").AddTo(earnings.Get());
    }
    if (_choices.ClanWars) {
        Notice("Your win counts for your clan in the clan war.", Tone::Accent)
            .Named("ClanWarsContainer")
            .AddTo(earnings.Get());
    }
    return earnings;
}

Node EndGameDialog::Figures() {
    const auto stat = [](LabelRef& label, const std::string& caption) {
        return Column(Title(label, "0").Centered(), Caption(caption).Centered())
            .Gap(Theme::kTightGap)
            .MinWidth(kStatWidth);
    };
    return Column(
               Grid(kStatWidth, stat(StatHighestIncome, "Highest income"), stat(StatArmiesProduced, "Armies deployed"),
                    stat(StatArmiesKilled, "Armies killed"), stat(StatArmiesLost, "Armies lost")),
               Section("Armies controlled",
                       Overlay(Column().As(Graph), LoadingState("Loading the history…").As(GraphLoading))
                           .MinHeight(kGraphHeight))
                   .As(GraphContainer)
                   .Hidden(!_choices.ShowGraph))
        .Gap(Theme::kGroupGap);
}

Node EndGameDialog::Links() {
    return Wrap(
               SecondaryButton(HistoryBtn, "History").WithIcon("history").Hidden(!_choices.History),
               SecondaryButton(AllGraphsBtn, "All graphs").WithIcon("show_chart").Hidden(!_choices.AllGraphs),
               SecondaryButton(RateThisMapBtn, _choices.RateMapText.value_or("Rate this map"))
                   .WithIcon("star_rate")
                   .Hidden(!_choices.RateMapText),
               SecondaryButton(ViewTournamentBtn, "Tournament").WithIcon("emoji_events").Hidden(!_choices.TournamentID),
               SecondaryButton(ViewLadderBtn, "Ladder").WithIcon("leaderboard").Hidden(!_choices.LadderUrl),
               SecondaryButton(ExportToYouTubeBtn, "Export video").WithIcon("movie").Hidden(!_choices.ExportToYouTube))
        .Gap(Theme::kItemGap);
}

Node EndGameDialog::WaysOnward() {
    // The way on that matters most comes last, where Enter finds it.
    const bool hasMain = _choices.NextLevel || _choices.TryAgain || _choices.Rematch || _choices.FinishVersusAI;
    Node close = hasMain ? SecondaryButton(FooterCloseBtn, "Close") : PrimaryButton(FooterCloseBtn, "Close");
    Node tryAgain =
        _choices.NextLevel ? SecondaryButton(TryAgainBtn, "Try again") : PrimaryButton(TryAgainBtn, "Try again");
    return Actions(close, SecondaryButton(FinishVersusAIBtn, "Finish vs. AI").Hidden(!_choices.FinishVersusAI),
                   PrimaryButton(RematchBtn, "Rematch").Hidden(!_choices.Rematch),
                   tryAgain.WithIcon("replay").Hidden(!_choices.TryAgain),
                   PrimaryButton(NextLevelBtn, "Next level").WithIcon("arrow_forward").Hidden(!_choices.NextLevel));
}

void EndGameDialog::Wire() {
    FooterCloseBtn->Clicked.Add([this] { Close(); });
    HistoryBtn->Clicked.Add([this] { HistoryClicked(); });
    AllGraphsBtn->Clicked.Add([this] { AllGraphsClicked(); });
    RateThisMapBtn->Clicked.Add([this] { RateThisMapClicked(); });
    LikeButton->Clicked.Add([this] { LikeClicked(); });
    RematchBtn->Clicked.Add([vm = _vm] { vm->RematchClicked(); });
    FinishVersusAIBtn->Clicked.Add([this] { FinishVersusAIClicked(); });
    TryAgainBtn->Clicked.Add([vm = _vm] { vm->TryAgainClicked(); });
    NextLevelBtn->Clicked.Add([this] { NextLevelClicked(); });
    if (const std::optional<int> tournament = _choices.TournamentID) {
        ViewTournamentBtn->Clicked.Add([this, tournament] { Open::Tournament(Stack(), *tournament); });
    }
    // The server makes no videos of games, and serves no page to export one on: the button is left out.
    ExportToYouTubeBtn->Owner().SetActive(false);
    if (_choices.LadderUrl) {
        Utility::MakeLink(*ViewLadderBtn, Stack(), *_choices.LadderUrl);
    }
    if (_vm->Root) {
        _vm->Root->ColorChanged.Add(Both(_lifetime, *_vm->Root),
                                    [this](PlayerIDType playerID) { ColorChange(playerID); });
    }
}

std::string EndGameDialog::IsWinString() const {
    const GamePlayer* us = _vm->Root ? _vm->Root->Links.Us() : nullptr;
    if (!us) {
        return "NotInGame";
    }
    switch (us->State) {
        case GamePlayerState::Won: return "Won";
        case GamePlayerState::EndedByVote: return "VTE";
        default: return "Lost";
    }
}

void EndGameDialog::Close() {
    CloseDialog();
    OfferCoinWheel();
}

void EndGameDialog::OfferCoinWheel() {
    // Every way out of the window offers it. Unasked, so under the wheel's rules for popping up: an advert at hand,
    // not too soon, not for a player who turned it off. Where no wheel is built in, nothing is offered or said.
    if (Open::OfferCoinWheel.IsFilled()) {
        Open::OfferCoinWheel(Stack());
    }
}

void EndGameDialog::SetStats() {
    StatNumTurns->SetText(WithCommas(_vm->NumTurns) + (_vm->NumTurns == 1 ? " turn" : " turns"));
    // A win says in how many turns it came, just above.
    using enum EndGameChoices::Picture;
    StatNumTurns->Owner().SetActive(_choices.Outcome != GoldStar && _choices.Outcome != CheckMark);
    if (const auto& stats = _vm->StatsOpt) {
        StatHighestIncome->SetText(WithCommas(stats->HighestIncome));
        StatArmiesProduced->SetText(WithCommas(stats->ArmiesProduced));
        StatArmiesLost->SetText(WithCommas(stats->ArmiesLost));
        StatArmiesKilled->SetText(WithCommas(stats->ArmiesKilled));
    }
}

void EndGameDialog::LoadGraph() {
    if (!_choices.ShowGraph) {
        return;
    }
    if (!_vm->Root) {
        GraphLoading->SetActive(!_graph);
        if (_graph) {
            ShowGraph(*_graph);
        }
        return;
    }
    LiveVM& root = *_vm->Root;
    const auto failed = _lifetime.Bind([this] { GraphContainer->SetActive(false); });
    root.PastTurns().LoadAllTurns(false, failed, _lifetime.Bind([this] {
        Assert::Fatal(_vm != nullptr, "VM is null");
        _historyLoaded = true;
        _vm->StatsOpt.emplace();
        EndGameWindowVM::HistoryStats::Init(*_vm, _lifetime.Bind([this] { SetStats(); }));
        DrawGraph();
    }));
}

void EndGameDialog::DrawGraph() {
    Assert::Fatal(GraphLoading, "GraphLoading is null");
    Assert::Fatal(Graph, "Graph is null");
    LiveVM& root = *_vm->Root;
    const GameLinks& links = root.Links;
    const GameZk& game = links.GameDetails();
    const GamePlayer* us = links.Us();
    // While fog still hides the others, only the viewer's team is drawn.
    const bool onlyOurTeam = !links.IsFinished() && links.Settings->FogLevel != GameFogLevel::NoFog;
    std::vector<PlayerIDType> players;
    for (const auto& [id, player] : game.Players) {
        if (!ZkUtility::RemovedAtLobby(player.State) &&
            (!onlyOurTeam || (us && game.AreTeammates(us->ID(), id)) || (us && us->ID() == id))) {
            players.push_back(id);
        }
    }
    ShowGraph(Statistics::RenderGraph(game, root.PastTurns(), 0, game.NumberOfTurns,
                                      Statistics::GraphMetric::ArmiesControlled, players, std::nullopt,
                                      links.Settings->CommerceGame()));
}

void EndGameDialog::ShowGraph(const Statistics::Graph& graph) {
    GraphLoading->SetActive(false);
    Graph->DestroyChildren();
    LineChartWithLegend(Chart, graph, kGraphHeight).AddTo(*Graph);
    Graph->SetActive(true);
}

void EndGameDialog::ColorChange(PlayerIDType) {
    if (_historyLoaded) {
        DrawGraph();
    }
}

void EndGameDialog::HistoryClicked() {
    AnalyticsVM::Track("EndGameDialog/HistoryClicked");
    LiveVM* root = _vm->Root;
    CloseDialog();
    if (root) {
        root->History().FirstTurnClick();
    }
    OfferCoinWheel();
}

void EndGameDialog::AllGraphsClicked() {
    AnalyticsVM::Track("EndGameDialog/AllGraphsClicked");
    LiveVM* root = _vm->Root;
    CloseDialog();
    if (root) {
        Open::GameStatistics(Stack(), *root, true);
    }
    OfferCoinWheel();
}

void EndGameDialog::FinishVersusAIClicked() {
    LiveVM& root = *_vm->Root;
    const StackRef stack = Stack();
    auto goOn = root.Bind([stack, &root] {
        const GameLinks& links = root.Links;
        auto game = std::make_shared<ServerGameSP>(
            MakeSPfromMP::Go(links.GameDetails(), links.RequireUs().ID(), links.LatestStanding()));
        game->Game.ID = SPEIdentity::NextGameID();
        SPEManager::StartGame(stack, std::move(game));
    });
    std::vector<ModIDType> mods;
    for (const auto& [id, mod] : root.Links.Settings->Mods) {
        mods.push_back(id);
    }
    if (mods.empty()) {
        return goOn();
    }
    SPEManager::LoadModsIntoCache(stack, std::move(mods), std::move(goOn));
}

void EndGameDialog::NextLevelClicked() {
    AnalyticsVM::Track("EndGameDialog/NextLevelClicked");
    // The invitation goes on to the level whether the player signs up or declines; the dialog may be gone by then.
    if (_choices.InvitesBeforeNextLevel) {
        const bool signUp = !SignIn::IsSignedInFull();
        const bool tryIdle = Open::KelvNag.IsFilled() && !KelvPlayerVM::Exists();
        // When both would be shown, one of the two is chosen, each as often.
        if (tryIdle && (!signUp || RandomUtility::RandomNumber(2) != 0)) {
            return Open::KelvNag(Stack(), [vm = _vm] { vm->NextLevelClicked(); });
        }
        if (signUp) {
            return Open::SignUpNag(Stack(), [vm = _vm] { vm->NextLevelClicked(); });
        }
    }
    _vm->NextLevelClicked();
}

void EndGameDialog::LikeClicked() {
    AnalyticsVM::Track("EndGameDialog/LikeClicked");
    const std::optional<TemplateIDType> level = _vm->SPEOpt ? _vm->SPEOpt->TemplateID : std::nullopt;
    if (!level) {
        return;
    }
    auto liked = _lifetime.Bind([this](Reply<> reply) {
        if (reply.Is(ErrorTypes::CannotLikeYourOwnLevel)) {
            AlertVM::DoPopup(Stack(), "Sorry, you cannot like your own level");
            return;
        }
        reply.ThrowIfError();
        LikeButton->Owner().SetActive(false);
        LikeText->SetText("Thank you!");
    });
    Message::LikeLevelAsync(SignIn::AuthOpt(), *level, true,
                            WaitDialogVM::During(Stack(), "Liking...", "EndGameDialog.LikeLevel", std::move(liked)));
}

void EndGameDialog::RateThisMapClicked() {
    if (!_vm->Root) {
        return;
    }
    const StackRef stack = Stack();
    const MapFamilyIDType family = _vm->Root->Links.Map->FamilyID;
    const int rating = _vm->DataOpt ? _vm->DataOpt->MyMapRating
                       : _vm->SPEOpt && _vm->SPEOpt->EndGameWindowDataSPEOpt
                           ? _vm->SPEOpt->EndGameWindowDataSPEOpt->MyMapRating
                           : 0;
    if (rating >= 1 || !_vm->Root->Links.Settings->SinglePlayer) {
        return Open::RateMap(stack, family);
    }
    AlertVM::DoPrompt(stack,
                      "Note: When rating this map, be sure to judge it only on the merits of the map itself, NOT the "
                      "level.  Only review the way the map looks and how the territories are set up, not on how "
                      "difficult the level is or how the level is set up.  Your ratings will reflect back to the map "
                      "creator, not the level creator.",
                      {"I understand", "Cancel"}, [stack, family](int button) {
                          if (button == 0) {
                              Open::RateMap(stack, family);
                          }
                      });
}

}  // namespace quorvel
