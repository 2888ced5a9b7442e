/*
 * Drives a running server through its client and its raw frames, and checks what comes back, what
 * is kept in the database and what is mailed. The tests in SignUp and Wire work on the plain
 * server of ServerTest, while those in MailFromTheServer add a relay that collects the mail. Most
 * tests make accounts first and send requests with their logins, so the order of requests within a
 * test matters: later checks build on the state that earlier ones left. Some tests reach past the
 * protocol through Core(), to age an account, change a table or move the mail's clock.
 */
#include <atomic>
#include <chrono>
#include <fstream>
#include <limits>
#include <thread>

#include <gmock/gmock.h>

#include "server/accounts/accounts.hpp"
#include "server/accounts/birthdays.hpp"
#include "server/mail/mailer.hpp"
#include "server/net/server_core.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/text/regex.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/protocol/players/notifications.hpp"
#include "shared/protocol/requests/account_requests.hpp"
#include "shared/protocol/requests/connection_requests.hpp"
#include "shared/protocol/requests/forum_requests.hpp"
#include "shared/protocol/requests/notification_requests.hpp"
#include "shared/protocol/requests/sign_in_requests.hpp"
#include "tests/server/server_fixture.hpp"
#include "tests/support/binary.hpp"
#include "tests/support/game_server/mail_relay_stand_in.hpp"

