/*
 * Runs a real game server inside the test process and drives the client against it over the
 * loopback. `StartServer` fills in the options, starts the server and keeps its port; `Online`
 * turns that port into the client's settings, and `Start` builds a device from them. The journey
 * helpers then click through that device with `Click`, which waits out the wait dialogs on both
 * sides of the click. A few helpers go past the screens: some send a request with `Ask`, others
 * write to the server's database through `Server->Core()`. The port must be known before `Start`,
 * and `Start` must come before anything that uses `Game()`.
 */
#include "tests/support/app/online_fixture.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <fmt/format.h>
#include <gmock/gmock.h>

#include "client/live/live_screen.hpp"
#include "client/live/panels/building_turn_status.hpp"
#include "client/platform/services/file_picker.hpp"
#include "client/screens/account/sign_in/sign_in_scenes.hpp"
#include "client/screens/account/sign_in/sign_up_scenes.hpp"
#include "client/screens/clans/wars/clan_war_scene.hpp"
#include "client/screens/create/game/create_game_scene.hpp"
#include "client/screens/games/invite_codes/game_invite_code_scenes.hpp"
#include "client/screens/games/lobby/lobby.hpp"
#include "client/screens/main_menu/main_menu_scene.hpp"
#include "client/screens/main_menu/multi_player_tab.hpp"
#include "client/screens/maps/designer/designer_scene.hpp"
#include "client/screens/maps/map_family_scene.hpp"
#include "client/screens/tournaments/create_tournament_scene.hpp"
#include "client/screens/tournaments/tournament_scene.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/input_field.hpp"
#include "engine/controls/toggle.hpp"
#include "engine/services/files.hpp"
#include "server/accounts/accounts.hpp"
#include "server/community/clan_wars/clan_wars.hpp"
#include "server/game_server.hpp"
#include "server/net/server_core.hpp"
#include "server/net/server_options.hpp"
#include "server/templates/template_store.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/settings/player_invite.hpp"
#include "shared/model/standing/game_standing.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/protocol/requests/lobby_requests.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "tests/support/app/level_player.hpp"

