/*
 * Registers the account screens: signing in, profiles, settings, purchases and the coin wheel.
 * Every set-up builds an Account, which starts the game against a fake server, and then opens its
 * screen. Where the screen needs data, the set-up takes the request that opening it has sent,
 * answers it with sample data and lets the game settle. That order matters, since there is no
 * request to take before the screen is open. Brannoc, SomeAchievements and ItemsForSale supply the
 * data that several samples share.
 */
#include "client/platform/openers/account.hpp"
#include "client/screens/account/account_openers.hpp"
#include "client/screens/account/coins/coin_wheel.hpp"
#include "client/screens/account/editors/account_editors.hpp"
#include "client/screens/account/help/help_scenes.hpp"
#include "client/screens/account/notifications/notification_settings_scene.hpp"
#include "client/screens/account/profile/achievements_scene.hpp"
#include "client/screens/account/profile/change_profile_scene.hpp"
#include "client/screens/account/profile/full_profile_scene.hpp"
#include "client/screens/account/profile/player_search_scenes.hpp"
#include "client/screens/account/sign_in/sign_in_flow.hpp"
#include "client/screens/account/sign_in/sign_in_scenes.hpp"
#include "client/screens/account/sign_in/sign_up_scenes.hpp"
#include "client/screens/account/sign_in/warning_scenes.hpp"
#include "client/screens/settings/settings_openers.hpp"
#include "client/ui/screen_kit.hpp"
#include "engine/controls/input_field.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/protocol/achievements/achievement_table.hpp"
#include "shared/protocol/coins/products.hpp"
#include "shared/protocol/games/game_lists.hpp"
#include "shared/protocol/ladders/ladder.hpp"
#include "shared/protocol/messaging/client_platform.hpp"
#include "shared/protocol/players/player.hpp"
#include "shared/protocol/players/player_summaries.hpp"
#include "shared/protocol/players/sign_in_records.hpp"
#include "shared/protocol/requests/achievement_requests.hpp"
#include "shared/protocol/requests/coin_requests.hpp"
#include "shared/protocol/requests/friend_requests.hpp"
#include "shared/protocol/requests/game_list_requests.hpp"
#include "shared/protocol/requests/profile_requests.hpp"
#include "shared/protocol/requests/sign_in_requests.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "tests/support/app/test_app.hpp"
#include "tests/support/protocol/fake_server.hpp"
#include "tools/gallery/sample.hpp"

namespace quorvel::gallery {
namespace {

using test::Driver;
using test::TestApp;

// Ada is the player who is signed in, Brannoc the one she looks at.
constexpr PlayerIDType kAda{1000}, kBrannoc{1001};

/// The whole game against a scripted server, with Ada signed in or nobody.
struct Account {
    // Both objects are kept by the driver and only referred to here. An Account is local to its
    // set-up and gone by the time the picture is taken, while the game and its server must still
    // be running.
    TestApp& Game;
    test::FakeServer& Server;

    explicit Account(Driver& ui, bool signedIn = true)
        : Game(ui.Keep<TestApp>(ui)), Server(ui.Keep<test::FakeServer>()) {
        // Needs the client to exist, which it does by now: the member initialisers have already
        // created the game.
        NameAServer();
        // A standing answer with no games, for as often as the game asks. The samples use Take
        // instead for the one request they want to answer themselves.
        Server.On(Message::GetMyGamesAsync, [](auto&&...) { return MyGamesReturn(); });
        if (signedIn) {
            Player ada = Player::Create(kAda, std::nullopt, "Ada");
            ada.Level = 23;
            // Two levels above Ada's own 23, so she has not reached it yet.
            ada.LevelElligibleForNameChange = 25;
            ada.DefaultColor = GameColor::FromIndex(3);
            ada.AlternateColor = GameColor::FromIndex(9);
            ada.CachedAvailableCoins = 1250;
            ada.NumVacationsPerYear = 3;
            ada.NumVacationsUsedThisYear = 1;
            // The current year, so that the one vacation used out of three falls in this year
            // whenever the gallery runs.
            ada.VacationYear = TimeZk::UtcNow().Year();
            ada.SetPushNotificationDevices({{"device-1", PlayerPushNotificationDevice::Create("Ada's phone", false)},
                                            {"device-2", {.DeviceName = "Old tablet", .Disabled = true}}});
            // Ada is filled in completely before she is signed in. Samples that need something
            // more change SignIn::CurrentPlayer() afterwards.
            SignIn::DoSignIn(ada, EncodedAuth("ada@example.com", "token"));
            ConfigurationVM::Settings().Email = "ada@example.com";
        }
    }

