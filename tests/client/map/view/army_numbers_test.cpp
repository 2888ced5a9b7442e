#include "client/map/view/army_numbers.hpp"

#include <gmock/gmock.h>

#include "engine/scene/object.hpp"
#include "shared/model/units/bosses.hpp"
#include "tests/support/driver/driver.hpp"

namespace quorvel::test {
namespace {

using engine::Vector2;
using engine::Vector3;

ArmyString Figure(std::string text) {
    return {std::nullopt, std::move(text), std::nullopt, nullptr, 0, {255, 255, 255, 255}, false, 1};
}

/// The box that a number's quads fill, from the mesh as drawn: all of them, or the items from `first` to `last`.
engine::Rect DrawnBox(const ArmyNumberMesh& mesh, const std::string& id, int first = 0, int last = -1) {
    const ArmyNumberMeshObject& number = mesh.Get(id);
    const auto& vertices = mesh.Mesh()->Vertices();
    Vector2 low(1e9f);
    Vector2 high(-1e9f);
    const int end = last < 0 ? number.CurrentlyDisplaying.VerticesNeeded() : 4 * (last + 1);
    for (int v = number.VertexStart + 4 * first; v < number.VertexStart + end; ++v) {
        low = glm::min(low, Vector2(vertices[static_cast<std::size_t>(v)]));
        high = glm::max(high, Vector2(vertices[static_cast<std::size_t>(v)]));
    }
    return engine::Rect::FromMinMax(low, high);
}

// A few cities are drawn one icon each; more are written as their number beside a single icon.
TEST(ArmyString, ShowsUpToThreeCitiesAsIconsAndMoreAsACount) {
    const struct {
        int Cities;
        int Items;
    } cases[] = {{0, 0}, {1, 1}, {3, 3}, {4, 2}, {12, 3}};
    for (const auto& [cities, items] : cases) {
        auto structures = std::make_shared<StructureCounts>();
        (*structures)[StructureType::City] = cities;
        const ArmyString figure(std::nullopt, "5", std::nullopt, structures, 0, {255, 255, 255, 255}, false, 1);
        EXPECT_EQ(figure.NumCities(), cities);
        EXPECT_EQ(figure.ItemsForCities(), items) << cities;
    }
}

TEST(ArmyNumberMesh, DrawsNumbersThatWouldOverlapApartAndLeavesALoneOneOnItsMiddle) {
    Driver ui;
    engine::Object& parent = engine::Object::Create("Numbers");
    constexpr float kWidth = 0.1f;
    ArmyNumberMesh mesh("Numbers", parent, kWidth, 0,
                        {{"near", Vector3(0, 0, 0), Figure("1.3K")},
                         {"nearer", Vector3(0.05f, 0.03f, 0), Figure("814")},
                         {"alone", Vector3(5, 5, 0), Figure("77")}});
    ASSERT_TRUE(mesh.LateUpdate(kWidth));
    const engine::Rect near = DrawnBox(mesh, "near");
    const engine::Rect nearer = DrawnBox(mesh, "nearer");
    EXPECT_FALSE(near.Overlaps(nearer)) << near.X << "," << near.Y << " " << near.Width << "x" << near.Height << " / "
                                        << nearer.X << "," << nearer.Y << " " << nearer.Width << "x" << nearer.Height;
    // Pushed up and down, not sideways: each stays over its own place.
    EXPECT_GT(nearer.Center().y, near.Center().y);
    EXPECT_NEAR(near.Center().x, 0, kWidth * 2);
    EXPECT_NEAR(DrawnBox(mesh, "alone").Center().y, 5, 1e-3f);
    EXPECT_NEAR(DrawnBox(mesh, "alone").Center().x, 5, kWidth);

    // Once one number shows nothing, the other goes back to its middle.
    mesh.Change("nearer", ArmyString());
    ASSERT_TRUE(mesh.LateUpdate(kWidth));
    EXPECT_NEAR(DrawnBox(mesh, "near").Center().y, 0, 1e-3f);
    parent.Destroy();
}

// A number may be given the room that its territory leaves: wider than that it is drawn smaller, on the same middle
// and with its icon line where it was, though never so small that it no longer reads. Without a limit, as on the main
// game's maps, nothing changes.
TEST(ArmyNumberMesh, ShrinksANumberToTheRoomItIsGivenAndNoFurtherThanItReads) {
    Driver ui;
    engine::Object& parent = engine::Object::Create("Numbers");
    constexpr float kWidth = 0.1f;
    auto mine = std::make_shared<StructureCounts>();
    (*mine)[StructureType::Mine] = 1;
    const ArmyString withIcon(std::nullopt, "716K", std::nullopt, mine, 0, {255, 255, 255, 255}, false, 1);
    std::vector<ArmyNumberMeshObject> numbers = {{"free", Vector3(0, 0, 0), withIcon},
                                                 {"roomy", Vector3(10, 0, 0), withIcon},
                                                 {"narrow", Vector3(20, 0, 0), withIcon},
                                                 {"tiny", Vector3(30, 0, 0), withIcon}};
    const float natural = numbers[0].Box(kWidth).Width;
    numbers[1].MaxWidth = natural * 2;
    numbers[2].MaxWidth = natural * 0.75f;
    numbers[3].MaxWidth = natural * 0.1f;
    ArmyNumberMesh mesh("Numbers", parent, kWidth, 0, std::move(numbers));
    ASSERT_TRUE(mesh.LateUpdate(kWidth));

    const engine::Rect free = DrawnBox(mesh, "free");
    EXPECT_NEAR(free.Width, natural, 1e-4f);
    EXPECT_NEAR(DrawnBox(mesh, "roomy").Width, natural, 1e-4f);
    const engine::Rect narrow = DrawnBox(mesh, "narrow");
    EXPECT_LE(narrow.Width, natural * 0.75f + 1e-4f);
    EXPECT_GT(narrow.Width, natural * 0.65f);
    EXPECT_NEAR(narrow.Center().x, 20 + free.Center().x, kWidth / 20);
    const engine::Rect tiny = DrawnBox(mesh, "tiny");
    EXPECT_GT(tiny.Width, natural * 0.5f);
    EXPECT_NEAR(mesh.Get("tiny").Box(kWidth).Width, tiny.Width, 1e-4f);

    // Each line stays on the height it has when not shrunk, so the smaller text comes no nearer the icon.
    const auto textOverIcon = [&](const char* id) {
        return DrawnBox(mesh, id, 0, 3).Min().y - DrawnBox(mesh, id, 4, 4).Max().y;
    };
    for (const char* id : {"narrow", "tiny"}) {
        EXPECT_GT(textOverIcon(id), textOverIcon("free")) << id;
        EXPECT_NEAR(DrawnBox(mesh, id, 0, 3).Center().y, DrawnBox(mesh, "free", 0, 3).Center().y, 1e-4f) << id;
        EXPECT_NEAR(DrawnBox(mesh, id, 4, 4).Center().y, DrawnBox(mesh, "free", 4, 4).Center().y, 1e-4f) << id;
    }
    parent.Destroy();
}

// A number reads as one word: a narrow "1" steps less than a digit, so that "21K" is not "2 1K" nor "1.1K" "1. 1K",
// and a number shrunk into a small territory is its natural self drawn smaller, gaps and margins with it, so that
// "716K" does not become "7 16K".
TEST(ArmyNumberMesh, SpacesEachCharacterByItsWidthAtAnySize) {
    Driver ui;
    engine::Object& parent = engine::Object::Create("Numbers");
    constexpr float kWidth = 0.1f;
    std::vector<ArmyNumberMeshObject> numbers = {{"21K", Vector3(0, 0, 0), Figure("21K")},
                                                 {"22K", Vector3(10, 0, 0), Figure("22K")},
                                                 {"free", Vector3(20, 0, 0), Figure("716K")},
                                                 {"shrunk", Vector3(30, 0, 0), Figure("716K")}};
    numbers[3].MaxWidth = numbers[2].Box(kWidth).Width * 0.7f;
    ArmyNumberMesh mesh("Numbers", parent, kWidth, 0, std::move(numbers));
    ASSERT_TRUE(mesh.LateUpdate(kWidth));
    const auto step = [&](const char* id, int item) {
        return DrawnBox(mesh, id, item + 1, item + 1).Center().x - DrawnBox(mesh, id, item, item).Center().x;
    };
    EXPECT_LT(step("21K", 0), step("22K", 0) * 0.9f) << "the 1 stands as far from the 2 as a digit would";
    EXPECT_LT(step("21K", 1), step("22K", 1)) << "and the K as far from it";

    const float scale = DrawnBox(mesh, "shrunk").Width / DrawnBox(mesh, "free").Width;
    ASSERT_LT(scale, 0.75f);
    for (int item = 0; item < 3; ++item) {
        EXPECT_NEAR(step("shrunk", item), step("free", item) * scale, kWidth * 1e-3f) << item;
        EXPECT_NEAR(DrawnBox(mesh, "shrunk", item, item).Width, DrawnBox(mesh, "free", item, item).Width * scale,
                    kWidth * 1e-3f)
            << item;
    }
    parent.Destroy();
}

// A boss carries its power over its head: the text stands on the top of its picture and follows the number, is as
// transparent as the number is, and goes with the boss. A mesh told not to write such texts writes none.
TEST(ArmyNumberMesh, WritesTheTextOverAUnitsHeadOnItsPictureForAsLongAsItShows) {
    Driver ui;
    engine::Object& parent = engine::Object::Create("Numbers");
    constexpr float kWidth = 0.1f;
    auto boss = Boss1::Create(PlayerIDType(2));
    boss->Health = 250;
    const auto withBoss = [&](float alpha, std::string count) {
        return ArmyString(std::nullopt, std::move(count), SpecialUnitList{boss}, nullptr, 0, {255, 255, 255, 255},
                          false, alpha);
    };
    ArmyNumberMesh mesh("Numbers", parent, kWidth, 0, {{"held", Vector3(3, 1, 0), withBoss(1, "12")}});
    ASSERT_TRUE(mesh.LateUpdate(kWidth));
    const engine::WorldText* label = mesh.SpecialUnitLabelOpt("held", boss->ID);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Text(), "250");
    EXPECT_EQ(label->Owner().Name(), "SpecialUnitLabel_" + boss->ID.ToString());
    const engine::Rect picture = DrawnBox(mesh, "held", 0, 0);
    const engine::Vector3 at = label->Transform().LocalPosition();
    EXPECT_NEAR(at.x, picture.Center().x, 1e-4f);
    EXPECT_NEAR(at.y, picture.Max().y, 1e-4f);
    const float scale = picture.Height * 0.05681f + 0.00107f;
    EXPECT_NEAR(label->Transform().LocalScale().x, scale, 1e-5f);

