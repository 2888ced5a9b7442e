#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <fmt/format.h>
#include <gmock/gmock.h>

#include "client/map/authoring/map_tessellation_cache.hpp"
#include "client/map/view/army_numbers.hpp"
#include "client/map/view/map_render_root.hpp"
#include "client/map/view/svg_object_manager.hpp"
#include "client/map/vision/svg/svg_reader.hpp"
#include "client/map/vision/tessellation/map_tessellation.hpp"
#include "client/platform/services/file_picker.hpp"
#include "client/screens/maps/designer/bonuses_dialogs.hpp"
#include "client/screens/maps/designer/designer_3d_settings_dialog.hpp"
#include "client/screens/maps/designer/designer_overlay.hpp"
#include "client/screens/maps/designer/designer_scene.hpp"
#include "client/screens/maps/designer/distributions_dialogs.hpp"
#include "client/screens/maps/designer/links_dialog.hpp"
#include "client/screens/maps/designer/svg_transfer.hpp"
#include "client/screens/maps/map_texts.hpp"
#include "engine/canvas/canvas_passes.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/input_field.hpp"
#include "engine/controls/toggle.hpp"
#include "engine/graphics/bitmap.hpp"
#include "engine/graphics/material.hpp"
#include "engine/graphics/texture.hpp"
#include "engine/scene/object.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/markup/rich_text.hpp"
#include "shared/foundation/messages/map_design_message_types.hpp"
#include "shared/protocol/requests/map_design_requests.hpp"
#include "shared/protocol/requests/map_requests.hpp"
#include "shared/viewmodels/caches/vision_cache.hpp"
#include "shared/viewmodels/map/map_objects.hpp"
#include "shared/viewmodels/map/map_render_vm.hpp"
#include "tests/support/client/test_client.hpp"
#include "tests/support/designer/designer_session.hpp"
#include "tests/support/maps/designed_maps.hpp"

namespace quorvel {
namespace {

using testing::HasSubstr;
using testing::Not;

std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
    std::uint32_t crc = 0xFFFFFFFF;
    for (const std::uint8_t byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
        }
    }
    return ~crc;
}

TerritoryIDType Tid(int id) {
    return TerritoryIDType(id);
}

struct Designer : testing::Test, test::TestClient {
    test::DesignerSession Session{*this, test::DesignedGrid(4, 3, 4)};
    test::DesignedMap& Drawing = Session.Drawing;
    const int& CommandDownloads = Session.CommandDownloads;

    DesignerScene& Open(MapDetails map, bool is3d = false, std::optional<MapDesignMetadata> metadata = std::nullopt) {
        return Session.Open(std::move(map), is3d, std::move(metadata));
    }

    static engine::Vector2 ScreenPointOf(DesignerScene& designer, TerritoryIDType id) {
        const TerritoryDetails& territory = designer.Map->Territories.at(id);
        return designer.MapRender()->MapCamera().MapToScreen(
            {territory.MiddlePointX / 100, -territory.MiddlePointY / 100, 0});
    }

    void Tap(DesignerScene& designer, TerritoryIDType id) {
        Settle();
        const engine::Vector2 point = ScreenPointOf(designer, id);
        const engine::Object* hit = engine::HitTest(point);
        ASSERT_TRUE(hit && hit->Name() == "MapArea") << (hit ? hit->Name() : "nothing");
        Ui.ClickAt(point);
        Settle();
    }

    void DragBetween(DesignerScene& designer, TerritoryIDType from, TerritoryIDType to) {
        Settle();
        Ui.Drag(ScreenPointOf(designer, from), ScreenPointOf(designer, to));
        Settle();
    }

    void DismissAlert() {
        ASSERT_TRUE(AlertText().has_value());
        Click("Okay");
    }
};

/// The designer as a designer on a desktop or on a phone works it.
struct DesignerAtEachSize : Designer, testing::WithParamInterface<engine::ScreenInfo> {
    DesignerAtEachSize() { Ui.Resize(GetParam()); }
};

// A map with no bonuses yet says so once, in the list's own words, and the way to add the first is reached by a click.
TEST_P(DesignerAtEachSize, AnEmptyListOfBonusesSaysSoOnceAndOffersTheFirst) {
    DesignerScene& designer = Open(Drawing.Details);
    Click(designer.BonusesBtn);
    BonusesDialog& bonuses = Shown<BonusesDialog>();
    EXPECT_TRUE(bonuses.Rows().empty());
    const std::vector<std::string> texts = Ui.Texts();
    EXPECT_EQ(std::ranges::count(texts, "No bonuses yet"), 1);
    EXPECT_EQ(std::ranges::count(texts, "No bonuses"), 0) << "the pager does not say it again";
    EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());
    Click(bonuses.AddBonusBtn);
    Shown<BonusDialog>();
    EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());
}

// The panel leaves the map most of the window, so that every row of territories can be reached.
TEST_P(DesignerAtEachSize, ThePanelLeavesTheMapMostOfTheWindow) {
    DesignerScene& designer = Open(Drawing.Details);
    Settle();
    const engine::Rect window = Ui.Root().RectTransform().ScreenRect();
    const engine::Rect panel = designer.Panel->RectTransform().ScreenRect();
    const bool phone = window.Height > window.Width;
    EXPECT_LE(phone ? panel.Height : panel.Width, (phone ? window.Height : window.Width) / 2);
    const engine::Insets reserved = designer.GetScene()->ReservedSpace;
    EXPECT_LE(reserved.Bottom + reserved.Left, (phone ? window.Height : window.Width) / 2);
    if (const char* folder = std::getenv("QUORVEL_SCREENSHOTS")) {
        Ui.SaveScreenshot(std::filesystem::path(folder) / fmt::format("designer-panel-{}.png", window.Width));
    }
}