    void Settle() { Game.Settle(); }
    StackRef Stack() { return Game.Stack(); }
};

// Returns the first achievements in the order of the table, so a smaller selection is the
// beginning of a larger one. A table shorter than the count gives all it has; a count of 0 gives
// none.
std::vector<AchievementEnum> SomeAchievements(int count) {
    std::vector<AchievementEnum> earned;
    for (const Achievement& achievement : AchievementList::All()) {
        // Tested before adding, so that exactly the requested number is reached.
        if (static_cast<int>(earned.size()) == count) {
            break;
        }
        earned.push_back(achievement.Enum);
    }
    return earned;
}

// Builds a new profile on each call, which lets a sample change its copy without touching
// another's. The optional parts are filled in so that the full profile has something to show in
// each of them.
FullProfileData Brannoc() {
    FullProfileData data;
    data.NameOpt = "Brannoc";
    data.Tag = 12;
    data.ProfileToken = 4321;
    data.Level = 31;
    data.PointsInLast30Days = 12840;
    data.NumberOfMPGames = 214;
    data.NumberOfRealTimeGamesCompleted = 61;
    data.NumberOfGamesInMD = 3;
    data.NumberOfGamesInRT = 1;
    data.IdleFor = TimeSpan::FromHours(5);
    data.TimesBooted = 2;
    data.BootPercentageInt = 200;
    data.SignedUpOn = DateTime::Utc({.Year = 2021, .Month = 3, .Day = 14});
    // The one value read from the clock. The other dates here are fixed, so anything worked out
    // from the two, such as how long ago he signed up, changes with the day of the run.
    data.ServerTime = TimeZk::UtcNow();
    data.Tagline = "Slow and steady takes the bonus.";
    data.Bio = "I play multi-day games on small maps, and the occasional real-time tournament.";
    data.InvitedByName = "Cassia";
    data.IsOnInviteList = true;
    data.IsOnBlackList = false;
    data.ShowWinStats = true;
    data.RankedGameJson =
        R"([{"TeamSize":1,"NumTeams":2,"Wins":41,"Games":66},{"TeamSize":2,"NumTeams":2,"Wins":9,"Games":15}])";
    // The second season has no rank, so both forms are pictured.
    data.LeaderboardSeasons = {{.CoinsWon = 12000, .ID = 4, .Rank = 2}, {.CoinsWon = 350, .ID = 5}};
    data.FavoriteGames = {{GameIDType(31002), "Friday night on Small Earth"}};
    data.Tournaments = {{.TournamentID = 77, .TournamentName = "Spring cup", .WinningRank = 2}};
    data.PastNames = {{.DateAbandoned = DateTime::Utc({.Year = 2023, .Month = 6, .Day = 1}), .Name = "Bran"}};
    data.QuickmatchRatingsOpt = Dictionary<std::string, double>{{"RT", 1512.25}, {"MD", 1620.5}};
    data.AchievementsUnlocked = SomeAchievements(8);
    // Set by hand and not worked out from the eight achievements above; change the two together.
    data.AchievementsPercentage = 0.23;
    // The current standing is worse than the best one, rank 12 after 4 and rating 1642 after 1710,
    // so the two can be told apart in the picture.
    data.LadderData = {{.LadderID = LadderIDType(0),
                        .Team = {.BestRank = 4, .BestRating = 1710, .CurrentRank = 12, .CurrentRating = 1642}}};
    return data;
}

const Sample kSignIn("account/sign-in", [](Driver& ui) {
    // Nobody is signed in, as for the other samples up to the name prompt.
    Account account(ui, false);
    Open::SignInScreen(account.Stack(), {});
    account.Settle();
});

const Sample kSignInEmail("account/sign-in-email", [](Driver& ui) {
    Account account(ui, false);
    PushInfo<SignInEmailSceneInfo>(account.Stack(), Action());
    account.Settle();
    // The box can be filled only once the scene is shown, hence the Settle before it.
    account.Game.Fill(account.Game.Shown<SignInEmailScene>().EmailBox, "ada@example.com");
});

const Sample kSignInOther("account/sign-in-other", [](Driver& ui) {
    Account account(ui, false);
    PushInfo<SignInDeprecatedSceneInfo>(account.Stack(), Action());
    account.Settle();
});

const Sample kForgotPassword("account/forgot-password", [](Driver& ui) {
    Account account(ui, false);
    // Pushes the scene with the address it starts from. No Settle follows here; the gallery does
    // that after each set-up.
    account.Game.Push<ForgetPasswordScene>(std::string("ada@example.com"));
});

const Sample kSignUp("account/sign-up", [](Driver& ui) {
    Account account(ui, false);
    PushInfo<SignUpSceneInfo>(account.Stack(), Action());
    account.Settle();
});

const Sample kSignUpNag("account/sign-up-nag", [](Driver& ui) {
    Account account(ui, false);
    PushInfo<SignUpNagSceneInfo>(account.Stack(), Action());
    account.Settle();
});

const Sample kNamePrompt("account/name-prompt", [](Driver& ui) {
    Account account(ui, false);
    Open::PromptForNameAndColor(account.Stack(), "Gallery", "Choose a name to chat with other players.", {});
    account.Settle();
});

const Sample kWarning("account/warning", [](Driver& ui) {
    Account account(ui);
    // Set before the scene is pushed, so the text is there when the scene is built.
    SignIn::CurrentPlayer().PendingWarningText = "Insulting other players in game chat.";
    account.Game.Push<WarningScene>();
});

const Sample kSuspended("account/suspended", [](Driver& ui) {
    Account account(ui);
    SuspendedScene::Show(account.Stack());
    // Showing the scene sends this request, and the reason and the end date come from the answer.
    // Until is a fixed date, not one counted from today.
    account.Server.Take(Message::GetSuspensionDataAsync)
        .Answer(SuspensionData{.Reason = "Using a second account in the same game.",
                               .Until = DateTime::Utc({.Year = 2027, .Month = 2, .Day = 1})});
    account.Settle();
});

const Sample kFullProfile("account/full-profile", [](Driver& ui) {
    Account account(ui);
    Open::FullProfile(account.Stack(), kBrannoc);
    account.Server.Take(Message::GetFullProfileAsync).Answer(Brannoc());
    account.Settle();
});

const Sample kOwnProfile("account/full-profile-own", [](Driver& ui) {
    Account account(ui);
    // Starts from Brannoc's profile and replaces what should differ; the remaining fields stay as
    // they are. Without an inviter and tournaments, and with 16 achievements in place of 8, it
    // also pictures another layout than the sample before.
    FullProfileData own = Brannoc();
    own.NameOpt = "Ada";
    own.Tag = 7;
    own.InvitedByName.reset();
    own.Tournaments.clear();
    own.AchievementsUnlocked = SomeAchievements(16);
    // Asks for the ID of the player who is signed in, which is what makes this her own profile.
    Open::FullProfile(account.Stack(), kAda);
    account.Server.Take(Message::GetFullProfileAsync).Answer(own);
    account.Settle();
});

const Sample kCommonGames("account/common-games", [](Driver& ui) {
    Account account(ui);
    CommonGamesReturn games{.PlayerName = "Brannoc"};
    for (int i = 1; i <= 7; ++i) {
        CommonGame game{.DateCreated = DateTime::Utc({.Year = 2026, .Month = 11, .Day = i}),
                        .GameID = GameIDType(30000 + i),
                        .GameName = fmt::format("Evening game {}", i)};
        // Games 3 and 6 get four teams and the others two. The entries are all alike, as only
        // their number is to differ.
        game.TeamIDs.assign(i % 3 == 0 ? 4 : 2, TeamIDType(-1));
        // Even games are won and odd ones lost, so games 2, 4 and 6 are victories.
        game.YourState = i % 2 == 0 ? GamePlayerState::Won : GamePlayerState::Eliminated;
        games.CommonGames.push_back(game);
    }
    CommonGamesScene::Open(account.Stack(), kBrannoc);
    account.Server.Take(Message::GetCommonGamesAsync).Answer(games);
    account.Settle();
});

const Sample kCommonGamesNone("account/common-games-none", [](Driver& ui) {
    Account account(ui);
    CommonGamesScene::Open(account.Stack(), kBrannoc);
    // The list of games is left empty, but the name is still given, as the reply carries it apart
    // from the games.
    account.Server.Take(Message::GetCommonGamesAsync).Answer(CommonGamesReturn{.PlayerName = "Brannoc"});
    account.Settle();
});

const Sample kPlayerSearch("account/player-search", [](Driver& ui) {
    Account account(ui);
    Open::PlayerSearch(account.Stack());
    account.Settle();
    PlayerSearchScene& screen = account.Game.Shown<PlayerSearchScene>();
    account.Game.Fill(screen.NameBox, "bran");
    // Sends the search, so the request can be taken only after this click. The box must be filled
    // before it.
    account.Game.Click("Search");
    PlayerSearchReturn found;
    const std::pair<const char*, int> players[] = {{"Brannoc", 31}, {"Brandy", 4}, {"Bran the Blessed", 58}};
    int id = 2000;
    for (const auto& [name, level] : players) {
        found.Results.push_back(
            {.Color = GameColor::FromIndex(id % 20), .Level = level, .Name = name, .PlayerID = PlayerIDType(id++)});
    }
    account.Server.Take(Message::PlayerSearchAsync).Answer(found);
    account.Settle();
});

const Sample kAchievements("account/achievements", [](Driver& ui) {
    Account account(ui);
    Open::Achievements(account.Stack());
    account.Server.Take(Message::GetAchievementsAsync)
        .Answer(GetAchievementsReturn{.Achievements = SomeAchievements(18), .Name = "Ada"});
    account.Settle();
});

const Sample kNotifications("account/notification-settings", [](Driver& ui) {
    Account account(ui);
    Open::NotificationSettings(account.Stack());
    account.Settle();
    // Clicked by its object name after the page has settled, since the row does not exist before.
    account.Game.Click("Notification_YourTurn");
});

const Sample kHelp("account/help", [](Driver& ui) {
    Account account(ui);
    Open::Help(account.Stack());
    account.Settle();
});

// The Account is a temporary that ends with this statement; the game lives on in the driver.
const Sample kContact("account/contact", [](Driver& ui) { Account(ui).Game.Push<ContactScene>(); });

const Sample kReportBug("account/report-bug", [](Driver& ui) { Account(ui).Game.Push<ReportBugScene>(); });

const Sample kDeleteAccount("account/delete-account", [](Driver& ui) {
    Account account(ui);
    Open::DeleteAccount(account.Stack());
    account.Settle();
});

GetProductsReturn ItemsForSale() {
    GetProductsReturn items;
    // Adds one product with a single price. A colour is passed on as text under "ColorIndex"; an
    // item without one, such as the name change, gets no such entry.
    const auto add = [&](int id, PurchaseItem type, int coins, std::optional<int> color) {
        Product item{.ID = id, .Type = type, .ThankYouJson = R"({"Plain":"Thank you!"})"};
        // Priced for the platform the gallery itself runs on, so that the price applies to this
        // client wherever it is built.
        item.Prices.push_back({.ForPlatform = ZkUtility::ClientPlatform(), .Active = true, .PriceCoins = coins});
        if (color) {
            item.Metadata.emplace("ColorIndex", std::to_string(*color));
        }
        items.Products.emplace(id, item);
    };
    add(Product::NameChangeID, PurchaseItem::NameChange, 250, std::nullopt);
    // Colours 25 and 55 differ from the two Ada already wears, 3 and 9.
    add(40, PurchaseItem::Color, 500, 25);
    add(41, PurchaseItem::Color, 750, 55);
    return items;
}

const Sample kChangeName("account/change-name", [](Driver& ui) {
    Account account(ui);
    Open::ChangeName(account.Stack(), {});
    // The same reply serves this screen and the colour screen, as both ask for the whole list of
    // products.
    account.Server.Take(Message::GetProductsAsync).Answer(ItemsForSale());
    account.Settle();
});

const Sample kChangeColor("account/change-color", [](Driver& ui) {
    Account account(ui);
    Open::ChangeColor(account.Stack(), false, {});
    account.Server.Take(Message::GetProductsAsync).Answer(ItemsForSale());
    account.Settle();
});

const Sample kChangeEmail("account/change-email", [](Driver& ui) {
    Account account(ui);
    Open::ChangeEmail(account.Stack(), {});
    account.Settle();
});

const Sample kChangePassword("account/change-password", [](Driver& ui) {
    Account account(ui);
    Open::ChangePassword(account.Stack(), {});
    account.Settle();
});

const Sample kChangeVacation("account/change-vacation", [](Driver& ui) {
    Account account(ui);
    // Needs no answer from the server. The numbers to show are those Account gave Ada, three
    // vacations a year with one used.
    Open::ChangeVacation(account.Stack(), {});
    account.Settle();
});

const Sample kChangeProfile("account/change-profile", [](Driver& ui) {
    Account account(ui);
    ChangeProfileScene::Open(account.Stack());
    account.Server.Take(Message::GetFullProfileAsync).Answer(Brannoc());
    account.Settle();
});

const Sample kFavoriteGames("account/favorite-games", [](Driver& ui) {
    Account account(ui);
    GetFavoriteGamesReturn reply;
    for (int i = 1; i <= 6; ++i) {
        // IDs 31001 to 31006. The favourite below has to be one of them; 31002 is "Game night 2".
        reply.AllGames.emplace(GameIDType(31000 + i), fmt::format("Game night {}", i));
    }
    reply.FavoriteGames.insert(GameIDType(31002));
    ChangeFavoriteGamesScene::Open(account.Stack());
    account.Server.Take(Message::GetFavoriteGamesAsync).Answer(reply);
    account.Settle();
});

const Sample kFavoriteTournaments("account/favorite-tournaments", [](Driver& ui) {
    Account account(ui);
    GetFavoriteTournamentsReturn reply;
    reply.AllTournaments = {{77, "Spring cup"}, {78, "Summer cup"}, {90, "Small Earth open"}};
    // The tournament with a place and the favourite are both 77, which must be among those listed
    // above. The other two have no place, so rows with and without one are pictured.
    reply.TournamentPlaces = {{77, 2}};
    reply.FavoriteTournaments.insert(77);
    ChangeFavoriteTournamentsScene::Open(account.Stack());
    account.Server.Take(Message::GetFavoriteTournamentsAsync).Answer(reply);
    account.Settle();
});

const Sample kLadderStats("account/ladder-stats", [](Driver& ui) {
    Account account(ui);
    ChangeLadderStatsScene::Open(account.Stack());
    // The ladder part of the profile is the whole reply here, so this screen and the full profile
    // show the same numbers.
    account.Server.Take(Message::GetLadderStatsAsync).Answer(Brannoc().LadderData);
    account.Settle();
});

const Sample kCoinLeaderboardStats("account/coin-leaderboard-stats", [](Driver& ui) {
    Account account(ui);
    ChangeCoinLeaderboardStatsScene::Open(account.Stack());
    account.Server.Take(Message::GetCoinLeaderboardStatsAsync)
        .Answer(std::vector<CoinLeaderboardPlayer>{
            {.CoinLeaderboardID = 4, .CoinsWon = 12000, .FinalRank = 2, .ShowOnProfile = true},
            {.CoinLeaderboardID = 5, .CoinsWon = 350}});
    account.Settle();
});

const Sample kCoinWheel("account/coin-wheel", [](Driver& ui) {
    Account account(ui);
    ConfigurationVM::SetAutomatedTest(true);
    // The game runs as an automated test here, so the wheel has to be enabled for that case, and
    // Ada has to be allowed a spin. All of it is set before CheckLaunch is called.
    CoinWheelDialog::EnabledInAutomatedTests() = true;
    SignIn::CurrentPlayer().CanSpinWheel = true;
    CoinWheelDialog::CheckLaunch(account.Stack(), std::nullopt, true, true);
    account.Settle();
});

const Sample kCoinWheelResult("account/coin-wheel-result", [](Driver& ui) {
    Account account(ui);
    // Opens the result directly with a made-up prize, so no wheel has to turn and no request has
    // to be answered.
    ShowPersistentDialog<CoinWheelResultDialog>(
        account.Stack(), SpinWheelReturn{.CoinsWon = 50, .Power = KelvPowerType::FreeCache}, Action());
    account.Settle();
});

}  // namespace
}  // namespace quorvel::gallery
