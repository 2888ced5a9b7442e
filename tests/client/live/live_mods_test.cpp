/*
 * Drives the live game screen with mods loaded and checks which Lua hooks run, what scripts may do
 * and how their dialogs open and close. One fixture swaps the script host for a recorder, so that
 * only the choice and timing of hooks is tested. The other loads a real mod folder, starts a game
 * on this device and sends extra Lua through RunInMod into the same script that the mod's own
 * hooks use. Tests call Open first, then act, then let the app move on with Settle, Advance or
 * WaitUntil before they look. Constructors install handlers that capture the fixture, and
 * destructors take them out again.
 */
#include "client/live/mods/live_mods.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/live/chat/live_chat.hpp"
#include "client/live/dialogs/attack_transfer_dialog.hpp"
#include "client/live/dialogs/deployment_slider.hpp"
#include "client/live/dialogs/order_entry.hpp"
#include "client/live/live_screen.hpp"
#include "client/live/map/live_map.hpp"
#include "client/live/mods/client_mod_host.hpp"
#include "client/live/mods/live_mod_dialog.hpp"
#include "client/map/view/army_number_atlas.hpp"
#include "client/map/view/dynamic_textures.hpp"
#include "client/screens/mods/mod_cache.hpp"
#include "client/screens/mods/mod_error_dialog.hpp"
#include "client/screens/settings_view/full_settings.hpp"
#include "client/screens/settings_view/settings_panel.hpp"
#include "client/ui/mods/lua_script_host.hpp"
#include "engine/canvas/canvas_passes.hpp"
#include "engine/canvas/graphic.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/input_field.hpp"
#include "engine/layout/layout_element.hpp"
#include "shared/authority/local/local_host.hpp"
#include "shared/authority/local/server_game_sp.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/mods/mod.hpp"
#include "shared/model/mods/mod_table.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/model/units/custom_special_unit.hpp"
#include "shared/mods/host/lua_conversion.hpp"
#include "shared/mods/host/lua_script.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/live/game_links.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/selected_info_vm.hpp"
#include "shared/viewmodels/live/states/building_turn_state.hpp"
#include "shared/viewmodels/map/map_objects.hpp"
#include "shared/viewmodels/map/map_render_vm.hpp"
#include "shared/viewmodels/singleplayer/spe_manager.hpp"
#include "shared/viewmodels/singleplayer/spe_vm.hpp"
#include "tests/support/app/level_player.hpp"
#include "tests/support/app/screenshots.hpp"
#include "tests/support/app/test_app.hpp"
#include "tools/sim/core/game_setup.hpp"
#include "tools/sim/core/mod_folders.hpp"
#include "tools/sim/core/options.hpp"

namespace quorvel {
namespace {

// Stands in for the Lua host: a hook is only noted, as the mod's name and the hook in the order of
// the calls, and no script runs. The list belongs to the fixture and is merely pointed at.
struct Scripts final : ClientModScripts {
    std::vector<std::pair<std::string, ModHook>>* Ran;
    explicit Scripts(std::vector<std::pair<std::string, ModHook>>& ran) : Ran(&ran) {}
    void RunHook(const Mod& mod, ModHook hook, engine::Object*) override { Ran->emplace_back(mod.Name, hook); }
};

struct LiveModHooks : testing::Test, test::TestApp {
    std::vector<std::pair<std::string, ModHook>> Ran;

    LiveModHooks() {
        // Installed in the constructor so that it is in place before Open starts a level. Each
        // host that it makes writes to the same list.
        InstalledClientModScripts() = [this](Live&) { return std::make_unique<Scripts>(Ran); };
    }
    // The factory captures this fixture, so leaving it installed would let a later screen write
    // into a destroyed list.
    ~LiveModHooks() override { InstalledClientModScripts() = {}; }

    Live& Open() {
        SPEManager::StartLevel(Stack(), BuiltInTemplate::First);
        // There is no screen to ask until the level has brought it up, so the check for null must
        // come before IsLoaded.
        Ui.WaitUntil([this] { return Showing<Live>() && Showing<Live>()->IsLoaded(); });
        Settle();
        return *Showing<Live>();
    }

