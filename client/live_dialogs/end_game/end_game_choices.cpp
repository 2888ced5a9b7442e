#include "client/live_dialogs/end_game/end_game_choices.hpp"

#include <cmath>

#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/model/game/game_player.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/standing/game_standing.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/protocol/achievements/achievement_table.hpp"
#include "shared/protocol/games/end_game_records.hpp"
#include "shared/protocol/ladders/ladder.hpp"
#include "shared/protocol/quickmatch/quickmatch.hpp"
#include "shared/singleplayer/levels/level_progression.hpp"
#include "shared/viewmodels/live/end_game_window_vm.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {
namespace {

std::string Plural(int count, std::string_view noun) {
    return fmt::format("{} {}{}", count, noun, count == 1 ? "" : "s");
}

}  // namespace

namespace EndGameTexts {

std::string AchievementsHeader(int count) {
    return "You unlocked " + Plural(count, "achievement") + " in this game:";
}

std::vector<EndGameChoices::AchievementLine> Achievements(const EndGameWindowData& data) {
    std::vector<EndGameChoices::AchievementLine> lines;
    for (const PointsAwarded& award : data.AchievementsEarned()) {
        const auto* reason = award.Find<PointsAwardedMetadataAchievement>();
        const Achievement* achievement = reason ? AchievementList::TryFromEnum(reason->Achievement) : nullptr;
        if (achievement) {
            lines.push_back({.Name = "Achievement_" + std::to_string(award.ID),
                             .Text = SharedUtility::ToCommaString(award.NumPoints) + " points for " + achievement->Name,
                             .Tooltip = achievement->Description});
        }
    }
    return lines;
}

void Leaderboard(const CoinLeaderboardData& board, PlayerIDType me, EndGameChoices& into) {
    const auto mine = std::ranges::find(board.Players, me, &CoinLeaderboardPlayerData::PlayerID);
    if (mine == board.Players.end()) {
        return;
    }
    std::string text = "You have won " + SharedUtility::ToCommaString(mine->CoinsWon) +
                       " coins so far this season.  The season ends on " +
                       SharedUtility::ToMonthDayString(board.Data.EndDate);
    if (mine->Rank) {
        for (const CoinLeaderboardPlayerData& player : board.Players) {
            if (player.Rank && std::abs(*player.Rank - *mine->Rank) <= 1) {
                into.Leaderboard.push_back({std::to_string(*player.Rank) + ". " + player.PlayerName,
                                            SharedUtility::ToCommaString(player.CoinsWon) + " coins"});
            }
        }
    } else if (mine->CoinsWon < CoinLeaderboard::CoinsRequiredForRank) {
        text += ".  You just need to win " + std::to_string(CoinLeaderboard::CoinsRequiredForRank) +
                " coins to qualify for a rank on the leaderboard!";
    }
    into.CoinsLeaderboardText = std::move(text);
}

std::optional<std::string> Quickmatch(const EndGameWindowData& data) {
    std::string text;
    const auto part = [&text](const std::string& line) { text += (text.empty() ? "" : "\n") + line; };
    if (data.QuickmatchRatingChangesOpt) {
        for (const auto& [category, change] : *data.QuickmatchRatingChangesOpt) {
            const std::string name = QuickmatchRatingCategory::IsTemplateRating(category)
                                         ? "rating for this template"
                                         : QuickmatchRatingCategory::ReadableString(category) + " rating";
            if (change > 0) {
                text += "Your " + name + " increased by " + ZkUtility::FormatFloat(change, 2) + "!\n";
            } else if (change < 0) {
                text += "Your " + name + " decreased by " + ZkUtility::FormatFloat(-change, 2) + "\n";
            }
        }
    }
    if (const std::optional<int> more = data.QuickmatchWinsToNextTemplate) {
        part("Win " + Plural(*more, "more game") + " to unlock a new Quickmatch template!");
    }
    if (data.QuickmatchWins && data.NumQuickmatchVotes && data.NumSpentQuickmatchVotes) {
        const int votes = *data.NumQuickmatchVotes;
        const int remaining = Quickmatch::NumWinsToUnlockVote(votes + 1) - *data.QuickmatchWins;
        const int unspent = votes - *data.NumSpentQuickmatchVotes;
        if (unspent > 0) {
            part(votes == 1 ? "You can now vote on quickmatch templates, which determines what templates are available "
                              "for all players! Head to Multi Player -> Quickmatch -> Voting"
                            : "You have " + Plural(unspent, "unused Quickmatch vote") +
                                  ".  Head to Multi-Player -> Quickmatch -> Voting!");
        }
        if (remaining < 15 || votes >= 1) {
            part("Win " + Plural(remaining, "more game") + " to unlock " +
                 (votes != 0 ? "another vote" : "template voting") + "!");
        }
    }
    while (text.ends_with('\n')) {
        text.pop_back();
    }
    return text.empty() ? std::nullopt : std::optional(text);
}

std::string RateMap(int rating) {
    if (rating <= 0) {
        return "Rate this map";
    }
    return "You rated this map " + (rating == 1 ? std::string("1 star") : std::to_string(rating) + " stars");
}

}  // namespace EndGameTexts

