#include "client/screens/main_menu/ladder_scene.hpp"

#include <fmt/format.h>

#include "client/platform/application/app_state.hpp"
#include "client/platform/openers/games.hpp"
#include "client/screens/main_menu/community_tab.hpp"
#include "client/ui/screen_kit.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/tab_strip.hpp"
#include "shared/foundation/text/phrases.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/model/game/game_texts.hpp"
#include "shared/protocol/requests/ladder_requests.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {

using namespace engine;

namespace {

using PageReply = Reply<std::optional<LadderPage>>;

std::vector<std::string> GamesAtOnceChoices() {
    std::vector<std::string> choices;
    for (int games = 1; games <= LadderPage::kMostGamesAtOnce; ++games) {
        choices.push_back(std::to_string(games));
    }
    return choices;
}

}  // namespace

LadderScene::LadderScene(StackRef stack, LadderPage page)
    : Screen(stack, fmt::format("{} Ladder", Ladder::FromID(page.LadderID).Name)), _page(std::move(page)) {}

void LadderScene::Open(StackRef stack, LadderIDType ladder) {
    Message::GetLadderAsync(SignIn::AuthOpt(), ladder,
                            WaitDialogVM::During(stack, "Getting ladder...", "GetLadder", [stack](PageReply reply) {
                                PushScreen<LadderScene>(stack, std::move(reply.Require()));
                            }));
}

std::string LadderScene::StandingText(const LadderPage& page) {
    if (!page.MyTeam) {
        return "You are not on this ladder yet. Join it and the server finds you opponents of your strength.";
    }
    if (!page.Joined()) {
        return "You left this ladder: no new games are made for you, and you are unranked until you join again.";
    }
    if (page.MyTeam->CurrentRank == Ladder::NotRanked) {
        return "You are ranked once your first game of the ladder ends.";
    }
    return {};
}

std::string LadderScene::SeasonText(const LadderPage& page) {
    std::vector<std::string> parts;
    if (page.SeasonNumber > 0) {
        parts.push_back(page.SeasonEndsOn
                            ? fmt::format("Season {}, until {}", SharedUtility::RomanNumerals(page.SeasonNumber),
                                          ToShortDateString(*page.SeasonEndsOn))
                            : fmt::format("Season {}", SharedUtility::RomanNumerals(page.SeasonNumber)));
    }
    parts.push_back(page.NumTeams == 1 ? std::string("1 player") : fmt::format("{} players", page.NumTeams));
    if (!page.TemplateName.empty()) {
        parts.push_back("played on " + page.TemplateName);
    }
    return fmt::format("{}", fmt::join(parts, " · "));
}

void LadderScene::Build() {
    ScreenPage(HeaderTools(TopRightControlPlaceholder()),
               Column(Caption({SeasonLabel, ""}),
                      CardPanel(Subheading("Your standing"),
                                Stats(Stat({RankLabel, ""}, "Rank"), Stat({RatingLabel, ""}, "Rating"),
                                      Stat({BestRankLabel, ""}, "Best rank"))
                                    .As(StandingStats),
                                Paragraph({StandingLabel, ""}),
                                Column(FormRow("Games at once", Segmented(GamesAtOnce, GamesAtOnceChoices()),
                                               "How many of this ladder's games you play at the same time."),
                                       Row(Spacer(), SecondaryButton(LeaveBtn, "Leave ladder").WithIcon("logout"),
                                           PrimaryButton(JoinBtn, "Join ladder").WithIcon("how_to_reg"))
                                           .Gap(Theme::kItemGap))
                                    .Gap(Theme::kItemGap)
                                    .As(JoinContainer))
                          .Gap(Theme::kItemGap),
                      engine::Split(Section("Rankings", List().As(TeamsContainer)),
                                    Section("Recent games", List().As(GamesContainer))))
                   .Gap(Theme::kGroupGap));
    JoinBtn->Clicked.Add(*this, [this] { JoinClicked(); });
    LeaveBtn->Clicked.Add(*this, [this] { LeaveClicked(); });
    // A game that the ladder made for the player is told at once: its page lists it without being opened again.
    App().MyGamesChanged.Add(*this, [this] { ReloadQuietly(); });
    Show();
}

void LadderScene::ReloadQuietly() {
    Message::GetLadderAsync(SignIn::AuthOpt(), _page.LadderID, Bind([this](PageReply reply) {
                                if (!reply.Error && reply.Value) {
                                    _page = std::move(*reply.Value);
                                    Show();
                                }
                            }));
}