INSTANTIATE_TEST_SUITE_P(AtBothSizes, DesignerAtEachSize, testing::Values(test::kDesktopScreen, test::kPhoneScreen),
                         [](const testing::TestParamInfo<engine::ScreenInfo>& info) {
                             return info.param.Size.x > info.param.Size.y ? std::string("Desktop")
                                                                          : std::string("Phone");
                         });

TEST_F(Designer, ADozenTerritoriesFromAnSvgAreNamedConnectedGivenABonusAndAModeThenValidatedAndSaved) {
    DesignerScene& designer = Open(Drawing.Details);
    EXPECT_EQ(CommandDownloads, 1) << "the drawing was tessellated on the device";
    EXPECT_TRUE(designer.IsDirty()) << "center points were filled from the outlines";
    const TerritoryDetails& first = designer.Map->Territories.at(Tid(1));
    EXPECT_FLOAT_EQ(first.MiddlePointX, test::kDesignedMargin + test::kDesignedCell / 2);
    EXPECT_FLOAT_EQ(first.MiddlePointY, test::kDesignedMargin + test::kDesignedCell / 2);
    EXPECT_EQ(designer.MapNameLabel->Text(), RichTextUtility::Literal("Isles of Quorvel"));

    Click(designer.ValidateBtn);
    EXPECT_THAT(AlertText().value(), HasSubstr("Territory_1 is still named 'Unnamed'"));
    EXPECT_THAT(AlertText().value(), HasSubstr("Territory_1 (Unnamed) does not connect to any others"));
    DismissAlert();

    // Names, typed into the box after a tap.
    for (int id = 1; id <= 12; ++id) {
        Tap(designer, Tid(id));
        ASSERT_EQ(designer.SelectedTerritories.size(), 1u);
        EXPECT_EQ(designer.NameBox->Text(), "Unnamed");
        Fill(designer.NameBox, fmt::format("  Isle {}  ", id));
    }
    EXPECT_EQ(designer.Map->Territories.at(Tid(3)).Name, "Isle 3");

    // A to B both ways, then a chain through all twelve.
    Click(designer.ConnectDirectBtn);
    EXPECT_TRUE(designer.SelectedTerritories.empty()) << "choosing a tool empties the selection";
    DragBetween(designer, Tid(1), Tid(2));
    EXPECT_TRUE(designer.Map->Territories.at(Tid(1)).ConnectsTo(Tid(2)));
    EXPECT_TRUE(designer.Map->Territories.at(Tid(2)).ConnectsTo(Tid(1)));
    DragBetween(designer, Tid(2), Tid(1));
    EXPECT_FALSE(designer.Map->Territories.at(Tid(1)).ConnectsTo(Tid(2)));
    EXPECT_FALSE(designer.Map->Territories.at(Tid(2)).ConnectsTo(Tid(1)));
    for (int id = 1; id < 12; ++id) {
        DragBetween(designer, Tid(id), Tid(id + 1));
    }
    Click(designer.ShowAllConnectionsBtn);
    EXPECT_EQ(designer.MapOverlay()->ConnectionLines().size(), 11u);

    // A bonus: 1001 is refused, 5 is taken, and the drawing's link for it is found.
    Click(designer.BonusesBtn);
    BonusesDialog& bonuses = Shown<BonusesDialog>();
    Click(bonuses.AddBonusBtn);
    BonusDialog& form = Shown<BonusDialog>();
    Fill(form.BonusName, "  Region 1  ");
    Fill(form.ArmiesBox, "1001");
    Click(form.SubmitBtn);
    EXPECT_EQ(AlertText(), "Bonuses cannot award more than 1000 armies per turn");
    DismissAlert();
    EXPECT_TRUE(designer.Map->Bonuses.empty());
    Fill(form.ArmiesBox, "5");
    Click(form.SubmitBtn);
    ASSERT_EQ(designer.Map->Bonuses.size(), 1u);
    const BonusDetails& bonus = Values(designer.Map->Bonuses).front();
    EXPECT_EQ(bonus.Name, "Region 1");
    EXPECT_EQ(bonus.Amount, 5);
    EXPECT_EQ(form.BonusName->Text(), "") << "the form stays open for the next bonus";
    Click(form.CloseBtn);
    ASSERT_EQ(bonuses.Rows().size(), 1u);
    EXPECT_FALSE(bonuses.Rows().front()->MissingBonusLinkLabel->Owner().IsActiveInHierarchy())
        << "the drawing has BonusLink_Region1";
    Click(bonuses.CloseBtn);
    Settle();

    // Its territories, through the check box.
    Click(designer.SelectTerritoriesBtn);
    Tap(designer, Tid(1));
    const engine::ToggleRef& bonusBox = designer.BonusToggles().at(bonus.ID);
    Click(bonusBox);
    Tap(designer, Tid(2));
    EXPECT_FALSE(bonusBox->IsOn());
    Click(bonusBox);
    EXPECT_EQ(bonus.Territories, (std::vector{Tid(1), Tid(2)}));
    EXPECT_EQ(designer.Map->Territories.at(Tid(2)).PartOfBonuses, std::vector{bonus.ID});

    // A distribution mode.
    Click(designer.DistributionsBtn);
    Click(Shown<DistributionsDialog>().AddBtn);
    DistributionDialog& modeForm = Shown<DistributionDialog>();
    Fill(modeForm.NameBox, "Coasts");
    Click(modeForm.SubmitBtn);
    ASSERT_EQ(designer.Map->DistributionModes.size(), 1u);
    const DistributionIDType modeID = Keys(designer.Map->DistributionModes).front();
    EXPECT_EQ(modeID, DistributionIDType(1));
    Click(Shown<DistributionsDialog>().CloseBtn);
    Settle();
    // A tap on the bonus's link selects its territories.
    const engine::Vector2 link = designer.MapRender()->MapCamera().MapToScreen(
        {(test::kDesignedMargin + 20) / 100, -(test::kDesignedMargin + 16) / 100, 0});
    Ui.ClickAt(link);
    Settle();
    EXPECT_EQ(designer.SelectedTerritories.size(), 2u);
    Click(designer.DistToggles().at(modeID).at(0));
    EXPECT_EQ(designer.Map->DistributionModes.at(modeID).Normal()->Territories.size(), 2u);

    Click(designer.ValidateBtn);
    EXPECT_EQ(AlertText(), "No problems detected.  Your map is good to go!");
    DismissAlert();

    Click(designer.SaveBtn);
    const auto save = Server.Take(Message::UpdateMapDetailsAsync);
    const MapDetails& sent = std::get<1>(save.Arguments);
    EXPECT_EQ(sent.IsReadyForPlaying(false, true), std::nullopt);
    EXPECT_EQ(sent.Territories.at(Tid(5)).Name, "Isle 5");
    EXPECT_TRUE(sent.Territories.at(Tid(12)).ConnectsTo(Tid(11)));
    EXPECT_EQ(sent.Bonuses.at(bonus.ID).Territories, (std::vector{Tid(1), Tid(2)}));
    EXPECT_TRUE(designer.IsDirty()) << "until the reply";
    save.Answer();
    Settle();
    EXPECT_FALSE(designer.IsDirty());

    // Opened again, the map comes from the device's tessellation: nothing more is downloaded or tessellated.
    Click(designer.CloseBtn);
    Settle();
    EXPECT_EQ(Showing<DesignerScene>(), nullptr) << "nothing was unsaved, so it closed at once";
    MapDetails saved = sent;
    DesignerScene& again = Open(saved);
    EXPECT_EQ(CommandDownloads, 1);
    EXPECT_THAT(Server.Pending(), Not(testing::Contains(MessageTypes::GetMapBackgroundImage)));
    EXPECT_FALSE(again.IsDirty()) << "its center points were saved";
    EXPECT_EQ(again.Map->Territories.at(Tid(7)).Name, "Isle 7");
}

