/*
 * Follows an account from sign-in to sign-out against a scripted server. A test starts an action,
 * takes the request it sent from Server, answers, fails or disconnects it, and looks at what
 * SignIn, the stored record and the open waits hold afterwards. Restart stands for a new start of
 * the program, after which SignInPersistence::TryLoad has to bring the player back from storage
 * alone. The later tests treat silent accounts, Facebook and achievements in the same way.
 */
#include "shared/viewmodels/session/sign_in.hpp"

#include "client/platform/account/client_side_achievement_vm.hpp"
#include "client/platform/account/sign_in_persistence.hpp"
#include "client/platform/account/sign_in_utility.hpp"
#include "client/platform/account/third_party_sign_in.hpp"
#include "client/platform/application/app_state.hpp"
#include "client/platform/openers/account.hpp"
#include "client/platform/storage/local_storage.hpp"
#include "engine/services/preference_store.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/text/regex.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/protocol/requests/achievement_requests.hpp"
#include "shared/protocol/requests/sign_in_requests.hpp"
#include "shared/viewmodels/messaging/message_extras_vm.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/storage/local_storage_vm.hpp"
#include "shared/viewmodels/toasts/toast_vm.hpp"
#include "tests/client/platform/online_fixture.hpp"

namespace quorvel::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

// Outcome holds one word for the last callback that ran. It is not reset between attempts, so
// within one test each attempt should expect a different word from the one before.
struct Account : OnlineFixture {
    std::string Outcome;

    static Player Ada() { return Player::Create(PlayerIDType(5), std::nullopt, "Ada"); }

    // Returns the request before it is answered; no callback for the server's reply runs until the
    // caller answers or disconnects it. The callbacks hold this, so the request must not be
    // answered after the fixture has gone.
    auto Attempt(AuthBase auth, bool keep = true) {
        SignInUtility::DoSignIn(Stack, {.Auth = std::move(auth),
                                        .EmailOpt = "ada@example.com",
                                        .KeepSignedIn = keep,
                                        .AuthFailed = [this] { Outcome = "refused"; },
                                        .Success = [this](const std::string&) { Outcome = "in"; },
                                        .OtherErrOpt = [this](ErrorTypes type) { Outcome = ToString(type); }});
        return Server->Take(Message::SignInAsync);
    }

    // The default answer lets the sign-in succeed. Player 34 is on the black list so that a test
    // can see the list come back after a restart.
    static SignInReturn Welcome(Player player = Ada()) {
        return {.BlackList = {PlayerIDType(12), PlayerIDType(34)},
                .PlayerInstance = std::move(player),
                .ServerTime = TimeZk::UtcNow(),
                .Token = "s3cret-token"};
    }
};

TEST_F(Account, EachKindOfLoginIsSwappedForTheServersTokenAndRestored) {
    // Left is what is sent, right is what must be kept. Passwords and first-time codes give way to
    // the server's token, and Facebook's business token is kept beside it. A repeated Facebook
    // login keeps the token it was sent with, although the server's answer holds another.
    const std::pair<AuthBase, AuthBase> cases[] = {
        {ClearText{"ada@example.com", "s3cret-password"}, EncodedAuth("ada@example.com", "s3cret-token")},
        {FacebookInitialAuth{"77", "s3cret-access", "s3cret-biz"},
         FacebookRepeatAuth{"77", "s3cret-token", "s3cret-biz"}},
        {FacebookRepeatAuth{"77", "s3cret-old"}, FacebookRepeatAuth{"77", "s3cret-old"}},
        {AppleInitialAuth{"88", "s3cret-id", "s3cret-code"}, AppleRepeatAuth{"88", "s3cret-token"}},
    };
    for (const auto& [sent, kept] : cases) {
        Attempt(sent).Answer(Welcome());
        // Without the restart, the checks would see the values still in memory and prove nothing
        // about the stored record.
        Restart();
        ASSERT_TRUE(SignInPersistence::TryLoad());
        EXPECT_EQ(SignIn::AuthOpt(), kept);
        EXPECT_EQ(SignIn::Email(), "ada@example.com");
        EXPECT_TRUE(ConfigurationVM::Settings().IsPlayerBlacklisted(PlayerIDType(34)));
    }
    // All the credentials in the cases begin with kSecret, so one search over the stored files
    // finds any of them written in plain form.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Data.Path())) {
        EXPECT_FALSE(entry.is_regular_file() && ContainsText(ReadFile(entry), kSecret)) << entry;
    }

    // An optional tells an event that never came from one that came with false.
    std::optional<bool> signedOut;
    App().SignInChanged.Add([&](bool out) { signedOut = out; });
    MessageExtrasVM::Get().NoticeArrived();
    SignInUtility::SignOut(Stack);
    EXPECT_EQ(signedOut, true);
    EXPECT_FALSE(MessageExtrasVM::Get().UnackedInAppNotifications) << "the account's notices went with it";
    // Either one left behind fails the check: the record itself or the remembered e-mail address.
    EXPECT_FALSE(SignInPersistence::TryLoad() || LocalStorage::Preferences().HasKey("SavedEmail"));
}

