/*
 * Registers gallery samples of the map designer and the dialogs it opens. Every sample starts in
 * OpenDesigner, which builds a client and a designer session, opens the map made by HalfDesigned
 * and selects the territories of bonus 1. Samples then click the scene's own buttons or call a
 * dialog's Init, and settle so that the result is on screen. The texture samples share
 * UploadTexture, which opens the settings dialog itself.
 */
#include "client/screens/maps/designer/bonuses_dialogs.hpp"
#include "client/screens/maps/designer/designer_3d_settings_dialog.hpp"
#include "client/screens/maps/designer/designer_scene.hpp"
#include "client/screens/maps/designer/distributions_dialogs.hpp"
#include "client/screens/maps/designer/links_dialog.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/input_field.hpp"
#include "engine/controls/toggle.hpp"
#include "shared/protocol/requests/map_design_requests.hpp"
#include "tests/support/client/test_client.hpp"
#include "tests/support/designer/designer_session.hpp"
#include "tests/support/maps/packaged_maps.hpp"
#include "tools/gallery/sample.hpp"

namespace quorvel::gallery {
namespace {

using test::Driver;
using test::TestClient;

/// A dozen islands part way through their design: named, joined in rows, two bonuses and a scenario mode, with the
/// first bonus's territories selected and their connections shown.
MapDetails HalfDesigned() {
    MapDetails map = test::DesignedGrid(4, 3, 4).Details;
    const char* names[] = {"Aldmoor", "Brisk", "Cairn", "Dunmere", "Eskle", "Fallow",
                           "Gorse",   "Hythe", "Islay", "Jura",    "Kelda", "Lorne"};
    for (int id = 1; id <= 12; ++id) {
        TerritoryDetails& territory = map.Territories.at(TerritoryIDType(id));
        territory.Name = names[id - 1];
        // Cell centres counted from the margin: the remainder gives the column, the whole-number
        // division gives the row, and only then is the half added. Territory 7 has column 2 and
        // row 1, so it sits 2.5 cells along one axis and 1.5 along the other.
        territory.MiddlePointX = test::kDesignedMargin + test::kDesignedCell * ((id - 1) % 4 + 0.5f);
        territory.MiddlePointY = test::kDesignedMargin + test::kDesignedCell * ((id - 1) / 4 + 0.5f);
        // Territories 4, 8 and 12 end their rows. Without this test 4 would be joined to 5, at the
        // far side of the next row, and 12 to a territory past the last.
        if (id % 4 != 0) {
            map.Connect(TerritoryIDType(id), TerritoryIDType(id + 1));
        }
        if (id <= 8) {
            map.Connect(TerritoryIDType(id), TerritoryIDType(id + 4));
        }
    }
    // The three colour bytes follow a leading 255. An empty member list leaves a bonus without
    // territories, as Southern Reach shows. Region 1 has to be created first, since OpenDesigner
    // and the single bonus sample look it up as bonus 1.
    const auto bonus = [&](const char* name, int amount, std::array<std::uint8_t, 3> rgb, std::vector<int> members) {
        BonusDetails& made = map.CreateBonus();
        made.Name = name;
        made.Amount = amount;
        made.Color = {255, rgb[0], rgb[1], rgb[2]};
        for (const int id : members) {
            map.AddToBonus(made.ID, TerritoryIDType(id));
        }
    };
    bonus("Region 1", 3, {0xf2, 0xb1, 0x34}, {1, 2, 3, 4});
    bonus("Region 2", 2, {0x4f, 0xc3, 0xa1}, {5, 6, 7, 8});
    bonus("Southern Reach", 4, {0xd0, 0x5a, 0x8c}, {});
    ScenarioDistribution scenario;
    scenario.Names = {{0, "North"}, {1, "South"}};
    // The second number is a key of Names: territory 1 goes to North and 12 to South, opposite
    // corners of the grid.
    scenario.Territories = {{TerritoryIDType(1), 0}, {TerritoryIDType(12), 1}};
    map.CreateDistributionMode(std::move(scenario)).Name = "Two Shores";
    map.CreateDistributionMode(NormalDistribution{}).Name = "Coasts";
    return map;
}

// The client and session are handed to the driver with Keep, not held as locals, because the
// returned scene is still in use after this function ends.
DesignerScene& OpenDesigner(Driver& ui, bool is3d = false) {
    auto& client = ui.Keep<TestClient>(ui);
    auto& session = ui.Keep<test::DesignerSession>(client, test::DesignedGrid(4, 3, 4));
    DesignerScene& designer = session.Open(HalfDesigned(), is3d);
    designer.SelectTerritories(designer.Map->Bonuses.at(BonusIDType(1)).Territories);
    client.Settle();
    return designer;
}

const Sample kDesigner("maps/designer", [](Driver& ui) { OpenDesigner(ui); });

const Sample kDesigner3d("maps/designer-3d", [](Driver& ui) { OpenDesigner(ui, true); });

const Sample kBonuses("maps/designer-bonuses", [](Driver& ui) {
    DesignerScene& designer = OpenDesigner(ui);
    ui.Click(designer.BonusesBtn);
    ui.Settle();
});

const Sample kBonus("maps/designer-bonus", [](Driver& ui) {
    DesignerScene& designer = OpenDesigner(ui);
    BonusDialog::Init(designer.GenericContainer(), designer.Stack(), *designer.Map, BonusIDType(1), {});
    ui.Settle();
});

const Sample kDistributions("maps/designer-distributions", [](Driver& ui) {
    DesignerScene& designer = OpenDesigner(ui);
    ui.Click(designer.DistributionsBtn);
    ui.Settle();
});

const Sample kDistribution("maps/designer-distribution", [](Driver& ui) {
    DesignerScene& designer = OpenDesigner(ui);
    DistributionDialog& form = DistributionDialog::Init(designer.GenericContainer(), designer, std::nullopt, {});
    // The boxes are reached through the form, so the new dialog is settled before they are filled,
    // then settled again to show the three scenario names, one per line.
    ui.Settle();
    form.NameBox->SetText("Three Kingdoms");
    form.IsScenarioDistribution->SetIsOn(true);
    form.ScenarioDistributionNamesBox->SetText("Aldmoor\nHythe\nLorne");
    ui.Settle();
});

const Sample kLinks("maps/designer-links", [](Driver& ui) {
    DesignerScene& designer = OpenDesigner(ui);
    ui.Click(designer.LinksBtn);
    ui.Settle();
});

const Sample kThreeD("maps/designer-3d-settings", [](Driver& ui) {
    DesignerScene& designer = OpenDesigner(ui, true);
    ui.Click(designer.ThreeDSettingsDialogBtn);
    ui.Settle();
});

// A terrain picture just uploaded, which the map behind shows at once at the strength typed.
Designer3dSettingsDialog& UploadTexture(Driver& ui, DesignerScene& designer) {
    ui.Click(designer.ThreeDSettingsDialogBtn);
    ui.Settle();
    // There is a dialog to dereference only after the click and the settle above, so both must
    // stay ahead of this line.
    Designer3dSettingsDialog& dialog = *designer.ThreeDSettingsDialogOpt();
    dialog.TextureImagePicked(test::PaintTerrainPicture());
    dialog.TextureStrengthBox->SetText("40");
    ui.Settle();
    return dialog;
}

const Sample kThreeDTexture("maps/designer-3d-texture", [](Driver& ui) { UploadTexture(ui, OpenDesigner(ui, true)); });

// The map once the dialog has closed.
const Sample kThreeDTextured("maps/designer-3d-textured", [](Driver& ui) {
    ui.Click(UploadTexture(ui, OpenDesigner(ui, true)).CancelBtn);
    ui.Settle();
});

}  // namespace
}  // namespace quorvel::gallery
