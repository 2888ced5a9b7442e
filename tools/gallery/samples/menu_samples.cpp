#include "client/platform/adverts/ads_manager.hpp"
#include "client/platform/openers/account.hpp"
#include "client/screens/levels/single_player_tab.hpp"
#include "client/screens/main_menu/main_menu_scene.hpp"
#include "client/screens/main_menu/multi_player_tab.hpp"
#include "client/screens/main_menu/play_now_arrow.hpp"
#include "client/screens/mods/mod_error_dialog.hpp"
#include "client/screens/mods/mod_log_dialog.hpp"
#include "client/screens/mods/mod_reports_dialogs.hpp"
#include "client/screens/rating/rating_ask_dialog.hpp"
#include "client/screens/settings/settings_scene.hpp"
#include "client/screens/settings_view/full_settings.hpp"
#include "client/screens/settings_view/settings_panel.hpp"
#include "client/ui/screen_kit.hpp"
#include "engine/controls/scroll_view.hpp"
#include "engine/layout/layout_element.hpp"
#include "engine/services/files.hpp"
#include "server/games/maps/territory_painting.hpp"
#include "shared/authority/local/local_host.hpp"
#include "shared/foundation/codecs/compression_utility.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/foundation/time/date_time.hpp"
#include "shared/model/game/game_color.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/game/player_info2.hpp"
#include "shared/model/map/territory_index_image.hpp"
#include "shared/model/mods/mod.hpp"
#include "shared/model/mods/mod_game.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/settings/game_template_info.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/protocol/games/game_lists.hpp"
#include "shared/protocol/players/player.hpp"
#include "shared/protocol/requests/game_list_requests.hpp"
#include "shared/protocol/requests/mod_requests.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/server_time_vm.hpp"
#include "shared/viewmodels/singleplayer/level_results.hpp"
#include "shared/viewmodels/singleplayer/local_results_vm.hpp"
#include "tests/support/app/test_app.hpp"
#include "tests/support/client/test_client.hpp"
#include "tests/support/maps/packaged_maps.hpp"
#include "tools/gallery/sample.hpp"

namespace quorvel::gallery {
namespace {

using test::Driver;
using test::TestApp;

/// A player some way along the campaign: the tutorial and four levels won, one of them fast, and one skipped.
void PlaySomeLevels(TestApp& game) {
    using namespace BuiltInTemplate;
    SPEManager::PathSPEData(game.Stack(), [](SPEData& data) {
        const std::pair<TemplateIDType, int> wins[] = {{Tutorial, 4}, {First, 3}, {Fog, 30}, {Rnf, 9}, {Wst, 40}};
        for (const auto& [level, turns] : wins) {
            data.GetOrCreateLevelResults(level).Record(RecordSPEType::Win, turns);
        }
        data.GetOrCreateLevelResults(Ebc).Skipped = true;
        LocalResultsVM::Save(data);
    });
    game.Shown<SinglePlayerTab>().Refresh();
    game.Settle();
}

const Sample kSinglePlayer("main-menu/single-player", [](Driver& ui) { ui.Keep<TestApp>(ui); });

const Sample kProgress("main-menu/level-path-progress", [](Driver& ui) { PlaySomeLevels(ui.Keep<TestApp>(ui)); });

const Sample kCommunityStations("main-menu/level-path-end", [](Driver& ui) {
    auto& game = ui.Keep<TestApp>(ui);
    SinglePlayerTab& path = game.Shown<SinglePlayerTab>();
    path.CheckAddNonBuiltInLevels();
    game.Settle();
    path.ScrollView->SetNormalizedPosition(engine::kVertical, 0.02f);
    game.Settle();
});

const Sample kMultiPlayer("main-menu/multi-player", [](Driver& ui) { ui.Keep<TestApp>(ui).Click("Multi-player"); });

/// The multi-player tab on a page of its own, without the rest of the main menu.
class MyGamesScene final : public Screen {
public:
    explicit MyGamesScene(StackRef stack) : Screen(stack, "Multi-player") {}