TEST_F(Designer, ATerritoryWithoutAnOutlineInTheServersVisionGetsTheMiddleOfItsFill) {
    // The server's vision of the drawing, in which territory 5 was drawn without a stroke and so has no borders.
    const auto made = MapTessellation::Go(Drawing.Details, SvgToCommands(Drawing.Svg, 1), MapVisionType::UCustom);
    std::vector<SVGAsset> assets = made->Assets();
    int stripped = 0;
    for (SVGAsset& asset : assets) {
        for (SVGObject& object : asset.svgObjects) {
            if (object.ID == "Territory_5") {
                object.Borders.clear();
                ++stripped;
            }
        }
    }
    ASSERT_EQ(stripped, 1);
    const VantorCustomVision vision(MapVisionType::UCustom, std::move(assets), made->GetWidth(), made->GetHeight(),
                                    Drawing.Details.UVisionRevision);
    Session.ServerVision = MapTessellation::Serialize(vision);

    DesignerScene& designer = Open(Drawing.Details);
    EXPECT_EQ(CommandDownloads, 0) << "the server's vision was used";
    const TerritoryDetails& plain = designer.Map->Territories.at(Tid(5));
    ASSERT_TRUE(std::isfinite(plain.MiddlePointX) && std::isfinite(plain.MiddlePointY));
    EXPECT_NEAR(plain.MiddlePointX, test::kDesignedMargin + test::kDesignedCell / 2, 0.5);
    EXPECT_NEAR(plain.MiddlePointY, test::kDesignedMargin + test::kDesignedCell * 1.5, 0.5);
}

TEST_F(Designer, WrapToolsRemoveAPlainConnectionAndDrawWrappingOnesAcrossTheEdges) {
    DesignerScene& designer = Open(Drawing.Details);
    designer.ConnectOrDisconnect(Tid(1), Tid(2), TerritoryConnectionWrap::Normal);
    Click(designer.ConnectHorizontalWrapBtn);
    DragBetween(designer, Tid(1), Tid(2));
    EXPECT_FALSE(designer.Map->Territories.at(Tid(1)).ConnectsTo(Tid(2))) << "a wrap tool removes a plain one";

    // Left edge to right edge of the first row, and top to bottom of the first column.
    DragBetween(designer, Tid(1), Tid(4));
    EXPECT_EQ(designer.Map->Territories.at(Tid(4)).ConnectedTo.at(Tid(1)).Wrap,
              TerritoryConnectionWrap::WrapHorizontally);
    Click(designer.ConnectVerticalWrapBtn);
    DragBetween(designer, Tid(1), Tid(9));
    EXPECT_EQ(designer.Map->Territories.at(Tid(9)).ConnectedTo.at(Tid(1)).Wrap,
              TerritoryConnectionWrap::WrapVertically);

    Click(designer.ShowAllConnectionsBtn);
    const auto& lines = designer.MapOverlay()->ConnectionLines();
    ASSERT_EQ(lines.size(), 2u);
    const float width = 4 * test::kDesignedCell + 2 * test::kDesignedMargin;
    const float height = 3 * test::kDesignedCell + 2 * test::kDesignedMargin;
    const float left = test::kDesignedMargin + test::kDesignedCell / 2;
    const float right = left + 3 * test::kDesignedCell;
    const float top = left;
    const float bottom = top + 2 * test::kDesignedCell;
    using Segments = std::vector<std::pair<engine::Vector2, engine::Vector2>>;
    EXPECT_EQ(lines[0]->SvgSegments(),
              (Segments{{{right, top}, {left + width, top}}, {{left, top}, {right - width, top}}}))
        << "one leaves through the right edge, one through the left";
    EXPECT_EQ(lines[1]->SvgSegments(),
              (Segments{{{left, bottom}, {left, top + height}}, {{left, top}, {left, bottom - height}}}));

    Click(designer.ShowSelectedConnectionsBtn);
    EXPECT_TRUE(designer.MapOverlay()->ConnectionLines().empty()) << "nothing is selected";
}

