/*
 * Stages the dialogs and toasts that the client puts over whatever screen is open. Most samples
 * show one dialog on a bare TestClient, and those that need the whole game keep a TestApp instead.
 * The toast samples follow a fixed order: sign in, set the points, call ToastManager::Init, show
 * the toasts, then settle. The two samples about errors pass Pictures::AnError as a third
 * argument.
 */
#include "client/platform/openers/developers.hpp"
#include "client/shell/dialogs/error_dialogs.hpp"
#include "client/shell/dialogs/update_dialog.hpp"
#include "client/shell/notices/announcement_dialog.hpp"
#include "client/shell/notices/level_up_dialog.hpp"
#include "client/shell/notices/rules_dialog.hpp"
#include "client/shell/notices/toast_manager.hpp"
#include "shared/protocol/achievements/achievement_table.hpp"
#include "shared/viewmodels/notices/rules_vm.hpp"
#include "tests/support/app/test_app.hpp"
#include "tests/support/client/test_client.hpp"
#include "tools/gallery/sample.hpp"

namespace quorvel::gallery {
namespace {

using test::Driver;
using test::TestClient;

const Sample kCrash(
    "shell/crash",
    [](Driver& ui) {
        auto& client = ui.Keep<TestClient>(ui);
        client.Show<ErrorHandlerDialog>(ErrorHandler::Crash{.Details = "AssertFailedException: Can't attack yourself"});
        // The click comes after Show, so the picture has the details opened and not just the short
        // message.
        client.Click("Show details");
    },
    Pictures::AnError);

const Sample kNotice(
    "shell/notice", [](Driver& ui) { CouldNotConnectDialog::Show(ui.Keep<test::TestApp>(ui).Stack(), "Gallery"); },
    Pictures::AnError);

const Sample kUpdate("shell/update", [](Driver& ui) {
    ui.Keep<TestClient>(ui).Show<UpdateDialog>("https://files.example/Downloads/", "v5.24.0");
});

const Sample kDebugMenu("shell/debug-menu-and-tabs", [](Driver& ui) {
    auto& game = ui.Keep<test::TestApp>(ui);
    // Control+T is pressed while the debug menu is not open yet, so the key press goes to the
    // game.
    game.Press(engine::KeyCode::T, {.Control = true});
    Open::DebugMenu(game.Stack());
});

const Sample kToasts("shell/toasts", [](Driver& ui) {
    auto& client = ui.Keep<TestClient>(ui);
    // SignInAs gives back the signed-in player, whose points are set before any toast is shown.
    client.SignInAs(7).PointsThisLevel = 4200;
    ToastManager::Init();
    // Builds a toast for 1250 points with the given reasons. The ID is left to the caller, so that
    // the two toasts below stay distinct.
    const auto award = [](std::int64_t id, std::vector<PointsAwardedMetadata> why) {
        return Toast{.Data = ToastDataPointAward{.Award = {.Metadata = std::move(why), .NumPoints = 1250}}, .ID = id};
    };
    // Taken from the table instead of being named, so the sample holds as long as the table has an
    // entry.
    const AchievementEnum first = AchievementList::All().front().Enum;
    ToastManager::ShowToasts(
        {award(1, {PointsAwardedMetadataSinglePlayerLevel()}), award(2, {PointsAwardedMetadataAchievement{first}})});
    client.Settle();
});

// What a first game can bring at once: a level and a run of achievements, of which two show at a time.
const Sample kToastBurst("shell/toast-burst", [](Driver& ui) {
    auto& client = ui.Keep<TestClient>(ui);
    client.SignInAs(7).PointsThisLevel = 4200;
    ToastManager::Init();
    // The level-up takes ID 1 and goes in first, so the awards below count from 2.
    std::vector<Toast> burst{Toast{.Data = ToastDataLevelUp{.NewLevel = 2}, .ID = 1}};
    const auto& achievements = AchievementList::All();
    // The seven IDs from 2 to 8 make eight toasts with the level-up. The ID doubles as the index
    // into the table, so ID 2 takes achievements[2], and the table must have at least nine
    // entries.
    for (std::int64_t id = 2; id <= 8; ++id) {
        const PointsAwardedMetadataAchievement why{achievements[static_cast<std::size_t>(id)].Enum};
        burst.push_back(Toast{.Data = ToastDataPointAward{.Award = {.Metadata = {why}, .NumPoints = 250}}, .ID = id});
    }
    ToastManager::ShowToasts(burst);
    client.Settle();
});

const Sample kLevelUp("shell/level-up", [](Driver& ui) {
    // The whole game, whose built-in resources hold the pictures of the maps.
    auto& client = ui.Keep<test::TestApp>(ui);
    // The second unlock has neither image nor wiki link, so the dialog is seen with a full entry
    // and a bare one together.
    const ToastDataLevelUp levelUp{
        // Two of the built-in maps, so that their pictures come with the game, and one from elsewhere.
        .MapsUnlocked =
            {{.CreatorName = "Mira", .MapID = MapIDType(36812), .Name = "Caldera", .VisionRevision = 64},
             {.CreatorName = "Tomas", .MapID = MapIDType(23638), .Name = "Crescent Isle", .VisionRevision = 70},
             // Not built in, so offline it shows its placeholder.
             {.CreatorName = "Ines", .MapID = MapIDType(91234), .Name = "Harbour Towns", .VisionRevision = 3}},
        .NewLevel = 14,
        .Unlocked = {{.Description = "Play the Airlift card to move armies between any two of your territories.",
                      .Image = LevelUnlockableImage::AirliftCard,
                      .Name = "Airlift card",
                      .WikiLinkOpt = "Airlift Card"},
                     {.Description = "Create up to 30 games at once.", .Name = "More games"}}};
    client.Show<LevelUpDialog>(Toast{.Data = levelUp, .ID = 1});
});

// The text carries italics, line breaks, a link with a relative address and a font size, so one
// picture covers the markup that an announcement may use.
const Sample kAnnouncement("shell/announcement", [](Driver& ui) {
    ui.Keep<TestClient>(ui).Show<AnnouncementDialog>(
        "The <i>spring tournament</i> starts on Saturday.<br/><br/>Sign up on <a href=\"/Forum/12\">the forum</a> "
        "before Friday. <font size=\"12\">Ladder games are not affected.</font>",
        12);
});

const Sample kRules("shell/rules", [](Driver& ui) {
    auto& client = ui.Keep<TestClient>(ui);
    // The value is set on the player before the dialog is built, so it is in place from the start.
    // The empty callback means that agreeing has no effect here.
    client.SignInAs(7).AgreedToRules = 2;
    client.Show<RulesDialog>(
        "Quorvel's rules have changed.  They now include a rule about not sharing or using "
        "multiple coin accounts. Please agree to the new rules to continue.\n\n",
        [] {});
});

}  // namespace
}  // namespace quorvel::gallery
