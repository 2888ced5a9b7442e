#include "client/live/column/right_column_manager.hpp"
#include "client/live/live_screen.hpp"
#include "client/live_dialogs/autopilot/autopilot_dialog.hpp"
#include "client/live_dialogs/players/player_popup.hpp"
#include "engine/ui/ui.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/protocol/players/profile.hpp"
#include "shared/protocol/requests/game_requests.hpp"
#include "shared/protocol/requests/profile_requests.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/singleplayer/spe_manager.hpp"
#include "tests/support/app/online_game.hpp"
#include "tests/support/app/test_app.hpp"
#include "tools/gallery/sample.hpp"
#include "tools/gallery/samples/live_game.hpp"

// The players of a game in progress, what can be done about each, and the autopilot.
namespace quorvel::gallery {
namespace {

using test::Driver;
using test::OnlineGame;
using test::TestApp;

/// The game of four, opened with its surrender question still up.
OnlineGame& OpenOnline(Driver& ui) {
    auto& app = ui.Keep<TestApp>(ui);
    auto& game = ui.Keep<OnlineGame>(app);
    game.Open();
    // The map settles under the panels.
    app.Advance(1500);
    return game;
}

/// The players stand in the right column, which a phone keeps away until its tab is pressed.
OnlineGame& OpenPanel(Driver& ui) {
    OnlineGame& game = OpenOnline(ui);
    game.App.Click("Not now");
    RightColumnManager& column = *game.Screen().RightColumn;
    if (!column.PlayersListExpanded()) {
        game.App.Click(column.PlayersListCollapseButton);
        game.App.Advance(600);
    }
    return game;
}

OnlineGame& OpenPopup(Driver& ui, int player = 9) {
    OnlineGame& game = OpenPanel(ui);
    game.App.Click("Player " + std::to_string(player));
    game.Server.Take(Message::GetProfileAsync)
        .Answer(std::optional(Profile{.Tag = 17, .Tagline = "Holds the passes, then the plains", .Token = 4821}));
    game.App.Settle();
    return game;
}

/// One of the popup's buttons.
void ClickInPopup(Driver& ui, engine::ButtonRef PlayerPopup::*button) {
    OnlineGame& game = OpenPopup(ui);
    game.App.Click(game.App.Shown<PlayerPopup>().*button);
}

const Sample kSurrenderPrompt("live/surrender-prompt", [](Driver& ui) { OpenOnline(ui); });

// Before the first turn has begun the map is fogged, and the dialog asks for Begin.
const Sample kBeginFirstTurn("live/begin-first-turn", [](Driver& ui) {
    auto& app = ui.Keep<TestApp>(ui);
    auto& game = ui.Keep<OnlineGame>(app);
    game.Server.On(Message::GetLatestGameInfoAuthenticatedAsync,
                   [&game](auto&&...) { return LatestGameInfo{.TurnNumber = game.Game.NumberOfTurns}; });
    game.Open();
    app.Advance(1500);
});

// Ada has committed and waits for the others, who may still change theirs.
const Sample kWaiting("live/static-waiting", [](Driver& ui) {
    auto& app = ui.Keep<TestApp>(ui);
    auto& game = ui.Keep<OnlineGame>(app);
    game.Game.Players.at(PlayerIDType(7)).HasCommittedOrders = true;
    game.Open();
    app.Advance(1500);
    if (app.Ui.Has("Not now")) {
        app.Click("Not now");
    }
});
const Sample kPanel("live/players-panel", [](Driver& ui) { OpenPanel(ui); });
const Sample kPopup("live/player-popup", [](Driver& ui) { OpenPopup(ui); });
const Sample kOwnPopup("live/player-popup-own", [](Driver& ui) { OpenPopup(ui, 7); });

const Sample kNudge("live/nudge-dialog", [](Driver& ui) { ClickInPopup(ui, &PlayerPopup::NudgeBtn); });
const Sample kBoot("live/boot-dialog", [](Driver& ui) { ClickInPopup(ui, &PlayerPopup::BootBtn); });
const Sample kSpeed("live/move-speed", [](Driver& ui) { ClickInPopup(ui, &PlayerPopup::SpeedBtn); });
const Sample kColor("live/change-color", [](Driver& ui) { ClickInPopup(ui, &PlayerPopup::ChangeColorBtn); });

/// The level with fog, with the autopilot's panel open.
TestApp& OpenAutopilot(Driver& ui) {
    ui.Keep<ScopedRandomSeed>(1);
    auto& game = ui.Keep<TestApp>(ui);
    GameTemplate copy = BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Fog).Template();
    copy.ID = TemplateIDType(900000 + BuiltInTemplate::Fog.GetValue());
    SPEManager::StartLevelWithoutSaveCheck(game.Stack(), copy);
    WaitUntilPlayable(game);
    game.Click(game.Shown<Live>().MenuBtn);
    game.Click("Autopilot");
    return game;
}

const Sample kAutopilot("live/autopilot", [](Driver& ui) { OpenAutopilot(ui); });

const Sample kAutopilotSettings("live/autopilot-settings", [](Driver& ui) {
    TestApp& game = OpenAutopilot(ui);
    game.Click(game.Shown<AutopilotDialog>().GearBtn);
});

}  // namespace
}  // namespace quorvel::gallery