namespace quorvel::test {

// The server is up when this returns, but there is no device yet: `App` stays empty until `Start`.
OnlineFixture::OnlineFixture(const std::function<void(server::ServerOptions&)>& adjust) {
    StartServer(adjust);
}

// Starts nothing: `Server` is null and `_port` is 0 until `StartServer` or `PointAt` gives a port.
// `ClanOf`, `ProcessClanWarsAt` and `StartClanWarSeason` reach into `Server`, so they need
// `StartServer`.
OnlineFixture::OnlineFixture(ServerElsewhere) {}

void OnlineFixture::StartServer(const std::function<void(server::ServerOptions&)>& adjust) {
    server::ServerOptions options;
    options.DataDir = ServerData.Path();
    options.Hashing = server::HashCost::Least;
    options.Workers = 2;
    // Every player of these journeys comes from the one loopback address, as no crowd of real players does, and
    // their set-ups write and talk faster than anyone clicks: the rate limits are lifted here, and tested in
    // tests/server (accounts/limits_test.cpp), with the client's answer to them in tests/client.
    options.Limits = server::RateLimits::Off();
    // The random players click faster than a socket's frames are let through (tests/server/net_bounds_test.cpp).
    options.SocketFramesPerSecond = 1000;
    options.SocketFrameBurst = 3000;
    options.ConnectionsPerAddress = 1000;
    options.HandshakesPerAddress = 1000;
    // The maps that ship with the game, as the installed server finds them beside itself, and the files that it
    // makes, which these clients download from the server's root.
    options.FileRoots = {engine::ResourceDirectory(), ServerData.Path() / "files" / "s3"};
    // The server's threads call this while the test may be reading the log in `ServerLogHolds`, so
    // both take `_logLock`.
    options.Log = [this](const std::string& line) {
        const std::scoped_lock lock(_logLock);
        _serverLog.push_back(line);
    };
    // Runs after every default above, so a test can replace any of them, and before the server is
    // built from the options.
    if (adjust) {
        adjust(options);
    }
    Server = std::make_unique<server::GameServer>(options);
    Server->Start();
    // Read back from the running server, not from the options, so that `Online` names the port
    // that it really listens on.
    _port = Server->Port();
}

void OnlineFixture::StartServerMailingThrough(const server::MailRelayOptions& relay) {
    ServerSendsMail = true;
    // The lambda holds `relay` by reference, which works because `StartServer` calls it before
    // returning.
    StartServer([&relay](server::ServerOptions& options) {
        // A port that was free a moment ago, which the server takes before anyone else is likely to.
        boost::asio::io_context io;
        const boost::asio::ip::tcp::acceptor free(io, {boost::asio::ip::make_address(options.Listen), 0});
        options.Port = free.local_endpoint().port();
        options.Mail = relay;
        // Set after the relay is copied in, since the copy would overwrite it.
        options.Mail.Site = fmt::format("http://{}:{}/", options.Listen, options.Port);
    });
}

// The order is set by hand. `_logLock` and `_serverLog` are declared after `Server`, so the
// members' own order of destruction would take them away while the server could still log. The
// device goes first, while its server still answers.
OnlineFixture::~OnlineFixture() {
    // The path is static and outlives the fixture, so a file picked here would otherwise still be
    // picked in the next test of the process.
    FilePicker::SetPathForTests(std::nullopt);
    App.reset();
    // Gone with all its threads before the log that they write to.
    Server.reset();
}

// Built anew at each call from `_port` and `ServerSendsMail`, so a change to either reaches the
// next device and not the one that runs. Files come from the same root as the requests, because
// the server itself serves the folders in `FileRoots`.
DeploymentSettings OnlineFixture::Online() const {
    DeploymentSettings settings;
    settings.Server = fmt::format("http://127.0.0.1:{}/", _port);
    settings.StaticFiles = settings.Server;
    settings.DynamicFiles = settings.Server;
    settings.WebSite = "http://127.0.0.1/";
    settings.ServerSendsMail = ServerSendsMail;
    return settings;
}

TestApp& OnlineFixture::Start(Options options) {
    // Ends the device before, so references to its screens end here too; a seat from
    // `EnterTheGame` is let go with `LeaveTheGame` before this.
    App.reset();
    App.emplace(Screen, std::move(options), Online());
    if (WallClock) {
        App->Ui.SetWallClock(*WallClock);
    }
    return *App;
}

// Only a wait dialog holds this up. Where the game works on without one, it returns as soon as the
// screens settle, so helpers that expect a certain scene or text add a `WaitUntil` of their own.
void OnlineFixture::Await() {
    Game().Ui.WaitUntil([this] { return !Game().WaitText(); }, TimeSpan::FromSeconds(20));
    Game().Settle();
}

void OnlineFixture::Click(const Target& target) {
    // A player waits for a wait dialog that a reply in the background put up to go before clicking.
    Game().Ui.WaitUntil([this] { return !Game().WaitText(); }, TimeSpan::FromSeconds(20));
    Game().Click(target);
    Await();
}

void OnlineFixture::Back() {
    Game().Press(engine::KeyCode::Escape);
    Await();
}

void OnlineFixture::BackToMenu() {
    // Eight presses at most, so a scene that Escape doesn't close ends in the failed assertion
    // below and not in an endless loop.
    for (int i = 0; i < 8 && Game().SceneName() != "Main Menu"; ++i) {
        Back();
    }
    // A failed `ASSERT_` returns from this helper only, and the calling test runs on unless it
    // checks for the failure. It also needs a function that returns void, so helpers that return
    // something throw or use `EXPECT_`.
    ASSERT_EQ(Game().SceneName(), "Main Menu");
}

void OnlineFixture::SignUp(const std::string& name, const std::string& email, const std::string& password) {
    Click("AccountBtn");
    Click("Sign in");
    Click("Create a free account");
    SignUpScene& signUp = Game().Shown<SignUpScene>();
    Game().Fill(signUp.NameBox, name);
    Game().Fill(signUp.EmailBox, email);
    Game().Fill(signUp.Password1Box, password);
    Game().Fill(signUp.Password2Box, password);
    Click("Sign up");
    ASSERT_EQ(Game().AlertText(), "Welcome to Quorvel!");
    Click("Okay");
    ASSERT_TRUE(SignIn::IsSignedInFull());
}

void OnlineFixture::Look(const std::string& name, const std::function<void()>& open) {
    Await();
    // What slides into place, such as the main menu's tabs, is looked at once it has come to rest.
    const auto rest = [this] {
        Game().Settle();
        // One second of the interface's time lets the slides end; the `Await` after it covers a
        // wait dialog that came up meanwhile.
        Game().Ui.Advance(TimeSpan::FromSeconds(1));
        Await();
    };
    LookAtEachSize(Game(), LookSizes, name, name, {.Rest = rest, .Open = open, .Then = Screen});
}

void OnlineFixture::LookAtTheVersionInReview(const std::function<void()>& look) {
    ASSERT_EQ(Game().SceneName(), "Map versions");
    // Takes the first row, so the version to look at must be listed first; with no rows `at`
    // throws.
    MapFamilyRow& version = *Game().Shown<MapFamilyScene>().MapFamilyRows->GetAllInChildren<MapFamilyRow>().at(0);
    EXPECT_EQ(version.EditBtn->Text(), "Look");
    Click(version.EditBtn);
    Click("Yes - I'm just looking");
    Click("2d");
    Await();
    EXPECT_EQ(Game().AlertText(), std::nullopt) << "the designer reads what it needs of a map that waits";
    // The designer may come up only after the wait dialog has gone, so its scene is waited for by
    // name.
    Game().Ui.WaitUntil([this] { return Game().SceneName() == "Map Designer"; }, TimeSpan::FromSeconds(20));
    // `look` must leave the designer showing, as its close button is looked up afterwards.
    look();
    Click(Game().Shown<DesignerScene>().CloseBtn);
    ASSERT_EQ(Game().SceneName(), "Map versions");
}

void OnlineFixture::Dismiss(std::string_view popup) {
    // Checked before the click, so that "Okay" never closes a different popup unseen. Part of the
    // text is enough, and with no popup at all the match fails and nothing is clicked.
    ASSERT_THAT(Game().AlertText(), testing::Optional(testing::HasSubstr(std::string(popup))));
    Click("Okay");
}

void OnlineFixture::Confirm(std::string_view question) {
    ASSERT_THAT(Game().AlertText(), testing::Optional(testing::HasSubstr(std::string(question))));
    Click("Yes");
}

// The first row with a label that contains the name wins, so "Ada" also finds a row that shows
// "Adam" if that comes earlier. Give enough of the name to tell the rows apart. It throws when no
// row matches, since there is no button to refer to.
engine::Button& OnlineFixture::ButtonBeside(engine::Object& list, std::string_view name) {
    for (engine::Object* row : list.Children()) {
        for (const engine::Label* label : row->GetAllInChildren<engine::Label>()) {
            if (ContainsText(label->PlainText(), name)) {
                return row->RequireInChildren<engine::Button>();
            }
        }
    }
    throw std::runtime_error("No row shows " + std::string(name));
}

void OnlineFixture::PickFile(const std::string& name, const std::string& contents) {
    // The stream is a temporary that closes at the end of this statement, so the contents are on
    // disk before the picker learns the path. Binary mode keeps line ends as given, and a file of
    // the same name is replaced.
    std::ofstream(PickedFiles.Path() / name, std::ios::binary) << contents;
    FilePicker::SetPathForTests(PickedFiles.Path() / name);
}

void OnlineFixture::CreateAGameByCode(const std::optional<std::string>& name) {
    Click("Create game");
    CreateGame& create = Game().Shown<CreateGame>();
    if (name) {
        Game().Fill(create.GameNameBox, *name);
    }
    Click(create.PlayersModeCode);
    Click(create.CreateGameBtn);
    // An alert ends the wait too, so a refused game fails at once, with the alert's text in the
    // assertion below, and not after thirty seconds.
    Game().Ui.WaitUntil([this] { return Game().Showing<Lobby>() != nullptr || Game().AlertText(); },
                        TimeSpan::FromSeconds(30));
    Await();
    ASSERT_NE(Game().Showing<Lobby>(), nullptr) << Game().AlertText().value_or("no lobby");
}

GameIDType OnlineFixture::HostGameInviting(const std::string& name, const std::vector<PlayerIDType>& invited) {
    GameStartSettings settings = GameStartSettings::CreateFromTemplate(
        BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Default).Template(), true);
    settings.Name = name;
    // The host is invited first, by their own id: host 12 inviting 15 and 16 sends "12", "15",
    // "16". With nobody invited, the host is the only one in the list.
    std::vector<PlayerInvite> invites{{.InviteString = fmt::format("{}", SignIn::CurrentPlayer().ID)}};
    for (const PlayerIDType player : invited) {
        invites.push_back({.InviteString = fmt::format("{}", player)});
    }
    auto created = Ask(Message::CreateGameAsync, SignIn::AuthOpt(), invites, 0, settings);
    // Throws on a refusal before `Value` is read, as only a successful reply is sure to hold one.
    created.ThrowIfError();
    return created.Value->GameID;
}

