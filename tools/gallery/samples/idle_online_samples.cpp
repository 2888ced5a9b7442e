/*
 * Defines gallery samples of the Idle windows that normally depend on a server, filled here with
 * made-up data. Every sample starts from the first level's screen and either calls the scene,
 * shows a dialog in its container or, for the banner, closes the level and adds a view to the
 * menu. Only the arena dialog has a request answered, through a FakeServer kept by the driver; the
 * rest are handed their data directly.
 */
#include "client/idle/dialogs/clan_requests/kelv_clan_requests_dialog.hpp"
#include "client/idle/menu/arenas/kelv_arena_banner.hpp"
#include "client/idle/menu/kelv_main_menu.hpp"
#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/sync/kelv_gift_applied_dialog.hpp"
#include "client/idle/tabs/session_bodies/kelv_scene_host.hpp"
#include "client/screens/main_menu/main_menu_scene.hpp"
#include "engine/controls/button.hpp"
#include "engine/scene/object.hpp"
#include "engine/ui/view.hpp"
#include "shared/idle/levels/kelv_level.hpp"
#include "shared/idle/resources/kelv_resource.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/game/player_info2.hpp"
#include "shared/model/settings/game_template_info.hpp"
#include "shared/protocol/quickmatch/quickmatch_records.hpp"
#include "shared/protocol/requests/quickmatch_requests.hpp"
#include "tests/support/app/test_app.hpp"
#include "tests/support/protocol/fake_server.hpp"
#include "tools/gallery/sample.hpp"
#include "tools/gallery/samples/idle_levels.hpp"

