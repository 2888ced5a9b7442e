/*
 * Builds gallery scenes on the real game screen from games that are simulated on the device. Each
 * sample opens a game, waits for the screen to load, then brings about one state by clicks, key
 * presses, hovering or direct calls on the view model. The random seed is set before the game is
 * made, so that its random draws can repeat from run to run. The app is left with the driver,
 * which is why the openers can return a reference to it. Whatever the screen must find when it
 * opens, such as changed settings, played turns or an added unit, is put into the local game or
 * its links first.
 */
#include "client/chat/panel/chat_panel.hpp"
#include "client/live/chat/live_chat.hpp"
#include "client/live/live_screen.hpp"
#include "client/live/map/live_map.hpp"
#include "client/live/mods/live_mods.hpp"
#include "client/map/view/map_camera.hpp"
#include "client/map/view/map_render_root.hpp"
#include "client/ui/utility/screen_metrics.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "shared/ai/bot_factory.hpp"
#include "shared/authority/local/local_host.hpp"
#include "shared/authority/local/server_game_sp.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/model/units/custom_special_unit.hpp"
#include "shared/protocol/players/player.hpp"
#include "shared/viewmodels/live/game_links.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/players/players_summary_vm.hpp"
#include "shared/viewmodels/live/states/history_state.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/singleplayer/spe_vm.hpp"
#include "tests/support/app/test_app.hpp"
#include "tests/support/paths.hpp"
#include "tests/support/protocol/fake_server.hpp"
#include "tools/gallery/sample.hpp"
#include "tools/gallery/samples/live_game.hpp"
#include "tools/sim/core/game_setup.hpp"
#include "tools/sim/core/mod_folders.hpp"
#include "tools/sim/core/options.hpp"
#include "tools/sim/core/simulator.hpp"

