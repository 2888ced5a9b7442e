#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/time/date_time.hpp"
#include "shared/protocol/messaging/reply.hpp"
#include "tests/support/app/screenshots.hpp"
#include "tests/support/app/test_app.hpp"
#include "tests/support/paths.hpp"

namespace quorvel {
class ClanWarScene;
class GameTemplate;
class TournamentScene;
}  // namespace quorvel

namespace quorvel::engine {
class Button;
class Object;
}  // namespace quorvel::engine

namespace quorvel::server {
class GameServer;
struct MailRelayOptions;
struct ServerOptions;
}  // namespace quorvel::server

namespace quorvel::test {
class LevelPlayer;
class Target;

/// A game server of its own on a free port of the loopback and an empty folder, and the whole game pointed at it
/// on devices of their own. Replies come on real time, so a step waits for them with `Await`.
class OnlineFixture : public testing::Test {
protected:
    /// `adjust` changes the server's options before it starts, beyond the quick password hashes and two workers.
    explicit OnlineFixture(const std::function<void(server::ServerOptions&)>& adjust = {});
    /// Devices pointed at a server that runs elsewhere, such as a program of its own; `PointAt` names its port.
    struct ServerElsewhere {};
    explicit OnlineFixture(ServerElsewhere);
    ~OnlineFixture() override;

    /// The server of its own, for a fixture made with `ServerElsewhere` that decides later whether it hosts one.
    void StartServer(const std::function<void(server::ServerOptions&)>& adjust = {});
    /// The server of its own, which sends its mail through that relay and names as its site its own port, so that
    /// the links of its mail lead back to it, as an operator names the address where players reach the server;
    /// devices started from now on are set up as for a server that sends mail.
    void StartServerMailingThrough(const server::MailRelayOptions& relay);

    /// Where the game finds this server.
    DeploymentSettings Online() const;
    /// Devices started from now on find the server on this port of the loopback.
    void PointAt(int port) { _port = port; }
    /// A new device: the whole game on a data folder of its own. The one before it quits.
    TestApp& Start(Options options = {});
    TestApp& Game() { return *App; }

    /// Lets the server answer, and the screens settle.
    void Await();
    void Click(const Target& target);
    /// Escape, once.
    void Back();
    void BackToMenu();
    /// Signs up from the account menu with the sign-up form, as a new player would.
    void SignUp(const std::string& name, const std::string& email, const std::string& password);
    /// Looks at what is on screen at each of `LookSizes`: no layout fault at any, and with QUORVEL_SCREENSHOTS naming
    /// a folder, a picture of each saved there. What a resize closes, such as a menu, `open` opens again.
    void Look(const std::string& name, const std::function<void()>& open = {});
    /// Signs in from the account menu with an e-mail address and a password, as a returning player would.
    void SignInWithEmail(const std::string& email, const std::string& password);
    /// Waits up to a minute for the game that the device opens, then plays its seat there.
    LevelPlayer& EnterTheGame();
    /// Deploys the whole income on one of the seat's territories and commits the turn without attacking.
    void DeployAndCommit();
    /// From the multi-player tab, the game of that name among the player's own, clicked once the list shows it:
    /// a game made elsewhere a moment ago is there after a refresh or two, as a player would press it.
    void ClickMyGame(const std::string& name);
    /// Lets go of the seat, before its device quits.
    void LeaveTheGame();
    /// Players join in a colour of chance: one whose colour another has already taken picks another.
    void PickAColourIfAsked();
    /// Waits, up to `most`, until the player who made or joined a game is in it: in its lobby with nothing left to
    /// join, or in the game once it has started. A player's first game begins with the rules of conduct, which they
    /// agree to, and one whose colour is taken picks another: true when they picked one.
    bool AgreeToTheRules(TimeSpan most = TimeSpan::FromSeconds(60));
    /// From the multi-player tab, the lobby of the game that the invite code names, which joins the player as it
    /// opens: a player whose colours are taken there is asked for one, as `AgreeToTheRules` answers.
    void JoinWithTheCode(const std::string& code);