bool EndGameChoices::CanFinishVersusAI(const EndGameWindowVM& vm) {
    if (!vm.DataOpt || !vm.Root) {
        return false;
    }
    const GameLinks& links = vm.Root->Links;
    const GameZk& game = links.GameDetails();
    const GamePlayer* us = links.Us();
    const GameStanding* latest = links.LatestStandingOpt();
    if (!links.Settings->MultiPlayer() || !links.IsFinished() || !us || !latest) {
        return false;
    }
    bool ours = false;
    bool opponents = false;
    for (const TerritoryStanding& territory : Values(latest->Territories)) {
        const PlayerIDType owner = territory.OwnerPlayerID;
        ours |= owner == us->ID();
        opponents |= owner != us->ID() && game.Players.contains(owner) && !game.AreTeammates(owner, us->ID());
    }
    return ours && opponents;
}

bool EndGameChoices::LevelQualifiesForInvitations(const EndGameWindowVM& vm) {
    if (!vm.SPEOpt || !vm.SPEOpt->Game || !vm.Root) {
        return false;
    }
    const std::optional<TemplateIDType> level = vm.Root->Links.Settings->TemplateIDUsed;
    // The first levels teach the game; asking before them would come too soon.
    using namespace BuiltInTemplate;
    return level && LevelProgression::PositionOf(*level) && *level != Tutorial && *level != First && *level != Fog &&
           *level != Rnf;
}

EndGameChoices EndGameChoices::From(const EndGameWindowVM& vm) {
    EndGameChoices choices;
    const auto* spe = vm.SPEOpt ? &*vm.SPEOpt : nullptr;
    const GameLinks& links = vm.Root->Links;
    const GameSettings& settings = *links.Settings;
    const GameZk& game = links.GameDetails();
    const GamePlayer* us = links.Us();
    Assert::Fatal(us, "us null");

    if (spe && spe->GotGoldStar) {
        choices.Outcome = Picture::GoldStar;
    } else if (us->State == GamePlayerState::Won) {
        choices.Outcome = Picture::CheckMark;
    } else if (us->State != GamePlayerState::EndedByVote) {
        choices.Outcome = Picture::Defeat;
    }
    choices.History = settings.FogLevel != GameFogLevel::NoFog && (links.IsFinished() || spe);
    choices.ExportToYouTube = settings.MultiPlayer() && game.CanBeExportedToYouTube();
    choices.ExportUrl = "/ExportGameToYouTube?GameID=" + std::to_string(game.ID.GetValue());
    choices.Rematch = vm.DataOpt.has_value();
    choices.FinishVersusAI = CanFinishVersusAI(vm);
    choices.NextLevel = spe && spe->HasNextButton && !vm.Root->IsKelvArena;
    choices.InvitesBeforeNextLevel = LevelQualifiesForInvitations(vm);
    choices.TryAgain = spe && spe->HasTryAgainButton;
    choices.WinSaveText = spe ? spe->WinSaveTextOpt : std::nullopt;
    choices.Like = spe && spe->HasLikeButton();
    choices.TournamentID = settings.TournamentID;
    choices.ClanWars = settings.ClanWarTimeslotID && us->State == GamePlayerState::Won;
    if (settings.LadderID) {
        choices.LadderUrl = Ladder::LinkToLadder("/", *settings.LadderID);
    }

    if (const std::optional<EndGameWindowData>& data = vm.DataOpt) {
        if (const PointsAwarded* award = data->PointAwardFromGameWinOpt()) {
            choices.PointsText =
                "You earned " + SharedUtility::ToCommaString(award->NumPoints) + " points from winning this game!";
        }
        const auto earned = data->AchievementsEarned();
        if (!earned.empty()) {
            choices.AchievementsHeader = EndGameTexts::AchievementsHeader(static_cast<int>(earned.size()));
            choices.Achievements = EndGameTexts::Achievements(*data);
        }
        if (data->CoinsEarned > 0) {
            choices.CoinsText = "You earned " + std::to_string(data->CoinsEarned) + " coins for winning this game!";
            if (data->LeaderboardOpt && SignIn::IsSignedIn()) {
                EndGameTexts::Leaderboard(*data->LeaderboardOpt, SignIn::CurrentPlayer().ID, choices);
            }
        }
        if (data->QuickmatchRatingChangesOpt || data->QuickmatchWinsToNextTemplate) {
            choices.QuickmatchText = EndGameTexts::Quickmatch(*data);
        }
    }

    const bool isFirstLevels = settings.SinglePlayer && (settings.TemplateIDUsed == BuiltInTemplate::First ||
                                                         settings.TemplateIDUsed == BuiltInTemplate::Tutorial);
    if (SignIn::IsSignedIn() && (vm.DataOpt || spe) && !ZkUtility::RemovedAtLobby(us->State) &&
        !settings.MapTestingGame && !isFirstLevels) {
        int rating = 0;
        if (vm.DataOpt) {
            rating = vm.DataOpt->MyMapRating;
        } else if (spe->EndGameWindowDataSPEOpt) {
            rating = spe->EndGameWindowDataSPEOpt->MyMapRating;
        }
        choices.RateMapText = EndGameTexts::RateMap(rating);
    }
    choices.ShowGraph = vm.NumTurns >= 1;
    return choices;
}

}  // namespace quorvel
