#include <atomic>
#include <sstream>
#include <thread>
#include <tuple>

#include <SQLiteCpp/Database.h>
#include <fmt/format.h>
#include <gmock/gmock.h>

#include "server/accounts/accounts.hpp"
#include "server/accounts/player_reports.hpp"
#include "server/games/store/game_rows.hpp"
#include "server/maps/map_store.hpp"
#include "server/store/row_ids.hpp"
#include "shared/foundation/app/constants.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/protocol/community/forum_rights.hpp"
#include "shared/protocol/messaging/message_extras.hpp"
#include "shared/protocol/requests/account_requests.hpp"
#include "shared/protocol/requests/achievement_requests.hpp"
#include "shared/protocol/requests/coin_requests.hpp"
#include "shared/protocol/requests/connection_requests.hpp"
#include "shared/protocol/requests/forum_requests.hpp"
#include "shared/protocol/requests/map_design_requests.hpp"
#include "shared/protocol/requests/map_requests.hpp"
#include "shared/protocol/requests/notification_requests.hpp"
#include "shared/protocol/requests/profile_requests.hpp"
#include "shared/protocol/requests/report_requests.hpp"
#include "shared/protocol/requests/sign_in_requests.hpp"
#include "tests/server/games/game_fixture.hpp"
#include "tests/server/operating/operator_fixture.hpp"
#include "tests/server/server_fixture.hpp"
#include "tests/support/game_server/server_process.hpp"
#include "tests/support/game_server/test_database.hpp"

namespace quorvel::test {
namespace {

using testing::HasSubstr;
using testing::IsEmpty;
using testing::StartsWith;

// The operator acts with the server's own program on the folder of a server that runs meanwhile, which reads each
// account afresh for every request.
class Operator : public OperatorTest {
protected:
    std::optional<SignInReturn> SignIn(const Account& who) {
        return Client
            ->Ask(Message::SignInAsync, who.Login(), false, false, false, Platform::VantorStandalone,
                  std::optional<PlayerIDType>())
            .Require();
    }
    int Coins(const Account& who) { return Client->Ask(Message::GetCoinsAvailableAsync, who.Login()).Require(); }

