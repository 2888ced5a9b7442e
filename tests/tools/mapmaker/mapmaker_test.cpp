/*
 * Makes maps from small recipes written as text and checks the details, the drawing, the problems
 * reported or the error thrown. Text goes through Recipe::Parse, then a Canvas built from the
 * recipe, then MakeMap, whose Draft is read directly or handed to WriteDetails, WriteDrawing or
 * FindProblems. Many cases append lines to one shared recipe, so its territory order and its
 * length decide the expected ids and line numbers. A fixture writes a tiny atlas to disk for
 * recipes that name a country, and the last tests call Divide on bare shapes.
 */
#include <charconv>
#include <filesystem>
#include <fstream>
#include <string>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tools/mapmaker/core/geometry/partition.hpp"
#include "tools/mapmaker/core/output/output.hpp"
#include "tools/mapmaker/core/stages/stages.hpp"

namespace quorvel::mapmaker {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::ThrowsMessage;

// Four squares that meet in a corner, and an island off the south-eastern one.
const std::string kFields = R"(map 7 3: Fields
about: A test.
canvas 500 320
bonus Farm: NW in box 60 60 160 160, NE in box 160 60 260 160,
    SW in box 60 160 160 260, SE in box 160 160 260 260
bonus Off Shore! = 9: Rock in oval 380 230 40
)";

Draft Make(const std::string& text) {
    const Recipe recipe = Recipe::Parse(text, "test.recipe");
    return MakeMap(recipe, Canvas(recipe, {}));
}

nlohmann::json DetailsOf(const std::string& text) {
    return nlohmann::json::parse(WriteDetails(Make(text)));
}

// Ids follow the order of the recipe: NW 1, NE 2, SW 3, SE 4, Rock 5. NW shares a side with NE and
// SW but only the point (160, 160) with SE, so 4 is absent from its connections.
TEST(MapMaker, ConnectsBordersButNotCornersAndBridgesIslands) {
    const nlohmann::json details = DetailsOf(kFields + "pin: 900 at Rock\nwrap: SW to Rock");
    EXPECT_EQ(details["territories"][0],
              R"({"id": 1, "name": "NW", "center": [110, 110], "connections": [2, 3]})"_json);
    EXPECT_EQ(details["territories"][4]["id"], 900);
    EXPECT_EQ(details["territories"][4]["wrapsHorizontally"], "[3]"_json);
    EXPECT_EQ(details["bonuses"][1]["amount"], 9);

    // Without the wrap line nothing links Rock, so it gets a sea route to SE, whose side at x =
    // 260 is 80 away from Rock's edge at 340.
    EXPECT_EQ(DetailsOf(kFields)["territories"][4]["seaRoutes"], "[4]"_json);
}

TEST(MapMaker, PaysTheShareOfWhatBonusesDeserveThatTheRecipeSays) {
    const nlohmann::json usual = DetailsOf(kFields);
    const nlohmann::json halved = DetailsOf(kFields + "worth 50");
    EXPECT_EQ(usual["bonuses"][0]["amount"], 2);
    EXPECT_EQ(halved["bonuses"][0]["amount"], 1);
    EXPECT_EQ(halved["bonuses"][1]["amount"], 9) << "an amount that the recipe gives is kept";
    EXPECT_EQ(DetailsOf(kFields + "worth 200")["bonuses"][0]["amount"], 4);
}

TEST(MapMaker, HopscotchConnectsOnlyTheNeighborsOfNeighbors) {
    const std::string recipe = kFields + "hopscotch";
    // NW borders NE and SW, and both lead on to SE, so 4 replaces 2 and 3. NE and SW become joined
    // to each other in the same way, which leaves NW and SE cut off from them.
    EXPECT_EQ(DetailsOf(recipe)["territories"][0]["connections"], "[4]"_json);
    EXPECT_THAT(FindProblems(Make(recipe)), ElementsAre("some territories cannot be reached"));
}

TEST(MapMaker, LaysBossRoutesAlongConnections) {
    // The only walk of five from the rock that ends on SW.
    const Draft draft = Make(kFields + "pin: 50 at Rock, 10 at SW\nboss: 50 40 30 20 10");
    std::vector<int> ids;
    std::ranges::transform(draft.Territories, std::back_inserter(ids), &Territory::Id);
    // The ids are listed in recipe order, not in route order. The route is Rock 50, SE 40, NE 30,
    // NW 20, SW 10; going from SE straight to SW would leave two ids unplaced.
    EXPECT_THAT(ids, ElementsAre(20, 30, 10, 40, 50));
}