    static Mod WithFiles(std::string name, std::vector<std::string> files) {
        Mod mod;
        // The ID is the length of the name, so mods used together need names of different lengths:
        // "Signals" gets 7 and "Beacons!" gets 8. With equal lengths the second emplace into the
        // game's mods would be dropped without a word.
        mod.ID = ModIDType(static_cast<int>(name.size()));
        mod.Name = std::move(name);
        ModCodeFiles code;
        for (std::string& file : files) {
            // The code stays empty because the recorder never runs it; the file names alone tell
            // which hooks a mod has.
            code.emplace(std::move(file), std::string());
        }
        mod.SetCodeFiles(std::move(code));
        return mod;
    }
};

TEST_F(LiveModHooks, AGameWithoutModsRunsNoScript) {
    Live& live = Open();
    live.FireModRefreshEvent();
    EXPECT_TRUE(Ran.empty());
    // The factory is installed, so null means that no host is kept for a game without mods. The
    // other tests of this fixture add their mods after Open and still see hooks run, so the host
    // is made at a later refresh.
    EXPECT_EQ(live.ModScripts(), nullptr);
}

TEST_F(LiveModHooks, OnlyModsWithTheHookRefreshAndAWaitPostponesOnce) {
    Live& live = Open();
    const Mod refreshing = WithFiles("Refreshing", {"Client_GameRefresh.lua"});
    const Mod quiet = WithFiles("Quiet!", {"Server_TurnAdvance_End.lua"});
    // The level itself has no mods, so they are put straight into the game's links, under the same
    // ID that the mod carries.
    live.VM()->Links.Mods.emplace(refreshing.ID, refreshing);
    live.VM()->Links.Mods.emplace(quiet.ID, quiet);

    live.FireModRefreshEvent();
    // ElementsAre is exact: one run for the mod with the refresh file and none for the one that
    // has only a server hook.
    EXPECT_THAT(Ran, testing::ElementsAre(testing::Pair("Refreshing", ModHook::Client_GameRefresh)));

    // While the wait dialog is up a refresh is put off. Both calls below leave the count at 1, and
    // once the dialog is gone they end in a single run, giving 2 and not 3.
    WaitDialogVM::Start(Stack(), "Busy", {.MessageForLog = "test"});
    live.FireModRefreshEvent();
    live.FireModRefreshEvent();
    EXPECT_EQ(Ran.size(), 1u);
    WaitDialogVM::Stop(Stack(), "test");
    Advance(2000);
    EXPECT_EQ(Ran.size(), 2u);
}

TEST_F(LiveModHooks, TheMenuListsTheEntryOfTheModAddedLastAtItsTop) {
    Live& live = Open();
    for (const char* name : {"Signals", "Beacons!"}) {
        const Mod mod = WithFiles(name, {"Client_PresentMenuUI.lua"});
        live.VM()->Links.Mods.emplace(mod.ID, mod);
    }
    live.FireModRefreshEvent();
    Settle();
    Click(live.MenuBtn);
    const engine::Rect signals = Ui.Find("Mod: Signals").RectTransform().ScreenRect();
    const engine::Rect beacons = Ui.Find("Mod: Beacons!").RectTransform().ScreenRect();
    // Screen Y grows upwards here, so the greater value stands higher: "Beacons!", added last, is
    // above "Signals", and both are above the game's own entry.
    EXPECT_GT(beacons.Y, signals.Y);
    EXPECT_GT(signals.Y, Ui.Find("Analyze attack").RectTransform().ScreenRect().Y);
}

/// A game on this device with the development mod "signal_fires" of the tests' assets, read from its folder as the
/// simulator reads a mod, and played through the screen.
struct AModdedGame : testing::Test, test::TestApp {
    // Keeps the random numbers the same from run to run for as long as the fixture lives, so that
    // tests which depend on how the game was dealt out repeat.
    const ScopedRandomSeed Seed{1};
    // What the mod prints, in order, filled by the log handler. Its size also serves as a measure
    // of whether the refresh hook has run again.
    std::vector<std::string> Printed;
    std::string Folder = (test::SourceDir() / "tests/assets/mods/signal_fires").string();
    // The 0 is the place of Folder in the lists given to LoadModFolders and to the game's options,
    // so Folder must stay the first entry in both.
    ModIDType ModID = sim::ModIDOfFolder(0);

    AModdedGame() {
        // The count of custom messages is kept outside any one screen, so messages of an earlier
        // test could otherwise use up part of this one's allowance.
        LiveMods::ResetCustomMessageWindow();
        LocalHost::Current().ModLogHandlerOpt = [this](ModIDType, const std::string& line) { Printed.push_back(line); };
        sim::LoadModFolders(std::vector<std::string>{Folder});
    }
    // The mod and the handler live in the local host and not in the fixture. The handler captures
    // this object and must not be called after it is gone.
    ~AModdedGame() override {
        LocalHost::Current().ModCache.erase(ModID);
        LocalHost::Current().ModLogHandlerOpt = nullptr;
    }