TEST_F(Designer, TheCenterPointToolStoresTheTappedSpotAndTheNumberFollowsIt) {
    DesignerScene& designer = Open(Drawing.Details);
    Click(designer.ShowExampleArmyNumbersToggle);
    Settle();
    const auto number = [&] {
        return designer.MapRender()->ArmyNumbers()->TerritoryNumbers().Get(fmt::format("Territory_{}", 6));
    };
    const engine::Vector3 before = number().MiddlePoint;
    Click(designer.SetCenterPointBtn);
    const engine::Vector2 middle = ScreenPointOf(designer, Tid(6));
    const engine::Vector2 aside = middle + engine::Vector2(6, 4);
    Ui.ClickAt(aside);
    Settle();
    const auto expected = designer.MapRender()->SvgPositionOfMouse().value();
    const TerritoryDetails& territory = designer.Map->Territories.at(Tid(6));
    EXPECT_EQ(territory.MiddlePointX, static_cast<double>(expected.X));
    EXPECT_EQ(territory.MiddlePointY, static_cast<double>(expected.Y));
    EXPECT_NE(territory.MiddlePointX, test::kDesignedMargin + test::kDesignedCell * 1.5f);
    const engine::Object* marker = designer.MapOverlay()->CenterPointMarker(Tid(6));
    ASSERT_NE(marker, nullptr);
    EXPECT_NEAR(marker->Transform().Position().x, expected.X / 100, 1e-5);
    // The number stands on the new point, drawn there.
    EXPECT_NEAR(number().MiddlePoint.x, expected.X / 100, 1e-5);
    EXPECT_NEAR(number().MiddlePoint.y, -expected.Y / 100, 1e-5);
    EXPECT_NE(number().MiddlePoint.x, before.x);
}

TEST_F(Designer, SelectionFillsTheNameBoxAndTheMembershipBoxesShowAllSomeOrNone) {
    MapDetails map = Drawing.Details;
    map.Territories.at(Tid(1)).Name = "Alpha";
    BonusDetails& north = map.CreateBonus();
    north.Name = "North";
    map.AddToBonus(north.ID, Tid(1));
    DesignerScene& designer = Open(map);
    Tap(designer, Tid(1));
    EXPECT_EQ(designer.NameBox->Text(), "Alpha");
    EXPECT_TRUE(designer.BonusToggles().at(north.ID)->IsOn());

    VMEventArgs ctrl{.Keys = {.Ctrl = true}};
    designer.TerritoryClicked(Tid(2), ctrl);
    EXPECT_TRUE(ctrl.StopPropagation);
    EXPECT_EQ(designer.NameBox->Text(), "");
    EXPECT_FALSE(designer.NameBox->IsInteractable());
    EXPECT_TRUE(designer.BonusToggles().at(north.ID)->IsIndeterminate());
    Click(designer.BonusToggles().at(north.ID));
    EXPECT_EQ(designer.Map->Bonuses.at(north.ID).Territories, (std::vector{Tid(1), Tid(2)}));

    designer.SelectTerritories({Tid(1)});
    designer.NameBoxChanged("  " + std::string(60, 'x') + "  ");
    EXPECT_EQ(designer.Map->Territories.at(Tid(1)).Name, std::string(50, 'x'));

    // A tap on open sea empties the selection; with Ctrl it keeps it.
    designer.UnhandledClick({.Ctrl = true});
    EXPECT_EQ(designer.SelectedTerritories.size(), 1u);
    designer.UnhandledClick({});
    EXPECT_TRUE(designer.SelectedTerritories.empty());
    EXPECT_FALSE(designer.BonusToggles().at(north.ID)->IsInteractable());
}

TEST_F(Designer, ClosingWithUnsavedChangesAsksAndARefusedSaveExplainsItself) {
    DesignerScene& designer = Open(Drawing.Details);
    ASSERT_TRUE(designer.IsDirty());
    Click(designer.CloseBtn);
    EXPECT_EQ(AlertText(), "You have unsaved changes.  Are you sure you want to discard them?");
    Click("Cancel");
    ASSERT_NE(Showing<DesignerScene>(), nullptr);

    Click(designer.SaveBtn);
    Server.Take(Message::UpdateMapDetailsAsync).Fail(ErrorTypes::CannotChangeMapNotInDevelopment);
    Settle();
    EXPECT_THAT(AlertText().value(), HasSubstr("you can only change maps that are in development mode"));
    DismissAlert();
    EXPECT_FALSE(designer.IsDirty());
    Click(designer.CloseBtn);
    EXPECT_EQ(Showing<DesignerScene>(), nullptr);
}