    /// A clan of one, made on the server for a player whose founding of it is not the point. The clans are listed
    /// by their members' points of the last 30 days, which the founder is given.
    ClanIDType ClanOf(PlayerIDType founder, const std::string& name, int pointsInLast30Days = 0);
    /// Brings the clan wars' seasons to that moment, as the server's own timer would when it comes.
    void ProcessClanWarsAt(DateTime now);
    struct ClanWarSeason {
        int War = 0;
        TemplateIDType Template;
    };
    /// Makes the tournament that the wizard's last step shows, agreeing to the rules as a player's first tournament
    /// asks, and returns its page.
    TournamentScene& CreateTheTournament();
    /// From the main menu's community tab to the page of the season of the clan wars that runs now.
    ClanWarScene& OpenClanWarSeason();
    /// A week's season of one-on-one clan wars from now, on a template that the player saved, with a timeslot every
    /// two hours; each win earns a territory, and the first territory an Idle power.
    ClanWarSeason StartClanWarSeason(PlayerIDType templateOwner);

    /// From the multi-player tab, a game of players who join by its code, made with the create form as it stands
    /// but for the name, when one is given: its lobby shows once this returns.
    void CreateAGameByCode(const std::optional<std::string>& name = std::nullopt);

    /// A game of the built-in default rules that the signed-in player hosts and invites the players to, made on the
    /// wire from the device as the create form would make it.
    GameIDType HostGameInviting(const std::string& name, const std::vector<PlayerIDType>& invited);
    /// The same, inviting an address that nobody has signed up with.
    GameIDType HostGameInvitingAddress(const std::string& name, const std::string& address);
    /// From the main menu, the lobby of the game of that name, made elsewhere, which the multi-player tab learns of
    /// when it is refreshed. The toast of an achievement that the game earned is let go by first.
    void OpenTheLobbyOf(const std::string& game);
    /// From the account menu, the page of the first of the signed-in designer's maps.
    void OpenMyFirstMap();

    /// The built-in default rules as a template that a player saved, for a game between people online: no level's
    /// data, the territories dealt out, unranked.
    static GameTemplate PlayersTemplate(const std::string& name, PlayerIDType owner);

    /// Sends the request through the game's own transport, from the device, and waits for its reply.
    template <class Declaration, class... Args>
    auto Ask(const Declaration& request, const Args&... args) {
        std::optional<Reply<typename Declaration::ResultType>> reply;
        request(args..., [&reply](Reply<typename Declaration::ResultType> answer) { reply = std::move(answer); });
        Game().Ui.WaitUntil([&reply] { return reply.has_value(); }, TimeSpan::FromSeconds(20));
        return std::move(*reply);
    }
    /// From a map's versions, a map admin looks at the version that waits for review in the designer, in 2d and as
    /// its designer drew it, and comes back to the versions: `look` is shown the designer.
    void LookAtTheVersionInReview(const std::function<void()>& look);
    /// The popup that says this, which the player closes.
    void Dismiss(std::string_view popup);
    /// Says yes to the question that is showing, which must hold the text.
    void Confirm(std::string_view question);
    /// The button of the row of a list that shows that name.
    static engine::Button& ButtonBeside(engine::Object& list, std::string_view name);
    /// The file that the next file dialog picks, written with the contents into a folder of the test's own.
    void PickFile(const std::string& name, const std::string& contents);

    /// Whether a line that the server logged holds the text.
    bool ServerLogHolds(std::string_view text);

    /// The screen that devices start on.
    engine::ScreenInfo Screen = kDesktopScreen;
    /// The sizes that `Look` looks at: the desktop's and the phone's, and for a fixture that asks, both at 2x too.
    std::span<const LookSize> LookSizes = kBothSizes;
    /// The moment at which devices started from now on find their clocks, and so the server in this process too,
    /// when it is not the clock's usual start.
    std::optional<DateTime> WallClock;
    /// Whether devices started from now on are set up as for a server that sends mail, as its operator sets them
    /// beside the relay that the server names.
    bool ServerSendsMail = false;

    TempDir ServerData;
    /// Where `PickFile` writes.
    TempDir PickedFiles;
    std::unique_ptr<server::GameServer> Server;
    std::optional<TestApp> App;

private:
    std::unique_ptr<LevelPlayer> _player;
    int _port = 0;
    std::mutex _logLock;
    std::vector<std::string> _serverLog;
};

}  // namespace quorvel::test