// A game in progress with its chat drawer, and a game with a mod whose menu is open.
namespace quorvel::gallery {
namespace {

using test::Driver;
using test::TestApp;

// Without an argument the game has no mods. Otherwise the entries are folder paths, which the
// callers pass to LoadModFolders before they come here.
std::shared_ptr<ServerGameSP> StartGame(std::vector<std::string> mods = {}) {
    sim::Options options;
    options.Template = BuiltInTemplate::Default;
    options.Mods = std::move(mods);
    return std::make_shared<ServerGameSP>(sim::StartGame(options));
}

void Wait(Driver& ui, TestApp& game) {
    // The order of the two tests matters: && stops at the first false, so the screen isn't asked
    // for while something other than Live is showing. Loading may take up to 30 seconds.
    ui.WaitUntil([&game] { return game.Showing<Live>() && Screen(game).IsLoaded(); }, TimeSpan::FromSeconds(30));
    game.Settle();
    // The first turn flies to the player's territories.
    game.Advance(3000);
}

/// The game's turns are played on this device, but it shows itself as one played with others, so that it has its
/// chat; what the chat sends goes nowhere.
TestApp& OpenGameWithChat(Driver& ui) {
    ui.Keep<ScopedRandomSeed>(1);
    auto& game = ui.Keep<TestApp>(ui);
    ui.Keep<test::FakeServer>();
    const auto local = StartGame();
    bool loaded = false;
    auto links = GameLinks::Create(local->Game.ID, local, [&loaded](auto) { loaded = true; });
    // The callback writes to a local variable through a reference, so it has to run before this
    // function ends. The wait also makes sure that the links are ready before their players and
    // settings are read.
    ui.WaitUntil([&loaded] { return loaded; });
    const PlayerIDType human = links->Us()->ID();
    // The settings are copied before they are changed, so the object that the links held first
    // keeps its values. The copy has to be in place before Live is pushed, as the screen is opened
    // on these links.
    auto settings = std::make_shared<GameSettings>(*links->Settings);
    settings->SinglePlayer = false;
    settings->Name = "Friday night on the Plains";
    links->Settings = settings;
    // Signs in under the ID of the local game's own seat, so that the account and the seat are the
    // same player.
    SignIn::DoSignIn(Player::Create(human, std::nullopt, "Ada"), EncodedAuth("ada@example.com", "pw"));
    game.Push<Live>(LiveOptions{.Links = links});
    Wait(ui, game);
    return game;
}

// Hands three messages straight to the view model, so the Live screen must already be there. The
// other speaker is the first player who isn't us; with nobody else in the game, all three messages
// come from us.
void AddConversation(Live& live) {
    const GameLinks& links = live.VM()->Links;
    std::vector<PlayerIDType> others;
    for (const PlayerIDType id : Keys(links.GameDetails().Players)) {
        if (!links.IsUs(id)) {
            others.push_back(id);
        }
    }
    const PlayerIDType us = links.RequireUs().ID();
    const PlayerIDType them = others.empty() ? us : others.front();
    const auto said = [](std::int64_t id, PlayerIDType from, std::string text) {
        // The ID also sets the time, three minutes apart: 1, 2 and 3 become 20:03, 20:06 and 20:09
        // UTC, so the order by ID and the order by time agree.
        return GameMessage{.Date = DateTime::Utc({2026, 3, 14, 20, 0}) + TimeSpan::FromMinutes(3.0 * id),
                           .FromPlayerID = from,
                           .ID = id,
                           .Message = std::move(text),
                           .TurnNumber = 0};
    };
    live.VM()->GotNewChat(std::vector<GameMessage>{said(1, them, "Good luck, have fun!"),
                                                   said(2, us, "You too. No alliances before turn ten?"),
                                                   said(3, them, "Agreed. See you on the plains.")},
                          false);
}

const Sample kChatDrawerClosed("live/chat-drawer-closed", [](Driver& ui) {
    TestApp& game = OpenGameWithChat(ui);
    AddConversation(Screen(game));
    game.Settle();
});

const Sample kChatDrawerOpen("live/chat-drawer-open", [](Driver& ui) {
    TestApp& game = OpenGameWithChat(ui);
    AddConversation(Screen(game));
    game.Click("CollapseButton");
    game.Advance(500);
});

const Sample kChatDrawerPrivate("live/chat-drawer-private", [](Driver& ui) {
    TestApp& game = OpenGameWithChat(ui);
    Live& live = Screen(game);
    LiveVM& vm = *live.VM();
    const PlayerIDType us = vm.Links.RequireUs().ID();
    PlayerIDType them = us;
    // The loop doesn't stop at the first match, so among several other players the last one is
    // taken.
    for (const PlayerIDType id : Keys(vm.Links.GameDetails().Players)) {
        if (!vm.Links.IsUs(id)) {
            them = id;
        }
    }
    // Turns the seat into a person's: it gets a player and a display name and loses its AI ID. The
    // name is refreshed in the players' summary after that, so that the new one is picked up.
    GamePlayer& other = vm.Links.GameDetails().Players.at(them);
    other.Player = GamePlayerPlayer{.PlayerID = them, .DisplayName = "Brannoc"};
    other.PlayerID = them;
    other.AIPlayerID.reset();
    PlayersSummaryVM::Of(vm)->FindPlayer(them).RefreshName();
    const auto whispered = [&](std::int64_t id, PlayerIDType from, std::string text) {
        // The receiver is whichever of the two didn't write: message 4 goes from them to us,
        // message 5 from us to them. Naming a receiver is what sets these apart from the messages
        // of AddConversation.
        return GameMessage{.Date = DateTime::Utc({2026, 3, 14, 20, 0}) + TimeSpan::FromMinutes(2.0 * id),
                           .FromPlayerID = from,
                           .ID = id,
                           .Message = std::move(text),
                           .ToPlayerID = from == us ? them : us,
                           .TurnNumber = 0};
    };
    vm.GotNewChat(std::vector<GameMessage>{whispered(4, them, "Truce on the east while we both take the south?"),
                                           whispered(5, us, "Deal, until turn eight.")},
                  false);
    live.ChatDrawer->OpenPrivateChat(them);
    game.Advance(500);
});

const Sample kClockHover("live/clock-hover", [](Driver& ui) {
    TestApp& game = OpenGameWithChat(ui);
    // On a phone there is nothing to hover, and a tap opens the same as a window.
    if (Utility::IsPhone()) {
        game.Click(Screen(game).ClockLabel);
    } else {
        ui.Hover(Screen(game).ClockLabel);
    }
    game.Settle();
});

/// A game that the bots played to its end, opened in its history.
TestApp& OpenHistoryOfFinishedGame(Driver& ui) {
    ui.Keep<ScopedRandomSeed>(1);
    auto& game = ui.Keep<TestApp>(ui);
    const auto local = StartGame();
    const BotMaker bot = BotFactory::MakerOf(Bot::Prod2_0);
    // Bots play both sides, and the game is played before the screen is launched, so Live opens on
    // a game that already has its turns behind it.
    sim::PlayGame(*local, {bot, bot}, 300);
    SPEVM::Installed().LaunchGame(game.Stack(), local);
    Wait(ui, game);
    // Closes a window if one with such a button is up, so that the key press below is meant for
    // the game's screen.
    if (ui.Has("Close")) {
        game.Click("Close");
    }
    game.Press(engine::KeyCode::G);
    // The samples go on to press keys that move through the history, so the screen must have
    // reached that state before this function returns.
    ui.WaitUntil([&game] { return Screen(game).VM()->IsIn(LiveStateKind::History); });
    game.Settle();
    // The whole map, as the player would zoom out to look over the game.
    Screen(game).Map().RenderRootOpt()->MapCamera().ZoomToFit();
    game.Advance(500);
    return game;
}

/// A few turns into the history, seen through the second side's fog.
const Sample kHistoryPerspective("live/history-perspective", [](Driver& ui) {
    TestApp& game = OpenHistoryOfFinishedGame(ui);
    for (int turn = 0; turn < 6; ++turn) {
        game.Press(engine::KeyCode::RightArrow);
    }
    game.Press(engine::KeyCode::Alpha2);
    game.Settle();
});

/// A territory described by the map's inspector while the player looks through the history.
const Sample kHistoryInspector("live/history-inspector", [](Driver& ui) {
    TestApp& game = OpenHistoryOfFinishedGame(ui);
    game.Press(engine::KeyCode::End);
    // The territory nearest the middle of the screen, so that its description has room beside it.
    LiveVM& vm = *Screen(game).VM();
    const engine::Rect area = Screen(game).MapArea->RectTransform().ScreenRect();
    const engine::Vector2 middle{area.X + area.Width / 2, area.Y + area.Height / 2};
    std::optional<TerritoryIDType> nearest;
    // Starts far above any distance on a screen, so the first territory with a point is taken. A
    // later one must be strictly nearer to replace it: of distances 40, 25 and 25 the second is
    // kept. For an area at (100, 50) of 800 by 600, the middle is (500, 350).
    float best = 1e9f;
    for (const TerritoryIDType id : Keys(vm.Links.Map->Territories)) {
        if (const auto point = Screen(game).Map().ScreenPointOf(id)) {
            const float distance = glm::length(*point - middle);
            if (distance < best) {
                best = distance;
                nearest = id;
            }
        }
    }
    // If no territory had a point on the screen, value() throws, and the sample stops here instead
    // of selecting nothing.
    vm.SelectTerritory(nearest.value());
    game.Settle();
    game.Advance(500);
});

/// A game with the development mod of the tests' assets, read from its folder.
TestApp& OpenModdedGame(Driver& ui) {
    ui.Keep<ScopedRandomSeed>(1);
    auto& game = ui.Keep<TestApp>(ui);
    const std::string folder = (test::SourceDir() / "tests/assets/mods/signal_fires").string();
    // The same folder string goes to the loader and into the game's options, and loading comes
    // first so that the mod is there when the game starts.
    sim::LoadModFolders(std::vector<std::string>{folder});
    SPEVM::Installed().LaunchGame(game.Stack(), StartGame({folder}));
    Wait(ui, game);
    return game;
}

const Sample kModMenu("live/mod-menu", [](Driver& ui) {
    TestApp& game = OpenModdedGame(ui);
    game.Click(Screen(game).MenuBtn);
});

const Sample kModDialog("live/mod-dialog", [](Driver& ui) {
    TestApp& game = OpenModdedGame(ui);
    game.Click(Screen(game).MenuBtn);
    game.Click("Mod: signal_fires");
    game.Click("Light a fire");
    // The counter's text is the sign that the click has been handled, so the picture isn't taken
    // of the dialog as it was before.
    ui.WaitUntil([&ui] { return ui.HasTextContaining("Fires lit: 1"); });
    game.Settle();
});

/// The attack dialog with a beacon, a unit of the mod drawn from the mod's own picture.
const Sample kAttackWithModUnit("live/attack-with-mod-unit", [](Driver& ui) {
    ui.Keep<ScopedRandomSeed>(1);
    auto& game = ui.Keep<TestApp>(ui);
    const std::string folder = (test::SourceDir() / "tests/assets/mods/signal_fires").string();
    sim::LoadModFolders(std::vector<std::string>{folder});
    // The game is made here and not through OpenModdedGame, because the beacon has to be in the
    // standing before LaunchGame opens the screen on it.
    const auto local = StartGame({folder});
    const auto human =
        std::ranges::find_if(local->Game.Players, [](const auto& seat) { return !seat.second.IsAI(); })->first;
    std::optional<TerritoryIDType> beside;
    for (const TerritoryIDType id : Keys(local->LatestTurnStanding->Territories)) {
        TerritoryStanding& territory = local->LatestTurnStanding->Territories.at(id);
        if (territory.OwnerPlayerID == human) {
            auto beacon = CustomSpecialUnit::Create(human);
            CustomUnitProperties properties;
            properties.Name = "Beacon";
            // Ties the unit to its mod. The 0 is the folder's place in the list loaded above,
            // which has a single entry.
            properties.ModID = sim::ModIDOfFolder(0);
            properties.ImageFilename = "beacon.png";
            beacon->SetProperties(properties);
            territory.AddSpecialUnit(beacon);
            // Remembers where the beacon stands and stops, so there is one beacon and the clicks
            // below can start from its territory.
            beside = id;
            break;
        }
    }
    SPEVM::Installed().LaunchGame(game.Stack(), local);
    Wait(ui, game);
    game.Click("Attack/Transfer");
    ClickOn(game, beside.value());
    // The first click chose the beacon's territory; this one chooses its first neighbour on the
    // map, so the pair is connected wherever the beacon was put.
    ClickOn(game, Keys(local->Map().Territories.at(*beside).ConnectedTo).front());
    game.Advance(1000);
});

}  // namespace
}  // namespace quorvel::gallery
