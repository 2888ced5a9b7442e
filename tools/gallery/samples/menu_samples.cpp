#include "client/platform/openers/openers.hpp"
#include "client/screens/levels/single_player_tab.hpp"
#include "client/screens/main_menu/main_menu_scene.hpp"
#include "client/screens/mods/mod_error_dialog.hpp"
#include "client/screens/mods/mod_log_dialog.hpp"
#include "client/screens/mods/mod_reports_dialogs.hpp"
#include "client/screens/rating/rating_ask_dialog.hpp"
#include "client/screens/settings/settings_scene.hpp"
#include "client/screens/settings_view/full_settings.hpp"
#include "client/screens/settings_view/settings_panel.hpp"
#include "client/ui/screen_kit.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/server/local/local_host.hpp"
#include "shared/viewmodels/singleplayer/level_results.hpp"
#include "shared/viewmodels/singleplayer/local_results_vm.hpp"
#include "tests/support/app/test_app.hpp"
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
    game.Showing<SinglePlayerTab>()->Refresh();
    game.Settle();
}

const Sample kSinglePlayer("main-menu/single-player", [](Driver& ui) { ui.Keep<TestApp>(ui); });

const Sample kProgress("main-menu/level-path-progress", [](Driver& ui) { PlaySomeLevels(ui.Keep<TestApp>(ui)); });

const Sample kMultiPlayer("main-menu/multi-player", [](Driver& ui) { ui.Keep<TestApp>(ui).Click("Multi-player"); });

const Sample kCommunity("main-menu/community", [](Driver& ui) { ui.Keep<TestApp>(ui).Click("Community"); });

const Sample kAccountMenu("main-menu/account-menu", [](Driver& ui) { ui.Keep<TestApp>(ui).Click("AccountBtn"); });

const Sample kSettings("settings/settings", [](Driver& ui) {
    auto& game = ui.Keep<TestApp>(ui);
    Open::Settings(game.Stack());
    game.Settle();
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

const Sample kModReport("mods/report", [](Driver& ui) {
    auto& game = ui.Keep<TestApp>(ui);
    ModReport report{.ID = 9, .ModID = ModIDType(214)};
    game.Show<ViewReportDialog>(report, nullptr);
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

const Sample kSettingsPanel("settings-view/panel", [](Driver& ui) {
    auto& game = ui.Keep<TestApp>(ui);
    const auto& sample = ui.Keep<SampleGame>();
    game.Show<SettingsDialog>(sample.Data(), GenericContainerOf(game.Stack()));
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