    /// `prepare` changes the game on this device before it opens.
    Live& Open(const std::function<void(ServerGameSP&)>& prepare = {}) {
        sim::Options options;
        options.Template = BuiltInTemplate::Default;
        options.Mods = {Folder};
        auto game = std::make_shared<ServerGameSP>(sim::StartGame(options));
        // The default is an empty function, which would throw if called. A change has to be made
        // here, before LaunchGame, for the screen to open on it.
        if (prepare) {
            prepare(*game);
        }
        // The mod is in the cache already, as a mod in development is: nothing is downloaded.
        SPEVM::Installed().LaunchGame(Stack(), game);
        Ui.WaitUntil([this] { return Showing<Live>() && Showing<Live>()->IsLoaded(); }, TimeSpan::FromSeconds(30));
        Settle();
        // The level opens with a balloon, which holds the game back until the player goes on.
        if (Showing<Live>()->VM()->BalloonsActive()) {
            // The button is waited for because the balloon can be active before its button can be
            // clicked. The second wait makes sure that the game is no longer held back.
            Ui.WaitUntil([this] { return Ui.Has("Play"); });
            Click("Play");
            Ui.WaitUntil([this] { return !Showing<Live>()->VM()->BalloonsActive(); });
        }
        // Leaves time for what follows the opening: tests expect the mod's first refresh to have
        // printed by the time Open returns.
        Advance(1000);
        return *Showing<Live>();
    }

    // Needs an open game that plays with mods, since the result of the cast is used unchecked and
    // ModScripts is null in a game without them.
    LiveMods& Mods(Live& live) const { return *dynamic_cast<LiveMods*>(live.ModScripts()); }

    /// Runs a line of Lua in the mod's script with the game table as `game`.
    void RunInMod(Live& live, const std::string& code) {
        // The code becomes the body of a Lua function that takes the game table, so callbacks
        // written in it can go on using `game` after the call has returned. Names assigned without
        // `local` become globals of the mod's script, which is how tests read results back with
        // GetGlobal. Errors leave as exceptions.
        mods::LuaScript& lua = Mods(live).GetScript(ModID)->Lua();
        const GameLinks& links = live.VM()->Links;
        LiveMods::RegisterMod(links.Mods.at(ModID), lua, &links.Settings->Mods.at(ModID), &links);
        // Every call defines Probe anew under a fresh chunk name, probe1.lua, then probe2.lua and
        // so on.
        lua.LoadScript("function Probe(game) " + code + " end", fmt::format("probe{}.lua", ++_probes));
        lua.CallFunctionIfExists("Probe", [&] {
            return std::vector<mods::LuaValue>{LiveMods::GameMetatable(live.Stack(), Mods(live).GetScript(ModID), live,
                                                                       live.VM()->Links.Mods.at(ModID))};
        });
    }