    engine::Handle<MultiPlayerTab> Tab;

private:
    void Build() override { FixedScreenPage(engine::Embed(Tab, Stack()).GrowHeight()); }
};

/// A game's board as the server paints it for the lists: the map's territories dealt out in turn to the colours given,
/// every third left to nobody.
Bytes PaintedBoard(MapIDType map, const std::vector<int>& colors) {
    const TerritoryIndexImage territories = TerritoryIndexImage::Read(CompressionUtility::DecompressBytes(
        engine::ReadWholeFile(engine::ResourceDirectory() / TerritoryIndexImage::PathOf(map))));
    Dictionary<TerritoryIDType, std::uint32_t> held;
    std::size_t next = 0;
    for (const TerritoryIDType id : territories.Territories) {
        if (const std::size_t turn = next++ % (colors.size() + 1); turn < colors.size()) {
            held.emplace(id, static_cast<std::uint32_t>(GameColor::FromIndex(colors[turn]).IntColor()));
        }
    }
    return server::PaintTerritories(territories, held, 4);
}

/// A signed-in player's games, as the server lists them.
const Sample kMyGames("main-menu/my-games", [](Driver& ui) {
    auto& client = ui.Keep<test::TestClient>(ui);
    test::InstallPackagedMaps();
    client.SignInAs(1000, "Ada");
    client.Push<MyGamesScene>().Tab->Init({});
    MyGamesReturn reply;
    const auto player = [](int id, const char* name, int color, int team, bool ai = false,
                           GamePlayerState state = GamePlayerState::Playing) {
        return GameInfoPlayer{.Color = GameColor::FromIndex(color),
                              .IsAI = ai,
                              .Name = name,
                              .PlayerID = PlayerIDType(id),
                              .State = state,
                              .Team = TeamIDType(team)};
    };
    const MapIDType map = BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::First).Template().MapID;
    const auto game = [&](int id, std::string name, GameState state, int turns, bool realTime) {
        GameInfo info;
        info.GameID = GameIDType(id);
        info.Name = std::move(name);
        info.State = state;
        info.NumberOfTurns = turns;
        info.MapID = map;
        info.RealTimeGame = realTime;
        info.DirectBoot = realTime ? TimeSpan::FromMinutes(5) : TimeSpan::FromDays(3);
        return info;
    };
    GameInfo first = game(1, "Friday night Europe", GameState::Playing, 6, false);
    first.Players = {player(1000, "Ada", 1, 0), player(2, "Bram", 2, 0), player(3, "Cleo", 3, 1),
                     player(4, "AI 1", 4, 1, true)};
    first.PublicChatWaiting = true;
    GameInfo second = game(2, "Quick duel", GameState::Playing, 11, true);
    second.Players = {player(1000, "Ada", 1, -1), player(5, "Dara", 5, -1, false, GamePlayerState::Eliminated)};
    // Without fog, so that the list shows its board.
    GameSettings open;
    open.FogLevel = second.FogLevel = GameFogLevel::NoFog;
    open.MoveOrder = MoveOrderEnum::Random;
    second.SettingsOpt = GameInfoSettings::Create(open, nullptr);
    second.Players[0].HasCommittedOrders = true;
    second.CoinEntryFee = 0;
    second.CoinPrize = 500;
    GameInfo third = game(3, "Open lobby", GameState::WaitingForPlayers, 0, false);
    third.Players = {player(1000, "Ada", 1, -1)};
    third.OpenSeats = {TeamIDType(-1), TeamIDType(-1)};
    reply.Games = {first, second, third};
    client.Server.Take(Message::GetMyGamesAsync).Answer(reply);
    client.Settle();
    for (const test::FakeDevice::Download& download : std::deque(client.Downloads)) {
        if (download.Url.find(GameZk::ThumbnailDirectory(second.GameID)) != std::string::npos) {
            download.Succeed(PaintedBoard(map, {1, 5}));
        }
    }
    client.Settle();
});

/// A player in many games, with tournaments open to them: the games come a page at a time under the tournament and
/// the game that the server suggests.
const Sample kMyGamesPaged("main-menu/my-games-paged", [](Driver& ui) {
    auto& client = ui.Keep<test::TestClient>(ui);
    test::InstallPackagedMaps();
    Player& ada = client.SignInAs(1000, "Ada");
    ada.Flags.Enable(PlayerFlags::CanJoinTournaments);
    ada.Level = 24;
    client.Push<MyGamesScene>().Tab->Init({});
    const MapIDType map = BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::First).Template().MapID;
    const std::string settings = GameInfoSettings::BuildCachedString(GameSettings(), nullptr);
    MyGamesReturn reply;
    for (int id = 1; id <= 18; ++id) {
        GameInfo info;
        info.GameID = GameIDType(id);
        info.Name = fmt::format("Ladder game {}", id);
        info.State = GameState::Playing;
        info.NumberOfTurns = id + 2;
        info.MapID = map;
        info.DirectBoot = TimeSpan::FromDays(2);
        info.Players = {GameInfoPlayer{.Color = GameColor::FromIndex(1),
                                       .HasCommittedOrders = id % 3 == 0,
                                       .Name = "Ada",
                                       .PlayerID = PlayerIDType(1000),
                                       .State = GamePlayerState::Playing},
                        GameInfoPlayer{.Color = GameColor::FromIndex(2 + id % 5),
                                       .Name = "Rival",
                                       .PlayerID = PlayerIDType(2000 + id),
                                       .State = GamePlayerState::Playing}};
        reply.Games.push_back(info);
    }
    reply.TournamentInvitesWaiting = 2;
    TournamentInfo tournament;
    tournament.TournamentID = 12;
    tournament.Name = "Spring Cup";
    tournament.CreatedByInfoOpt.emplace();
    tournament.CreatedByInfoOpt->Name = "Bram";
    tournament.TeamSize = 1;
    tournament.TeamsPerGame = 2;
    tournament.NumRounds = 4;
    tournament.NumPlayersAccepted = 11;
    tournament.MapID = map;
    tournament.DirectBoot = TimeSpan::FromDays(3);
    tournament.Settings.CachedSettingsString = settings;
    tournament.PlayerState = TournamentPlayerState::Invited;
    tournament.ChatWaiting = true;
    reply.OpenTournamentOpt = tournament;
    GameInfo open;
    open.GameID = GameIDType(99);
    open.Name = "Casual 1v1, all welcome";
    open.State = GameState::WaitingForPlayers;
    open.MapID = map;
    open.DirectBoot = TimeSpan::FromDays(3);
    open.Players = {GameInfoPlayer{.Color = GameColor::FromIndex(6),
                                   .Name = "Cleo",
                                   .PlayerID = PlayerIDType(3),
                                   .State = GamePlayerState::Playing}};
    open.OpenSeats = {TeamIDType(-1)};
    reply.OpenGameOpt = open;
    client.Server.Take(Message::GetMyGamesAsync).Answer(reply);
    client.Settle();
    // Down to the page footer and the suggestions under it.
    if (engine::ScrollView* scroll = client.Showing<MultiPlayerTab>()->Owner().GetInChildren<engine::ScrollView>()) {
        scroll->ScrollToBottom();
    }
    client.Settle();
});

