/*
 * Runs the steps that size, price and choose a template for a tournament, and the saving and
 * deleting of templates, against a faked client. A step checks its own fields, then opens a popup
 * or goes on, in some cases only after a server reply. The tests play the server: Server.Take
 * picks out a pending request, and Answer or Fail lets the step finish. The result is read from
 * Popups, Waits and the callback counters.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/markup/rich_text.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/model/map/grid_map.hpp"
#include "shared/model/map/map_family.hpp"
#include "shared/model/mods/mod.hpp"
#include "shared/protocol/quickmatch/quickmatch_records.hpp"
#include "shared/protocol/requests/coin_requests.hpp"
#include "shared/protocol/requests/mod_requests.hpp"
#include "shared/protocol/requests/quickmatch_requests.hpp"
#include "shared/protocol/requests/template_requests.hpp"
#include "shared/protocol/requests/tournament_requests.hpp"
#include "shared/viewmodels/create/create_vm.hpp"
#include "shared/viewmodels/create/save_template.hpp"
#include "shared/viewmodels/create/tournaments/tournament_steps.hpp"
#include "shared/viewmodels/create/tournaments/tournament_template_step.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "tests/support/viewmodels/fake_client.hpp"

namespace quorvel::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

constexpr MapIDType kSetupStepsMap{52};

struct Steps : testing::Test, FakeClient {
    CreateVM Create;
    TournamentPublicOrPrivateScreenVM PublicOrPrivate{Create};
    TournamentSettingsScreenVM Shape{Create};
    int Went = 0;

    Steps() {
        SignInAs(7, "Ada");
        MapDetails map = CreateGridMap({.Territories = 12, .ID = kSetupStepsMap});
        map.FamilyForClient = MapFamily{};
        Resources[fmt::format("Maps/{}.map", kSetupStepsMap)] = SerializeBinaryHelper(map);
        GameTemplate t;
        t.ID = TemplateIDType(90'001);
        t.MapID = kSetupStepsMap;
        Create.Init(Stack, CreateMode::Tournament, &t, false);
        // A step is given only Create, so it reaches the choices made on these two screens through
        // the hooks: the size check finds IsPublicTournament this way, and the template check
        // finds TeamsPerGame.
        Create.TournamentPublicOrPrivate = [this] { return &PublicOrPrivate; };
        Create.TournamentSettingsScreen = [this] { return &Shape; };
        Advance();
    }
    // Runs before the FakeClient base is destroyed, so Waits can still be read. A step that leaves
    // its wait open fails here even if its test never looks at Waits.
    ~Steps() override { EXPECT_THAT(Waits, IsEmpty()); }

    std::string SubmitShape() {
        Popups.clear();
        Shape.Submit([this] { ++Went; });
        return Popups.empty() ? "" : Popups.front();
    }
};

TEST_F(Steps, SizesATournamentWithinTheLimitsOfItsKind) {
    struct Case {
        TournamentType Type;
        int TeamsPerGame, Rounds, TeamSize;
        bool Public;
        std::string Popup;
    };
    SignIn::CurrentPlayer().CreatePlayerLimit = 24;
    // In elimination the player count is TeamsPerGame to the power of the rounds, times TeamSize:
    // 2^3 = 8 just meets the public minimum, 2^2 = 4 misses it, 2^9 = 512 is the public maximum,
    // and 2^10 = 1024 exceeds both 512 and the private 1000. Five teams of five put 25 players in
    // one game, one over the limit set above. For round-robin the same field is the number of
    // teams.
    const std::vector<Case> cases = {
        {TournamentType::SingleElimination, 2, 3, 1, true, ""},
        {TournamentType::SingleElimination, 2, 2, 1, true, "Public tournaments must be at least 8 players"},
        {TournamentType::SingleElimination, 2, 9, 1, true, ""},
        {TournamentType::SingleElimination, 2, 10, 1, true, "Tournament size cannot be greater than 512 players"},
        {TournamentType::SingleElimination, 2, 10, 1, false, "Tournament size cannot be greater than 1000 players"},
        {TournamentType::SingleElimination, 1, 3, 1, false, "You cannot have fewer than 2 players/teams in a game"},
        {TournamentType::SingleElimination, 5, 1, 5, false,
         "Your account cannot create games with more 24 players in each game.  This tournament is configured to have "
         "25 players in each game."},
        {TournamentType::DoubleElimination, 5, 1, 1, false,
         "Double-elimination tournaments must have at least two rounds"},
        {TournamentType::RoundRobin, 2, 21, 1, false,
         "Maximum players/teams must be between 2 and 20 for round-robin tournaments"},
        {TournamentType::RoundRobin, 2, 20, 1, false, ""},
    };
    for (const Case& c : cases) {
        Shape.TournType = c.Type;
        Shape.TeamsPerGame = c.TeamsPerGame;
        Shape.NumRoundsOrNumTeams = c.Rounds;
        Shape.TeamSize = c.TeamSize;
        PublicOrPrivate.IsPublicTournament = c.Public;
        // Went keeps growing over the cases, so the difference is compared: an accepted submit
        // continues exactly once, a refused one not at all.
        const int went = Went;
        EXPECT_EQ(SubmitShape(), c.Popup) << "case " << (&c - cases.data());
        EXPECT_EQ(Went - went, c.Popup.empty() ? 1 : 0);
    }
    Shape.TournType = TournamentType::RoundRobin;
    Shape.RoundRobinGamesAtOnce = 0;
    // 21 teams would be refused too, so the message shows that games at once is checked before the
    // team count.
    Shape.NumRoundsOrNumTeams = 21;
    EXPECT_EQ(SubmitShape(), "Games at once must be a positive.");
    EXPECT_EQ(Shape.TeamsPerGame, 2);
}

// There are two gates. With TournamentLimit at its default the step refuses on the device and
// sends no request; past that, the server decides whether there is room. Went is 1 after three
// submits, so neither refusal continued.
TEST_F(Steps, APrivateTournamentNeedsARightAndRoom) {
    PublicOrPrivate.Submit(false, [this] { ++Went; });
    EXPECT_THAT(Popups, ElementsAre(testing::StartsWith("You haven't unlocked the ability to create private")));
    EXPECT_THAT(Server.Pending(), IsEmpty());

    SignIn::CurrentPlayer().TournamentLimit = 2;
    PublicOrPrivate.Submit(false, [this] { ++Went; });
    Server.Take(Message::CanCreateTournamentAsync).Answer(false);
    EXPECT_THAT(Popups.back(), testing::StartsWith("Sorry, you've reached the maximum number of private"));
    PublicOrPrivate.Submit(false, [this] { ++Went; });
    Server.Take(Message::CanCreateTournamentAsync).Answer(true);
    EXPECT_EQ(Went, 1);
    EXPECT_FALSE(PublicOrPrivate.IsPublicTournament);
}

TEST_F(Steps, CoinsMustMeetTheServersMinimumUnlessTheCreatorAddsEnough) {
    // The constructor itself sends the request and runs this callback on the reply. The reply, 25,
    // becomes the least entry fee.
    TournamentCoinSettingsScreenVM coins(Create, [this] { ++Went; });
    EXPECT_THAT(Waits, ElementsAre("Checking open tournaments..."));
    Server.Take(Message::OpenTournamentsStatusAsync).Answer(25);
    EXPECT_EQ(Went, 1);
    const auto submit = [&] {
        Popups.clear();
        coins.Submit([this] { ++Went; });
        return Popups.empty() ? "" : Popups.front();
    };
    EXPECT_EQ(submit(), "Entry fee cannot be less than 25");
    // 500 extra coins lower the minimum from 25 to 0 but leave the upper bound of 2000 in force.
    coins.ExtraCoins = 500;
    EXPECT_EQ(coins.MinEntryFee(), 0);
    coins.EntryFee = 2001;
    EXPECT_EQ(submit(), "Entry fee cannot be greater than 2000");
    coins.EntryFee = 2000;
    coins.ExtraCoins = 499;
    EXPECT_EQ(submit(), "");
    // No popup so far means only that the local checks passed; the player's coins are still to be
    // fetched. One coin short is refused, and exactly the cost is enough, which brings Went from 1
    // to 2.
    const int cost = coins.CreateCoinStructure().CreationCost;
    Server.Take(Message::GetCoinsAvailableAsync).Answer(cost - 1);
    EXPECT_THAT(Popups,
                ElementsAre(fmt::format("You have {} coins, yet this tournament will cost {} coins to create.  "
                                        "Coins cannot be bought on this server, since no payment provider is set "
                                        "up.  Win them in coin games and in tournaments that have prizes, or ask "
                                        "the server's operator.",
                                        SharedUtility::ToCommaString(cost - 1), SharedUtility::ToCommaString(cost))));
    submit();
    Server.Take(Message::GetCoinsAvailableAsync).Answer(cost);
    EXPECT_EQ(Went, 2);
}

TEST_F(Steps, OffersOnlyRankedQuickMatchTemplates) {
    TournamentTemplateScreenVM step(Create);
    std::vector<GameTemplateInfo> offered;
    step.GetBuiltInTemplates([&](std::vector<GameTemplateInfo> infos) { offered = std::move(infos); });
    const auto call = Server.Take(Message::GetQuickmatchTemplatesAsync);
    EXPECT_TRUE(std::get<1>(call.Arguments));
    QuickmatchTemplate ranked;
    ranked.TemplateID = TemplateIDType(5);
    ranked.Rank = 1;
    QuickmatchTemplate unranked;
    unranked.TemplateID = TemplateIDType(6);
    // The infos come as 6, 5 and the templates as 5, 6, so pairing them by position would offer
    // the wrong one; they have to be joined by ID.
    call.Answer(GetQuickmatchTemplatesReturn{
        .TemplateInfos = {GameTemplateInfo{.ID = TemplateIDType(6)}, GameTemplateInfo{.ID = TemplateIDType(5)}},
        .Templates = {ranked, unranked}});
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0].ID, TemplateIDType(5));
}

TEST_F(Steps, RefusesTemplatesThatCannotHoldTheGamesOrUseUntrustedMods) {
    TournamentTemplateScreenVM step(Create);
    const MapDetails map = CreateGridMap({.Territories = 12, .ID = kSetupStepsMap});
    GameTemplate t;
    t.MapID = kSetupStepsMap;
    std::vector<bool> usable;
    // Twenty teams are too many for a game on this map of 12 territories. Going back to 2 below
    // removes that refusal, so the mod checks are reached.
    Shape.TeamsPerGame = 20;
    step.CheckIfTemplateCanBeUsed(t, map, true, [&](bool ok) { usable.push_back(ok); });
    EXPECT_THAT(Popups, ElementsAre(testing::StartsWith("The number of players in each tournament game is larger")));

    Shape.TeamsPerGame = 2;
    t.Mods[ModIDType(3)] = ModGame{.ModID = ModIDType(3)};
    // The third argument tells whether the tournament is public. A private one refuses the mod at
    // once, while a public one first fetches it by ID.
    step.CheckIfTemplateCanBeUsed(t, map, false, [&](bool ok) { usable.push_back(ok); });
    EXPECT_EQ(Popups.back(), "Mods cannot be used in private tournaments");
    step.CheckIfTemplateCanBeUsed(t, map, true, [&](bool ok) { usable.push_back(ok); });
    Mod mod;
    mod.ID = ModIDType(3);
    // The closing tag in the name would end a noparse section if inserted raw, so the expected
    // text passes the name through Literal. ApprovedPublic alone does not admit a mod to
    // tournaments.
    mod.Name = "Zombies</noparse><b>";
    mod.Approved = ModApprovedStatus::ApprovedPublic;
    EXPECT_THAT(Waits, ElementsAre("Verifying mods..."));
    Server.Take(Message::GetModsByIDAsync).Answer(std::vector<Mod>{mod});
    EXPECT_EQ(Popups.back(),
              "The following mods aren't allowed in tournaments: " + RichTextUtility::Literal("Zombies</noparse><b>"))
        << "A mod's name is shown as it is written";
    EXPECT_THAT(usable, ElementsAre(false, false, false));
}

// Init has already run in tournament mode in the base constructor, so Mode is changed after it.
struct SaveTemplate : Steps {
    SaveTemplate() { Create.Mode = CreateMode::MultiPlayer; }
};

TEST_F(SaveTemplate, KeepsTheOwnersSeatButNoAddresses) {
    // 7 is the fixture's signed-in player, whose seat becomes LocalNonSignedInPlayer. The mail
    // address is dropped and the rest keep their order, so five invites give four.
    const std::vector<PlayerInvite> invites = {{.InviteString = "7"},
                                               {.InviteString = "8"},
                                               {.InviteString = "someone@mail.example"},
                                               {.InviteString = PlayerInvite::OpenSeat},
                                               {.InviteString = PlayerInvite::AIPlayer}};
    std::vector<std::string> kept;
    for (const PlayerInvite& invite : SaveTemplateScreenVM::AdjustPlayersForSaving(invites)) {
        kept.push_back(invite.InviteString);
    }
    EXPECT_THAT(kept,
                ElementsAre(PlayerInvite::LocalNonSignedInPlayer, "8", PlayerInvite::OpenSeat, PlayerInvite::AIPlayer));
}

TEST_F(SaveTemplate, SavesANewTemplateAndThenOverwritesIt) {
    Create.Settings().InvitedPlayers = {{.InviteString = "7"}};
    int saved = 0;
    SaveTemplateScreenVM::SaveNewTemplate(Create, "   ", " d ", [&] { ++saved; });
    Advance();
    EXPECT_THAT(Popups, ElementsAre("Please enter a template name"));

    // Filled beforehand so that the later check shows a successful save dropping the list.
    Create.MyTemplates.emplace();
    SaveTemplateScreenVM::SaveNewTemplate(Create, " Duel ", " d ", [&] { ++saved; });
    Advance();
    const auto call = Server.Take(Message::CreateTemplateAsync);
    // Refers into call, which must outlive it. The name is trimmed but the description keeps its
    // blanks, and the seat is rewritten in a copy: the settings still hold 7.
    const GameTemplate& sent = std::get<1>(call.Arguments);
    EXPECT_EQ(sent.TemplateName, "Duel");
    EXPECT_EQ(sent.TemplateDescription, " d ");
    EXPECT_EQ(sent.InvitedPlayers.front().InviteString, PlayerInvite::LocalNonSignedInPlayer);
    EXPECT_EQ(Create.Settings().InvitedPlayers.front().InviteString, "7");
    call.Answer(TemplateIDType(90'555));
    EXPECT_EQ(Create.Settings().ID, TemplateIDType(90'555));
    EXPECT_FALSE(Create.MyTemplates);

    Create.MyTemplates.emplace();
    // Relies on the ID that the first save wrote back into the settings.
    SaveTemplateScreenVM::OverwriteTemplate(Create, [&] { ++saved; });
    Advance();
    const auto update = Server.Take(Message::UpdateTemplateAsync);
    EXPECT_EQ(std::get<1>(update.Arguments).ID, TemplateIDType(90'555));
    update.Fail(ErrorTypes::GameTemplateKeyNotFound);
    EXPECT_THAT(Popups.back(), testing::HasSubstr("does not exist anymore"));
    EXPECT_TRUE(Create.MyTemplates) << "A failed save leaves the list as it was";
    EXPECT_EQ(saved, 1);
}

TEST_F(SaveTemplate, DeletingATemplateThatIsAlreadyGoneCounts) {
    int deleted = 0;
    // The first call is cancelled and sends nothing. The second is confirmed, and its not-found
    // reply still runs the callback, since the template is gone either way.
    ChooseTemplateUtility::DeleteTemplate(Stack, TemplateIDType(90'555), [&] { ++deleted; });
    Choose("Cancel");
    EXPECT_THAT(Server.Pending(), IsEmpty());
    ChooseTemplateUtility::DeleteTemplate(Stack, TemplateIDType(90'555), [&] { ++deleted; });
    Choose("Yes, delete the template");
    Server.Take(Message::DeleteTemplateAsync).Fail(ErrorTypes::GameTemplateKeyNotFound);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(ChooseTemplateUtility::CategoryFriendlyString(ChooseTemplateCategory::SpecificTemplate), "");
}

}  // namespace
}  // namespace quorvel::test