    // An empty result means that the code loaded and ran to its end, so a failed Lua assert shows
    // up as text. Only the call itself is covered: an error raised later, in a callback, is not
    // returned here.
    std::string ErrorOf(Live& live, const std::string& code) {
        try {
            RunInMod(live, code);
        } catch (const std::exception& error) {
            return error.what();
        }
        return "";
    }

private:
    // Number of the last probe, raised before use, so that the first chunk is number 1.
    int _probes = 0;
};

TEST_F(AModdedGame, RunsItsRefreshHookAndItsMenuReachesTheServerSide) {
    Live& live = Open();
    EXPECT_THAT(Printed, testing::Contains(testing::StartsWith("Refresh 1 at turn ")));

    Click(live.MenuBtn);
    Click("Mod: signal_fires");
    auto* dialog = Showing<LiveModDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(Ui.HasTextContaining("Fires lit: 0"));
    // The script asked for a width of 360.
    EXPECT_EQ(dialog->Owner().Require<engine::LayoutElement>().Width().Preferred, 360);

    // A real click runs the script's handler, which asks the mod's server hook on this device.
    Click("Light a fire");
    // The count comes back from the server hook some time after the click, so each click is
    // followed by a wait for its own number before the next is made.
    Ui.WaitUntil([this] { return Ui.HasTextContaining("Fires lit: 1"); });
    Click("Light a fire");
    Ui.WaitUntil([this] { return Ui.HasTextContaining("Fires lit: 2"); });
    Click("Mark my lands");
    EXPECT_TRUE(Ui.HasTextContaining("Marked "));
    test::LookAtEachSize(*this, test::kBothSizes, "The mod's menu dialog", "live-mod-menu",
                         {.Rest = [this] { Settle(); }});

    // The entry opens the menu afresh, closing the one it opened before; the stored data is read again.
    Click(live.MenuBtn);
    Click("Mod: signal_fires");
    // One and not two: the dialog opened by the first click on the entry has been closed and also
    // taken off the mod's list.
    EXPECT_EQ(Mods(live).OpenDialogs(ModID).size(), 1u);
    EXPECT_TRUE(Ui.HasTextContaining("Fires lit: 2"));
    Click("Done");
    EXPECT_TRUE(Mods(live).OpenDialogs(ModID).empty());
    EXPECT_EQ(Showing<LiveModDialog>(), nullptr);
}

TEST_F(AModdedGame, ChecksWhatScriptsHandBackAndKeepsTheirTables) {
    Live& live = Open();
    // The last turn that GetStanding accepts. It is asked for successfully further down, while one
    // more than it is refused here, which pins the upper bound.
    const int turns = live.VM()->Links.GameDetails().NumberOfTurns;
    EXPECT_THAT(ErrorOf(live, "game.GetStanding(-1, 0, function() end)"), testing::HasSubstr("out of range"));
    EXPECT_THAT(ErrorOf(live, fmt::format("game.GetStanding({}, 0, function() end)", turns + 1)),
                testing::HasSubstr("out of range"));
    EXPECT_THAT(ErrorOf(live, "game.GetTurn(0, function() end)"), testing::HasSubstr("out of range"));
    // The turn is a valid one, so that the negative second argument is the only thing left to
    // complain about.
    EXPECT_THAT(ErrorOf(live, fmt::format("game.GetStanding({}, -2, function() end)", turns)),
                testing::HasSubstr("cannot be negative"));
    EXPECT_THAT(ErrorOf(live, "game.HighlightTerritories({ 123456789 })"),
                testing::HasSubstr("Territory 123456789 is not on the map"));
    // A plain Lua table would give nil for an unknown key; the game table raises an error that
    // names the key, so that a misspelling in a mod is noticed.
    EXPECT_THAT(ErrorOf(live, "local x = game.Nothing"), testing::HasSubstr("Key Nothing does not exist on game"));
    EXPECT_THAT(ErrorOf(live, "game.Map = 1"), testing::HasSubstr("Cannot set key Map"));
    EXPECT_THAT(ErrorOf(live, "game.CreateDialog(5)"), testing::HasSubstr("CreateDialog must be passed a function"));
    // Putting a new table in place of the settings is refused, though fields inside the existing
    // table can be changed, as the asserts further down show.
    EXPECT_THAT(ErrorOf(live, "Mod.Settings = {}"),
                testing::HasSubstr("The object \"Mod\" is not writable on clients"));
    EXPECT_THAT(ErrorOf(live, "local x = Mod.Secret"), testing::HasSubstr("Secret does not exist on Mod"));

    // The settings are one table that the script may change; the public data is read afresh each time.
    EXPECT_EQ(ErrorOf(live,
                      "Mod.Settings.Seen = 7 assert(Mod.Settings.Seen == 7) "
                      "local a = Mod.PublicGameData a.X = 1 assert(Mod.PublicGameData.X == nil)"),
              "");
    // A standing that is in range arrives through the callback, once the history is loaded.
    RunInMod(live, fmt::format("game.GetStanding({}, 0, function(s) Got = s.Territories ~= nil end)", turns));
    // The callback runs after RunInMod has returned, so `Got` has no value until the app has been
    // moved on.
    Advance(1000);
    EXPECT_TRUE(mods::ImportFromLua_Boolean(Mods(live).GetScript(ModID)->Lua().GetGlobal("Got")));
    // The orders of the turn being built, without the picks, and an invalid list that leaves them as they were.
    EXPECT_EQ(ErrorOf(live, "assert(#game.Orders == 0)"), "");
    EXPECT_THAT(ErrorOf(live, "game.Orders = { 5 }"), testing::Not(testing::IsEmpty()));
}

TEST_F(AModdedGame, AScriptThatNeverEndsIsStoppedAndTheGameGoesOn) {
    Live& live = Open();
    // A dialog that a script opens, whose button loops for ever.
    RunInMod(live,
             "game.CreateDialog(function(rootParent, setMaxSize, setScrollable, game, close) "
             "setMaxSize(100) "
             "UI.CreateButton(rootParent).SetText('Forever').SetOnClick(function() while true do end end) end)");
    Settle();
    auto* dialog = Showing<LiveModDialog>();
    ASSERT_NE(dialog, nullptr);
    // Never narrower than the least a dialog may be.
    EXPECT_EQ(dialog->Owner().Require<engine::LayoutElement>().Width().Preferred, LiveModDialog::kMinWidth);
    // An endless loop left alone would keep the test from ever getting past the click. The handler
    // is cut off and its failure shown in the error dialog.
    Click("Forever");
    EXPECT_NE(Showing<ModErrorDialog>(), nullptr);
    Click("Close");
    EXPECT_TRUE(live.VM()->IsIn(LiveStateKind::BuildingTurn));
}

TEST_F(AModdedGame, SendsSixCustomMessagesInAWindowOfFiveSecondsAndQueuesTheRest) {
    Live& live = Open();
    // All seven are sent in one go. An answer is appended by its Fires field, and since appending
    // nil would add nothing to a Lua table, the length of Answers also proves that each counted
    // answer carried that field.
    RunInMod(live,
             "Answers = {} for i = 1, 7 do game.SendGameCustomMessage('Lighting...', { Light = true }, "
             "function(answer) Answers[#Answers + 1] = answer.Fires end) end");
    // Reads the table afresh at each call, because callbacks keep adding to it between the checks.
    const auto answered = [&] {
        return static_cast<int>(mods::ImportTable(Mods(live).GetScript(ModID)->Lua().GetGlobal("Answers")).size());
    };
    // One second is enough for the answers and well inside the window of five, so the seventh
    // message must still be held back.
    Advance(1000);
    EXPECT_EQ(answered(), 6);
    // The seventh waits in steps of 300 ms, with the wait dialog up, until a new window opens.
    EXPECT_TRUE(WaitText().has_value());
    // Brings the total to 5500 ms. The window ends at about 5000 and the waiting message looks
    // again within 300 ms, so it has been sent by about 5300, with a little left for its answer.
    Advance(4500);
    EXPECT_EQ(answered(), 7);
    EXPECT_FALSE(WaitText().has_value());
}

TEST_F(AModdedGame, GivesAModWhoseFilesChangedAFreshScriptAndClosesItsDialogs) {
    Live& live = Open();
    // `Kept` marks the old script: a global survives as long as the script does, so finding it nil
    // later proves that a new one has taken over.
    RunInMod(live,
             "Kept = 1 for i = 1, 2 do game.CreateDialog(function(root) UI.CreateLabel(root).SetText('Open') end) "
             "end");
    Settle();
    EXPECT_EQ(Mods(live).OpenDialogs(ModID).size(), 2u);
    Mods(live).RefreshMod(ModID);
    Settle();
    EXPECT_TRUE(Mods(live).OpenDialogs(ModID).empty());
    // The script is asked for again rather than held across the refresh, since the one from before
    // has been replaced.
    EXPECT_TRUE(mods::IsNil(Mods(live).GetScript(ModID)->Lua().GetGlobal("Kept")));
}

TEST_F(AModdedGame, PlaysOnWithTheNewVersionOfAModReloadedInDevelopment) {
    Live& live = Open();
    RunInMod(live, "Kept = 1 game.CreateDialog(function(root) UI.CreateLabel(root).SetText('Open') end)");
    Settle();
    ASSERT_EQ(Mods(live).OpenDialogs(ModID).size(), 1u);

    // A copy with the same ID, so that it takes the place of the mod in play. Only the name
    // differs, which makes the exchange visible.
    Mod reloaded = live.VM()->Links.Mods.at(ModID);
    reloaded.Name = "Signal fires, reloaded";
    // Goes in through the cache instead of calling RefreshMod, so the way from the cache to the
    // running game is tested too.
    ModCache::UpdatedMod(std::make_shared<const Mod>(reloaded));
    Settle();

    EXPECT_EQ(live.VM()->Links.Mods.at(ModID).Name, "Signal fires, reloaded");
    EXPECT_TRUE(Mods(live).OpenDialogs(ModID).empty());
    EXPECT_TRUE(mods::IsNil(Mods(live).GetScript(ModID)->Lua().GetGlobal("Kept")));
    // A mod that the game does not play with leaves it alone.
    ModCache::UpdatedMod(std::make_shared<const Mod>(Mod::Create(ModIDType(9999), PlayerIDType(7), "Other", {})));
    EXPECT_FALSE(live.VM()->Links.Mods.contains(ModIDType(9999)));
    // The fixture's destructor removes its own mod only, so this one has to be taken out here.
    LocalHost::Current().ModCache.erase(ModIDType(9999));
}

TEST_F(AModdedGame, TellsItsListenersOfEveryRefresh) {
    Live& live = Open();
    struct Listener final : ILiveRefresh {
        int Heard = 0;
        void Msg_LiveRefresh() override { ++Heard; }
    } listener;
    live.AddRefreshListener(live, listener);
    // Taken after Open, because opening has already printed lines of its own.
    const std::size_t before = Printed.size();
    live.VM()->Refresh(RefreshSource::UserClick);
    Advance(1000);
    // At least one, since more than one refresh may fall within the second.
    EXPECT_GE(listener.Heard, 1);
    // The mod's refresh hook runs again after it.
    EXPECT_GT(Printed.size(), before);
}

TEST_F(AModdedGame, GetsTheNextClickOnTheMapWhenItAsksForIt) {
    Live& live = Open();
    RunInMod(live,
             "game.CreateDialog(function(root) UI.InterceptNextTerritoryClick(function(t) "
             "Picked = t.ID return true end) end)");
    Settle();
    // A territory in sight, clear of the panels.
    TerritoryIDType target;
    for (const auto& [id, territory] : live.VM()->Links.Map->Territories) {
        const auto point = live.Map().ScreenPointOf(id);
        const engine::Object* hit = point ? engine::HitTest(*point) : nullptr;
        // The point of a territory can lie under a panel. Only when the topmost object there is
        // the map itself will a click reach the territory. If no territory qualifies, target keeps
        // its default value and the assertion below stops the test.
        if (hit && hit->Name() == "MapArea") {
            target = id;
            break;
        }
    }
    ASSERT_NE(target, TerritoryIDType());
    Ui.ClickAt(*live.Map().ScreenPointOf(target));
    Settle();
    const auto picked = Mods(live).GetScript(ModID)->Lua().GetGlobal("Picked");
    EXPECT_EQ(mods::ImportFromLua_Int32(picked), target.GetValue());
    // Once only: the next click is the game's.
    EXPECT_FALSE(live.VM()->SelectedInfo.AnythingSelected());
    Ui.ClickAt(*live.Map().ScreenPointOf(target));
    Settle();
    // What a click does depends on the territory that the search found: it may select something or
    // give an order, so either is taken as proof that the game got the click.
    EXPECT_TRUE(live.VM()->SelectedInfo.AnythingSelected() || live.VM()->BuildingTurn().Orders().size() > 0);
}

TEST_F(AModdedGame, GetsTheNextClickOnABonusWhichThenSelectsNothing) {
    Live& live = Open();
    const auto& links = live.VM()->MapRender.BonusLinks();
    ASSERT_FALSE(links.empty());
    BonusLinkSvgObjectVM& link = *links.front();
    RunInMod(live,
             "game.CreateDialog(function(root) UI.InterceptNextBonusLinkClick(function(b) "
             "Picked = b.ID return true end) end)");
    Settle();
    // The click is invoked on the link's view model, so the test does not depend on where the
    // bonus is drawn or on what covers it.
    link.InvokeClick();
    Settle();
    const auto picked = Mods(live).GetScript(ModID)->Lua().GetGlobal("Picked");
    EXPECT_EQ(mods::ImportFromLua_Int32(picked), link.Bonus().ID.GetValue());
    EXPECT_FALSE(live.VM()->SelectedInfo.AnythingSelected()) << "the mod used the click";

    // Once only, and a mod that gives the click back leaves it to the game.
    link.InvokeClick();
    Settle();
    ASSERT_NE(live.VM()->SelectedInfo.Bonus(), nullptr);
    EXPECT_EQ(live.VM()->SelectedInfo.Bonus()->ID, link.Bonus().ID);
    // Clears the selection of the second click; otherwise the last check would pass even if the
    // third click had been swallowed.
    live.VM()->Deselect();
    RunInMod(live,
             "game.CreateDialog(function(root) UI.InterceptNextBonusLinkClick(function(b) "
             "return Zk.CancelClickIntercept end) end)");
    Settle();
    link.InvokeClick();
    Settle();
    EXPECT_NE(live.VM()->SelectedInfo.Bonus(), nullptr);
}

TEST_F(AModdedGame, AUnitOfTheModShowsTheModsPictureInTheAttackDialog) {
    // One of the player's territories holds a beacon, a unit of the mod whose picture the mod carries.
    TerritoryIDType from;
    TerritoryIDType to;
    Live& live = Open([&](ServerGameSP& game) {
        const auto human =
            std::ranges::find_if(game.Game.Players, [](const auto& seat) { return !seat.second.IsAI(); });
        // A failed assertion here leaves only the lambda, not the test. `from` then keeps its
        // default value, and the check after Open ends the test.
        ASSERT_NE(human, game.Game.Players.end());
        for (const TerritoryIDType id : Keys(game.LatestTurnStanding->Territories)) {
            TerritoryStanding& territory = game.LatestTurnStanding->Territories.at(id);
            if (territory.OwnerPlayerID != human->first) {
                continue;
            }
            from = id;
            // Any neighbour will do as the target of the attack, so the first is taken; the
            // territory must have at least one.
            to = game.Map().Territories.at(id).ConnectedTo.begin()->first;
            auto beacon = CustomSpecialUnit::Create(human->first);
            CustomUnitProperties properties;
            properties.Name = "Beacon";
            // The mod's ID and the file name together say whose picture to use, so the ID has to
            // be that of the loaded mod.
            properties.ModID = ModID;
            properties.ImageFilename = "beacon.png";
            beacon->SetProperties(properties);
            territory.AddSpecialUnit(beacon);
            break;
        }
    });
    ASSERT_NE(from, TerritoryIDType());
    const SpecialUnit& beacon =
        *live.VM()->Links.LatestStanding().Territories.at(from).NumArmies.SpecialUnits().front();
    // UV3 picks the texture that holds the picture: the same number is handed to the texture
    // manager below to compare with what the dialog shows.
    const ArmyNumberTextureCoords& picture = ArmyNumberTextureCoords::GetForSpecialUnit(beacon);
    ASSERT_NE(picture.UV3, 0) << "packed from the mod's file";

    // Deployed in full, a click on the territory and one on its neighbour open the attack dialog with the beacon.
    test::LevelPlayer player{*this};
    player.ClickOn(from);
    Fill(live.Entry().Slider()->ArmiesBox, "99");
    Click("Done");
    player.ClickOn(from);
    player.ClickOn(to);
    ASSERT_NE(live.Entry().AttackDialog(), nullptr);
    Settle();
    const engine::Object& row = Ui.Find("SpecialUnitInATD");
    const auto* image = row.GetInChildren<engine::Image>();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Sprite().Source, DynamicTextureManager::GetTexture(picture.UV3));
    // The flame's warm colours (orange round a pale yellow core) in the picture's middle, drawn in the dialog.
    const engine::Rect shown = image->Owner().RectTransform().ScreenRect();
    // Makes sure that the picture has been laid out at a real size before a pixel is taken from
    // it.
    ASSERT_GT(shown.Width, 10);
    const engine::Color32 middle =
        Ui.Screenshot().At(static_cast<int>(shown.Center().x), static_cast<int>(shown.Y + shown.Height * 0.45f));
    // The bounds admit both colours of the flame and shut out a blank picture. Orange such as 255,
    // 165, 0 passes, and so does a pale yellow such as 255, 240, 150, where red exceeds blue by
    // 105; white fails, as the difference is 0.
    EXPECT_GT(middle.R, 200);
    EXPECT_GT(middle.G, 100);
    EXPECT_GT(middle.R - middle.B, 90);
}

TEST_F(AModdedGame, HasNoChatDrawerForItIsPlayedAlone) {
    Live& live = Open();
    // Read before the key is pressed, so that the later comparison shows that the key took no
    // space from the map.
    const float reserved = live.GetScene()->ReservedSpace.Bottom;
    EXPECT_FALSE(live.ChatDrawer->IsShown());
    Press(engine::KeyCode::T);
    Advance(500);
    EXPECT_FALSE(live.ChatDrawer->IsOpen());
    EXPECT_EQ(live.GetScene()->ReservedSpace.Bottom, reserved);
    EXPECT_EQ(live.ChatDrawer->CoveredPixels(), 0);
}

TEST_F(AModdedGame, LeavingWithAModDialogOpenIsClean) {
    Live& live = Open();
    Click(live.MenuBtn);
    Click("Mod: signal_fires");
    ASSERT_NE(Showing<LiveModDialog>(), nullptr);
    // A message that is still on its way when the game closes.
    Ui.Click("Light a fire");
    live.CloseGame(false);
    Settle();
    // Gives a late answer time to arrive after the screen has gone. From CloseGame on, `live` must
    // not be used, so the checks ask what is showing instead.
    Advance(1000);
    EXPECT_EQ(Showing<Live>(), nullptr);
    EXPECT_EQ(Showing<LiveModDialog>(), nullptr);
}

TEST_F(AModdedGame, ShowsWhatTheModSaysOfItsSettingsInTheGamesSettings) {
    Live& live = Open();
    Click(live.MenuBtn);
    Click("Game settings");
    Settle();
    // The summary comes first; the full view replaces it.
    ASSERT_NE(Showing<SettingsDialog>(), nullptr);
    EXPECT_EQ(Showing<FullSettingsDialog>(), nullptr);
    const test::LookSteps rest{.Rest = [this] { Settle(); }};
    test::LookAtEachSize(*this, test::kBothSizes, "The game's settings", "live-settings-summary", rest);
    Click("View full settings");
    Settle();
    EXPECT_EQ(Showing<SettingsDialog>(), nullptr);
    ASSERT_NE(Showing<FullSettingsDialog>(), nullptr);
    EXPECT_TRUE(Ui.HasTextContaining("Fires are lit by hand"));
    // Looked at where the mod's own block stands, at the end.
    const std::string block = "ModSettings_" + std::to_string(ModID.GetValue());
    test::LookAtEachSize(*this, test::kBothSizes, "The game's full settings", "live-settings-full", {.Rest = [&] {
        // The new size has to be laid out before the block is looked for, and the view has to come
        // to rest again before the picture is taken.
        Settle();
        Ui.Hover(block);
        Settle();
    }});
    EXPECT_TRUE(Ui.Has(block));
    // A refresh replaces the game's records; the dialog keeps showing those it opened with, and goes cleanly.
    live.VM()->Refresh(RefreshSource::UserClick);
    Settle();
    EXPECT_TRUE(Ui.HasTextContaining("Fires are lit by hand"));
    Showing<FullSettingsDialog>()->CloseDialog();
    Settle();
    EXPECT_EQ(Showing<FullSettingsDialog>(), nullptr);

    // The strip of the game's setting icons opens the same summary.
    EXPECT_TRUE(Ui.Has("Icon_Mods"));
    Click("SettingsIcons");
    Settle();
    EXPECT_NE(Showing<SettingsDialog>(), nullptr);
}

TEST_F(AModdedGame, SettingsThatFailToShowSayWhyInTheModsOwnBlock) {
    Live& live = Open();
    // A changed copy goes to RunHook, so the mod that the game plays with keeps its working code.
    // The new hook adds a label first and fails afterwards, leaving something half built to clear
    // away.
    Mod failing = live.VM()->Links.Mods.at(ModID);
    ModCodeFiles files = failing.CodeFiles();
    files["Client_PresentSettingsUI.lua"] = {
        .Code = "function Client_PresentSettingsUI(root) UI.CreateLabel(root).SetText('Half') error('No fires') end"};
    failing.SetCodeFiles(files);
    engine::Object& block = engine::Blank("Mod block").AddTo(live.GenericContainer());
    Mods(live).RunHook(failing, ModHook::Client_PresentSettingsUI, &block);
    Settle();
    EXPECT_EQ(Showing<ModErrorDialog>(), nullptr);
    // One child, the message: the label made before the error has been removed. The failure stays
    // in the block and opens no error dialog over the settings.
    EXPECT_EQ(block.ChildCount(), 1);
    EXPECT_TRUE(Ui.HasTextContaining(fmt::format("Sorry, the mod \"{}\" failed.  Error: ", failing.Name)));
    EXPECT_TRUE(Ui.HasTextContaining("No fires"));
    EXPECT_FALSE(Ui.HasTextContaining("Half"));
}

TEST_F(AModdedGame, AddsToADialogOfTheScreenAndMayCloseIt) {
    Live& live = Open();
    bool closed = false;
    const Mod& mod = live.VM()->Links.Mods.at(ModID);
    // Stands for the part of a dialog that a mod may fill. The close function merely sets a flag,
    // so what is checked is that the script's button reaches it; no dialog is really closed.
    engine::Object& section = engine::Blank("Mod section").Stretched().AddTo(live.GenericContainer());
    EXPECT_TRUE(
        Mods(live).RunHookInDialog(mod, ModHook::Client_PresentCommercePurchaseUI, section, [&] { closed = true; }));
    Settle();
    EXPECT_TRUE(Ui.HasTextContaining("Signal fires cost no gold"));
    Click("Leave the market");
    EXPECT_TRUE(closed);
}

}  // namespace
}  // namespace quorvel