GameIDType OnlineFixture::HostGameInvitingAddress(const std::string& name, const std::string& address) {
    GameStartSettings settings = GameStartSettings::CreateFromTemplate(
        BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Default).Template(), true);
    settings.Name = name;
    // The address travels in the same `InviteString` that carries an id for a known player.
    const std::vector<PlayerInvite> invites{{.InviteString = fmt::format("{}", SignIn::CurrentPlayer().ID)},
                                            {.InviteString = address}};
    auto created = Ask(Message::CreateGameAsync, SignIn::AuthOpt(), invites, 0, settings);
    created.ThrowIfError();
    return created.Value->GameID;
}

void OnlineFixture::OpenTheLobbyOf(const std::string& game) {
    Game().Ui.WaitUntil([this] { return !Game().Ui.HasTextContaining("Achievement unlocked"); },
                        TimeSpan::FromSeconds(20));
    Click("Multi-player");
    // Refreshes once, so the game must already be on the server when this is called; `ClickMyGame`
    // is the one that keeps refreshing.
    Click(Game().Shown<MainMenuScene>().Owner().RequireInChildren<MultiPlayerTab>().RefreshBtn);
    Game().Ui.WaitUntil([&] { return Game().Ui.HasTextContaining(game); }, TimeSpan::FromSeconds(20));
    Click(game);
    Game().Ui.WaitUntil([this] { return Game().Showing<Lobby>() != nullptr; }, TimeSpan::FromSeconds(20));
    Await();
}