/// A screen that points the player at its button.
class ArrowScene final : public Screen {
public:
    explicit ArrowScene(StackRef stack) : Screen(stack, "Coin wheel") {}

    engine::ButtonRef SpinBtn;

private:
    void Build() override {
        using namespace engine;
        Page("Coin wheel", {},
             Paragraph("Your free spin is ready. Spin the wheel to win coins, then play a multi-player game to "
                       "earn the next one."),
             Row(PrimaryButton(SpinBtn, "Play now").WithIcon("sports_esports"), Spacer()));
    }
};

const Sample kPlayNowArrow("main-menu/play-now-arrow", [](Driver& ui) {
    auto& client = ui.Keep<test::TestClient>(ui);
    ArrowScene& scene = client.Push<ArrowScene>();
    // The arrow points at the button's lower right corner, clear of its caption.
    engine::Object& corner = engine::Object::CreateUi("ArrowTarget", &scene.SpinBtn->Owner());
    corner.Add<engine::LayoutElement>().SetIgnoreLayout(true);
    corner.RectTransform().Pin({0.92f, 0.15f});
    corner.RectTransform().SetSize({0, 0});
    CreateView<MultiPlayerPlayNowArrow>(&scene.Owner()).Init(corner);
    client.Settle();
});

const Sample kCommunity("main-menu/community", [](Driver& ui) { ui.Keep<TestApp>(ui).Click("Community"); });