TEST_F(Account, ARefusalAnErrorAndASuspensionEachEndTheWait) {
    // An empty answer means that the login was refused, which is different from a connection that
    // breaks: that one arrives through OtherErrOpt with its error type.
    Attempt(ClearText{}).Answer(std::nullopt);
    EXPECT_EQ(Outcome, "refused");
    Attempt(ClearText{}).Disconnect();
    EXPECT_EQ(Outcome, "CouldNotConnect");

    // A suspended player gets a full answer with a valid token. The opener must run instead of
    // Success, which would have set Outcome to "in".
    Open::Suspended.Fill([this](StackRef) { Outcome = "suspended"; });
    Player suspended = Ada();
    suspended.SuspendedUntil = TimeZk::Now() + TimeSpan::FromDays(3);
    Attempt(ClearText{}).Answer(Welcome(suspended));
    EXPECT_EQ(Outcome, "suspended");
    // Checked once for all three attempts: a wait left open by any of them would still be here.
    EXPECT_THAT(Waits, IsEmpty());
}

// What the player earned while away comes with the sign-in, as it comes with a game or a list of games.
TEST_F(Account, TheNoticesThatComeWithASignInAreApplied) {
    std::vector<Toast> shown;
    // Appends, so it does not matter whether the toasts are shown in one batch or one after the
    // other.
    ToastVM::Init([&](const std::vector<Toast>& toasts) { shown.insert(shown.end(), toasts.begin(), toasts.end()); },
                  {});
    SignInReturn welcome = Welcome();
    // The player in the answer is given neither level nor coins, so the 7 and the 40 below can
    // only come from the toasts.
    welcome.Toasts = Toasts{.CoinsAvailable = 40, .Level = 7, .UnseenToasts = {{.ID = 81}, {.ID = 82}}};
    Attempt(ClearText{}).Answer(welcome);
    EXPECT_EQ(Outcome, "in");
    EXPECT_EQ(SignIn::CurrentPlayer().Level, 7);
    EXPECT_EQ(SignIn::CurrentPlayer().CachedAvailableCoins, 40);
    // The toasts are looked at only after time has passed, as they need not be shown at once.
    Advance(1000);
    ASSERT_EQ(shown.size(), 2U);
    EXPECT_EQ(shown.back().ID, 82);
}

