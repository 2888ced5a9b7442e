/*
 * Checks the sentences that describe a tournament to the player and the rules for starting it
 * early. The fixture holds an eight-place tournament hosted by player 7, and each test changes its
 * state, settings or players before asking TournamentVM again. Starting runs against the fake
 * server: a mod lookup comes first when the tournament has mods, then the start request, whose
 * failure decides between a popup and a refresh.
 */
#include "shared/viewmodels/tournaments/tournament_vm.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shared/foundation/errors/error_types.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/protocol/requests/mod_requests.hpp"
#include "shared/protocol/requests/tournament_requests.hpp"
#include "tests/support/viewmodels/fake_client.hpp"

namespace quorvel::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

struct Tournaments : testing::Test, FakeClient {
    Tournament T;
    // T.Settings points at this same object, so a test that changes Settings changes what
    // TournamentVM reads through T.
    std::shared_ptr<TournamentSettings> Settings = std::make_shared<TournamentSettings>();

    Tournaments() {
        T.ID = 12;
        T.Type = TournamentType::SingleElimination;
        T.NumberOfRoundsOrNumberOfTeams = 3;
        T.TeamsPerGame = 2;
        T.TeamSize = 1;
        Settings->StartedBy = PlayerIDType(7);
        T.Settings = Settings;
    }
    // Runs after each test: a wait message still open at the end fails it.
    ~Tournaments() override { EXPECT_THAT(Waits, IsEmpty()); }

    void Join(int count, TournamentPlayerState state = TournamentPlayerState::Playing) {
        for (int i = 0; i < count; ++i) {
            TournamentPlayer player;
            // The ID follows from the number of players already in, so repeated calls continue
            // with 100, 101 and so on without replacing anyone.
            player.PlayerID = PlayerIDType(100 + static_cast<int>(T.Players.size()));
            player.State = state;
            T.Players[player.PlayerID] = player;
        }
    }
};

TEST_F(Tournaments, SaysWhenAWaitingTournamentWillStart) {
    // Three rounds of two single players make 2 x 2 x 2 = 8 places: 5 taken leaves 3, and 7 taken
    // leaves 1, where the wording turns singular.
    Join(5);
    EXPECT_EQ(TournamentVM::WillStartText(T),
              "The tournament will start when the host clicks the Start button or once 3 more players join.");
    Join(2);
    EXPECT_THAT(TournamentVM::WillStartText(T), testing::EndsWith("or once 1 more player joins."));

    Settings->RealTimeGame = true;
    T.ServerTime = DateTime(TimeSpan::FromDays(400).Ticks());
    // A start time one minute behind the server's own clock reads as imminent rather than as a
    // time in the past.
    T.StartDate = T.ServerTime - TimeSpan::FromMinutes(1);
    EXPECT_EQ(TournamentVM::WillStartText(T), "The tournament will start imminently. 1 space available.");
}

TEST_F(Tournaments, TellsThePlayerWhereTheyStand) {
    // 100 is the first ID that Join hands out, so the signed-in player is the invited one.
    SignInAs(100);
    Join(1, TournamentPlayerState::Invited);
    EXPECT_THAT(TournamentVM::InfoLabel(T), testing::EndsWith(". You have been invited to this tournament."));
    // The player is still only invited when play begins, which turns the invitation into an
    // apology.
    T.State = TournamentState::Playing;
    EXPECT_EQ(TournamentVM::InfoLabel(T),
              "The tournament is in-progress.  Sorry, the tournament has started without you.");
    T.State = TournamentState::Cancelled;
    EXPECT_EQ(TournamentVM::InfoLabel(T), "The tournament was cancelled because not enough players joined.");
    T.TeamSize = 2;
    T.TeamsPerGame = 3;
    EXPECT_THAT(TournamentVM::RemovedReason(T), testing::HasSubstr("did not fill or because the number of teams"));
}

TEST_F(Tournaments, OnlyTheHostMayStartAMultiDayTournamentEarly) {
    // Nobody is signed in yet. The host is allowed below although no player has joined; a shortage
    // is left for the server to report.
    EXPECT_FALSE(TournamentVM::CanStartTournament(T));
    SignInAs(7);
    EXPECT_TRUE(TournamentVM::CanStartTournament(T));
    Settings->RealTimeGame = true;
    EXPECT_FALSE(TournamentVM::CanStartTournament(T));
}

TEST_F(Tournaments, StartsEarlyWithTheModsThatHookTheStart) {
    SignInAs(7);
    int refreshed = 0;
    TournamentVM::StartTournamentClicked(Stack, T, [&] { ++refreshed; });
    const auto start = Server.Take(Message::StartTournamentAsync);
    EXPECT_FALSE(std::get<2>(start.Arguments)) << "No mods, no question";
    // Too few players gives a popup and leaves the refresh callback alone.
    start.Fail(ErrorTypes::NotEnoughPlayersToStartTournament);
    EXPECT_THAT(Popups, ElementsAre("More players need to join before this tournament can start."));
    EXPECT_EQ(refreshed, 0);

    Settings->Mods[ModIDType(3)] = ModGame{.ModID = ModIDType(3)};
    TournamentVM::StartTournamentClicked(Stack, T, [&] { ++refreshed; });
    EXPECT_THAT(Waits, ElementsAre("Checking mods..."));
    // The start request goes out once this lookup is answered; an empty list of mods does not hold
    // it up.
    Server.Take(Message::GetModsByIDAsync).Answer(std::vector<Mod>{});
    // An invalid state runs the refresh callback instead, so the caller can reload the tournament.
    Server.Take(Message::StartTournamentAsync).Fail(ErrorTypes::InvalidTournamentState);
    EXPECT_EQ(refreshed, 1);
}

}  // namespace
}  // namespace quorvel::test