TEST_F(Designer, AMapOutOfDevelopmentCannotBeSavedOrUploadedAndClosesWithoutAsking) {
    MapDetails map = Drawing.Details;
    map.StateForClient = MapState::Testing;
    DesignerScene& designer = Open(map);
    EXPECT_FALSE(designer.SaveBtn->IsInteractable());
    EXPECT_FALSE(designer.UploadSvgBtn->IsInteractable());
    EXPECT_FALSE(designer.ThreeDSettingsDialogBtn->Owner().IsActiveInHierarchy()) << "opened in 2-D";
    ASSERT_TRUE(designer.IsDirty());
    Press(engine::KeyCode::Escape);
    EXPECT_EQ(Showing<DesignerScene>(), nullptr);
}

TEST_F(Designer, AnInconsistentMapIsNotSent) {
    DesignerScene& designer = Open(Drawing.Details);
    designer.Map->Territories.at(Tid(1)).ConnectedTo.emplace(Tid(2), TerritoryConnection{Tid(2)});
    EXPECT_THROW(Click(designer.SaveBtn), UserConsumeableException) << "the error handling explains it";
    EXPECT_TRUE(Server.Pending().empty());
    EXPECT_TRUE(designer.IsDirty());
}

TEST_F(Designer, ExampleArmyNumbersLieBetweenTenAndNinetyNine) {
    DesignerScene& designer = Open(Drawing.Details);
    Click(designer.ShowExampleArmyNumbersToggle);
    for (const TerritorySvgObjectVM* territory : Values(designer.MapRender()->VM().Territories())) {
        const int armies = territory->ArmiesCurrentlyShowing().value().NumArmies();
        EXPECT_GE(armies, 10);
        EXPECT_LE(armies, 99);
    }
    Click(designer.ShowExampleArmyNumbersToggle);
    EXPECT_FALSE(designer.MapRender()->VM().Territory(Tid(1)).ArmiesCurrentlyShowing().has_value());
}

TEST_F(Designer, BonusRowsWarnOfMissingLinksRefuseToDeleteFullBonusesAndKeepTheirPage) {
    MapDetails map = Drawing.Details;
    for (int i = 0; i < 120; ++i) {
        BonusDetails& bonus = map.CreateBonus();
        bonus.Name = fmt::format("Côte d'Azur {:03}", i);
        bonus.Amount = 1;
    }
    map.AddToBonus(BonusIDType(1), Tid(1));
    DesignerScene& designer = Open(map);
    Click(designer.BonusesBtn);
    BonusesDialog& bonuses = Shown<BonusesDialog>();
    ASSERT_EQ(bonuses.Rows().size(), 100u);
    BonusesDialogRow& first = *bonuses.Rows().front();
    EXPECT_EQ(first.MissingBonusLinkLabel->Text(),
              RichTextUtility::Literal("Missing bonus link.  Link should be named BonusLink_CtedAzur000"));
    Click(first.DeleteBtn);
    EXPECT_EQ(AlertText(), "Before deleting a bonus, you must remove all territories from it.");
    DismissAlert();

    Click("Next >>");
    ASSERT_EQ(bonuses.Rows().size(), 20u);
    Click(bonuses.Rows().back()->DeleteBtn);
    EXPECT_EQ(designer.Map->Bonuses.size(), 119u);
    EXPECT_EQ(bonuses.Rows().size(), 19u) << "the list stays on its page";
    EXPECT_TRUE(designer.IsDirty());
}

TEST_F(Designer, BonusFormsTakeTheLimitsAndReadLettersAsZero) {
    DesignerScene& designer = Open(Drawing.Details);
    BonusDialog& form = BonusDialog::Init(designer.GenericContainer(), Stack(), *designer.Map, std::nullopt, {});
    Settle();
    EXPECT_EQ(form.ArmiesBox->Text(), "3");
    EXPECT_EQ(form.CancelBtn->Text(), "Close");
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"1000", 1000}, {"-1000", -1000}, {"-1001", std::nullopt}, {"abc", 0}};
    for (const auto& [typed, stored] : cases) {
        form.BonusName->SetText(typed);
        form.ArmiesBox->SetText(typed);
        const std::size_t before = designer.Map->Bonuses.size();
        form.Submit();
        Settle();
        if (stored) {
            EXPECT_EQ(designer.Map->Bonuses.size(), before + 1) << typed;
            EXPECT_EQ(Values(designer.Map->Bonuses).back().Amount, *stored) << typed;
        } else {
            EXPECT_EQ(AlertText(), "Bonuses cannot award fewer than -1000 armies per turn");
            DismissAlert();
        }
    }
    form.BonusName->SetText("   ");
    form.Submit();
    EXPECT_EQ(AlertText(), "You must enter a bonus name");
}