namespace quorvel::test {
namespace {

using testing::HasSubstr;

// Sends one sign-in for the given login and hands back the whole reply, so that a test can tell an
// error from a success without a record. Every call is a real sign-in and may change the account.
Reply<std::optional<SignInReturn>> SignInWith(PostClient& client, const Auth& auth) {
    return client.Ask(Message::SignInAsync, auth, false, true, true, Platform::VantorStandalone,
                      std::optional<PlayerIDType>());
}

using SignUp = ServerTest;

TEST_F(SignUp, MakesAnAccountThatSignsInWithItsPasswordAndThenItsToken) {
    const Account made = MakeAccount("ann@example.org", "Ann");
    EXPECT_GT(made.ID.GetValue(), 1000);
    EXPECT_EQ(made.Token.size(), 64U);

    // A second device types the password and gets a token of its own.
    const auto typed = SignInWith(*Client, EncodedAuth("ANN@example.org", made.Password));
    // Taken without a check: a refused sign-in has no value, so the tests of refusals look at
    // Value itself.
    const SignInReturn& signedIn = *typed.Value;
    EXPECT_EQ(signedIn.PlayerInstance->ID, made.ID);
    EXPECT_EQ(signedIn.PlayerInstance->Name, "Ann");
    // No colour is chosen in this test, so 3 is what MakeAccount signs up with.
    EXPECT_EQ(signedIn.PlayerInstance->DefaultColor->Index, 3);
    EXPECT_EQ(signedIn.Email, "ann@example.org");
    EXPECT_EQ(signedIn.LBCookieName, "AWSELB");
    // The password brings a fresh token, where the token sign-in below brings back the one it was
    // given.
    EXPECT_NE(signedIn.Token, made.Token);

    // Signing in again with a token keeps it.
    const auto again = SignInWith(*Client, EncodedAuth(made.Email, signedIn.Token));
    EXPECT_EQ(again.Value->Token, signedIn.Token);
}

TEST_F(SignUp, SigningInFromASecondAndAThirdKindOfDeviceEarnsAchievements) {
    const Account made = MakeAccount("ann@example.org");
    // Signs in from the platform and returns the achievements in that same reply, so one earned by
    // a sign-in must already be in its own answer. Calling it again to look twice would count as
    // another sign-in.
    const auto from = [&](Platform platform) {
        return Client
            ->Ask(Message::SignInAsync, made.Login(), false, false, false, platform, std::optional<PlayerIDType>())
            .Value->PlayerInstance->Achievements;
    };
    // The same platform twice: what counts is the number of different platforms, not of sign-ins,
    // so the repeat must earn nothing.
    EXPECT_FALSE(from(Platform::VantorStandalone).IsEnabled(AchievementEnum::PlayedFromTwoPlatforms));
    EXPECT_FALSE(from(Platform::VantorStandalone).IsEnabled(AchievementEnum::PlayedFromTwoPlatforms));
    EXPECT_TRUE(from(Platform::VantorAndroid).IsEnabled(AchievementEnum::PlayedFromTwoPlatforms));
    const AchievementFlags third = from(Platform::VantorIOS);
    EXPECT_TRUE(third.IsEnabled(AchievementEnum::PlayedFromThreePlatforms));
    // Each with the points of its reward, which tell the player of it.
    EXPECT_THAT(AchievementsTold(made),
                testing::ElementsAre(std::pair(AchievementEnum::PlayedFromTwoPlatforms, 100),
                                     std::pair(AchievementEnum::PlayedFromThreePlatforms, 100)));
}

TEST_F(SignUp, AnAccountsBirthdayIsToldOnceAtTheFirstSignInFromItAndThosePastBeforeTheServerToldOfThemAreNot) {
    const Account ann = MakeAccount("ann@example.org", "Ann");
    // Bob stays apart from Ann because her notices pile up: his list has to start empty to show
    // that the late birthday adds nothing.
    const Account bob = MakeAccount("bob@example.org", "Bob");
    // Makes the account as old as given, in the column and in its record.
    const auto age = [&](const Account& who, TimeSpan old) {
        // Both places change in one transaction and get the same ticks, so the column and the
        // saved record never disagree about the age.
        Core().Db.Write([&](server::Transaction& db) {
            server::Accounts accounts(db);
            server::Account account = accounts.Get(who.ID);
            account.Player.Created = TimeZk::UtcNow() - old;
            accounts.Save(account);
            db.Execute("UPDATE accounts SET created = ? WHERE id = ?",
                       {std::int64_t{account.Player.Created.Ticks()}, server::Id(who.ID)});
        });
    };
    // Built from the server's own length of a year, so the ages below stay on the intended side of
    // a birthday if that length changes.
    const TimeSpan year = TimeSpan::FromTicks(server::kTicksPerAccountYear);
    const auto signIn = [&](const Account& who) { return SignInWith(*Client, who.Login()).Require(); };

    // The minute is also the margin for the test itself: the account keeps ageing between this
    // call and the sign-in, and a few milliseconds would be too little on a slow machine.
    age(ann, year - TimeSpan::FromMinutes(1));
    signIn(ann);
    EXPECT_THAT(NoticeSubjects(ann), testing::IsEmpty()) << "a minute short of a year";
    // Three days late is still in time to be told, so the player need not sign in on the day
    // itself.
    age(ann, year + TimeSpan::FromDays(3));
    EXPECT_TRUE(signIn(ann).PlayerInstance->Achievements.IsEnabled(AchievementEnum::OneYearOld));
    // A second sign-in at the same age: the list checked next must still hold a single notice.
    signIn(ann);
    EXPECT_THAT(NoticeSubjects(ann), testing::ElementsAre("Happy birthday! Your Quorvel account is one year old"));
    age(ann, year * 2 + TimeSpan::FromDays(1));
    signIn(ann);
    // The newest notice comes first, and the one from the year before stays.
    EXPECT_THAT(NoticeSubjects(ann), testing::ElementsAre("Happy birthday! Your Quorvel account is two years old",
                                                          "Happy birthday! Your Quorvel account is one year old"));

    // A birthday long past goes untold, as on a server that begins to tell of them; the next one is told.
    age(bob, year * 3 + server::kBirthdayNoticeLate + TimeSpan::FromDays(1));
    // Bob is one day beyond the time in which his third birthday may still be told.
    signIn(bob);
    EXPECT_THAT(NoticeSubjects(bob), testing::IsEmpty());
    // Exactly four years when set, so a moment more when he signs in. Only the fourth birthday is
    // told, and the three before it are not made up for.
    age(bob, year * 4);
    signIn(bob);
    EXPECT_THAT(NoticeSubjects(bob), testing::ElementsAre("Happy birthday! Your Quorvel account is four years old"));
}

TEST_F(SignUp, ARefusedSignInIsASuccessWithoutARecord) {
    const Account made = MakeAccount("ann@example.org");
    // The logins fail for different reasons, from a wrong password to no login at all, yet the
    // same answer is expected of each: no error and no record.
    for (const Auth& auth : std::vector<Auth>{
             EncodedAuth(made.Email, "wrong password"),
             EncodedAuth("bob@example.org", made.Password),
             EncodedAuth("bob@example.org", made.Token),  // another's address with this token
             EncodedAuth::CreateSilent(made.ID, made.Token),
             Auth(),
             AuthBase(FacebookRepeatAuth{"1", made.Token, std::nullopt}),
             AuthBase(EncodedAuth{"odd", "lengths"}),
         }) {
        const auto reply = SignInWith(*Client, auth);
        EXPECT_FALSE(reply.Error);
        // The index tells which kind of login was let in. An empty Auth has no index to ask for,
        // so 99 stands for it.
        EXPECT_FALSE(reply.Value) << (auth ? auth->index() : 99);
    }
}

TEST_F(SignUp, RefusesWhatTheClientWouldHaveRefused) {
    // Needed by the first case, which spells the address in capitals, and it is the one account
    // that the count at the end expects.
    MakeAccount("taken@example.org");
    struct Case {
        std::string Email, Name, Password;
        int Color;
        ErrorTypes Error;
    };
    // Each case spoils one field and leaves the others acceptable, so the error can only come from
    // that field. A password may fail by being too short or too long, and both give BadPassword,
    // whereas a name that is too long has an error of its own.
    for (const Case& c : std::vector<Case>{
             {"TAKEN@example.org", "Ann", "long enough", 1, ErrorTypes::EmailInUse},
             {"not an address", "Ann", "long enough", 1, ErrorTypes::InvalidEmail},
             {"Silent_12@example.org", "Ann", "long enough", 1, ErrorTypes::InvalidEmail},
             {"new@example.org", "", "long enough", 1, ErrorTypes::InvalidUserName},
             {"new@example.org", std::string(51, 'a'), "long enough", 1, ErrorTypes::StringTooLong},
             {"new@example.org", "Ann", "abc", 1, ErrorTypes::BadPassword},
             {"new@example.org", "Ann", std::string(2000, 'p'), 1, ErrorTypes::BadPassword},
             {"new@example.org", "Ann", "long enough", 5000, ErrorTypes::InvalidColor},
         }) {
        const auto reply =
            Client->Ask(Message::SignUpAsync, c.Email, std::optional<std::string>(), c.Name, GameColor{c.Color},
                        c.Password, std::optional<std::string>(), Platform::VantorStandalone,
                        std::optional<std::string>(), std::optional<std::string>(), std::optional<Bytes>());
        // Stops the test here if the sign-up went through, since the next line reads the error.
        ASSERT_TRUE(reply.Error) << c.Email;
        EXPECT_EQ(reply.Error->ErrorType, c.Error) << c.Email << " " << c.Name;
    }
    // Nothing of the refused ones was kept.
    EXPECT_EQ(Core().Db.Read([](server::Transaction& t) { return *t.Integer("SELECT COUNT(*) FROM accounts"); }), 1);
}

TEST_F(SignUp, KeepsNoPasswordOrTokenInTheClear) {
    // A long phrase of its own, so that finding it in a file cannot be chance.
    const Account made = MakeAccount("ann@example.org", "Ann", "my own secret words");
    Restart();
    // Goes through all entries of the data folder and not just the database, since SQLite may keep
    // pages in files beside it.
    for (const auto& entry : std::filesystem::directory_iterator(Data.Path())) {
        // Opened as binary so that the bytes are compared just as they are stored.
        std::ifstream file(entry.path(), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(file), {}};
        EXPECT_THAT(bytes, testing::Not(HasSubstr(made.Password))) << entry.path();
        EXPECT_THAT(bytes, testing::Not(HasSubstr(made.Token))) << entry.path();
    }
    // The files lack the token itself, yet what they hold must be enough to recognise it after the
    // restart.
    EXPECT_TRUE(SignInWith(*Client, made.Login()).Value) << "the token outlived the restart";
}

TEST_F(SignUp, ASilentAccountSignsInByNumberNamesItselfAndBecomesAFullOne) {
    const Account silent = MakeSilent();
    const auto signedIn = SignInWith(*Client, silent.Login());
    // The lines below read the record, so an empty one ends the test here.
    ASSERT_TRUE(signedIn.Value);
    EXPECT_TRUE(signedIn.Value->PlayerInstance->Silent);
    EXPECT_FALSE(signedIn.Value->PlayerInstance->Name);

    // A silent account starts without a name; this request sets name and colour while the account
    // stays silent and keeps its login.
    EXPECT_FALSE(
        Client->Ask(Message::SilentNameAndColorAsync, silent.Login(), std::string("Quiet"), GameColor{4}).Error);
    EXPECT_EQ(SignInWith(*Client, silent.Login()).Value->PlayerInstance->Name, "Quiet");

    auto full = Client->Ask(Message::SignUpSilentAsync, silent.Login(), std::string("quiet@example.org"),
                            std::string("Quiet"), GameColor{4}, std::string("now with a password"));
    const SignUpReturn& made = full.Require();
    // The same number as before: the account is turned into a full one, not replaced by a new one.
    EXPECT_EQ(made.PlayerInstance->ID, silent.ID);
    EXPECT_FALSE(made.PlayerInstance->Silent);
    // The old silent login is over; the address, with the new token or the password, signs in.
    EXPECT_FALSE(SignInWith(*Client, silent.Login()).Value);
    EXPECT_TRUE(SignInWith(*Client, EncodedAuth("quiet@example.org", made.AuthToken)).Value);
    EXPECT_TRUE(SignInWith(*Client, EncodedAuth("quiet@example.org", "now with a password")).Value);

    // The login is valid and the new address is free, so the refusal can only come from the
    // account being a full one already.
    const auto twice = Client->Ask(Message::SignUpSilentAsync, Auth(EncodedAuth("quiet@example.org", made.AuthToken)),
                                   std::string("other@example.org"), std::string("Quiet"), GameColor{4},
                                   std::string("now with a password"));
    EXPECT_TRUE(twice.Is(ErrorTypes::AlreadySignedUp));
}

TEST_F(SignUp, AnIdentityFromElsewhereIsRefusedByItsOwnError) {
    // The identity is made up, while the name and the colour are acceptable, so the refusal is
    // about the identity.
    const auto facebook =
        Client->Ask(Message::SignUpThirdPartyAsync, Auth(FacebookInitialAuth{"1", "token", std::nullopt}),
                    std::optional<std::string>("f@example.org"), std::optional<std::string>(), std::string("Face"),
                    GameColor{1}, std::optional<std::string>(), Platform::Tests, std::optional<std::string>(),
                    std::optional<std::string>(), std::optional<Bytes>());
    EXPECT_TRUE(facebook.Is(ErrorTypes::FacebookAuthFailed));
    const Account silent = MakeSilent();
    // The silent login sent along is a good one, which leaves the Apple identity as the reason for
    // the refusal.
    const auto apple = Client->Ask(Message::SignUpSilentThirdPartyAsync,
                                   Auth(AppleInitialAuth{"1", "identity", "code", std::nullopt, std::nullopt}),
                                   silent.Login(), std::optional<std::string>(), std::string("Apple"), GameColor{1});
    EXPECT_TRUE(apple.Is(ErrorTypes::AppleAuthFailed));
}

using Wire = ServerTest;

TEST_F(Wire, AMessageWithoutAHandlerGetsAServerError) {
    constexpr Request<void()> kUnknown{static_cast<MessageType>(9999)};
    // Posted as a raw frame, because the bytes of the answer are compared and not just its decoded
    // meaning.
    const PostClient::Answer answer = Client->Post(RequestFrame(kUnknown, 7));
    // Worked out by hand: version 208 with the reply bit, number 7, type 9999, no extras, status 5, ServerError (1)
    // and its text.
    EXPECT_EQ(answer.Status, 200);
    // The text has 47 characters, so its length goes into the expected frame as 2F. The first two
    // bytes, D0 80, are 0x80D0 with the low byte first: 208 plus the reply bit 0x8000.
    const std::string text = "ServerError: 9999 is not handled by this server";
    EXPECT_EQ(answer.Body, Hex(fmt::format("D0 80 #7 #9999 00 05 #1 01 {:02X} {}", text.size(),
                                           SharedUtility::ByteArrayToHexString(AsBytes(text)))));
}

TEST_F(Wire, ABrokenFrameGetsAnErrorReplyAndTheConnectionGoesOn) {
    const Account made = MakeAccount("ann@example.org");
    Bytes frame = RequestFrame(Message::ChangeTimezoneAsync, 5, made.Login(), 60);
    // Only the end is lost: the version, number and type at the front are whole, so the server can
    // still answer with a proper reply frame.
    frame.resize(frame.size() - 2);
    const auto cut = ReadReply<void>(Client->Post(frame).Body);
    EXPECT_TRUE(cut.Is(ErrorTypes::IncompleteMessage));
    // Three bytes are too few for a request that could be answered by its number, so the refusal
    // is an HTTP status instead.
    EXPECT_EQ(Client->Post(Hex("01 02 03")).Status, 400);
    EXPECT_FALSE(Client->Ask(Message::GetServerTimeAsync).Error);
}

TEST_F(Wire, AnOtherVersionIsRefusedByName) {
    Bytes frame = RequestFrame(Message::GetServerTimeAsync, 5);
    // The first byte is the low byte of the version: 0xCF is 207, one below the server's 208, and
    // 0xD1 further down is 209, one above.
    frame[0] = 0xCF;
    EXPECT_TRUE(ReadReply<DateTime>(Client->Post(frame).Body).Is(ErrorTypes::ClientOutOfDate));
    frame[0] = 0xD1;
    EXPECT_TRUE(ReadReply<DateTime>(Client->Post(frame).Body).Is(ErrorTypes::ClientVersionTooHigh));
}

// A farm upgraded one process at a time: the new processes serve the devices of the old ones' version too, until
// the last old process is gone.
TEST_F(Wire, WhileAnOlderProcessSharesTheDatabaseItsDevicesAreServedByThisOne) {
    // Stands in for an older process: a row that says its owner reads version 207. The largest
    // possible expiry keeps it from running out during the test.
    Core().Db.Write([](server::Transaction& db) {
        db.Execute("INSERT INTO record_readers (owner, reads, expires) VALUES ('older', 207, ?)",
                   {std::int64_t{std::numeric_limits<std::int64_t>::max()}});
    });
    // Has the running server take note of the changed table before the next request; the same is
    // needed after the row is deleted.
    Core().Readers.Renew();
    Bytes frame = RequestFrame(Message::GetServerTimeAsync, 5);
    frame[0] = 0xCF;
    EXPECT_FALSE(ReadReply<DateTime>(Client->Post(frame).Body).Error);
    // 0xCE is 206, below the 207 of the older process, so sharing the database opens the door to
    // that version and no further.
    frame[0] = 0xCE;
    EXPECT_TRUE(ReadReply<DateTime>(Client->Post(frame).Body).Is(ErrorTypes::ClientOutOfDate));

    Core().Db.Write([](server::Transaction& db) { db.Execute("DELETE FROM record_readers WHERE owner = 'older'"); });
    Core().Readers.Renew();
    // With the row gone, the same 207 that was served above is refused again.
    frame[0] = 0xCF;
    EXPECT_TRUE(ReadReply<DateTime>(Client->Post(frame).Body).Is(ErrorTypes::ClientOutOfDate));
}

TEST_F(Wire, ARequestWithABadLoginIsRefused) {
    const Account made = MakeAccount("ann@example.org");
    // Here a bad login is an error, unlike in SignInAsync, which answers it with a success without
    // a record.
    EXPECT_TRUE(Client->Ask(Message::ChangeTimezoneAsync, Auth(EncodedAuth(made.Email, "guess")), 60)
                    .Is(ErrorTypes::AuthFailed));
    EXPECT_TRUE(Client->Ask(Message::ChangeTimezoneAsync, Auth(), 60).Is(ErrorTypes::AuthFailed));
}

TEST_F(Wire, TheFirstPostLearnsTheInstanceCookie) {
    const auto first = Client->Post(RequestFrame(Message::GetServerTimeAsync, 2));
    EXPECT_EQ(first.SetCookie, "AWSELB=quorvel-1; Path=/; HttpOnly");
    // A client that sends the cookie back is not given it again. Its name is the one that a
    // sign-in returns as LBCookieName.
    EXPECT_EQ(Client->Post(RequestFrame(Message::GetServerTimeAsync, 3), "AWSELB=quorvel-1").SetCookie, "");
}

class MailFromTheServer : public ServerTest {
protected:
    MailRelayStandIn Relay{MailRelayStandIn::Tls::StartTls, "quorvel", "relay-secret"};
    // Made while the members are initialised, after the base has its server and before the
    // constructor's body, so this sign-up happens on a server without the relay.
    const Account Ann = MakeAccount("ann@example.org", "Ann", "old password");