    // Hidden with its number; back with it.
    mesh.SetAlpha("held", 0);
    ASSERT_TRUE(mesh.LateUpdate(kWidth));
    ASSERT_EQ(mesh.SpecialUnitLabelOpt("held", boss->ID), label);
    EXPECT_EQ(mesh.SpecialUnitLabelOpt("held", boss->ID)->Color().A, 0);

    // Without the boss the text goes.
    mesh.Change("held", Figure("12"));
    ASSERT_TRUE(mesh.LateUpdate(kWidth));
    ui.Settle();
    EXPECT_EQ(mesh.SpecialUnitLabelOpt("held", boss->ID), nullptr);
    EXPECT_EQ(parent.Find("SpecialUnitLabel_" + boss->ID.ToString()), nullptr);

    ArmyNumberMesh quiet("Quiet", parent, kWidth, 0, {{"held", Vector3(0), withBoss(1, "12")}}, false);
    ASSERT_TRUE(quiet.LateUpdate(kWidth));
    EXPECT_EQ(quiet.SpecialUnitLabelOpt("held", boss->ID), nullptr);
    parent.Destroy();
}

ArmyString WithStructures(std::string text, StructureCounts structures) {
    return {std::nullopt,
            std::move(text),
            std::nullopt,
            std::make_shared<const StructureCounts>(std::move(structures)),
            0,
            {255, 255, 255, 255},
            false,
            1};
}

// Structures make a second line under the count: up to three cities as icons, more as their number and one icon.
// The lines stand further apart when the second holds more than cities.
TEST(ArmyNumberMesh, PutsStructuresOnASecondLineUnderTheCount) {
    Driver ui;
    engine::Object& parent = engine::Object::Create("Numbers");
    constexpr float kWidth = 0.1f;
    using enum StructureType;
    const struct {
        const char* Text;
        StructureCounts Structures;
        int SecondLine;
        float HalfLineDistance;
    } cases[] = {
        {"7", {{City, 3}}, 3, 0.8f},
        {"7", {{City, 5}}, 2, 0.8f},
        {"7", {{City, 1}, {Mine, 1}}, 2, 1},
        {"7", {{City, 10}, {Mine, 1}}, 4, 0.8f},
        {"", {{Mine, 2}}, 2, 0},
    };
    for (const auto& c : cases) {
        ArmyNumberMesh mesh("Numbers", parent, kWidth, 0, {{"n", Vector3(0), WithStructures(c.Text, c.Structures)}});
        ASSERT_TRUE(mesh.LateUpdate(kWidth));
        const ArmyString& shown = mesh.Get("n").CurrentlyDisplaying;
        const int firstLine = shown.TotalItemsExceptStructures();
        EXPECT_EQ(shown.TotalItems() - firstLine, c.SecondLine) << c.Structures.size() << " kinds";
        const int last = shown.TotalItems() - 1;
        EXPECT_NEAR(DrawnBox(mesh, "n", last, last).Center().y, -c.HalfLineDistance * kWidth, 1e-5f);
        if (firstLine > 0) {
            EXPECT_NEAR(DrawnBox(mesh, "n", 0, 0).Center().y, c.HalfLineDistance * kWidth, 1e-5f);
        }
        EXPECT_NEAR(DrawnBox(mesh, "n", firstLine, last).Center().x, 0, 1e-5f) << "centred";
    }
    parent.Destroy();
}

// A mesh holds 65,000 vertices at most: a new one beyond them fails, and a change beyond them leaves it as it was.
TEST(ArmyNumberMesh, HoldsAtMost65000Vertices) {
    Driver ui;
    engine::Object& parent = engine::Object::Create("Numbers");
    constexpr float kWidth = 0.1f;
    std::vector<ArmyNumberMeshObject> numbers;
    for (int i = 0; i < 1625; ++i) {
        numbers.push_back({fmt::format("{}", i), Vector3(static_cast<float>(i), 0, 0), Figure("1234567890")});
    }
    ArmyNumberMesh full("Full", parent, kWidth, 0, numbers);
    EXPECT_EQ(full.Mesh()->Vertices().size(), 65'000u);
    full.Change("0", Figure("12345678901"));
    EXPECT_FALSE(full.LateUpdate(kWidth));
    EXPECT_EQ(full.Mesh()->Vertices().size(), 65'000u);

    numbers.front().CurrentlyDisplaying = Figure("12345678901");
    EXPECT_ANY_THROW(ArmyNumberMesh("Over", parent, kWidth, 0, numbers));
    parent.Destroy();
}

// The base glyph width grows with the camera's distance from the map, within its bounds, unless the map fixes it.
TEST(ArmyNumberManager, TheBaseWidthFollowsTheCameraBetweenItsBounds) {
    struct Case {
        float CameraZ;
        bool Fixed;
        float Width;
    };
    for (const Case& c : {Case{-10, false, 0.10164443f}, Case{-30, false, 0.25f}, Case{-1, false, 0.052f},
                          Case{-30, true, 0.08216f}, Case{-1, true, 0.08216f}}) {
        EXPECT_FLOAT_EQ(ArmyNumberManager::CharWidth(c.CameraZ, c.Fixed), c.Width) << c.CameraZ << " " << c.Fixed;
    }
}

}  // namespace
}  // namespace quorvel::test