TEST_F(Designer, ScenarioModesNeedTwoNamesAndTheDefaultFallsBackWhenItsModeIsDeleted) {
    DesignerScene& designer = Open(Drawing.Details);
    Click(designer.DistributionsBtn);
    Click(Shown<DistributionsDialog>().AddBtn);
    DistributionDialog& form = Shown<DistributionDialog>();
    Fill(form.NameBox, "Teams");
    Click(form.IsScenarioDistribution);
    EXPECT_TRUE(form.ScenarioDistributionNamesContainer->IsActiveInHierarchy());
    form.ScenarioDistributionNamesBox->SetText("North");
    Click(form.SubmitBtn);
    EXPECT_THAT(AlertText().value(), HasSubstr("at least two scenario names"));
    DismissAlert();
    form.ScenarioDistributionNamesBox->SetText(" North \n\nSouth");
    Click(form.IsDefault);
    Click(form.SubmitBtn);
    ASSERT_EQ(designer.Map->DistributionModes.size(), 1u);
    const DistributionMode& mode = Values(designer.Map->DistributionModes).front();
    EXPECT_EQ(mode.Scenario()->Names.at(0), "North ") << "the ends of the whole text are trimmed, not each line";
    EXPECT_EQ(mode.Scenario()->Names.at(1), "South");
    EXPECT_EQ(designer.Map->DefaultDistributionMode, mode.ID);
    Click(Shown<DistributionsDialog>().CloseBtn);
    Settle();
    const auto& boxes = designer.DistToggles().at(mode.ID);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes.at(1)->Text(), RichTextUtility::Literal("Teams: South"));

    designer.SelectTerritories({Tid(3), Tid(4)});
    Click(boxes.at(0));
    designer.SelectTerritories({Tid(4)});
    Click(boxes.at(1));
    EXPECT_EQ(mode.Scenario()->Territories.at(Tid(4)), 1) << "moved to the other scenario";
    designer.SelectTerritories({Tid(3), Tid(4)});
    EXPECT_TRUE(boxes.at(0)->IsIndeterminate());

    Click(designer.DistributionsBtn);
    DistributionsDialog& list = Shown<DistributionsDialog>();
    Click(list.Rows().front()->SelectBtn);
    EXPECT_EQ(designer.SelectedTerritories.size(), 2u);
    Click(list.Rows().front()->DeleteBtn);
    EXPECT_THAT(AlertText().value(), HasSubstr("Before deleting a Distribution"));
    DismissAlert();
    designer.ScenarioChecked(mode.ID, 0, false);
    Click(list.Rows().front()->DeleteBtn);
    EXPECT_TRUE(designer.Map->DistributionModes.empty());
    EXPECT_EQ(designer.Map->DefaultDistributionMode, DistributionMode::FullDistribution);
}

TEST_F(Designer, LinksNameTheVersionAndTheFamilyAndTheDownloadIsNamedForTheFamily) {
    MapDetails map = Drawing.Details;
    map.ID = MapIDType(1234);
    map.FamilyForClient->Name = "My Map 2!";
    DesignerScene& designer = Open(map);
    Click(designer.LinksBtn);
    LinksDialog& links = Shown<LinksDialog>();
    EXPECT_THAT(links.PublicLinkBox->Text(), testing::EndsWith("SinglePlayer?PreviewMap=1234"));
    EXPECT_THAT(links.PrivateLinkBox->Text(), testing::EndsWith("MultiPlayer?DesignMapID=56"));
    EXPECT_EQ(SvgTransfer::DownloadFileName(map), "MyMap.svg");
}

TEST_F(Designer, UploadingWithUnsavedChangesSavesFirstAndARefusedSaveAsksForNoFile) {
    DesignerScene& designer = Open(Drawing.Details);
    ASSERT_TRUE(designer.IsDirty());
    Click(designer.UploadSvgBtn);
    Server.Take(Message::UpdateMapDetailsAsync).Fail(ErrorTypes::CannotChangeMapNotInDevelopment);
    Settle();
    DismissAlert();
    EXPECT_TRUE(Server.Pending().empty()) << "nothing was uploaded";
}

TEST_F(Designer, AnUploadedDrawingReplacesTheOldOneAndTheDesignerReloadsWithIt) {
    MapDetails map = Drawing.Details;
    DesignerScene& designer = Open(map);
    Click(designer.SaveBtn);
    Server.Take(Message::UpdateMapDetailsAsync).Answer();
    Settle();
    map = *designer.Map;

    // The drawing gets a fifth column, and with it new territories from the server.
    const test::DesignedMap wider = test::DesignedGrid(5, 3, 4);
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "designer-upload-test.svg";
    { std::ofstream(file) << wider.Svg; }
    FilePicker::SetPathForTests(file);
    Click(designer.UploadSvgBtn);
    const auto upload = Server.Take(Message::UploadVisionAsync);
    EXPECT_EQ(std::get<2>(upload.Arguments), wider.Svg);
    upload.Answer();
    Settle();

    MapDetails fresh = wider.Details;
    fresh.UVisionRevision = 2;
    fresh.VisionRevision = 2;
    // The designer reads her own versions afresh, which the server gives her in development too.
    const auto versions = Server.Take(Message::GetMapsInFamilyAsync);
    EXPECT_EQ(std::get<1>(versions.Arguments), fresh.FamilyID);
    versions.Answer(std::optional(std::vector{fresh}));
    Session.Drawing = wider;
    DesignerScene& reloaded = Session.Serve(fresh);
    EXPECT_EQ(reloaded.Map->Territories.size(), 15u);
    EXPECT_EQ(Stack().Entries().size(), 2u) << "the new designer took the old one's place";

    // A drawing the server refuses is explained, and the designer reloads all the same.
    FilePicker::SetPathForTests(file);
    Click(reloaded.SaveBtn);
    Server.Take(Message::UpdateMapDetailsAsync).Answer();
    Settle();
    Click(reloaded.UploadSvgBtn);
    Server.Take(Message::UploadVisionAsync).Fail(ErrorTypes::CannotHaveDuplicateTerritoryIDs);
    Settle();
    EXPECT_EQ(AlertText(), MapTexts::StoreVisionError(ErrorTypes::CannotHaveDuplicateTerritoryIDs, ""))
        << "the same explanation as for a new map";
    EXPECT_THAT(Server.Pending(), testing::Contains(MessageTypes::GetMapsInFamily));
    std::filesystem::remove(file);
}