TEST(MapMaker, DrawsEachTerritoryAndBonusAndKeepsBoxesOffNumbers) {
    const Recipe recipe = Recipe::Parse(kFields, "test.recipe");
    const Canvas canvas(recipe, {});
    const Draft draft = MakeMap(recipe, canvas);
    EXPECT_THAT(FindProblems(draft), IsEmpty());
    EXPECT_THAT(WriteDrawing(draft, recipe, canvas),
                testing::AllOf(HasSubstr(R"(id="Territory_5")"), HasSubstr(R"(id="BonusLink_OffShore")")));
    for (const Bonus& bonus : draft.Bonuses) {
        for (const Territory& territory : draft.Territories) {
            EXPECT_GE(glm::distance(bonus.Box, territory.Center), 30);
        }
    }
}

struct Painted {
    double Opacity = 0;
    double NearestEdge = 0;  ///< how near its nearest point comes to the edge of the drawing
};

/// The fills of one colour in a drawing, as the map maker writes them: "M" absolute, "l" relative, "z" closes.
std::vector<Painted> FillsOf(const std::string& drawing, const std::string& color, Point size) {
    std::vector<Painted> fills;
    // Finds only paths that have fill first and fill-opacity right after it, so another attribute
    // order in the writer would leave the result empty.
    const std::string start = fmt::format(R"(<path fill="{}" fill-opacity=")", color);
    for (size_t at = drawing.find(start); at != std::string::npos; at = drawing.find(start, at + 1)) {
        Painted& fill = fills.emplace_back();
        const char* next = drawing.data() + at + start.size();
        next = std::from_chars(next, drawing.data() + drawing.size(), fill.Opacity).ptr;
        next = drawing.data() + drawing.find(R"(d=")", at) + 3;
        fill.NearestEdge = std::min(size.x, size.y);
        Point pen{};
        std::vector<double> pair;
        // Reads up to the closing quote of the path data. For "M10 20l5 5 3 -1z" the pen visits
        // (10, 20), (15, 25) and (18, 24). Only M, l, z, spaces and numbers are understood, so a
        // further command in the writer must be handled here too.
        for (bool relative = false; *next != '"';) {
            if (*next == 'M' || *next == 'l' || *next == 'z' || *next == ' ') {
                // A space keeps the current mode, so later pairs after one "l" stay relative; "M"
                // and "z" go back to absolute.
                relative = *next == 'l' || (relative && *next == ' ');
                ++next;
                continue;
            }
            double number = 0;
            next = std::from_chars(next, drawing.data() + drawing.size(), number).ptr;
            pair.push_back(number);
            if (pair.size() == 2) {
                pen = relative ? pen + Point(pair[0], pair[1]) : Point(pair[0], pair[1]);
                // Looking at the corners is enough: along a straight line, the distance to the
                // nearest edge of a rectangle is smallest at one end. It is negative for a point
                // off the drawing.
                fill.NearestEdge = std::min({fill.NearestEdge, pen.x, pen.y, size.x - pen.x, size.y - pen.y});
                pair.clear();
            }
        }
    }
    return fills;
}

TEST(MapMaker, FadesSceneryOutBeforeTheEdgeOfTheDrawing) {
    // Water that runs off the drawing on every side, and land with its glow near the edge.
    const Recipe recipe = Recipe::Parse(kFields +
                                            "decor #3f7fb5: box -50 -50 600 400 - box 40 40 460 280\n"
                                            "bonus Edge: Cape in box 300 6 420 40",
                                        "test.recipe");
    const Canvas canvas(recipe, {});
    const std::string drawing = WriteDrawing(MakeMap(recipe, canvas), recipe, canvas);

    for (const std::string color : {"#3f7fb5", "#5fb4e6"}) {
        SCOPED_TRACE(color);
        std::vector<Painted> fills = FillsOf(drawing, color, {500, 320});
        ASSERT_FALSE(fills.empty());
        // Sorted from the outside inwards: front is the fill that comes nearest the edge, back the
        // one that stays farthest from it. The outermost may have at most a quarter of the
        // innermost's opacity.
        std::ranges::sort(fills, {}, &Painted::NearestEdge);
        EXPECT_GE(fills.front().NearestEdge, 2);
        EXPECT_GE(fills.size(), 4u);
        EXPECT_LE(fills.front().Opacity, fills.back().Opacity / 4);
    }
    // The glow has two layers of one colour; the water's rings darken steadily inwards.
    const std::vector<Painted> water = FillsOf(drawing, "#3f7fb5", {500, 320});
    // These fills are left unsorted on purpose: the order of drawing itself must run from the
    // outermost, faintest ring to the innermost, strongest one.
    for (size_t i = 1; i < water.size(); ++i) {
        EXPECT_GT(water[i].Opacity, water[i - 1].Opacity);
        EXPECT_GT(water[i].NearestEdge, water[i - 1].NearestEdge);
    }
}

