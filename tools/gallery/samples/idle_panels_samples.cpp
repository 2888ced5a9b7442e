/*
 * Defines gallery samples of the session screen's tab bodies and their dialogs without starting
 * the whole app. Start keeps a TestClient and a PanelHost in the driver and fills the host with a
 * sample level; ShowBody then pushes a screen holding one tab body and returns that body. A sample
 * changes the host or its player before ShowBody when the body should be built from the change,
 * and calls the body's own methods afterwards. Opening a dialog is followed by Settle wherever the
 * sample goes on to use it.
 */
#include <algorithm>

#include "client/idle/dialogs/level_stats/kelv_level_stats_dialog.hpp"
#include "client/idle/tabs/debug/kelv_tab_body_debug.hpp"
#include "client/idle/tabs/inspect/kelv_tab_body_inspect.hpp"
#include "client/idle/tabs/mines/kelv_tab_body_mines.hpp"
#include "client/idle/tabs/powers/kelv_tab_body_iap.hpp"
#include "client/idle/tabs/resources/kelv_tab_body_resources.hpp"
#include "client/idle/tabs/smelters/kelv_tab_body_smelters_and_crafters.hpp"
#include "client/idle/tabs/tech_tree/kelv_tab_body_tech_tree.hpp"
#include "client/ui/screen_kit.hpp"
#include "shared/idle/assets/market.hpp"
#include "shared/idle/assets/smelter_or_crafter.hpp"
#include "shared/idle/player/kelv_advancements.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/session/kelv_session_player.hpp"
#include "tests/support/client/test_client.hpp"
#include "tests/support/idle_panels/panel_host.hpp"
#include "tools/gallery/sample.hpp"