TEST_F(Designer, ADrawingTooLongForTheServerIsRefusedWithTheSizesBeforeAnythingIsSent) {
    DesignerScene& designer = Open(Drawing.Details);
    Click(designer.SaveBtn);
    Server.Take(Message::UpdateMapDetailsAsync).Answer();
    Settle();
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "designer-too-long-test.svg";
    { std::ofstream(file) << std::string(MapTexts::kLongestSvg + 1, ' '); }
    FilePicker::SetPathForTests(file);
    Click(designer.UploadSvgBtn);
    Settle();
    EXPECT_THAT(AlertText().value(), HasSubstr("smaller than 3,000,000 bytes.  This SVG is 3,000,001 bytes long."));
    EXPECT_TRUE(Server.Pending().empty()) << "nothing was uploaded";
    std::filesystem::remove(file);
}

TEST_F(Designer, TheDrawingIsDownloadedIntoAFileOfThePlayersChoice) {
    DesignerScene& designer = Open(Drawing.Details);
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "designer-download-test.svg";
    FilePicker::SetPathForTests(file);
    Click(designer.DownloadSvgBtn);
    EXPECT_EQ(WaitText(), "Downloading svg...");
    Server.Take(Message::DownloadVisionAsync).Answer(std::optional(Drawing.Svg));
    Settle();
    std::ifstream saved(file);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}), Drawing.Svg);
    std::filesystem::remove(file);
}

TEST_F(Designer, AVersionOpensInTheModeChosenAndCancelOpensNothing) {
    MapDetails version = Drawing.Details;
    version.VersionForClient = "1.2";
    DesignerScene::AskModeAndOpen(Stack(), version);
    EXPECT_EQ(AlertText(), "Do you want to enable 3d mode?");
    Click("Cancel");
    Settle();
    EXPECT_TRUE(Server.Pending().empty());

    DesignerScene::AskModeAndOpen(Stack(), version);
    Click("2d");
    DesignerScene& designer = Session.Serve(version);
    EXPECT_FALSE(designer.Is3d());
    EXPECT_EQ(designer.Map->VersionForClient, "1.2");
}

// A player's device draws a published map in 3-D from the drawing with the designer's own heightmaps.
TEST_F(Designer, APlayersDeviceRaisesAPublishedMapIn3dAsTheDesignersDoes) {
    MapDetails published = Drawing.Details;
    published.StateForClient = MapState::Public;
    const auto map = std::make_shared<const MapDetails>(published);
    MapDesignMetadata raised;
    raised.MainHeightmapOpt = MapDesignHeightmapMetadata{4, Bytes(64, 255), 8, 8};
    const auto bytesOf = [](const std::shared_ptr<const VantorCustomVision>& vision) {
        return vision ? MapTessellation::Serialize(*vision) : Bytes();
    };

    std::shared_ptr<const VantorCustomVision> designers;
    MapTessellationCache::Make(Stack(), map, raised, true, [&](auto vision) { designers = vision; });
    Session.ServeDownloads(published);
    Ui.WaitUntil([&] { return designers != nullptr; });

    const auto play = [&](const std::function<void()> serve) {
        std::shared_ptr<const VantorCustomVision> made;
        MapTessellationCache::ClearCache(published, true);
        MapTessellationCache::MakeForPlay(
            Stack(), map, MapVisionType::ThreeD, [&](auto vision) { made = vision; },
            [](const ServerException& error) { ADD_FAILURE() << error.what(); });
        serve();
        Session.ServeDownloads(published);
        Ui.WaitUntil([&] { return made != nullptr; });
        return made;
    };
    const auto players = play([&] { Server.Take(Message::GetMapDesignMetadataAsync).Answer(std::optional(raised)); });
    EXPECT_EQ(bytesOf(players), bytesOf(designers));
    const auto flat =
        play([&] { Server.Take(Message::GetMapDesignMetadataAsync).Fail(ErrorTypes::ServerMapKeyNotFound); });
    EXPECT_NE(bytesOf(flat), bytesOf(designers)) << "without the design data the ground lies flat";

    // Kept on the device, it is not asked for again.
    std::shared_ptr<const VantorCustomVision> again;
    MapTessellationCache::MakeForPlay(
        Stack(), map, MapVisionType::ThreeD, [&](auto vision) { again = vision; },
        [](const ServerException& error) { ADD_FAILURE() << error.what(); });
    Settle();
    EXPECT_TRUE(Server.Pending().empty());
    EXPECT_NE(again, nullptr);
}