const Sample kAccountMenu("main-menu/account-menu", [](Driver& ui) { ui.Keep<TestApp>(ui).Click("AccountBtn"); });

const Sample kSettings("settings/settings", [](Driver& ui) {
    auto& game = ui.Keep<TestApp>(ui);
    Open::Settings(game.Stack());
    game.Settle();
});

/// A signed-in player's settings, the coin wheel's next spin some hours away.
const Sample kSignedInSettings("settings/signed-in", [](Driver& ui) {
    auto& client = ui.Keep<test::TestClient>(ui);
    Player& player = client.SignInAs(1000, "Ada");
    player.DefaultColor = GameColor::FromIndex(3);
    player.CanSpinWheel = false;
    ConfigurationVM::SetAutomatedTest(true);
    AdsManager::Installed().CoinWheelInAutomatedTests = true;
    ServerTimeVM::GotServerTime(TimeZk::Now(), Stopwatch());
    player.NextPossibleWheelSpin = ServerTimeVM::Now() + TimeSpan::FromHours(5) + TimeSpan::FromMinutes(12);
    SettingsScene& settings = client.Push<SettingsScene>();
    client.Server.AnswerAll();
    client.Settle();
    // Down to the account's rows.
    settings.Owner().RequireInChildren<engine::ScrollView>().ScrollIntoView(*settings.NotifyOfCoinWheelContainer);
    client.Settle();
});

const Sample kRating("rating/stars", [](Driver& ui) {
    auto& game = ui.Keep<TestApp>(ui);
    game.Show<RatingAskDialog>().SelectStars(4);
    game.Settle();
});

const Sample kFeedback("rating/feedback", [](Driver& ui) { ui.Keep<TestApp>(ui).Show<GiveFeedbakDialog>(2); });

const Sample kRateUs("rating/rate-us", [](Driver& ui) { ui.Keep<TestApp>(ui).Show<RateUsDialog>(5); });

const Sample kModError("mods/error", [](Driver& ui) {
    auto& game = ui.Keep<TestApp>(ui);
    ModErrorDialog::Show(game.Stack(),
                         "Sorry, the mod \"Zombie Apocalypse\" has failed.  Error: \n"
                         "Server_AdvanceTurn_End.lua:42: attempt to index a nil value (field 'Armies')",
                         std::nullopt, std::nullopt, true);
    game.Settle();
    game.Click("Show details");
});

const Sample kModLog("mods/log", [](Driver& ui) {
    auto& game = ui.Keep<TestApp>(ui);
    ModLogDialog::Open(game.Stack());
    game.Settle();
    for (const char* line : {"Turn 3 begins", "Spawned 4 zombies in Gobi", "Zombies attack Mongolia: 12 armies"}) {
        LocalHost::Current().ModLogHandlerOpt(ModIDType(214), line);
    }
    game.Settle();
});

ModReport SampleReport(int id, std::string_view message, std::string_view log) {
    return {.ID = id,
            .ModID = ModIDType(214),
            .MessageCompressed = CompressionUtility::CompressString(message),
            .LogCompressed = CompressionUtility::CompressString(log)};
}