void OnlineFixture::OpenMyFirstMap() {
    Click("AccountBtn");
    Click("Map development");
    Await();
    Click("Open");
    Await();
    ASSERT_NE(Game().Showing<MapFamilyScene>(), nullptr) << Game().SceneName();
}

GameTemplate OnlineFixture::PlayersTemplate(const std::string& name, PlayerIDType owner) {
    GameTemplate played = BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Default).Template();
    played.SinglePlayerLevelData.reset();
    played.AutomaticTerritoryDistribution = true;
    played.RankedGame = false;
    // Storing the template gives it its real id, which `Create` returns, as in
    // `StartClanWarSeason`.
    played.ID = GameTemplate::NonAssignedTemplateID;
    played.TemplateName = name;
    played.TemplateOwner = owner;
    return played;
}

// Looks only at what has been logged so far and doesn't wait for a line still to come.
bool OnlineFixture::ServerLogHolds(std::string_view text) {
    const std::scoped_lock lock(_logLock);
    return std::ranges::any_of(_serverLog, [&](const std::string& line) { return ContainsText(line, text); });
}

void OnlineFixture::SignInWithEmail(const std::string& email, const std::string& password) {
    Click("AccountBtn");
    Click("Sign in");
    Click("Sign in with e-mail");
    Game().Fill(Game().Shown<SignInEmailScene>().EmailBox, email);
    Game().Fill(Game().Shown<SignInEmailScene>().PasswordBox, password);
    Click("Sign in");
    ASSERT_TRUE(SignIn::IsSignedInFull());
}