TEST(MapMaker, SaysWhereARecipeIsWrong) {
    // The shared recipe has six lines, so an appended line is the seventh, which the messages
    // name. The box for X Y lies wholly inside NW, so no land remains for it. The ids case keeps 1
    // and 5 to 9, six in all, and is refused for five territories.
    const std::pair<std::string, std::string> cases[] = {
        {"bonsu X: Y in oval 1 1 1", "test.recipe:7: unknown statement \"bonsu\""},
        {"bonus X: Y in Narnia", "test.recipe:7: there is no shape or country called \"Narnia\""},
        {"bonus X: Y in box 1 2 3", "test.recipe:7: \"box\" needs at least 4 numbers"},
        {"bonus X: Y in box 70 70 90 90", "no land is left for X Y"},
        {"pin: 1 at Rock, 2 at Rock", "test.recipe:7: Rock or id 2 is pinned twice"},
        {"ids 1-9 except 2-4", "6 ids are left for 5 territories"},
        {"worth 0", "bonuses are worth a share above 0 percent"},
    };
    for (const auto& [line, message] : cases) {
        EXPECT_THAT([&] { Make(kFields + line); }, ThrowsMessage<std::runtime_error>(HasSubstr(message)));
    }
}

TEST(MapMaker, MovesNumbersApartWithinTheirTerritories) {
    // Two strips so narrow that their numbers cannot sit side by side: one of them moves up and the other down.
    const Draft draft = Make(R"(map 7 3: Strips
about: A test.
canvas 300 400
bonus Strips: West in box 60 60 100 340, East in box 100 60 140 340
)");
    const Point west = draft.Territories.at(0).Center;
    const Point east = draft.Territories.at(1).Center;
    // Each strip is 40 wide and 280 high, so their middles, (80, 200) and (120, 200), are only 40
    // apart across. Numbers need 74 across or 34 up and down, and the height has room for the
    // latter.
    EXPECT_TRUE(std::abs(west.x - east.x) >= 74 || std::abs(west.y - east.y) >= 34) << west.y << " " << east.y;
    EXPECT_TRUE(draft.Territories.at(0).Area.Contains(west));
    EXPECT_TRUE(draft.Territories.at(1).Area.Contains(east));
}

/// A made-up geography: one square country four degrees across, south-west of the meridians' crossing, and one town.
class SquareAtlas : public testing::Test {
protected:
    SquareAtlas() {
        std::filesystem::create_directories(_folder);
        // With a transform present, an arc holds steps from the point before: (0, 0), then (4, 0),
        // (4, 4), (0, 4) and back to (0, 0). Scale 1 and translation 0 leave the numbers as they
        // are.
        const std::string country = R"({"type": "Topology", "transform": {"scale": [1, 1], "translate": [0, 0]},
            "arcs": [[[0, 0], [4, 0], [0, 4], [-4, 0], [0, -4]]], "objects": {"countries": {"type": "GeometryCollection",
            "geometries": [{"type": "Polygon", "arcs": [[0]], "properties": {"name": "Square"}}]}}})";
        for (const char* file : {"countries-10m.json", "countries-50m.json"}) {
            // The stream is a temporary, so it is flushed and closed at the end of the statement,
            // before a test reads the file.
            std::ofstream(_folder / file) << country;
        }
        std::ofstream(_folder / "lakes.json") << R"({"type": "Topology", "transform": {"scale": [1, 1],
            "translate": [0, 0]}, "arcs": [], "objects": {"lakes": {"type": "GeometryCollection", "geometries": []}}})";
        std::ofstream(_folder / "towns.tsv") << "1\t1\tAlpha\n";
    }
    ~SquareAtlas() override { std::filesystem::remove_all(_folder); }

    Draft Make(const std::string& lines) const {
        const Recipe recipe = Recipe::Parse(
            "map 7 3: Square\nabout: A test.\nframe region -0.5 -0.5 4.5 4.5 500\n"
            "land: Square\nbonus Land: 4 at 1 1 3 3 1 3 3 1\n" +
                lines,
            "test.recipe");
        return MakeMap(recipe, Canvas(recipe, _folder));
    }

    // Member initialisers run before the constructor's body, so the path is ready when the body
    // creates the folder.
    const std::filesystem::path _folder =
        std::filesystem::temp_directory_path() /
        fmt::format("mapmaker-atlas-{}", testing::UnitTest::GetInstance()->random_seed());
};