void LadderScene::Show() {
    const Ladder ladder = Ladder::FromID(_page.LadderID);
    SeasonLabel->SetText(SeasonText(_page));
    const std::string standing = StandingText(_page);
    StandingLabel->SetText(RichTextUtility::Literal(standing));
    StandingLabel->Owner().SetActive(!standing.empty());
    StandingStats->SetActive(_page.MyTeam.has_value());
    if (_page.MyTeam) {
        const LadderTeam& mine = *_page.MyTeam;
        RankLabel->SetText(ZkUtility::RankString(mine.CurrentRank, true));
        RatingLabel->SetText(std::to_string(mine.CurrentRating));
        BestRankLabel->SetText(mine.BestRank > 0 ? ZkUtility::RankString(mine.BestRank, true) : "None yet");
    }
    // The real-time ladder's games come from quick-match, and only a full account may play the others.
    const bool joinable = ladder.Type != LadderEnum::RealTime && SignIn::IsSignedInFull();
    JoinContainer->SetActive(joinable);
    LeaveBtn->Owner().SetActive(_page.Joined());
    JoinBtn->SetText(_page.Joined() ? "Save" : "Join ladder");
    const int gamesAtOnce = _page.Joined() ? _page.MyTeam->DesiredGamesAtOnce : 1;
    GamesAtOnce->SetValueSilently(std::clamp(gamesAtOnce, 1, LadderPage::kMostGamesAtOnce) - 1);

    TeamsContainer->DestroyChildren();
    for (const LadderTeam& team : _page.Teams) {
        const bool mine = _page.MyTeam && _page.MyTeam->ID == team.ID;
        ListRow(Line(ZkUtility::RankString(team.CurrentRank, false)).Bold().Width(Theme::kFigureWidth),
                Line(RichTextUtility::Literal(CommunityTab::LadderTeamName(_page.TeamNames, team.ID)))
                    .Tint(mine ? Theme::kAccent : Theme::kStrongText)
                    .Grow(),
                Line(std::to_string(team.CurrentRating)).Tint(Theme::kPrize))
            .Named("LadderTeam")
            .AddTo(*TeamsContainer);
    }
    if (_page.Teams.empty()) {
        EmptyState("leaderboard", "Nobody is ranked yet", "A team is ranked once its first game of the ladder ends.")
            .AddTo(*TeamsContainer);
    }
    GamesContainer->DestroyChildren();
    for (const LadderGameInfo& game : _page.Games) {
        ButtonRef view;
        ListRow(Titled(RichTextUtility::Literal(CommunityTab::LadderGameText(game, _page.TeamNames)),
                       game.Game.FinishedOn ? SharedUtility::AgoSyntax(*game.Game.FinishedOn)
                                            : std::string("Being played")),
                SecondaryButton(view, "View").Small())
            .Named("LadderGame")
            .AddTo(*GamesContainer);
        view->Clicked.Add(*this,
                          [this, id = game.Game.GameID] { Open::MultiPlayerGame(Stack(), id, "LadderScene", false); });
    }
    if (_page.Games.empty()) {
        EmptyState("sports_esports", "No games yet", "Games are made as soon as two teams have room for one.")
            .AddTo(*GamesContainer);
    }
}

void LadderScene::Reload() {
    Message::GetLadderAsync(
        SignIn::AuthOpt(), _page.LadderID,
        WaitDialogVM::During(Stack(), "Getting ladder...", "GetLadder", Bind([this](PageReply reply) {
                                 _page = std::move(reply.Require());
                                 Show();
                             })));
}

void LadderScene::JoinClicked() {
    const int gamesAtOnce = GamesAtOnce->Value() + 1;
    Message::JoinLadderAsync(SignIn::AuthOpt(), _page.LadderID, gamesAtOnce,
                             WaitDialogVM::During(Stack(), _page.Joined() ? "Saving..." : "Joining...", "JoinLadder",
                                                  Bind([this](Reply<> reply) {
                                                      reply.ThrowIfError();
                                                      Reload();
                                                  })));
}

void LadderScene::LeaveClicked() {
    AlertVM::DoPrompt(Stack(),
                      "Leave this ladder? The games you are playing go on, but no new ones are made for you, and you "
                      "drop out of the rankings until you join again.",
                      {"Leave", "Cancel"}, Bind([this](int button) {
                          if (button != 0) {
                              return;
                          }
                          Message::LeaveLadderAsync(
                              SignIn::AuthOpt(), _page.LadderID,
                              WaitDialogVM::During(Stack(), "Leaving...", "LeaveLadder", Bind([this](Reply<> reply) {
                                                       reply.ThrowIfError();
                                                       Reload();
                                                   })));
                      }));
}

}  // namespace quorvel