// The Idle session screen's tab bodies and their dialogs, over a level some minutes in.
namespace quorvel::gallery {
namespace {

using namespace engine;
using test::Driver;
using test::PanelHost;
using test::PanelScreen;
using test::TestClient;

// Refers to objects that the driver owns, so it can be passed by value: copies share one client
// and one host.
struct Setup {
    TestClient& Client;
    PanelHost& Host;
};

// The client comes first because the host is built on its stack, and the host is filled before any
// body exists, so that bodies find the level's assets when they are created.
Setup Start(Driver& ui) {
    TestClient& client = ui.Keep<TestClient>(ui);
    PanelHost& host = ui.Keep<PanelHost>(client.Stack(), test::PanelLevel());
    test::FillSample(host);
    return {client, host};
}

// Shows a Body on a screen of its own, passing it the host and any further arguments. The body is
// created inside the builder given to Push and reported back through the handle, so the return
// relies on Push having run the builder. The arguments are copied into the builder, while the
// handle and the setup are captured by reference.
template <class Body, class... Args>
Body& ShowBody(Setup setup, Args... args) {
    Handle<Body> made;
    setup.Client.Push<PanelScreen>([&made, &setup, args...] {
        Body& body = CreateView<Body>(nullptr, setup.Host, args...);
        made = body;
        return Node(body).GrowHeight();
    });
    return *made;
}

// Returns the first market in the order of AssetsOwned. It throws when there is none, so callers
// can use the reference without a check.
KelvAssetMarket& FirstMarket(PanelHost& host) {
    for (const auto& [id, asset] : host.SessionPlayer().AssetsOwned) {
        if (auto* market = dynamic_cast<KelvAssetMarket*>(asset.get())) {
            return *market;
        }
    }
    throw std::runtime_error("The sample holds no market");
}

const Sample kMines("idle/tab-mines", [](Driver& ui) {
    Setup setup = Start(ui);
    // The number of upgrades is simply told to the page here; it need not match what the player
    // could afford.
    ShowBody<KelvTabBodyMines>(setup).SetNumUpgradesAvailable(2);
});

// The page's head at its fullest: dig sites and powers left behind, and the statistics bought.
const Sample kMinesEveryButton("idle/tab-mines-every-button", [](Driver& ui) {
    Setup setup = Start(ui);
    // The host's counts and the player's advancement are set before the page is created, and the
    // indexing adds the Statistics entry if the player has none.
    setup.Host.UndugDigSites = 2;
    setup.Host.UnclaimedPowers = 1;
    setup.Host.SessionPlayer().Player().AP[KelvAPType::Statistics].Value = 2;
    auto& page = ShowBody<KelvTabBodyMines>(setup);
    page.Refresh();
    page.SetNumUpgradesAvailable(1);
});

const Sample kMineStats("idle/tab-mines-statistics", [](Driver& ui) {
    Setup setup = Start(ui);
    ShowBody<KelvTabBodyMines>(setup).StatsClicked();
    setup.Client.Settle();
});

const Sample kOre("idle/tab-ore", [](Driver& ui) {
    Setup setup = Start(ui);
    // The flag chooses between the two pages of this body: true here for the ore, false in the
    // samples of the items.
    auto& page = ShowBody<KelvTabBodyResources>(setup, true);
    page.SelectResource(KelvResourceType::Copper);
});

const Sample kItems("idle/tab-items", [](Driver& ui) {
    Setup setup = Start(ui);
    // The host gets its pointer only once the page exists, as ShowBody is what creates it.
    setup.Host.Items = &ShowBody<KelvTabBodyResources>(setup, false);
});

// Early in a level nothing has been smelted or crafted yet, and no market is held.
const Sample kItemsEmpty("idle/tab-items-empty", [](Driver& ui) {
    Setup setup = Start(ui);
    KelvSessionPlayer& player = setup.Host.SessionPlayer();
    player.Resources.clear();
    player.Recipes.clear();
    // The IDs are gathered first and erased in a second loop, because erasing an asset during the
    // walk over AssetsOwned would invalidate the position of that walk.
    std::vector<std::string> markets;
    for (const auto& [id, asset] : player.AssetsOwned) {
        if (dynamic_cast<const KelvAssetMarket*>(asset.get())) {
            markets.push_back(id);
        }
    }
    for (const std::string& id : markets) {
        player.AssetsOwned.erase(id);
    }
    // The page is created after the player has been emptied, so it never sees the resources,
    // recipes and markets that Start put there.
    setup.Host.Items = &ShowBody<KelvTabBodyResources>(setup, false);
});

const Sample kMarket("idle/market-dialog", [](Driver& ui) {
    Setup setup = Start(ui);
    auto& page = ShowBody<KelvTabBodyResources>(setup, false);
    setup.Host.Items = &page;
    // Needs at least one market row, and so a market in the sample level.
    auto& row = *page.Markets().begin()->second;
    row.Open();
    // Opening has to take effect before Dialog() is used on the next line.
    setup.Client.Settle();
    // The resource is taken from the market itself, so the dialog is asked for one that this
    // market really offers.
    row.Dialog()->SelectResource(FirstMarket(setup.Host).ResourceTypesAvailable().front());
    setup.Client.Settle();
});

const Sample kSmelters("idle/tab-smelters", [](Driver& ui) {
    Setup setup = Start(ui);
    ShowBody<KelvTabBodySmeltersAndCrafters>(setup);
});

const Sample kSwitchRecipe("idle/switch-recipe-dialog", [](Driver& ui) {
    Setup setup = Start(ui);
    auto& body = ShowBody<KelvTabBodySmeltersAndCrafters>(setup);
    body.Rows().begin()->second->SwitchRecipeClicked();
    setup.Client.Settle();
});

const Sample kRecipeStats("idle/recipe-statistics", [](Driver& ui) {
    Setup setup = Start(ui);
    ShowBody<KelvTabBodySmeltersAndCrafters>(setup).StatsClicked();
    setup.Client.Settle();
});

const Sample kTechTree("idle/tab-tech-tree", [](Driver& ui) {
    Setup setup = Start(ui);
    auto& tree = ShowBody<KelvTabBodyTechTree>(setup);
    tree.Activated();
    // The border colours are read only after this, when the tree has been activated and settled.
    // If three nodes had the kAffordable colour, the count passed on would be 3.
    setup.Client.Settle();
    // The line counts what the red borders show.
    tree.SetNumUpgradesAvailable(static_cast<int>(std::ranges::count_if(
        tree.Nodes(), [](const auto& node) { return node->Border->GetColor() == KelvTabBodyTech::kAffordable; })));
});

const Sample kTechDialog("idle/tech-dialog", [](Driver& ui) {
    Setup setup = Start(ui);
    auto& tree = ShowBody<KelvTabBodyTechTree>(setup);
    tree.Activated();
    setup.Client.Settle();
    // Clicks the handler of the first node in the tree, so the tree has to be activated and
    // settled before.
    setup.Client.Click(tree.Nodes().front()->ClickHandler);
});

const Sample kInspect("idle/tab-inspect", [](Driver& ui) {
    Setup setup = Start(ui);
    auto& inspect = ShowBody<KelvTabBodyInspect>(setup);
    // The territory is picked by its ID, since there is no map to click on in this sample.
    inspect.InspectTerritory(TerritoryIDType(24));
});

const Sample kInspectOwned("idle/tab-inspect-owned", [](Driver& ui) {
    Setup setup = Start(ui);
    auto& inspect = ShowBody<KelvTabBodyInspect>(setup);
    inspect.InspectTerritory(TerritoryIDType(4));
});

const Sample kInspectList("idle/inspect-connections", [](Driver& ui) {
    Setup setup = Start(ui);
    auto& inspect = ShowBody<KelvTabBodyInspect>(setup);
    inspect.InspectTerritory(TerritoryIDType(7));
    // The connections belong to the inspected territory, so one must have been chosen first.
    inspect.ShowConnections();
    setup.Client.Settle();
});

const Sample kPowers("idle/tab-powers", [](Driver& ui) {
    Setup setup = Start(ui);
    auto& page = ShowBody<KelvTabBodyIAP>(setup);
    // The host learns of the page before it is activated, so anything that activation does through
    // the host can already reach it.
    setup.Host.IAP = &page;
    page.Activated();
});

const Sample kDebug("idle/tab-debug", [](Driver& ui) {
    Setup setup = Start(ui);
    ShowBody<KelvTabBodyDebug>(setup);
});

const Sample kLevelStats("idle/level-stats-dialog", [](Driver& ui) {
    Setup setup = Start(ui);
    // This body only fills the screen behind the dialog. Its reference is not needed, because the
    // dialog opens in the host's container and reads from the host.
    ShowBody<KelvTabBodyInspect>(setup);
    ShowDialog<KelvLevelStatsDialog>(setup.Host.GenericContainer(), setup.Host.Stack(), setup.Host);
    setup.Client.Settle();
});

}  // namespace
}  // namespace quorvel::gallery