TEST_F(Account, TheRecordKeepsItsFormAndIsStrictOnlyWhereItMustBe) {
    Player& player = SignInAs(5);
    player.Level = 12;
    player.Achievements.Ints[11] = 6;
    player.LastNudge = DateTime(637000000000000000);
    player.AlternateColor = GameColor::FromIndex(9);
    player.DefaultFilters.NumberPerPage = 25;
    const std::string text = SignInPersistence::Raw();
    EXPECT_THAT(text, HasSubstr(R"(<Player Email="ada@example.com" t-e="ada@example.com" t="s3cret" bl="">)"));
    EXPECT_THAT(text, HasSubstr(R"(Level="12" LastNudge="637000000000000000" IsMember="0" ID="5")"));
    // Signs out first, so that whatever is signed in afterwards comes from the changed text and
    // not from the load before it.
    const auto load = [&](const char* pattern, const char* replacement) {
        SignIn::DoSignOut();
        return SignInPersistence::Load(Regex(pattern).Replace(text, replacement));
    };

    // This pattern matches only an empty text, so the record is loaded unchanged and must be
    // written again exactly as it was.
    ASSERT_TRUE(load("^$", ""));
    EXPECT_EQ(SignInPersistence::Raw(), text);
    EXPECT_EQ(SignIn::CurrentPlayer().Achievements.Ints[11], 6);
    // These attributes may be absent. Without t-e the login takes its address from Email, which is
    // why the same EncodedAuth comes out.
    ASSERT_TRUE(load(R"re( (t-e|NameTag|Flags4|Achievements(7|12))="[^"]*")re", ""));
    EXPECT_EQ(SignIn::AuthOpt(), AuthBase(EncodedAuth("ada@example.com", kSecret)));
    // A level that is no number is read as 0, but a record without the attribute is an error
    // further down.
    ASSERT_TRUE(load(R"( Level="12")", R"( Level="abc")"));
    EXPECT_EQ(SignIn::CurrentPlayer().Level, 0);
    // Truth values may have spaces around them and any case.
    ASSERT_TRUE(load(R"(Silent="0")", R"(Silent=" TRUE ")"));
    EXPECT_TRUE(SignIn::IsSignedInSilent());

    // Without a token there is nobody to sign in, so loading answers false. A missing level, an
    // unreadable date and a colour out of range throw instead, and none of the four leaves a
    // player signed in.
    EXPECT_FALSE(load(R"( t="s3cret")", ""));
    EXPECT_ANY_THROW(load(R"( Level="12")", ""));
    EXPECT_ANY_THROW(load("637000000000000000", "abc"));
    EXPECT_ANY_THROW(load(R"(AlternateColor="9")", R"(AlternateColor="410")"));
    EXPECT_FALSE(SignIn::IsSignedIn());

    // TryLoad reports a record it cannot read as false without throwing, and leaves it in storage.
    LocalStorageVM::SharedBucket()->SetValue(SignInPersistence::Key, std::string("ABC"));
    EXPECT_FALSE(SignInPersistence::TryLoad());
    EXPECT_TRUE(LocalStorageVM::SharedBucket()->ValueExists(SignInPersistence::Key));
}

TEST_F(Account, OnlyTheKeptPlayersRecordIsUpdatedAndAStaleOneIsRefreshed) {
    SignInAs(5);
    SignInPersistence::Save();
    SignInAs(6);
    // Player 6 is signed in but the record is player 5's. It must stay untouched, as the loop
    // shows by restoring 5.
    SignInPersistence::UpdateIfSaved();
    // The clock is not set back between the turns, so the second one comes 120 minutes after the
    // save. Only then is a new sign-in sent in the background, after the stored player has already
    // been restored.
    for (const int minutes : {30, 90}) {
        Clock.Advance(TimeSpan::FromMinutes(minutes));
        Restart();
        ASSERT_TRUE(SignInPersistence::TryLoad());
        EXPECT_EQ(SignIn::PlayerIDOrNull(), PlayerIDType(5));
        Advance(10'000);
        EXPECT_EQ(Server->Pending().size(), minutes == 30 ? 0u : 1u);
    }
    Player promoted = Ada();
    promoted.Level = 30;
    // Nothing here saves the record, so level 30 after the restart shows that the answer to the
    // refresh was stored too.
    Server->Take(Message::SignInAsync).Answer(Welcome(promoted));
    Restart();
    SignInPersistence::TryLoad();
    EXPECT_EQ(SignIn::CurrentPlayer().Level, 30);
}

TEST_F(Account, ASilentAccountTakesOverTheResultsAndIsNamedLater) {
    // Results earned before there was an account are sent with its creation, and are removed once
    // the server has answered.
    LocalStorageVM::SignedOutPlayerBucket()->SetValue("LocalSPE3", std::string("<results/>"));
    SignInUtility::CheckSilentSignup(Stack, [this] { Outcome = "made"; });
    const auto call = Server->Take(Message::CreateSilentAccountAsync);
    EXPECT_EQ(std::get<3>(call.Arguments), "<results/>");
    Player silent = Player::Create(PlayerIDType(9), std::nullopt, std::nullopt);
    silent.Silent = true;
    call.Answer(SignUpReturn{kSecret, silent});
    EXPECT_EQ(Outcome, "made");
    EXPECT_FALSE(SignInUtility::GetLocalResults());

    Restart();
    SignInUtility::TryAutoSignIn(Stack, [](bool signedIn) { EXPECT_TRUE(signedIn); });
    // An account without an address gets a login name made from its id, Silent_ and 9.
    EXPECT_EQ(SignIn::AuthOpt(), AuthBase(EncodedAuth("Silent_9", kSecret)));
    int continued = 0;
    // Signing in from within the prompt and then calling named twice gives the action three
    // chances to run, and it must run once.
    Open::PromptForNameAndColor.Fill([this](StackRef, const std::string&, const std::string&, const Action& named) {
        SignInUtility::PostSignInOrSignUp(Stack, true);
        named();
        named();
    });
    SignInUtility::CheckForName(Stack, "Chat", "Chat requires you to enter a name", [&] { ++continued; });
    EXPECT_EQ(continued, 1);
    // Signing in to another account passes on the id of the silent one that is still signed in.
    EXPECT_EQ(std::get<5>(Attempt(ClearText{}).Arguments), PlayerIDType(9));
}

// Answers each call at once, so a whole login runs inside the call that starts it. IsInitialized
// stays false, which sends each CheckInit through Initialize.
struct ScriptedFacebook : IFacebookProvider {
    Outcome Login;
    std::string Json;

    bool IsInitialized() const override { return false; }
    void Initialize(Action done, std::function<void(bool)>) override { done(); }
    bool IsLoggedIn() const override { return true; }
    void LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                  std::function<void(const Outcome&, std::optional<AccessToken>)> done) override {
        // A token is passed even with a cancelled or failed outcome, so the caller has to look at
        // the outcome before it uses the token.
        done(Login, AccessToken{"s3cret-access", permissions});
    }
    void GraphGet(const std::string&, std::function<void(const Outcome&, const std::string&)> done) override {
        done({}, Json);
    }
};

TEST_F(Account, FacebookNeedsAProviderAndAnAddress) {
    EXPECT_FALSE(FacebookManager::Supported() || AppleSignInManager::Supported());
    EXPECT_THROW(FacebookManager::CheckInit(Stack, [] {}), UserConsumeableException);

    const auto facebook = std::make_shared<ScriptedFacebook>();
    FacebookManager::SetProvider(facebook);
    // Gives back nothing if the login's callback never ran. Capturing the local by reference works
    // because the provider above answers before LogIn returns.
    const auto logIn = [&](IFacebookProvider::Outcome login, const char* json) {
        facebook->Login = login;
        facebook->Json = json;
        std::optional<FacebookInitialAuth> auth;
        FacebookManager::CheckInit(
            Stack, [&] { FacebookManager::LogIn(Stack, [&](const auto& info) { auth = info.MakeAuth(); }); });
        return auth;
    };
    EXPECT_EQ(logIn({}, R"({"id":"7","email":"a@b.c","token_for_business":"s3cret-biz"})"),
              (FacebookInitialAuth{"7", "s3cret-access", "s3cret-biz"}));
    EXPECT_FALSE(logIn({.Cancelled = true}, ""));
    EXPECT_FALSE(logIn({.Error = "Down"}, ""));
    EXPECT_FALSE(logIn({}, R"({"id":"7","email":3})"));
    // Three logins fail but only two popups appear: cancelling is the player's own choice and
    // shows none. An address that is a number counts as no address.
    EXPECT_THAT(Popups, ElementsAre(HasSubstr("Facebook failed"), HasSubstr("did not provide your Email")));
    EXPECT_THAT(Waits, IsEmpty());
}

TEST_F(Account, AchievementsStayWithThePlayerWhoEarnedThem) {
    using namespace ClientSideAchievementVM;
    const auto first = AchievementEnum(5), second = AchievementEnum(7);
    const auto take = [this] { return Server->Take(Message::ClientSideAchievementAsync); };
    SignInAs(5);
    Award(first);
    Award({first, second});
    // Both requests were sent for player 5 and are still open. Player 6 must gain nothing from
    // their answers, nor have the broken one sent again in his name.
    SignInAs(6);
    take().Answer(ClientSideAchievementReturn{{{first, true}}});
    take().Disconnect();
    CheckRetryLaters();
    EXPECT_FALSE(SignIn::CurrentPlayer().Achievements.IsEnabled(first));
    EXPECT_THAT(Server->Pending(), IsEmpty());

    Award(second);
    take().Answer(ClientSideAchievementReturn{{{second, false}}});
    // The award counts for the player although the server's answer has false beside it.
    EXPECT_TRUE(SignIn::CurrentPlayer().Achievements.IsEnabled(second));

    Restart();
    SignInAs(5);
    // The request that was cut off has outlived the restart and goes out again once player 5 is
    // back. A timeout keeps it for another try.
    CheckRetryLaters();
    take().Fail(ErrorTypes::ServerTimeout);
    CheckRetryLaters();
    const auto retry = take();
    // The award named both achievements, but only the second is still to be confirmed.
    EXPECT_THAT(std::get<1>(retry.Arguments), ElementsAre(second));
    // A refusal is final: it is thrown to the caller, and the request is not tried again.
    EXPECT_THROW(retry.Fail(ErrorTypes::PermissionDenied), ServerException);
    CheckRetryLaters();
    EXPECT_THAT(Server->Pending(), IsEmpty());
}

TEST_F(Account, ALadderOfAchievementsAwardsEveryRungReachedInItsOrder) {
    using namespace ClientSideAchievementVM;
    const auto five = AchievementEnum(5), ten = AchievementEnum(7), three = AchievementEnum(9);
    SignInAs(5);
    // No threshold is as low as 2, so no request is sent at all.
    AwardReached(2, {{5, five}, {10, ten}, {3, three}});
    EXPECT_THAT(Server->Pending(), IsEmpty());
    // A threshold that is just met counts. The unreached 10 in the middle does not stop the
    // search, and the order is that of the list, not of the thresholds: 5 comes before 3.
    AwardReached(5, {{5, five}, {10, ten}, {3, three}});
    EXPECT_THAT(std::get<1>(Server->Take(Message::ClientSideAchievementAsync).Arguments), ElementsAre(five, three));
}

}  // namespace
}  // namespace quorvel::test