// The game's screen can show before its data is there, so `IsLoaded` is waited for as well. The
// reference holds until `LeaveTheGame` or the next call of this, which replaces the seat.
LevelPlayer& OnlineFixture::EnterTheGame() {
    Game().Ui.WaitUntil([this] { return Game().Showing<Live>() && Game().Showing<Live>()->IsLoaded(); },
                        TimeSpan::FromSeconds(60));
    Game().Settle();
    _player = std::make_unique<LevelPlayer>(Game());
    return *_player;
}

void OnlineFixture::DeployAndCommit() {
    // Needs `EnterTheGame` first, which makes `_player`.
    LevelPlayer& player = *_player;
    // The first territory in the standing's order that the seat owns. The search's result is used
    // as it is, so the seat must still hold at least one.
    const TerritoryIDType home =
        *std::ranges::find_if(Keys(player.Standing().Territories), [&](TerritoryIDType id) { return player.Ours(id); });
    Click("Deploy");
    player.DeployOn(home, player.Income());
    Click(player.Screen().BuildingTurnCurrentStatus->CommitButton());
    // The question about attacking doesn't have to come up, so it is answered only when it is
    // there.
    if (Game().Ui.Has("Yes, I don't need to attack this turn")) {
        Click("Yes, I don't need to attack this turn");
    }
    Await();
}

void OnlineFixture::ClickMyGame(const std::string& name) {
    Click("Multi-player");
    Game().Ui.WaitUntil(
        [&] {
            // The condition runs again and again, so it presses refresh at each check until the
            // name shows. It uses the device's own click, because the fixture's `Click` would
            // start another wait inside this one.
            if (!Game().Ui.HasTextContaining(name)) {
                Game().Click(Game().Shown<MultiPlayerTab>().RefreshBtn);
            }
            return Game().Ui.HasTextContaining(name);
        },
        TimeSpan::FromSeconds(20));
    Click(name);
}

void OnlineFixture::LeaveTheGame() {
    _player.reset();
}

void OnlineFixture::PickAColourIfAsked() {
    constexpr std::string_view kQuestion = "Please pick your color for this game";
    // Looks once and doesn't wait for the question to appear, so the reply that brings it must
    // have arrived already.
    if (!Game().Ui.HasTextContaining(kQuestion)) {
        return;
    }
    // The first colour on offer is taken: with Lime gone, it is Tan. If none of the five is there,
    // nothing is clicked and the wait below runs until its time is up.
    for (const char* color : {"Lime", "Tan", "Ivory", "Teal", "Yellow"}) {
        if (Game().Ui.Has(color)) {
            Click(color);
            break;
        }
    }
    Game().Ui.WaitUntil([this, kQuestion] { return !Game().Ui.HasTextContaining(kQuestion); },
                        TimeSpan::FromSeconds(20));
}

bool OnlineFixture::AgreeToTheRules(TimeSpan most) {
    bool agreed = false;
    bool picked = false;
    // The rules and the colour question may each come or not, and at a time of their own, so a
    // single condition looks for both at every check and answers what it finds.
    Game().Ui.WaitUntil(
        [&] {
            // Each is answered once; the dialog then fades away.
            if (!agreed && Game().Ui.Has("I agree")) {
                agreed = true;
                Game().Click("I agree");
            }
            if (!picked && Game().Ui.HasTextContaining("Please pick your color for this game")) {
                for (const char* color : {"Lime", "Tan", "Ivory", "Teal", "Yellow"}) {
                    if (Game().Ui.Has(color)) {
                        // Set only once a colour is found, so a question that offers none of these
                        // yet is tried again at the next check. The result tells whether a colour
                        // was picked, not whether joining worked.
                        picked = true;
                        Game().Click(color);
                        break;
                    }
                }
            }
            const Lobby* lobby = Game().Showing<Lobby>();
            // A lobby counts only once its join button is out of use; while it can still be
            // pressed, the player isn't in.
            return Game().Showing<Live>() != nullptr || (lobby && !lobby->JoinBtn->IsInteractable());
        },
        most);
    Await();
    return picked;
}

void OnlineFixture::JoinWithTheCode(const std::string& code) {
    Click("Open games");
    Click("I have a code");
    Game().Fill(Game().Shown<GameInviteCodeScene>().CodeBox, code);
    Click("Join");
    Game().Ui.WaitUntil([this] { return Game().Showing<Lobby>() != nullptr; }, TimeSpan::FromSeconds(20));
    Await();
}

