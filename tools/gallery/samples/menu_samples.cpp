#include "client/platform/openers/openers.hpp"
#include "client/screens/levels/single_player_tab.hpp"
#include "client/screens/main_menu/main_menu_scene.hpp"
#include "client/screens/rating/rating_ask_dialog.hpp"
#include "client/screens/settings/settings_scene.hpp"
#include "client/ui/screen_kit.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/viewmodels/singleplayer/level_results.hpp"
#include "shared/viewmodels/singleplayer/local_results_vm.hpp"
#include "tests/support/app/test_app.hpp"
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

}  // namespace
}  // namespace quorvel::gallery
