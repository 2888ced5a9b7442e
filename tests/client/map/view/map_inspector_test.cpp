#include "client/map/view/inspector/map_inspector.hpp"

#include <gmock/gmock.h>

#include "engine/services/browser.hpp"
#include "shared/viewmodels/map/overlays.hpp"
#include "tests/support/map_view/map_stage.hpp"
#include "tests/support/maps/generated_maps.hpp"

namespace quorvel::test {
namespace {

using testing::Contains;
using testing::HasSubstr;

struct Inspector : testing::Test {
    Inspector() {
        auto details = std::make_shared<MapDetails>(*map.Details);
        details->Territories.at(TerritoryIDType(3)).Name = "Hold </noparse><b>fast";
        map.Details = details;
    }

    GeneratedMap map = GridOfTerritories(12);
    Driver ui;
    std::optional<MapStage> stage;
    std::optional<MapInspectorManager> inspector;
    std::vector<TerritoryIDType> selected;

    void Open(int territory) {
        stage.emplace(ui, map.Details, map.Vision);
        inspector.emplace(stage->Map, ui.Root());
        inspector->SelectTerritory(
            TerritoryIDType(territory), "Controlled by you",
            {.SelectTerritory = [this](TerritoryIDType id) { selected.push_back(id); },
             .TerritoryArmyDetails = [](TerritoryIDType id) { return fmt::format("{} armies", id.GetValue() * 2); }});
        ui.Settle();
    }

    ~Inspector() override {
        inspector.reset();
        stage.reset();
    }
};

TEST_F(Inspector, ShowsATerritoryItsNeighboursAndArrowsToThem) {
    Open(2);
    EXPECT_TRUE(ui.Has("Territory 2"));
    EXPECT_TRUE(ui.Has("Controlled by you"));
    EXPECT_TRUE(ui.Has("Territory 1"));
    EXPECT_TRUE(ui.Has("2 armies")) << "a neighbour's details";
    EXPECT_EQ(inspector->Arrows().size(), map.Details->Territories.at(TerritoryIDType(2)).ConnectedTo.size());
    EXPECT_GT(inspector->Arrows().front()->GetAlpha(), 0.7f) << "grown in";

    ui.Click("Territory 1");
    EXPECT_THAT(selected, testing::ElementsAre(TerritoryIDType(1)));
    EXPECT_TRUE(ui.LayoutProblems().empty());
}

TEST_F(Inspector, ShowsNamesFromTheMapAsTheyAre) {
    Open(3);
    EXPECT_THAT(ui.Texts(), Contains(HasSubstr("Hold </noparse><b>fast")));
}

TEST_F(Inspector, ClosesWithItsButton) {
    Open(2);
    ui.Click("close");
    EXPECT_FALSE(inspector->IsOpen());
    EXPECT_TRUE(inspector->Arrows().empty());
    EXPECT_FALSE(ui.Has("Territory 2"));
}

TEST_F(Inspector, LooksUpTerritoriesOfRealMapsAndEveryBonusOnWikipedia) {
    std::vector<std::string> opened;
    engine::Browser::SetOpener([&](const std::string& address) { opened.push_back(address); });
    Open(2);
    EXPECT_FALSE(ui.Has("open_in_new")) << "a made-up map's territory has nothing to look up";

    auto details = std::make_shared<MapDetails>(*map.Details);
    details->FamilyForClient = MapFamily{.Tags = {"Real World"}};
    details->Territories.at(TerritoryIDType(2)).Name = "Côte d'Ivoire";
    map.Details = details;
    inspector.reset();
    Open(2);
    ui.Click("open_in_new");
    inspector->SelectBonus(map.Details->Bonuses.at(BonusIDType(1)), {});
    ui.Settle();
    ui.Click("open_in_new");
    EXPECT_THAT(opened, testing::ElementsAre("https://en.wikipedia.org/wiki/Special:Search/C%C3%B4te%20d%27Ivoire",
                                             "https://en.wikipedia.org/wiki/Special:Search/Bonus%201"));
    engine::Browser::SetOpener({});
}

}  // namespace
}  // namespace quorvel::test