    const Account Ann = MakeAccount("ann@example.org", "Ann");
    const Account Bob = MakeAccount("bob@example.org", "Bob");
};

TEST_F(Operator, GrantsAndRevokesEachRightByItsRow) {
    const auto flags = [&] { return SignIn(Ann)->PlayerInstance->Flags; };
    for (const auto& [option, flag] : {std::pair{std::string("map-admin"), PlayerFlags::MapAdmin},
                                       std::pair{std::string("idle-debug"), PlayerFlags::KelvDebugMode},
                                       std::pair{std::string("report-triage"), PlayerFlags::Tier1ReportTriage},
                                       std::pair{std::string("report-triage-2"), PlayerFlags::Tier2ReportTriage}}) {
        EXPECT_FALSE(flags().IsEnabled(flag)) << option;
        EXPECT_THAT(Do({"--grant-" + option, "ann@example.org"}),
                    StartsWith(fmt::format("Ann (player {}) may now", Ann.ID)));
        EXPECT_TRUE(flags().IsEnabled(flag)) << option;
        EXPECT_THAT(Do({"--revoke-" + option, fmt::format("{}", Ann.ID)}), HasSubstr("may no longer"));
        EXPECT_FALSE(flags().IsEnabled(flag)) << option;
    }
    const ServerCommandResult unknown = Run({"--grant-map-admin", "cat@example.org"});
    EXPECT_EQ(unknown.Status, 1);
    EXPECT_THAT(unknown.Output, HasSubstr("no account has the address or number cat@example.org"));
    const ServerCommandResult missing = Run({"--warn", "ann@example.org"});
    EXPECT_EQ(missing.Status, 2);
    EXPECT_THAT(missing.Output, HasSubstr("--warn needs a value"));
}

TEST_F(Operator, AWarningWaitsOnThePlayersRecordUntilTheyAcknowledgeIt) {
    EXPECT_FALSE(SignIn(Ann)->PlayerInstance->PendingWarning());
    EXPECT_EQ(Run({"--warn", "ann@example.org", "  "}).Status, 1) << "a warning needs its reason";
    Do({"--warn", "ann@example.org", "Calling <b>others</b> names in chat"});
    EXPECT_EQ(SignIn(Ann)->PlayerInstance->PendingWarningText, "Calling <b>others</b> names in chat");
    EXPECT_FALSE(SignIn(Bob)->PlayerInstance->PendingWarning());
    Client->Ask(Message::AcknowledgeWarningAsync, Ann.Login()).ThrowIfError();
    EXPECT_FALSE(SignIn(Ann)->PlayerInstance->PendingWarning());
}

TEST_F(Operator, ASuspensionRefusesTheAccountsRequestsAtOnceButShowsItselfAndALiftEndsIt) {
    EXPECT_EQ(Coins(Ann), 0);
    EXPECT_THAT(Do({"--suspend", "ann@example.org", "3", "Cheating with a second account"}),
                HasSubstr("is suspended until"));
    EXPECT_TRUE(Client->Ask(Message::GetCoinsAvailableAsync, Ann.Login()).Is(ErrorTypes::YouAreSuspended));
    EXPECT_FALSE(Client->Ask(Message::GetCoinsAvailableAsync, Bob.Login()).Error);
    // Signing in still works, so that the device can show why, and with `throwOnSuspended` it says so.
    const std::optional<SignInReturn> signedIn = SignIn(Ann);
    ASSERT_TRUE(signedIn && signedIn->PlayerInstance);
    EXPECT_TRUE(signedIn->PlayerInstance->IsSuspended());
    EXPECT_TRUE(Client
                    ->Ask(Message::SignInAsync, Ann.Login(), true, false, false, Platform::VantorStandalone,
                          std::optional<PlayerIDType>())
                    .Is(ErrorTypes::YouAreSuspended));
    const SuspensionData data = Client->Ask(Message::GetSuspensionDataAsync, Ann.Login()).Require();
    EXPECT_FALSE(data.Lifted);
    EXPECT_EQ(data.Reason, "Cheating with a second account");
    const TimeSpan left = data.Until - TimeZk::Now();
    EXPECT_GT(left, TimeSpan::FromDays(2.9));
    EXPECT_LT(left, TimeSpan::FromDays(3.1));

    Do({"--lift-suspension", "ann@example.org"});
    EXPECT_EQ(Coins(Ann), 0);
    EXPECT_TRUE(Client->Ask(Message::GetSuspensionDataAsync, Ann.Login()).Require().Lifted);
    EXPECT_THAT(Do({"--lift-suspension", "ann@example.org"}), HasSubstr("is not suspended"));

    // A ban is a suspension whose end the client shows as never.
    EXPECT_THAT(Do({"--ban", "ann@example.org", "Threats"}), HasSubstr("is banned"));
    EXPECT_TRUE(Client->Ask(Message::GetCoinsAvailableAsync, Ann.Login()).Is(ErrorTypes::YouAreSuspended));
    const SuspensionData banned = Client->Ask(Message::GetSuspensionDataAsync, Ann.Login()).Require();
    EXPECT_GT(banned.Until.Year(), 3000);
    EXPECT_EQ(banned.Reason, "Threats");
    for (const std::string& days : {std::string("0"), std::string("3651"), std::string("two")}) {
        EXPECT_EQ(Run({"--suspend", "bob@example.org", days, "Spam"}).Status, 1) << days;
    }
}

TEST_F(Operator, ASuspendedPlayersSocketsOpenedBeforeCloseAndNewOnesHearNothingOfTheirs) {
    const std::vector<std::string> mine{fmt::format("MyGames.{}", Ann.ID.GetValue())};
    const auto signedIn = [&](const Account& who) {
        SocketClient socket(Port(), who.Cookie());
        const bool hears = socket.Ask(Message::SubscribeAsync, mine).Value->empty();
        return std::pair{hears, socket.AskHeartbeat(1).PlayerID};
    };
    EXPECT_EQ(signedIn(Ann), std::pair(true, Ann.ID.GetValue()));
    SocketClient before(Port(), Ann.Cookie());
    ASSERT_TRUE(before.Ask(Message::SubscribeAsync, mine).Value->empty());
    Do({"--suspend", "ann@example.org", "3", "Cheating with a second account"});
    // The server hears of it, though the command is another program, and closes the sockets opened before: on
    // PostgreSQL by the command's notice, on SQLite by the row that it leaves.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!before.Closed() && std::chrono::steady_clock::now() < until) {
        before.Receive(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(before.Closed());
    EXPECT_EQ(signedIn(Ann), std::pair(false, -600)) << "signed out";
    Do({"--lift-suspension", "ann@example.org"});
    EXPECT_EQ(signedIn(Ann), std::pair(true, Ann.ID.GetValue()));
}

TEST_F(Operator, ABannedPlayerWhoDeletesTheAccountCannotSignUpAgainWithTheAddress) {
    const auto signUp = [&](const std::string& email) {
        return Client->Ask(Message::SignUpAsync, email, std::optional<std::string>(), std::string("Again"),
                           GameColor{3}, std::string("another one"), std::optional<std::string>(),
                           Platform::VantorStandalone, std::optional<std::string>(), std::optional<std::string>(),
                           std::optional<Bytes>());
    };
    Do({"--ban", "ann@example.org", "Threats"});
    ASSERT_FALSE(Client->Ask(Message::DeleteAccountAsync, Ann.Login(), std::optional(Ann.Password)).Error);
    EXPECT_TRUE(signUp("ann@example.org").Is(ErrorTypes::EmailInUse));
    EXPECT_TRUE(signUp("ANN@example.org").Is(ErrorTypes::EmailInUse)) << "nor one that looks like it";
    // Nor may another account take it on.
    EXPECT_TRUE(
        Client
            ->Ask(Message::ChangeEmailAsync, Auth(EncodedAuth(Bob.Email, Bob.Password)), std::string("ann@example.org"))
            .Is(ErrorTypes::EmailInUse));

    // The address of an account deleted without a suspension is free again at once.
    ASSERT_FALSE(Client->Ask(Message::DeleteAccountAsync, Bob.Login(), std::optional(Bob.Password)).Error);
    EXPECT_FALSE(signUp("bob@example.org").Error);
}

TEST_F(Operator, GrantsCoinsAndTheServersSettingGivesNewAccountsTheirFirst) {
    EXPECT_THAT(Do({"--grant-coins", "ann@example.org", "1500"}), HasSubstr("has 1500 coins now"));
    Do({"--grant-coins", fmt::format("{}", Ann.ID), "250"});
    EXPECT_EQ(Coins(Ann), 1750);
    for (const std::string& coins : {std::string("0"), std::string("-5"), std::string("1000001")}) {
        EXPECT_EQ(Run({"--grant-coins", "ann@example.org", coins}).Status, 1) << coins;
    }
    EXPECT_EQ(Coins(Ann), 1750);

    Settings.StartingCoins = 300;
    Restart();
    EXPECT_EQ(Coins(MakeAccount("cat@example.org", "Cat")), 300);
    EXPECT_EQ(Coins(MakeSilent()), 300);
    EXPECT_EQ(Coins(Ann), 1750) << "only new accounts";
}

// A player who forgot the password gets a new one from the operator, which alone then signs them in.
TEST_F(Operator, ResetsAPasswordToANewOneShownOnceAndSignsTheAccountOutEverywhere) {
    const auto signIn = [&](const std::string& password) {
        return Client->Ask(Message::SignInAsync, Auth(EncodedAuth("ann@example.org", password)), false, false, false,
                           Platform::VantorStandalone, std::optional<PlayerIDType>());
    };
    ASSERT_TRUE(signIn(Ann.Password).Value.value_or(SignInReturn()).PlayerInstance);
    const std::string told = Do({"--reset-password", "ann@example.org"});
    const std::string marker = "now signs in with the password ";
    ASSERT_THAT(told, HasSubstr(marker));
    const std::string password = told.substr(told.find(marker) + marker.size(), 24);
    EXPECT_EQ(password.find(' '), std::string::npos);
    EXPECT_FALSE(Works(Ann.Login())) << "the devices signed in before are signed out";
    EXPECT_FALSE(signIn(Ann.Password).Value.value_or(SignInReturn()).PlayerInstance);
    EXPECT_TRUE(signIn(password).Value.value_or(SignInReturn()).PlayerInstance);
    EXPECT_EQ(Run({"--reset-password", fmt::format("{}", MakeSilent().ID)}).Status, 1) << "no password to reset";
}

// The trophies that people judge are given by hand; the player is told of one as of any achievement earned.
TEST_F(Operator, GivesAndTakesBackATrophyThatPeopleJudgeButNoneThatARuleAwards) {
    const auto shown = [&](const Account& who) {
        return Client->Ask(Message::GetAchievementsAsync, who.ID).Require().Achievements;
    };
    const Player before = *SignIn(Ann)->PlayerInstance;
    EXPECT_EQ(Do({"--grant-trophy", "ann@example.org", "BeautifulMap"}),
              fmt::format("Ann (player {}) is given \"Trophy: Create a beautiful map\", and told of it with their next "
                          "notices\n",
                          Ann.ID));
    EXPECT_THAT(Do({"--grant-trophy", fmt::format("{}", Ann.ID), "BeautifulMap"}), HasSubstr("already"));
    EXPECT_THAT(shown(Ann), testing::Contains(AchievementEnum::BeautifulMap));
    EXPECT_THAT(AchievementsTold(Ann), testing::ElementsAre(std::pair(AchievementEnum::BeautifulMap, 0)))
        << "told once, and a trophy gives no points";
    const Player after = *SignIn(Ann)->PlayerInstance;
    EXPECT_EQ(std::pair(after.Level, after.PointsThisLevel), std::pair(before.Level, before.PointsThisLevel));

    // Taken back before its player saw it, its notice goes with it.
    Do({"--grant-trophy", "bob@example.org", "PlayedDuringBeta"});
    EXPECT_THAT(Do({"--revoke-trophy", "bob@example.org", "PlayedDuringBeta"}),
                testing::EndsWith("no longer holds \"Trophy: Played during beta\"\n"));
    EXPECT_THAT(shown(Bob), testing::Not(testing::Contains(AchievementEnum::PlayedDuringBeta)));
    EXPECT_THAT(AchievementsTold(Bob), IsEmpty());
    EXPECT_THAT(Do({"--revoke-trophy", "bob@example.org", "PlayedDuringBeta"}), HasSubstr("does not hold"));
    Do({"--revoke-trophy", "ann@example.org", "BeautifulMap"});
    EXPECT_THAT(shown(Ann), testing::Not(testing::Contains(AchievementEnum::BeautifulMap)));

    // What a rule of the game awards, or what no membership sold could, is not the operator's to give.
    for (const auto& [option, account, trophy, says] :
         std::vector<std::tuple<std::string, std::string, std::string, std::string>>{
             {"--grant-trophy", "ann@example.org", "RankedFirstOn1v1Ladder", "is not the operator's to give"},
             {"--grant-trophy", "ann@example.org", "Win1Game", "is not the operator's to give"},
             {"--grant-trophy", "ann@example.org", "InvitedPurchasedMembership", "is not the operator's to give"},
             {"--grant-trophy", "ann@example.org", "KelvSuperAscended", "is not the operator's to give"},
             {"--revoke-trophy", "ann@example.org", "Win1Game", "is not the operator's to give"},
             {"--grant-trophy", "ann@example.org", "beautifulmap", "no achievement is named beautifulmap"},
             {"--grant-trophy", "ann@example.org", "152", "no achievement is named 152"},
             {"--grant-trophy", "cat@example.org", "BeautifulMap", "no account has the address or number"},
         }) {
        const ServerCommandResult refused = Run({option, account, trophy});
        EXPECT_EQ(refused.Status, 1) << trophy;
        EXPECT_THAT(refused.Output, HasSubstr(says)) << trophy;
    }
    EXPECT_THAT(Run({"--grant-trophy", "ann@example.org", "Win1Game"}).Output,
                HasSubstr("the operator gives only BeautifulMap, LogoDesignContest, CommunityLadderTrophy, "
                          "PlayedDuringPreAlpha, PlayedDuringAlpha, PlayedDuringBeta"));
    EXPECT_THAT(shown(Ann), IsEmpty());
    EXPECT_THAT(AchievementsTold(Ann), IsEmpty()) << "her trophy's notice went with it, and no refusal left one";
}

TEST_F(Operator, PlayersMailTheCreatorOnceTheOperatorNamesTheAccount) {
    const auto mailCreator = [&] {
        return Client->Ask(Message::CreatePrivateDiscussionAsync, Bob.Login(), std::string("Hello"),
                           std::vector<PlayerIDType>{Constants::RootPlayerID}, std::string("I like the game"));
    };
    // Nobody is the creator yet: the client leaves the entry out, seeing that the number names no profile.
    EXPECT_TRUE(Client->Ask(Message::GetProfileAsync, Constants::RootPlayerID).Is(ErrorTypes::ServerPlayerKeyNotFound));
    EXPECT_TRUE(mailCreator().Is(ErrorTypes::ServerPlayerKeyNotFound));

    EXPECT_THAT(Do({"--name-creator", "ann@example.org"}), HasSubstr("now write to Ann"));
    EXPECT_FALSE(Client->Ask(Message::GetProfileAsync, Constants::RootPlayerID).Error);
    // The full profile names the account too, which the mail is addressed to.
    EXPECT_EQ(Client->Ask(Message::GetFullProfileAsync, Bob.Login(), Constants::RootPlayerID).Require().NameOpt, "Ann");
    const DiscussionIDType mail = mailCreator().Require();
    const DiscussionInfos annsMail = Client->Ask(Message::GetPrivateMessagesAsync, Ann.Login(), 0, 20).Require();
    ASSERT_EQ(annsMail.Discussions.size(), 1U);
    EXPECT_EQ(annsMail.Discussions[0].DiscussionID, mail);
}

TEST_F(Operator, NoAccountIsGivenTheNumberThatClientsKnowAsTheCreators) {
    Core().Db.Write([](server::Transaction& db) {
        db.Execute("INSERT INTO accounts (id, silent, created, record) VALUES (?, 1, 0, x'')",
                   {std::int64_t{Constants::RootPlayerID.GetValue() - 1}});
        // As a database numbered by a server of before, which handed out the ids itself, has them.
        server::SequencesAfterHighestIds(db);
    });
    EXPECT_EQ(MakeAccount("cat@example.org", "Cat").ID.GetValue(), Constants::RootPlayerID.GetValue() + 1);
}

TEST_F(Operator, AnnouncesToEveryPlayerWithEachReplyUntilTheAnnouncementEnds) {
    ManualClock clock(TimeZk::UtcNow());
    // What the server information of a reply says, once every process has had the time to read it again.
    const auto announced = [&]() -> std::optional<std::string> {
        clock.Advance(TimeSpan::FromSeconds(31));
        BinaryIO writer = FrameHeader{Message::GetForumsAsync.Type, 99}.StartFrame();
        MessageExtrasUp up;
        writer.Bare(up);
        const PostClient::Answer answer = Client->Post(writer.TakeBytes());
        OpenedFrame reply(answer.Body);
        const auto extras = reply.Reader.Read<std::optional<MessageExtrasDown>>();
        return extras && extras->ServerInfo ? extras->ServerInfo->AnnouncementString : std::nullopt;
    };
    EXPECT_EQ(announced(), std::nullopt);

    EXPECT_THAT(Do({"--announce", "Maintenance <i>tonight</i> at 22:00.<br/>See <a href=\"/Forum\">the forum</a>."}),
                HasSubstr("Announcement 1"));
    EXPECT_EQ(announced(), "1|Maintenance <i>tonight</i> at 22:00.<br/>See <a href=\"/Forum\">the forum</a>.");
    // Devices read it as markup, so what is not is refused, and the announcement stays as it was.
    for (const std::string& refused :
         {std::string("Maintenance <i>tonight"), std::string("  "), std::string(1001, 'a')}) {
        EXPECT_NE(Run({"--announce", refused}).Status, 0) << refused;
    }
    EXPECT_THAT(announced(), testing::Optional(StartsWith("1|")));

    Do({"--announce", "Back up."});
    EXPECT_EQ(announced(), "2|Back up.") << "a new number, which devices show again";
    Do({"--end-announcement"});
    EXPECT_EQ(announced(), std::nullopt);
    Do({"--announce", "Next season starts."});
    EXPECT_EQ(announced(), "3|Next season starts.") << "numbers go on past an end";
}

TEST_F(Operator, TellsEveryPlayerWhoKeepsSuchNoticesOfNewFeaturesAndOfANewPostOnTheBlog) {
    // Bob keeps no notices of the blog in the game.
    Core().Db.Write([&](server::Transaction& db) {
        server::Accounts accounts(db);
        server::Account bob = accounts.Get(Bob.ID);
        bob.Player.NotificationSettings = R"({"BlogPost":{"a":0}})";
        accounts.Save(bob);
    });
    EXPECT_EQ(Do({"--tell-new-features", "Clan wars are here", "Join a clan and fight for its timeslots."}),
              "The notice \"Clan wars are here\" was left for 2 players\n");
    EXPECT_EQ(Do({"--tell-blog-post", "Season two", "https://blog.example.org/season-two"}),
              "The notice \"New on the Quorvel Blog: Season two\" was left for 1 player\n");
    EXPECT_THAT(NoticeSubjects(Ann), testing::ElementsAre("New on the Quorvel Blog: Season two", "Clan wars are here"));
    EXPECT_THAT(NoticeSubjects(Bob), testing::ElementsAre("Clan wars are here"));
    const auto notices = Client->Ask(Message::GetInAppNotificationsAsync, Ann.Login(), 0, 10).Require().Notifications;
    EXPECT_EQ(notices.at(0).DataObject()["Url"], "https://blog.example.org/season-two");
    EXPECT_EQ(notices.at(1).DataObject()["Body"], "Join a clan and fight for its timeslots.");

    // Nothing is left of a notice refused.
    for (const std::vector<std::string>& refused : std::vector<std::vector<std::string>>{
             {"--tell-new-features", " ", "text"},
             {"--tell-new-features", "Subject", std::string(2001, 'a')},
             {"--tell-blog-post", "Title", "javascript:alert(1)"},
             {"--tell-blog-post", "Title", "//elsewhere.example.org/post"},
             {"--tell-blog-post", "Title", "/Forum and more"},
         }) {
        EXPECT_NE(Run(refused).Status, 0) << refused[2];
    }
    EXPECT_THAT(NoticeSubjects(Ann), testing::SizeIs(2));
}

TEST_F(Operator, RemovesAPostLeavingItsPlaceInTheThread) {
    const DiscussionIDType mail = Client
                                      ->Ask(Message::CreatePrivateDiscussionAsync, Ann.Login(), std::string("Hi"),
                                            std::vector<PlayerIDType>{Bob.ID}, std::string("Something rude"))
                                      .Require();
    Client->Ask(Message::CreatePostAsync, Bob.Login(), mail, std::string("Please stop")).ThrowIfError();
    EXPECT_THAT(Do({"--remove-post", fmt::format("{}", mail), "1"}), HasSubstr("is removed"));
    const auto posts =
        Client->Ask(Message::GetDiscussionAsync, Bob.Login(), mail, 0, 20, true).Require().Discussion.Posts;
    ASSERT_EQ(posts.size(), 2U);
    EXPECT_EQ(posts[0].Text, "This post was removed by the server's operator.");
    EXPECT_EQ(posts[1].Text, "Please stop");
    EXPECT_EQ(Run({"--remove-post", fmt::format("{}", mail), "3"}).Status, 1);
    // Its author cannot write it back, and is told why.
    const auto edited = Client->Ask(Message::EditPostAsync, Ann.Login(), mail, 1, std::string("Something rude"));
    ASSERT_TRUE(edited.Is(ErrorTypes::PermissionDenied));
    EXPECT_THAT(edited.Error->ExtraInfo.value_or(""), testing::EndsWith(ForumRights::kPostRemovedRefusal));
    EXPECT_EQ(
        Client->Ask(Message::GetDiscussionAsync, Bob.Login(), mail, 0, 20, true).Require().Discussion.Posts[0].Text,
        "This post was removed by the server's operator.");
}

// A player reports another of what the reporter could see, and the operator reads the reports with the program.
TEST_F(Operator, ReadsWhatPlayersReportOfOthersInAGameAPostOrInGeneral) {
    EXPECT_EQ(Do({"--reports", "10"}), "No player has reported another\n");
    const Account cat = MakeAccount("cat@example.org", "Cat");
    const DiscussionIDType mail = Client
                                      ->Ask(Message::CreatePrivateDiscussionAsync, Ann.Login(), std::string("Hi"),
                                            std::vector<PlayerIDType>{Bob.ID}, std::string("Something rude"))
                                      .Require();
    const GameIDType game(1'000'001);
    Core().Db.Write([&](server::Transaction& db) {
        server::GameRow row{.Listing = {.GameID = game, .Name = "Shared", .State = GameState::Playing},
                            .Creator = Ann.ID,
                            .Created = TimeZk::UtcNow()};
        row.Members = {{.Account = Ann.ID, .State = GamePlayerState::Playing},
                       {.Account = Bob.ID, .State = GamePlayerState::Playing}};
        server::GameRows(db).Put(row);
    });
    const auto report = [&](const Account& by, PlayerIDType of, std::optional<GameIDType> in,
                            std::optional<DiscussionIDType> thread, std::optional<int> post, std::string reason) {
        return Client->Ask(Message::ReportPlayerAsync, by.Login(), of, in, thread, post, std::move(reason));
    };
    // Only what the reporter could see, of someone else, with a reason.
    EXPECT_SERVER_ERROR(report(Bob, Bob.ID, {}, {}, {}, "Me"), ArgumentError);
    EXPECT_SERVER_ERROR(report(Bob, Ann.ID, {}, {}, {}, "   "), ArgumentError);
    EXPECT_SERVER_ERROR(report(Bob, PlayerIDType(999'999), {}, {}, {}, "Nobody"), ServerPlayerKeyNotFound);
    EXPECT_SERVER_ERROR(report(cat, Ann.ID, game, {}, {}, "Not my game"), NotInGame);
    EXPECT_SERVER_ERROR(report(cat, Ann.ID, {}, mail, 1, "Not my mail"), ArgumentError);
    EXPECT_SERVER_ERROR(report(Bob, cat.ID, {}, mail, 1, "Not her post"), ArgumentError);
    EXPECT_SERVER_ERROR(report(Bob, Ann.ID, {}, mail, {}, "No post"), ArgumentError);
    EXPECT_SERVER_ERROR(report(Bob, Ann.ID, {}, {}, {}, std::string(1001, 'x')), StringTooLong);

    ASSERT_FALSE(report(Bob, Ann.ID, {}, mail, 1, "Rude mail").Error);
    ASSERT_FALSE(report(Bob, Ann.ID, game, {}, {}, "Insults in <b>chat</b>").Error);
    ASSERT_FALSE(report(cat, Bob.ID, {}, {}, {}, "Spam\n\x1b[2Jand more").Error);
    const std::vector<std::string> lines = [&] {
        std::vector<std::string> split;
        std::istringstream text(Do({"--reports", "2"}));
        for (std::string line; std::getline(text, line);) {
            split.push_back(line);
        }
        return split;
    }();
    ASSERT_EQ(lines.size(), 2U);
    EXPECT_THAT(lines[0], testing::EndsWith(fmt::format("Cat (player {}) reports Bob (player {}): Spam  [2Jand more",
                                                        cat.ID, Bob.ID)));
    EXPECT_THAT(lines[1], testing::EndsWith(fmt::format("Bob (player {}) reports Ann (player {}) in game {}: Insults "
                                                        "in <b>chat</b>",
                                                        Bob.ID, Ann.ID, game)));
    EXPECT_THAT(Do({"--reports", "3"}), HasSubstr(fmt::format("reports Ann (player {}) for post 1 of thread {}: Rude "
                                                              "mail",
                                                              Ann.ID, mail)));
    EXPECT_EQ(Run({"--reports", "0"}).Status, 1);

    // One player files only so many in a day.
    for (int i = 1; i < server::PlayerReports::kMostPerDay; ++i) {
        ASSERT_FALSE(report(cat, Bob.ID, {}, {}, {}, fmt::format("Spam {}", i)).Error) << i;
    }
    EXPECT_SERVER_ERROR(report(cat, Bob.ID, {}, {}, {}, "Once more"), DenialOfService);
    EXPECT_FALSE(report(Bob, cat.ID, {}, {}, {}, "Reports of me").Error) << "the bound is the reporter's";
}

TEST_F(Operator, RemovesADesignedMapFromUseAndItsDesignerCannotBringItBack) {
    const std::string vision =
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20"><path id="Territory_1" d="M0 0h9v9z"/></svg>)";
    const MapFamily family =
        Client->Ask(Message::CreateMapFamilyAsync, Ann.Login(), std::string("Rude"), std::string(""), vision).Require();
    const MapDetails map = Client->Ask(Message::GetMapsInFamilyAsync, Ann.Login(), family.ID).Require().at(0);
    const std::string drawing = "/s3/" + MapDetails::BinaryPath(map.ID, map.VisionRevision, MapVisionType::Desktop);
    const std::string designer = "AuthToken=" + Ann.Cookie();
    ASSERT_EQ(Client->Get(drawing, designer).Status, 200);

    EXPECT_EQ(Run({"--remove-map", fmt::format("{}", map.ID), " "}).Status, 1) << "the designer is told why";
    EXPECT_THAT(Do({"--remove-map", fmt::format("{}", map.ID), "Its drawing spells an insult."}),
                HasSubstr("\"Rude\" is removed"));
    EXPECT_EQ(Client->Get(drawing, designer).Status, 404);
    const MapDetails removed = Client->Ask(Message::GetMapsInFamilyAsync, Ann.Login(), family.ID).Require().at(0);
    EXPECT_EQ(removed.StateForClient, MapState::NonUsable);
    // Its designer reads why, and what is left to do, on the family's page.
    const std::optional<std::string> told =
        Client->Ask(Message::GetMapFamilyAsync, family.ID).Require().PendingRejection;
    ASSERT_TRUE(told);
    EXPECT_THAT(*told, HasSubstr("removed the version"));
    EXPECT_THAT(*told, HasSubstr("Its drawing spells an insult."));
    EXPECT_THAT(*told, HasSubstr("You may delete it"));
    EXPECT_TRUE(Client->Ask(Message::ChangeMapModeAsync, Ann.Login(), map.ID, MapState::Development)
                    .Is(ErrorTypes::MapIsNotUsable));
    EXPECT_TRUE(Client->Ask(Message::DuplicateMapAsync, Ann.Login(), map.ID, std::string("Again"))
                    .Is(ErrorTypes::MapIsNotUsable))
        << "a copy would bring it back";
    EXPECT_EQ(Run({"--remove-map", "5", "Rude"}).Status, 1) << "a map that ships with the server is no player's";
}

TEST_F(Operator, AMapNameWithTerminalEscapesIsRefusedAndOneKeptFromBeforeIsPrintedAsText) {
    const std::string vision =
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20"><path id="Territory_1" d="M0 0h9v9z"/></svg>)";
    const std::string escaped = "\x1b]0;pwned\x07\x1b[2JRude\u202E";
    EXPECT_TRUE(Client->Ask(Message::CreateMapFamilyAsync, Ann.Login(), escaped, std::string(""), vision)
                    .Is(ErrorTypes::ArgumentError));
    // A name stored before the rule held, as a database of an older server keeps it.
    const MapFamily family =
        Client->Ask(Message::CreateMapFamilyAsync, Ann.Login(), std::string("Rude"), std::string(""), vision).Require();
    EXPECT_TRUE(Client->Ask(Message::UpdateMapFamilyAsync, Ann.Login(), family.ID, escaped, std::string(""))
                    .Is(ErrorTypes::ArgumentError));
    Core().Db.Write([&](server::Transaction& db) {
        server::DesignedMaps maps(db);
        MapFamily named = maps.Family(family.ID);
        named.Name = escaped;
        maps.SaveFamily(named);
    });
    const MapDetails map = Client->Ask(Message::GetMapsInFamilyAsync, Ann.Login(), family.ID).Require().at(0);
    const std::string said = Do({"--remove-map", fmt::format("{}", map.ID), "Rude"});
    EXPECT_EQ(said.find('\x1b'), std::string::npos) << said;
    EXPECT_EQ(said.find('\x07'), std::string::npos) << said;
    EXPECT_THAT(said, HasSubstr(R"("\u{001B}]0;pwned\u{0007}\u{001B}[2JRude\u{202E}" is removed)"));
}

// The backup is taken while the server writes; restoring is putting the copy in place of the database of a stopped
// server, as docs/operating.md says.
TEST(OperatorBackup, ACopyTakenWhileTheServerWritesRestoresEveryAcknowledgedWrite) {
    if (OnPostgres()) {
        GTEST_SKIP() << "A database on PostgreSQL is backed up with PostgreSQL's own tools";
    }
    TempDir data;
    TempDir copies;
    const std::filesystem::path backup = copies.Path() / "quorvel-backup.db";
    std::vector<PlayerIDType> made;
    {
        // Accounts are made as fast as the client can make them: the backup is tested, not the limits.
        ServerProcess server(data.Path(), {"--no-rate-limits"});
        PostClient client(server.Port());
        const auto signUp = [&](int i) {
            return client
                .Ask(Message::SignUpAsync, fmt::format("p{}@example.org", i), std::optional<std::string>(),
                     fmt::format("P{}", i), GameColor{3}, std::string("correct horse"), std::optional<std::string>(),
                     Platform::VantorStandalone, std::optional<std::string>(), std::optional<std::string>(),
                     std::optional<Bytes>())
                .Require()
                .PlayerInstance->ID;
        };
        for (int i = 0; i < 5; ++i) {
            made.push_back(signUp(i));
        }
        // Another player signs up all the while, on a connection of their own.
        std::atomic<bool> copied = false;
        std::thread writer([&] {
            PostClient other(server.Port());
            for (int i = 100; !copied && i < 10'000; ++i) {
                other
                    .Ask(Message::CreateSilentAccountAsync, std::optional<std::string>(), std::optional<GameColor>(),
                         Platform::VantorStandalone, std::optional<std::string>(), std::optional<std::string>(),
                         std::optional<Bytes>())
                    .Require();
            }
        });
        const ServerCommandResult done = RunServerCommand(data.Path(), {"--backup", backup.string()});
        copied = true;
        writer.join();
        ASSERT_EQ(done.Status, 0) << done.Output;
        EXPECT_THAT(done.Output, HasSubstr("Backed up"));
        signUp(99);  // After the copy: not in it.
        EXPECT_TRUE(server.Stop());
    }
    EXPECT_FALSE(std::filesystem::exists(backup.string() + ".part"));

    {
        SQLite::Database copy(backup.string(), SQLite::OPEN_READONLY);
        EXPECT_EQ(copy.execAndGet("PRAGMA integrity_check").getString(), "ok");
    }
    TempDir restored;
    std::filesystem::copy_file(backup, restored.Path() / "quorvel.db");
    ServerProcess server(restored.Path());
    PostClient client(server.Port());
    for (const PlayerIDType id : made) {
        EXPECT_FALSE(client.Ask(Message::GetProfileAsync, id).Error) << id.GetValue();
    }
    const auto late = client.Ask(Message::SignInAsync, Auth(EncodedAuth("p99@example.org", "correct horse")), false,
                                 false, false, Platform::VantorStandalone, std::optional<PlayerIDType>());
    EXPECT_FALSE(late.Error);
    EXPECT_FALSE(late.Value.has_value()) << "signed up after the copy";
    EXPECT_EQ(RunServerCommand(restored.Path(), {"--backup", (restored.Path() / "quorvel.db").string()}).Status, 1)
        << "a backup never takes the database's place";
}

}  // namespace
}  // namespace quorvel::test
