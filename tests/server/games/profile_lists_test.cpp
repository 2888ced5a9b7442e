/*
 * Checks the lists a player's profile shows: favourite games and tournaments, games shared with
 * another player, games in progress, levels made and single-player results. The tests set up
 * games, tournaments and templates as one of three accounts, then send requests through Client and
 * compare the replies with the profile that ProfileOf fetches again. Where a test needs a state it
 * does not reach by request, it writes to the database through Core().Db. Order matters within a
 * test, since later steps build on the marks and seats made earlier.
 */
#include "server/accounts/profile_lists.hpp"

#include <gmock/gmock.h>

#include "server/accounts/coins.hpp"
#include "server/net/server_core.hpp"
#include "server/templates/template_store.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/settings/template_category.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/model/templates/single_player_level_data.hpp"
#include "shared/protocol/requests/level_requests.hpp"
#include "shared/protocol/requests/profile_requests.hpp"
#include "shared/protocol/requests/template_requests.hpp"
#include "shared/protocol/requests/tournament_requests.hpp"
#include "tests/server/games/game_fixture.hpp"

namespace quorvel::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;

// GoogleTest builds a new fixture object for each TEST_F, so the three accounts are made afresh
// and no test sees another's marks or games.
class ProfileLists : public GamesTest {
protected:
    const Account Ann = MakeAccount("ann@example.org", "Ann");
    const Account Bob = MakeAccount("bob@example.org", "Bob");
    const Account Cat = MakeAccount("cat@example.org", "Cat");

    // The login comes from Auth(), not from the account passed in, which only supplies the ID of
    // the profile to read. Each call sends a new request, so a change made by an earlier step
    // shows up only in a profile fetched after it.
    FullProfileData ProfileOf(const Account& who) {
        return Client->Ask(Message::GetFullProfileAsync, Auth(), who.ID).Require();
    }
    // Ann is the creator whatever the invites say, so a game made by someone else has to call
    // Create directly.
    GameIDType Named(const std::string& name, const std::vector<PlayerInvite>& invites) {
        GameStartSettings settings = Rules();
        settings.Name = name;
        return Create(Ann, invites, settings);
    }
};

TEST_F(ProfileLists, FavouriteGamesAreChosenAmongThePlayersOwnGamesAndShownOnTheProfile) {
    const GameIDType played = Named("Spring match", {InviteOf(Ann), InviteOf(Bob)});
    Accept(Bob, played);
    GameStartSettings bobs = Rules();
    bobs.Name = "Without Ann";
    const GameIDType notAnns = Create(Bob, {InviteOf(Bob), InviteOf(Cat)}, bobs);

    // Ann has no seat in this game, and the refusal is the same key-not-found error, not one about
    // permission.
    EXPECT_SERVER_ERROR(Client->Ask(Message::SetFavoriteGameAsync, Ann.Login(), notAnns, true), ServerGameKeyNotFound);
    ASSERT_FALSE(Client->Ask(Message::SetFavoriteGameAsync, Ann.Login(), played, true).Error);
    // Marking it again changes nothing.
    ASSERT_FALSE(Client->Ask(Message::SetFavoriteGameAsync, Ann.Login(), played, true).Error);

    const GetFavoriteGamesReturn choices = Client->Ask(Message::GetFavoriteGamesAsync, Ann.Login()).Require();
    EXPECT_THAT(choices.AllGames, ElementsAre(Pair(played, "Spring match")));
    EXPECT_THAT(choices.FavoriteGames, ElementsAre(played));
    const FullProfileData profile = ProfileOf(Ann);
    // A fatal assertion, because the lines below index element 0 and must not run on an empty
    // list.
    ASSERT_EQ(profile.FavoriteGames.size(), 1U);
    EXPECT_EQ(profile.FavoriteGames[0].GameID, played);
    EXPECT_EQ(profile.FavoriteGames[0].GameName, "Spring match");
    // Bob plays in the same game, yet the mark belongs to Ann alone.
    EXPECT_THAT(ProfileOf(Bob).FavoriteGames, IsEmpty());

    ASSERT_FALSE(Client->Ask(Message::SetFavoriteGameAsync, Ann.Login(), played, false).Error);
    EXPECT_THAT(ProfileOf(Ann).FavoriteGames, IsEmpty());
}