ClanIDType OnlineFixture::ClanOf(PlayerIDType founder, const std::string& name, int pointsInLast30Days) {
    // Membership is kept in two places, the `clan_members` row and the account's `ClanID`. Both
    // are written in the same transaction, so that the server doesn't see one without the other.
    return Server->Core().Db.Write([&](server::Transaction& db) {
        db.Execute("INSERT INTO clans (name, name_key, created_by, created) VALUES (?, ?, ?, 0)",
                   {name, name, std::int64_t{founder.GetValue()}});
        // Read before the next insert, which would replace the last row id with its own.
        const ClanIDType clan(static_cast<int>(db.LastInsertRowID()));
        db.Execute("INSERT INTO clan_members (account, clan, manager, joined) VALUES (?, ?, 1, 0)",
                   {std::int64_t{founder.GetValue()}, std::int64_t{clan.GetValue()}});
        server::Accounts accounts(db);
        server::Account account = accounts.Get(founder);
        account.Player.ClanID = clan;
        account.Player.PointsInLast30Days = pointsInLast30Days;
        accounts.Save(account);
        return clan;
    });
}

void OnlineFixture::ProcessClanWarsAt(DateTime now) {
    // What players are to be told is gathered during the write and called only after it returns,
    // so that it speaks of a state that is already stored.
    std::vector<std::function<void()>> after;
    Server->Core().Db.Write([&](server::Transaction& db) { server::ClanWars(Server->Core(), db, after).Process(now); });
    for (const auto& push : after) {
        push();
    }
}

TournamentScene& OnlineFixture::CreateTheTournament() {
    Click(Game().Shown<CreateTournamentScene>().CreateBtn);
    // The agreement is waited for, not merely answered if present, so the player must be one who
    // hasn't agreed yet.
    Game().Ui.WaitUntil([this] { return Game().Ui.HasTextContaining("I agree"); }, TimeSpan::FromSeconds(20));
    Click("I agree");
    Game().Ui.WaitUntil([this] { return Game().Showing<TournamentScene>() != nullptr || Game().AlertText(); },
                        TimeSpan::FromSeconds(20));
    Await();
    // Throws with the alert's text, as there is no page to return a reference to.
    if (Game().Showing<TournamentScene>() == nullptr) {
        throw std::runtime_error("No tournament was made: " + Game().AlertText().value_or(""));
    }
    return Game().Shown<TournamentScene>();
}

ClanWarScene& OnlineFixture::OpenClanWarSeason() {
    Click("Community");
    Click("Clan wars");
    // `EXPECT_` because the function returns a reference; a wrong scene is reported and the steps
    // go on.
    EXPECT_EQ(Game().SceneName(), "Clan Wars");
    Click("View");
    return Game().Shown<ClanWarScene>();
}

OnlineFixture::ClanWarSeason OnlineFixture::StartClanWarSeason(PlayerIDType templateOwner) {
    ClanWarSeason season;
    std::vector<std::function<void()>> after;
    Server->Core().Db.Write([&](server::Transaction& db) {
        // Starts from an empty list, so if this body is run more than once, only its last run's
        // calls are left.
        after.clear();
        const GameTemplate played = PlayersTemplate("Clan war 1v1", templateOwner);
        // Stored first because the season refers to it by id, and in the same transaction, so a
        // season that fails to start leaves no template behind.
        season.Template = server::Templates(db).Create(played);
        season.War =
            server::ClanWars(Server->Core(), db, after)
                .StartSeason(fmt::format(R"({{"WinsPerTerritory":[1],"MinutesBetweenTimeslots":120,"MapID":{},)"
                                         R"("Rewards":[{{"NumTerritories":1,"Type":"MultiLevelPower","Value":2}}]}})",
                                         played.MapID.GetValue()),
                             {season.Template}, TimeZk::UtcNow(), TimeSpan::FromDays(7));
    });
    // What the opening tells, as the server's own would once it is kept.
    for (const auto& tell : after) {
        tell();
    }
    return season;
}

}  // namespace quorvel::test