const Sample kModReport("mods/report", [](Driver& ui) {
    auto& game = ui.Keep<TestApp>(ui);
    game.Show<ViewReportDialog>(SampleReport(9,
                                             "Server_AdvanceTurn_End.lua:42: attempt to index a nil value (field "
                                             "'Armies')\nstack traceback:\n  Server_AdvanceTurn_End.lua:42",
                                             "Turn 3 begins\nSpawned 4 zombies in Gobi"),
                                nullptr);
});

const Sample kModReports("mods/reports", [](Driver& ui) {
    auto& client = ui.Keep<test::TestClient>(ui);
    client.SignInAs(1000, "Ada");
    ModInfo mod;
    mod.ID = ModIDType(214);
    mod.Name = "Zombie Apocalypse";
    client.Show<ViewReportsDialog>(mod);
    client.Server.Take(Message::GetModReportsAsync)
        .Answer(std::vector{SampleReport(9, "Server_AdvanceTurn_End.lua:42: attempt to index a nil value", ""),
                            SampleReport(10, "Client_PresentMenuUI.lua:7: bad argument #1 to 'CreateButton'", "")});
    client.Settle();
});

/// The settings of a campaign level as a multi-player game would have them, with the map they are played on.
struct SampleGame {
    SampleGame() {
        const GameTemplate& level = BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Cmdr).Template();
        static_cast<GameStartSettings&>(Settings) = GameStartSettings::CreateFromTemplate(level, false);
        Settings.SinglePlayer = false;
        Settings.Name = "Commanders at dawn";
        Settings.CoinEntryFee = 25;
        Settings.CoinPrize = 200;
        Settings.PersonalMessage = "No alliances, please. Good luck!";
        Settings.Created = DateTime::Utc({2026, 11, 14, 19, 30});
        Map = test::PackagedMap(Settings.MapID);
    }

    SettingsPanelData Data() const { return SettingsPanelData::CreateGame(Settings, *Map); }

    GameSettings Settings;
    std::shared_ptr<const MapDetails> Map;
};

const Sample kFullSettings("settings-view/full", [](Driver& ui) {
    auto& game = ui.Keep<TestApp>(ui);
    const auto& sample = ui.Keep<SampleGame>();
    game.Show<FullSettingsDialog>(sample.Data());
});

const Sample kFullSettingsWithMods("settings-view/full-mods", [](Driver& ui) {
    auto& game = ui.Keep<TestApp>(ui);
    auto& sample = ui.Keep<SampleGame>();
    auto& mods = ui.Keep<Dictionary<ModIDType, Mod>>();
    for (const auto& [id, name] : {std::pair(41, "Commanders' guard"), {42, ""}}) {
        sample.Settings.Mods[ModIDType(id)] = ModGame{.ModID = ModIDType(id)};
        if (*name) {
            mods.emplace(ModIDType(id), Mod::Create(ModIDType(id), PlayerIDType(5), name, std::nullopt));
        }
    }
    game.Show<FullSettingsDialog>(SettingsPanelData::CreateGame(sample.Settings, *sample.Map, nullptr, &mods));
    ui.Wheel("Basic", -200);
});

const Sample kSettingsPanel("settings-view/panel", [](Driver& ui) {
    auto& game = ui.Keep<TestApp>(ui);
    auto& sample = ui.Keep<SampleGame>();
    sample.Settings.StartedBy = PlayerIDType(5);
    sample.Settings.StartedByInfo = std::make_shared<const PlayerInfo2>(PlayerInfo2{.Name = "Oleg", .Level = 38});
    game.Show<SettingsDialog>(sample.Data(), GenericContainerOf(game.Stack()), ModSettingsPresenter());
});

const Sample kFromTemplate("settings-view/create-from-template", [](Driver& ui) {
    auto& game = ui.Keep<TestApp>(ui);
    const auto& sample = ui.Keep<SampleGame>();
    GameTemplate changed = BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Cmdr).Template();
    changed.LuckModifier = 0.5;
    game.Show<CreateGameWithTemplateDialog>(sample.Data(), &changed, false);
});

}  // namespace
}  // namespace quorvel::gallery