TEST_F(ProfileLists, GamesInCommonAreThoseBothPlayersHaveASeatInNewestFirst) {
    const GameIDType duel = Named("Duel", {InviteOf(Ann), InviteOf(Bob)});
    Accept(Bob, duel);
    const GameIDType threeWay = Named("Three way", {InviteOf(Ann), InviteOf(Bob), InviteOf(Cat)});
    GameStartSettings bobs = Rules();
    bobs.Name = "Without Ann";
    // Bob has a seat here but Ann does not, so the expected count stays at two out of three games.
    Create(Bob, {InviteOf(Bob), InviteOf(Cat)}, bobs);

    const CommonGamesReturn reply = Client->Ask(Message::GetCommonGamesAsync, Ann.Login(), Bob.ID).Require();
    ASSERT_EQ(reply.CommonGames.size(), 2U);
    // The three-way game was created after the duel, so it comes first.
    EXPECT_EQ(reply.CommonGames[0].GameID, threeWay);
    EXPECT_EQ(reply.CommonGames[0].TeamMakeup(), "3 player FFA");
    EXPECT_EQ(reply.CommonGames[1].GameID, duel);
    EXPECT_EQ(reply.CommonGames[1].GameName, "Duel");
    EXPECT_EQ(reply.CommonGames[1].TeamMakeup(), "1v1");
    // YourState is the asking player's seat. Ann created the duel and is Playing without an Accept
    // call of her own.
    EXPECT_EQ(reply.CommonGames[1].YourState, GamePlayerState::Playing);
    // Bob sees his own seat.
    const CommonGamesReturn bobsView = Client->Ask(Message::GetCommonGamesAsync, Bob.Login(), Ann.ID).Require();
    ASSERT_EQ(bobsView.CommonGames.size(), 2U);
    // Index 0 is the three-way game, which Bob never accepted: an open invitation already counts
    // as a seat in common.
    EXPECT_EQ(bobsView.CommonGames[0].YourState, GamePlayerState::Invited);
}

TEST_F(ProfileLists, APlayerMarksTenFavouriteGamesAtMost) {
    std::vector<GameIDType> games;
    // The bound is inclusive, to make one game more than the limit. With a limit of ten, that
    // gives indexes 0 to 10, and games.back() is the eleventh, left unmarked by the next loop.
    for (int i = 0; i <= server::kMostFavourites; ++i) {
        games.push_back(Named(fmt::format("Game {}", i), {InviteOf(Ann), InviteOf(Bob)}));
    }
    for (int i = 0; i < server::kMostFavourites; ++i) {
        ASSERT_FALSE(Client->Ask(Message::SetFavoriteGameAsync, Ann.Login(), games[i], true).Error);
    }
    EXPECT_SERVER_ERROR(Client->Ask(Message::SetFavoriteGameAsync, Ann.Login(), games.back(), true),
                        TooManyFavoriteGames);
    // Clearing one mark frees a slot, so the request refused just above now succeeds: 10 - 1 + 1
    // leaves the count at the limit again.
    ASSERT_FALSE(Client->Ask(Message::SetFavoriteGameAsync, Ann.Login(), games[0], false).Error);
    EXPECT_FALSE(Client->Ask(Message::SetFavoriteGameAsync, Ann.Login(), games.back(), true).Error);
    EXPECT_EQ(ProfileOf(Ann).FavoriteGames.size(), static_cast<std::size_t>(server::kMostFavourites));
}

TEST_F(ProfileLists, FavouriteTournamentsAreThoseThePlayerJoinedWithTheirNames) {
    Core().Db.Write(
        [&](server::Transaction& db) { server::Coins(db).Grant(Ann.ID, 100, server::CoinMovement::FreeGift); });
    GameStartSettings settings = Rules();
    settings.Name = "Spring cup";
    const int cup = Client
                        ->Ask(Message::CreateTournamentAsync, Ann.Login(), std::vector{Ann.ID}, settings,
                              TournamentType::SingleElimination, 1, 2, 2, false, 1, true, std::optional<std::string>(),
                              TimeSpan::FromHours(2))
                        .Require();

    // Read before any mark is set, so the cup appears among the tournaments to choose from while
    // the favourites are still empty.
    const GetFavoriteTournamentsReturn choices =
        Client->Ask(Message::GetFavoriteTournamentsAsync, Ann.Login()).Require();
    EXPECT_THAT(choices.AllTournaments, ElementsAre(Pair(cup, "Spring cup")));
    EXPECT_THAT(choices.FavoriteTournaments, IsEmpty());
    // Nobody has a place before it ends.
    EXPECT_THAT(choices.TournamentPlaces, IsEmpty());

    // Bob was not on the invite list, so for him the cup is reported as not found.
    EXPECT_SERVER_ERROR(Client->Ask(Message::SetFavoriteTournamentAsync, Bob.Login(), cup, true),
                        TournamentKeyNotFound);
    ASSERT_FALSE(Client->Ask(Message::SetFavoriteTournamentAsync, Ann.Login(), cup, true).Error);
    EXPECT_THAT(Client->Ask(Message::GetFavoriteTournamentsAsync, Ann.Login()).Require().FavoriteTournaments,
                ElementsAre(cup));
    const FullProfileData profile = ProfileOf(Ann);
    ASSERT_EQ(profile.Tournaments.size(), 1U);
    EXPECT_EQ(profile.Tournaments[0].TournamentID, cup);
    EXPECT_EQ(profile.Tournaments[0].TournamentName, "Spring cup");
    EXPECT_FALSE(profile.Tournaments[0].WinningRank);
}