    // The mail settings take effect through the restart. Ann was made before it and is kept in the
    // data folder, so her login goes on working.
    MailFromTheServer() {
        Settings.Mail = Relay.Options();
        Restart();
    }

    std::string Page(const std::string& target) {
        const auto answer = Client->Get(target);
        // Pages that refuse a link come with status 200 too, so callers have to tell them apart by
        // their text. An ASSERT cannot be used here, as it needs a function that returns nothing.
        EXPECT_EQ(answer.Status, 200) << target;
        return {answer.Body.begin(), answer.Body.end()};
    }
};

// A forgotten password: the link mailed to the account's address asks, then gives a new password once, and every
// device is signed out.
TEST_F(MailFromTheServer, AForgottenPasswordIsResetByTheLinkMailed) {
    // A second login of Ann's, kept to show when the other devices are signed out.
    const Auth before = OtherDevice(Ann);
    // The spaces and capitals are deliberate: the address has to be found all the same, and the
    // mail goes to the stored spelling.
    ASSERT_FALSE(Client->Ask(Message::RequestPasswordResetEmailAsync, std::string(" Ann@Example.org ")).Error);
    const auto mailed = Relay.WaitFor(1);
    ASSERT_EQ(mailed.size(), 1u);
    EXPECT_THAT(mailed[0].To, testing::ElementsAre("<ann@example.org>"));
    EXPECT_EQ(mailed[0].Subject, "Reset your Quorvel password");
    // The group leaves out the host, so that the page can be asked of the server under test
    // instead of the public address in the mail.
    const auto found = Regex(R"(https://play\.example\.org/(ResetPassword\?Link=\S+))").Match(mailed[0].Body);
    ASSERT_TRUE(found) << mailed[0].Body;
    const std::string page = "/" + std::string(found->Group(1));

    // Opening the link changes nothing until its owner confirms.
    EXPECT_THAT(Page(page), HasSubstr("Reset my password"));
    EXPECT_TRUE(Works(before));
    const std::string done = Page(page + "&Confirm=1");
    // The page is the only place that shows the new password, 24 hexadecimal digits, so it is read
    // from there for the sign-in below.
    const auto password = Regex("<p>([0-9a-f]{24})</p>").Match(done);
    ASSERT_TRUE(password) << done;
    EXPECT_FALSE(Works(before));
    EXPECT_FALSE(SignIn(EncodedAuth(Ann.Email, "old password")));
    EXPECT_TRUE(SignIn(EncodedAuth(Ann.Email, std::string(password->Group(1)))));
    // Good once.
    EXPECT_THAT(Page(page + "&Confirm=1"), HasSubstr("used already or is too old"));
    EXPECT_THAT(Page(page), HasSubstr("used already or is too old"));
    // A link that never existed gets the same words as one that was used.
    EXPECT_THAT(Page("/ResetPassword?Link=made-up&Confirm=1"), HasSubstr("used already or is too old"));
}

TEST_F(MailFromTheServer, AResetIsRefusedForNobodyPastThreeLinksAndWithoutARelay) {
    EXPECT_TRUE(Client->Ask(Message::RequestPasswordResetEmailAsync, std::string("nobody@example.org"))
                    .Is(ErrorTypes::InvalidEmail));
    // Three requests in a row are granted; the fourth, below, is refused and sends no mail.
    for (int i = 0; i < 3; ++i) {
        ASSERT_FALSE(Client->Ask(Message::RequestPasswordResetEmailAsync, Ann.Email).Error);
    }
    EXPECT_TRUE(Client->Ask(Message::RequestPasswordResetEmailAsync, Ann.Email).Is(ErrorTypes::BruteForceLimitReached));
    EXPECT_EQ(Relay.WaitFor(3).size(), 3u);

    Settings.Mail = {};
    Restart();
    EXPECT_TRUE(Client->Ask(Message::RequestPasswordResetEmailAsync, std::string("bob@example.org"))
                    .Is(ErrorTypes::CannotSendEmail));
}

// Notices are mailed to those who chose e-mail for their kind, and not to the others.
TEST_F(MailFromTheServer, ANoticeIsMailedOnlyToThoseWhoChoseMailForItsKind) {
    const Account bob = MakeAccount("bob@example.org", "Bob");
    const Account cat = MakeAccount("cat@example.org", "Cat");
    const auto thread =
        Client->Ask(Message::CreateForumThreadAsync, Ann.Login(), 11, std::string("Openings"), std::string("First"));
    ASSERT_FALSE(thread.Error);
    // Both watch the thread, so Cat's post concerns both, and the choice of mail is all that sets
    // them apart.
    for (const Account& who : {Ann, bob}) {
        ASSERT_FALSE(Client->Ask(Message::WatchForumThreadAsync, who.Login(), thread.Value, true).Error);
    }
    // Only Ann changes her setting; Bob keeps the one his account began with, which does send
    // mail.
    ASSERT_FALSE(Client
                     ->Ask(Message::SetNotificationSettingsAsync, Ann.Login(), std::string("ForumWatch"), true, true,
                           EmailSetting::Off, std::optional<std::string>())
                     .Error);
    ASSERT_FALSE(Client->Ask(Message::CreatePostAsync, cat.Login(), thread.Value, std::string("Second")).Error);

    const auto mailed = Relay.WaitFor(1);
    ASSERT_EQ(mailed.size(), 1u);
    EXPECT_THAT(mailed[0].To, testing::ElementsAre("<bob@example.org>"));
    EXPECT_EQ(mailed[0].Subject, "Cat replied to the thread Openings");
    EXPECT_THAT(mailed[0].Body, HasSubstr("notification settings"));
    // The wait above ends with the first mail, and a wrong second one could still be on its way.
    // That none comes can only be seen by allowing it some time.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(Relay.Messages().size(), 1u);
}

// A notice chosen by e-mail "after" some minutes waits that long, and goes only if it is still unread in the game
// by then: the mail's clock is moved, not waited for.
TEST_F(MailFromTheServer, ANoticeMailedAfterMinutesWaitsThemAndIsNotMailedOnceReadInTheGame) {
    // Atomic because the mailer may read its clock on another thread while the test moves it.
    std::atomic<std::int64_t> movedMinutes = 0;
    // The start is taken once, so this clock stands still except when the test moves it, and a
    // slow run cannot make a mail due early.
    Core().Mail->UseClock([&movedMinutes, start = std::chrono::steady_clock::now()] {
        return start + std::chrono::minutes(movedMinutes.load());
    });
    // The minutes are added first and the mailer told afterwards, so that it finds the new time
    // when it looks again.
    const auto moveClock = [&](int minutes) {
        movedMinutes += minutes;
        Core().Mail->ClockMoved();
    };
    const Account bob = MakeAccount("bob@example.org", "Bob");
    const Account cat = MakeAccount("cat@example.org", "Cat");
    const auto thread =
        Client->Ask(Message::CreateForumThreadAsync, cat.Login(), 11, std::string("Openings"), std::string("First"));
    ASSERT_FALSE(thread.Error);
    for (const auto& [who, after] : {std::pair{Ann, EmailSetting::After5}, std::pair{bob, EmailSetting::After15}}) {
        ASSERT_FALSE(Client->Ask(Message::WatchForumThreadAsync, who.Login(), thread.Value, true).Error);
        ASSERT_FALSE(Client
                         ->Ask(Message::SetNotificationSettingsAsync, who.Login(), std::string("ForumWatch"), true,
                               true, after, std::optional<std::string>())
                         .Error);
    }
    ASSERT_FALSE(Client->Ask(Message::CreatePostAsync, cat.Login(), thread.Value, std::string("Second")).Error);
    // Ann reads hers in the game at once.
    const auto notices = Client->Ask(Message::GetInAppNotificationsAsync, Ann.Login(), 0, 10).Value.value();
    // Exactly one notice is needed, as its ID is read next to acknowledge it.
    ASSERT_THAT(notices.Notifications, testing::SizeIs(1));
    ASSERT_FALSE(
        Client->Ask(Message::AcknowledgeInAppNotificationsAsync, Ann.Login(), std::vector{notices.Notifications[0].ID})
            .Error);

    // 14 minutes are past Ann's 5 and short of Bob's 15, so a mail now could only be hers, sent
    // although she had read the notice.
    moveClock(14);
    EXPECT_TRUE(Relay.WaitFor(1, std::chrono::milliseconds(500)).empty()) << "Ann's was read; Bob's is not yet due";
    // Makes 15 in all, which is exactly when Bob's mail falls due.
    moveClock(1);
    const auto mailed = Relay.WaitFor(1);
    ASSERT_EQ(mailed.size(), 1u);
    EXPECT_THAT(mailed[0].To, testing::ElementsAre("<bob@example.org>"));
    EXPECT_EQ(mailed[0].Subject, "Cat replied to the thread Openings");
    // An hour more, 75 minutes in all, to show that Ann's mail was dropped and not put off, and
    // that Bob's is not sent twice.
    moveClock(60);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(Relay.Messages().size(), 1u);
}

}  // namespace
}  // namespace quorvel::test