TEST_F(SquareAtlas, NamesTerritoriesAfterTownsAndInventsNamesWhereTheTownsRunOut) {
    const auto names = [](const Draft& draft) {
        std::vector<std::string> names;
        std::ranges::transform(draft.Territories, std::back_inserter(names), &Territory::Name);
        return names;
    };
    // One town serves four territories: one is called Alpha, and the other three draw on 3 stems
    // times 2 endings, six possible names such as "Raven Cove".
    const std::vector<std::string> invented = names(Make("stems: Raven, Cedar, Orca\nendings: * Cove, * Point\n"));
    EXPECT_THAT(invented, testing::Contains("Alpha"));
    EXPECT_EQ(std::set(invented.begin(), invented.end()).size(), 4u);
    for (const std::string& name : invented) {
        EXPECT_THAT(name, testing::AnyOf("Alpha", testing::EndsWith(" Cove"), testing::EndsWith(" Point")));
    }

    // Without parts for names, the town's name is all there is, and the map is refused for it.
    const Draft townsOnly = Make("");
    EXPECT_THAT(names(townsOnly), testing::Each("Alpha"));
    EXPECT_THAT(FindProblems(townsOnly), testing::Contains(HasSubstr("\"Alpha\" is empty, too long or used twice")));
}

TEST(MapMaker, CutsLandIntoWholeHexagonsThatBonusesShare) {
    const Draft draft = Make(R"(map 7 3: Hexes
about: A test.
canvas 700 460
stems: A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z
endings: *1, *2
style hexes 80
land: box 60 60 640 400
bonus West: at 150 230
bonus East: at 550 230
)");
    // The area of a regular hexagon that measures 80 between opposite sides, about 5542.6. The
    // land of 580 by 340 is worth about 35 of them, within the 52 names that 26 stems and 2
    // endings give.
    const double hexagon = std::sqrt(3.0) / 2 * 80 * 80;
    // Shrunk by 1 on each side, so that pieces cut off by the coast, whose extent touches it, do
    // not count as whole.
    const Bounds inland = Bounds{{60, 60}, {640, 400}}.Padded(-1);
    double total = 0;
    int whole = 0;
    for (const Territory& territory : draft.Territories) {
        total += territory.Area.Area();
        const Bounds extent = territory.Area.Extent();
        // Away from the coast, where the two bonuses meet too, every territory is one whole hexagon.
        if (inland.Contains(extent.Min) && inland.Contains(extent.Max)) {
            EXPECT_NEAR(territory.Area.Area(), hexagon, 1) << territory.Name;
            ++whole;
        }
    }
    EXPECT_NEAR(total, 580 * 340, 50);
    EXPECT_GE(whole, 12);
    ASSERT_EQ(draft.Bonuses.size(), 2u);
    EXPECT_GT(draft.Bonuses[0].Members.size(), 8u);
    EXPECT_GT(draft.Bonuses[1].Members.size(), 8u);
    EXPECT_THAT([] { Make(kFields + "style hexes 10"); },
                ThrowsMessage<std::runtime_error>(HasSubstr("hexagons are too small for their numbers")));
}

TEST(Divide, RefusesSpecksOfLandFarApartRatherThanSearchingThemForever) {
    const Shape specks = Shape::Disc({0, 0}, 0.02) + Shape::Disc({3000, 3000}, 0.02);
    EXPECT_THAT([&] { Divide(specks, 2, BorderStyle::Paved, {.Seed = 1}); },
                ThrowsMessage<std::runtime_error>(HasSubstr("too little land")));
}

TEST(Divide, CoversTheAreaWithPiecesOfSimilarSize) {
    // The second disc reaches x = 130, past the first one's rim at 110, so it bites the rim open
    // and leaves a crescent rather than a ring.
    const Shape area = Shape::Disc({0, 0}, 110) - Shape::Disc({70, 0}, 60);
    for (const BorderStyle style : {BorderStyle::Wild, BorderStyle::Paved, BorderStyle::Ruled}) {
        const std::vector<Shape> pieces = Divide(area, 4, style, {.Seed = 1});
        double total = 0;
        for (const Shape& piece : pieces) {
            EXPECT_NEAR(piece.Area() / area.Area(), 0.25, 0.12);
            total += piece.Area();
        }
        EXPECT_NEAR(total, area.Area(), 5);
        // The sum alone could hide an overlap that makes up for a gap. With the union matching the
        // area as well, both are ruled out up to the tolerance.
        EXPECT_NEAR(Shape::Union(pieces).Area(), area.Area(), 5);
    }
}

}  // namespace
}  // namespace quorvel::mapmaker
