#include "client/live/live_screen.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/viewmodels/singleplayer/spe_manager.hpp"
#include "tests/support/app/test_app.hpp"
#include "tools/gallery/sample.hpp"

// The screen of a game in progress: the first level of the campaign, played on this device.
namespace quorvel::gallery {
namespace {

using test::Driver;
using test::TestApp;

TestApp& OpenLevel(Driver& ui, TemplateIDType level = BuiltInTemplate::First) {
    auto& game = ui.Keep<TestApp>(ui);
    SPEManager::StartLevel(game.Stack(), level);
    ui.WaitUntil([&game] { return game.Showing<Live>() && game.Showing<Live>()->IsLoaded(); });
    game.Settle();
    return game;
}

const Sample kBuilding("live/building-turn", [](Driver& ui) { OpenLevel(ui); });

}  // namespace
}  // namespace quorvel::gallery