TEST_F(ProfileLists, TheProfileCountsGamesInProgressByPaceAndListsLevelsMadeAndProgress) {
    const GameIDType multiDay = Named("Slow", {InviteOf(Ann), InviteOf(Bob)});
    Accept(Bob, multiDay);
    GameStartSettings realTime = Rules();
    realTime.RealTimeGame = true;
    realTime.DirectBootTime = realTime.AutoBootTime = TimeSpan::FromMinutes(5);
    // Cat accepts at once, which puts this game in progress; its ID is not needed later.
    Accept(Cat, Create(Ann, {InviteOf(Ann), InviteOf(Cat)}, realTime));
    // Waiting for Bob, so not yet in progress.
    Named("Waiting", {InviteOf(Ann), InviteOf(Bob)});

    // Work on a clone, so the edits below do not touch the built-in template.
    GameTemplate made = BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::SP3).Template().Clone();
    made.TemplateName = "Ann's puzzle";
    made.TemplateCategory = TemplateCategoryType::SinglePlayerLevel;
    made.SinglePlayerLevelData = SinglePlayerLevelData();
    // The same template is sent twice, giving two levels that share a name and differ in ID. Only
    // the first is made public below.
    const TemplateIDType level = Client->Ask(Message::CreateTemplateAsync, Ann.Login(), made).Require();
    const TemplateIDType draft = Client->Ask(Message::CreateTemplateAsync, Ann.Login(), made).Require();
    Core().Db.Write([&](server::Transaction& db) {
        // This is a local copy, so the new state reaches the database only through Save. The
        // dereference relies on the level having just been created.
        GameTemplate stored = *server::Templates(db).Get(level);
        stored.SinglePlayerLevelData->State = SinglePlayerLevelState::Public;
        server::Templates(db).Save(stored);
    });

    FullProfileData profile = ProfileOf(Ann);
    // Of Ann's three games, "Slow" counts as multi-day, the one with Cat as real-time, and
    // "Waiting" as neither.
    EXPECT_EQ(profile.NumberOfGamesInMD, 1);
    EXPECT_EQ(profile.NumberOfGamesInRT, 1);
    EXPECT_EQ(profile.GamesInText(), "1 multi-day game and 1 real-time game");
    // Only the published level, not the draft.
    ASSERT_EQ(profile.LevelsCreated.size(), 1U);
    EXPECT_EQ(profile.LevelsCreated[0].ID, level);
    EXPECT_NE(profile.LevelsCreated[0].ID, draft);
    EXPECT_EQ(profile.LevelsCreated[0].Name, "Ann's puzzle");
    EXPECT_EQ(profile.LevelsCreated[0].MapID, made.MapID);
    EXPECT_FALSE(profile.LevelsCreated[0].HasBeenBeaten);

    ASSERT_FALSE(
        Client->Ask(Message::RecordSPEAsync, Bob.Login(), level, 5, RecordSPEType::Win, std::optional<std::string>())
            .Error);
    // The profile fetched earlier is a snapshot from before Bob's win, so it has to be requested
    // again.
    EXPECT_TRUE(ProfileOf(Ann).LevelsCreated[0].HasBeenBeaten);
    const FullProfileData bobs = ProfileOf(Bob);
    ASSERT_TRUE(bobs.SPEDataOpt);
    ASSERT_TRUE(bobs.SPEDataOpt->Results.contains(level));
    EXPECT_EQ(bobs.SPEDataOpt->Results.at(level).WinCount, 1);

    // A player who hides their single-player statistics shows none.
    ASSERT_FALSE(Client
                     ->Ask(Message::StoreProfileDataAsync, Bob.Login(), std::optional<std::string>(),
                           std::optional<std::string>(), std::optional<std::string>(), false, false)
                     .Error);
    // Checked last, because once the statistics are hidden the result checks above would find no
    // data to read.
    EXPECT_FALSE(ProfileOf(Bob).SPEDataOpt);
}

}  // namespace
}  // namespace quorvel::test