// The Idle mode's windows that need the server: the arena, its banner and reward, a clan's requests and a gift.
namespace quorvel::gallery {
namespace {

using test::Driver;
using test::TestApp;

// Returns the same values at each call, so arenas from separate calls agree on the TemplateID that
// joins the dialog to the server's answer.
KelvArena SampleArena() {
    KelvArena arena;
    arena.ID = "Colosseum";
    arena.TemplateID = TemplateIDType(1070738);
    arena.Reward.Money = 25000;
    arena.Reward.Armies = 1200;
    arena.Reward.Resources[KelvResourceType::Copper] = 400;
    arena.Reward.Resources[KelvResourceType::Iron] = 150;
    return arena;
}

const Sample kArenaDialog("idle/arena", [](Driver& ui) {
    TestApp& game = ui.Keep<TestApp>(ui);
    test::FakeServer& server = ui.Keep<test::FakeServer>();
    // The dialog has to open first, since it sends the request that Take picks up below.
    OpenTheFirstLevel(game).OpenArenaDialog(SampleArena());
    GetQuickmatchTemplatesReturn templates;
    // The ID must be the arena's own TemplateID, or the name in the answer would belong to a
    // template that the dialog does not show.
    templates.TemplateInfos.push_back(GameTemplateInfo{.ID = SampleArena().TemplateID, .Name = "Strategic 1v1"});
    server.Take(Message::GetQuickmatchTemplatesAsync).Answer(std::optional(std::move(templates)));
    game.Settle();
});

const Sample kArenaReward("idle/arena-reward", [](Driver& ui) {
    TestApp& game = ui.Keep<TestApp>(ui);
    const KelvArena arena = SampleArena();
    OpenTheFirstLevel(game).PopArenaRewardBalloon(arena.Reward, arena.TemplateID);
    game.Settle();
});

const Sample kArenaBanner("idle/arena-banner", [](Driver& ui) {
    TestApp& game = ui.Keep<TestApp>(ui);
    game.Click(OpenTheFirstLevel(game).CloseBtn);
    game.Settle();
    // Only the ID and the state are filled in; the game is handed to the banner directly and never
    // comes from a list of games.
    auto running = std::make_shared<GameZk>();
    running->ID = GameIDType(1001);
    running->State = GameState::Playing;
    KelvMainMenu& menu = game.Shown<KelvMainMenu>();
    // The view is created inside the menu's own room for it, so the level must be closed and the
    // menu showing by now.
    engine::CreateView<KelvArenaBanner>(menu.ArenaBannerRoom.Get(), menu.Stack(), running);
    game.Settle();
});

const Sample kGift("idle/gift-received", [](Driver& ui) {
    TestApp& game = ui.Keep<TestApp>(ui);
    KelvSessionScene& scene = OpenTheFirstLevel(game);
    // The lines are ready-made text: the sample itself adds no AP, money or armies to the player.
    // Only the ore line names a resource, and only the cache line is set apart by Spaced.
    ShowDialog<KelvGiftAppliedDialog>(
        scene.GenericContainer(), scene.Stack(), "Your clanmate <b>Bea</b> sent you a present!",
        std::vector<KelvGiftLine>{{.Text = "Received 5 AP"},
                                  {.Text = "Received a cache with the following:", .Spaced = true},
                                  {.Text = "￦1.25K Money"},
                                  {.Text = "₳320 Armies"},
                                  {.Text = "40 Copper Ore", .Resource = KelvResourceType::Copper},
                                  {.Text = "Received Power: Time Warp"}});
    // Past the moment when the first lesson would come up: it waits for the gift to be read.
    game.Advance(4000);
    game.Settle();
});

// Builds count requests together with the player info that each one refers to. A count of 2 gives
// request 7001 from player 501, at level 12 and asking for 1850 money, and request 7002 from
// player 502, at level 13 and asking for 240 armies. A count of 0 leaves both collections empty.
KelvGetClanRequestsReturn SampleRequests(int count) {
    KelvGetClanRequestsReturn data;
    const char* names[] = {"Bea Builder", "Cyd Conqueror"};
    for (int i = 0; i < count; ++i) {
        KelvClanRequest request;
        request.ID = 7001 + i;
        request.PlayerID = PlayerIDType(501 + i);
        request.Money = i == 0 ? 1850 : 0;
        request.Armies = i == 0 ? 0 : 240;
        request.Message =
            i == 0 ? "Saving up for a smelter, anything helps" : "I could use resources if anyone can spare them";
        PlayerInfo2 info;
        // The remainder keeps the index inside the two names for a larger count: a third request
        // would be Bea Builder again, under player 503.
        info.Name = names[i % 2];
        info.Level = 12 + i;
        // Filed under the request's PlayerID, which is the only link between a request and the
        // name and level of its sender.
        data.PlayerInfos[request.PlayerID] = info;
        data.UnfulfilledRequests.push_back(request);
    }
    return data;
}

const Sample kClanRequests("idle/clan-requests", [](Driver& ui) {
    TestApp& game = ui.Keep<TestApp>(ui);
    KelvSessionScene& scene = OpenTheFirstLevel(game);
    // The driver keeps the host because the dialog stays on screen after this function returns,
    // when a local host would be gone.
    auto& host = ui.Keep<KelvSceneHost>(scene);
    ShowDialog<KelvClanRequestsDialog>(scene.GenericContainer(), scene.Stack(), host, SampleRequests(2));
    game.Settle();
});

const Sample kClanRequestsWaiting("idle/clan-requests-waiting", [](Driver& ui) {
    TestApp& game = ui.Keep<TestApp>(ui);
    KelvSessionScene& scene = OpenTheFirstLevel(game);
    auto& host = ui.Keep<KelvSceneHost>(scene);
    // No requests to list and three hours to wait before the player may ask again, so both the
    // empty list and the waiting time show.
    KelvGetClanRequestsReturn data = SampleRequests(0);
    data.CanRequestIn = TimeSpan::FromHours(3);
    ShowDialog<KelvClanRequestsDialog>(scene.GenericContainer(), scene.Stack(), host, std::move(data));
    game.Settle();
});

}  // namespace
}  // namespace quorvel::gallery
