/*
 * Opens a live game at a desktop and a phone size and checks what its settings change on screen:
 * the tournament icon with its hint and link, and the label and colour of a bonus with an
 * overridden amount. Each test copies the linked settings, edits the copy and links it back before
 * Game.Open(), so the screen is built from the edited settings. With QUORVEL_SCREENSHOTS set to a
 * folder, a picture named by the screen's width is saved as well.
 */
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/live/live_screen.hpp"
#include "client/platform/openers/tournaments.hpp"
#include "client/ui/notifications/tooltip.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/map/map_objects.hpp"
#include "shared/viewmodels/map/map_render_vm.hpp"
#include "tests/support/app/online_game.hpp"
#include "tests/support/app/test_app.hpp"

namespace quorvel {
namespace {

using testing::ElementsAre;

struct LiveSettingsStripAtEachSize : testing::Test, test::TestApp, testing::WithParamInterface<engine::ScreenInfo> {
    test::OnlineGame Game{*this};

    LiveSettingsStripAtEachSize() { Ui.Resize(GetParam()); }

    // An icon without a TooltipTrigger gives an empty string, so a missing hint shows up as a
    // failed comparison and not as a null dereference.
    std::string HintOf(const char* icon) {
        const auto* hint = Ui.Find(icon).Get<TooltipTrigger>();
        return hint ? hint->Text : "";
    }
};

TEST_P(LiveSettingsStripAtEachSize, TheGameOfATournamentLeadsToItsTournament) {
    auto settings = std::make_shared<GameSettings>(Game.Game.LinkedSettings());
    settings->TournamentID = 42;
    Game.Game.LinkSettings(settings);
    std::vector<int> opened;
    // The opener is filled with a recorder, so the click on the icon is judged by the id it hands
    // over.
    Open::Tournament.Fill([&](StackRef, int id) { opened.push_back(id); });
    Game.Open();
    // Cassia's surrender is asked about first.
    Click("Not now");
    Settle();
    EXPECT_EQ(HintOf("Icon_Tournament"), "Tournament game");
    Advance(3000);  // the status panel slides in before the picture is taken
    if (const char* folder = std::getenv("QUORVEL_SCREENSHOTS")) {
        Ui.SaveScreenshot(std::filesystem::path(folder) / fmt::format("live-tournament-{}.png", GetParam().Size.x));
    }
    Click("Icon_Tournament");
    EXPECT_THAT(opened, ElementsAre(42));
}

TEST_P(LiveSettingsStripAtEachSize, ABonusThatTheSettingsMakeWorthMoreStandsOutInWhite) {
    auto settings = std::make_shared<GameSettings>(Game.Game.LinkedSettings());
    // Whichever bonus comes first will do. Adding 5 makes its override differ from the map's
    // amount: a bonus of 3 must be labelled 8, while the others keep their own numbers.
    const BonusDetails& changed = *Values(Game.Game.LinkedMap().Bonuses).begin();
    settings->OverriddenBonuses = {{changed.ID, changed.Amount + 5}};
    Game.Game.LinkSettings(settings);
    Game.Open();
    Click("Not now");
    Settle();
    const auto& links = Game.VM().MapRender.BonusLinks();
    ASSERT_FALSE(links.empty());
    for (const auto& link : links) {
        const bool overridden = link->Bonus().ID == changed.ID;
        EXPECT_EQ(link->Label().Label, std::to_string(overridden ? changed.Amount + 5 : link->Bonus().Amount))
            << link->Bonus().Name;
        // White, or the map's yellow.
        EXPECT_EQ(link->StrokeColor(), overridden ? 0xFFFFFF : 0xFFFF00) << link->Bonus().Name;
    }
    Advance(3000);
    if (const char* folder = std::getenv("QUORVEL_SCREENSHOTS")) {
        Ui.SaveScreenshot(std::filesystem::path(folder) /
                          fmt::format("live-overridden-bonus-{}.png", GetParam().Size.x));
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, LiveSettingsStripAtEachSize, testing::Values(test::kDesktopScreen, test::kPhoneScreen));

}  // namespace
}  // namespace quorvel