TEST_F(Designer, TheThreeDSettingsClampWhatIsTypedAndOfferToTessellateAgainOnlyWhenNeeded) {
    DesignerScene& designer = Open(Drawing.Details, true);
    Click(designer.ThreeDSettingsDialogBtn);
    Designer3dSettingsDialog& dialog = Shown<Designer3dSettingsDialog>();
    EXPECT_FALSE(dialog.RetessellateAndApplyButton->Owner().IsActiveInHierarchy());

    for (const auto& [typed, stored] : {std::pair{"75", 50}, {"12.9", 12}, {"256", 50}, {"-1", 0}, {"x", 0}}) {
        dialog.TextureStrengthBox->SetText(typed);
        EXPECT_EQ(designer.Metadata.TerrainTextureStrength, stored) << typed;
    }

    // Lengths clamp to 2-30 and need a new tessellation.
    dialog.MainHeightmapTessLengthBox->SetText("1");
    EXPECT_EQ(designer.Metadata.MainTessellationLengthThreshold, 2);
    dialog.TerrainHeightmapTessLengthBox->SetText("31");
    EXPECT_EQ(designer.Metadata.BackingTessellationLengthThreshold, 30);
    EXPECT_TRUE(dialog.RetessNeeded());
    dialog.MainHeightmapTessLengthBox->SetText(std::to_string(designer.MetadataAtLoad.MainTessellationLengthThreshold));
    dialog.TerrainHeightmapTessLengthBox->SetText(
        std::to_string(designer.MetadataAtLoad.BackingTessellationLengthThreshold));
    designer.Metadata.MainTessellationLengthThreshold = designer.MetadataAtLoad.MainTessellationLengthThreshold;
    designer.Metadata.BackingTessellationLengthThreshold = designer.MetadataAtLoad.BackingTessellationLengthThreshold;
    dialog.Refresh();
    EXPECT_FALSE(dialog.RetessNeeded());

    // A first heightmap starts at height 3; heights clamp and never need tessellating.
    engine::Bitmap grey({8, 8}, {128, 128, 128, 255});
    dialog.HeightmapPicked(dialog.MainSection(), grey.EncodePng());
    ASSERT_TRUE(designer.Metadata.MainHeightmapOpt.has_value());
    EXPECT_EQ(designer.Metadata.MainHeightmapOpt->MaxHeight, 3);
    EXPECT_TRUE(dialog.RetessellateAndApplyButton->Owner().IsActiveInHierarchy());
    for (const auto& [typed, stored] : {std::pair{"12", 10.f}, {"-1", 0.f}, {"4.5", 4.5f}}) {
        dialog.MainHeightmapHeightBox->SetText(typed);
        EXPECT_EQ(designer.Metadata.MainHeightmapOpt->MaxHeight, stored) << typed;
    }
    dialog.HeightmapPicked(dialog.MainSection(), grey.EncodePng());
    EXPECT_EQ(designer.Metadata.MainHeightmapOpt->MaxHeight, 4.5f) << "a replacement keeps the height";
    Click(dialog.ClearMainHeightmapBtn);
    EXPECT_FALSE(designer.Metadata.MainHeightmapOpt.has_value());
    EXPECT_FALSE(dialog.RetessellateAndApplyButton->Owner().IsActiveInHierarchy());
}

TEST_F(Designer, TheTerrainPictureAndItsStrengthShowOnTheMapAtOnce) {
    DesignerScene& designer = Open(Drawing.Details, true);
    Click(designer.ThreeDSettingsDialogBtn);
    Designer3dSettingsDialog& dialog = Shown<Designer3dSettingsDialog>();
    const std::shared_ptr<engine::Material>& material = designer.MapRender()->Objects()->ThreeDObjectMaterial();
    ASSERT_NE(material, nullptr) << "the designer draws a 3-D map with its picture even before there is one";

    dialog.TextureStrengthBox->SetText("75");
    EXPECT_FLOAT_EQ(material->GetFloat("_TextureAmount"), 0.5f);
    dialog.TextureStrengthBox->SetText("12.9");
    EXPECT_FLOAT_EQ(material->GetFloat("_TextureAmount"), 0.12f);
    dialog.TextureStrengthBox->SetText("x");
    EXPECT_FLOAT_EQ(material->GetFloat("_TextureAmount"), 0.12f) << "what is not a number changes nothing";

    engine::Bitmap picture({6, 4}, {10, 200, 30, 255});
    dialog.TextureImagePicked(picture.EncodePng());
    std::shared_ptr<const engine::Texture> shown = material->GetTexture("_TexturesTex");
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->Size(), engine::Vector2Int(6, 4));
    EXPECT_EQ(shown->Pixels().At(1, 1), (engine::Color32{10, 200, 30, 255}));
    EXPECT_TRUE(dialog.TextureImageExistsContainer->IsActiveInHierarchy());
    EXPECT_FALSE(dialog.RetessNeeded()) << "a picture is shown without tessellating again";

    dialog.TextureImagePicked(engine::Bitmap({3000, 10}).EncodePng());
    DismissAlert();
    EXPECT_EQ(material->GetTexture("_TexturesTex"), shown) << "a refused picture leaves the shown one";

    Click(dialog.ClearTextureImageBtn);
    shown = material->GetTexture("_TexturesTex");
    EXPECT_EQ(shown->Size(), engine::Vector2Int(2));
    EXPECT_EQ(shown->Pixels().At(0, 0).A, 0) << "a clear picture shows nothing";
    EXPECT_FALSE(designer.Metadata.TerrainTextureImageOpt.has_value());
}

TEST_F(Designer, PicturesAreMeasuredBeforeTheyAreDecoded) {
    DesignerScene& designer = Open(Drawing.Details, true);
    Click(designer.ThreeDSettingsDialogBtn);
    Designer3dSettingsDialog& dialog = Shown<Designer3dSettingsDialog>();
    dialog.TextureImagePicked(engine::Bitmap({3000, 10}).EncodePng());
    EXPECT_EQ(AlertText(),
              "Texture images cannot be greater than 2048 pixels in either dimension.  The image you "
              "uploaded is 3000x10");
    DismissAlert();
    dialog.TextureImagePicked(Bytes{1, 2, 3});
    EXPECT_EQ(AlertText(), "Image failed to parse.  Please try a different image");
    DismissAlert();
    EXPECT_FALSE(designer.Metadata.TerrainTextureImageOpt.has_value());

    // A PNG header that claims a picture of 60,000 pixels square: refused from its header alone.
    engine::Bitmap small({4, 4});
    Bytes huge = small.EncodePng();
    const auto putBigEndian = [&](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            huge[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
        }
    };
    putBigEndian(16, 60'000);
    putBigEndian(20, 60'000);
    putBigEndian(29, Crc32(std::span(huge).subspan(12, 17)));
    dialog.HeightmapPicked(dialog.TerrainSection(), huge);
    EXPECT_EQ(AlertText(),
              "Heightmap images cannot be greater than 4096 pixels in either dimension.  The image you uploaded is "
              "60000x60000");
    EXPECT_FALSE(designer.Metadata.TerrainHeightmapOpt.has_value());
}

}  // namespace
}  // namespace quorvel
