/*
 * Checks that each packaged map agrees with its drawing, its source's connections, its pictures
 * and the built-in templates played on it. The parameterised fixture loads one map, and its test
 * runs the checks in turn, handing the outlines that the drawing check collects to the check of
 * the borders. That check lays a grid over the outlines to find which territories lie near each
 * other or share a border. Plain tests then cover the list of maps, the Idle levels, the names
 * that the tutorials need, and the packing tool's messages on broken sources.
 */
#include <set>
#include <sstream>

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include "client/platform/resources/resources_zk.hpp"
#include "engine/services/files.hpp"
#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/json/json_value.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/idle/levels/kelv_level_info.hpp"
#include "shared/model/game/game_texts.hpp"
#include "shared/model/map/map_constants.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/protocol/maps/map_info.hpp"
#include "tests/support/maps/packaged_maps.hpp"
#include "tests/support/paths.hpp"
#include "tools/sim/core/game_setup.hpp"

namespace quorvel::test {
namespace {

using Pair = std::pair<TerritoryIDType, TerritoryIDType>;
using Pairs = std::set<Pair>;

struct Point {
    float X;
    float Y;
};

/// A territory's outlines in SVG units.
using Outlines = std::vector<std::vector<Point>>;

Outlines OutlinesOf(const SVGObject& object) {
    Outlines outlines;
    for (const SVGObjectShape& border : object.Borders) {
        auto& outline = outlines.emplace_back();
        for (const engine::Vector2& point : border.Verts) {
            // SVG's Y grows downwards, so the sign of the world's Y is turned; without it Contains
            // would test the centres against mirrored outlines.
            outline.push_back({point.x * kSvgUnitsPerWorldUnit, -point.y * kSvgUnitsPerWorldUnit});
        }
    }
    return outlines;
}

// Visits the edges of closed outlines, the closing one first: points A, B, C give C-A, A-B, B-C.
// An outline needs at least one point, as back() is read before the loop.
void ForEachEdge(const Outlines& outlines, auto visit) {
    for (const auto& outline : outlines) {
        Point from = outline.back();
        for (const Point to : outline) {
            visit(std::exchange(from, to), to);
        }
    }
}

// Counts, over all the outlines together, the edges crossed on the way from the point towards
// greater X; an odd number means inside, so a hole counts as outside. In a square from 0 to 10,
// the point (5, 5) crosses only the side at X = 10.
bool Contains(const Outlines& outlines, PointVM point) {
    bool isInside = false;
    ForEachEdge(outlines, [&](Point a, Point b) {
        // The first condition skips level edges, which keeps the divisor from being zero.
        isInside ^= (a.Y > point.Y) != (b.Y > point.Y) && point.X < a.X + (point.Y - a.Y) / (b.Y - a.Y) * (b.X - a.X);
    });
    return isInside;
}

/// For each pair of territories, how many squares of a grid the outlines of both pass through.
std::map<Pair, int> SharedSquares(const std::map<TerritoryIDType, Outlines>& territories, float side, float shift) {
    // Territories come in ascending order of ID, so each square's list is ascending too, and the
    // pairs made from it have the smaller ID first, as std::minmax gives them.
    std::unordered_map<int, std::vector<TerritoryIDType>> visitors;
    std::map<Pair, int> shared;
    for (const auto& [id, outlines] : territories) {
        int lastSquare = -1;
        ForEachEdge(outlines, [&, id = id](Point a, Point b) {
            // Samples lie at most 2 units apart: an edge of length 7 gets 4, 1.75 apart, and
            // leaves its end to the next edge. An edge of length 0 gets none, so nothing is
            // divided by 0.
            const float steps = std::ceil(std::hypot(b.X - a.X, b.Y - a.Y) / 2);
            for (float step = 0; step < steps; ++step) {
                // Packs column and row into one number: with side 12 and shift 100, the point (20,
                // 44) falls in column 10, row 12, which gives 40972. The shift keeps coordinates
                // down to -100 from going negative, where the cast would round towards zero and
                // fold two squares into one.
                const int square = static_cast<int>((a.X + (b.X - a.X) * step / steps + shift) / side) * 4096 +
                                   static_cast<int>((a.Y + (b.Y - a.Y) * step / steps + shift) / side);
                if (std::exchange(lastSquare, square) == square) {
                    continue;
                }
                // One territory is handled at a time, so its ID can only be the last in the list,
                // and an outline that returns to a square is not counted twice.
                if (auto& earlier = visitors[square]; earlier.empty() || earlier.back() != id) {
                    std::ranges::for_each(earlier, [&](TerritoryIDType other) { ++shared[{other, id}]; });
                    earlier.push_back(id);
                }
            }
        });
    }
    return shared;
}

std::set<TerritoryIDType> ReachableFrom(TerritoryIDType start, const MapDetails& map) {
    std::set<TerritoryIDType> reached;
    for (std::vector<TerritoryIDType> pending{start}; !pending.empty();) {
        const TerritoryIDType next = pending.back();
        pending.pop_back();
        // A territory can wait in pending more than once; only its first visit adds its
        // neighbours, so the walk ends on a map with loops.
        if (reached.insert(next).second) {
            std::ranges::copy(Keys(map.Territories.at(next).ConnectedTo), std::back_inserter(pending));
        }
    }
    return reached;
}

/// The connections that the map's source file says are shared borders, not routes.
Pairs DeclaredBorders(MapIDType mapID) {
    Pairs borders;
    for (const auto& file : std::filesystem::directory_iterator(SourceDir() / "assets/maps")) {
        if (file.path().extension() != ".json") {
            continue;
        }
        const Bytes text = engine::ReadWholeFile(file.path());
        // Only the head of the file is searched, since territories have IDs as well, and the comma
        // keeps map 1 from matching 12. The source must write the ID with just this spacing.
        if (AsText(text).substr(0, 40).find(fmt::format("\"id\": {},", mapID)) == std::string_view::npos) {
            continue;
        }
        const JsonValue source = JsonValueUtility::Parse(AsText(text));
        for (const JsonValue& territory : source.at("territories")) {
            for (const int other : territory.value("connections", std::vector<int>())) {
                // Sorting the two IDs makes one entry of a connection whichever end declares it.
                // std::minmax returns references to its temporaries, so the pair must be copied
                // within this statement.
                borders.insert(std::minmax(TerritoryIDType(territory.at("id").get<int>()), TerritoryIDType(other)));
            }
        }
    }
    return borders;
}

/// The maps of the Idle levels, each once, with the revision that the levels were made for.
const Dictionary<MapIDType, int>& IdleMapRevisions() {
    static const Dictionary<MapIDType, int> revisions = [] {
        Dictionary<MapIDType, int> maps;
        for (const KelvLevelInfo& level : KelvLevelInfo::All()) {
            maps.emplace(level.MapID, level.MapRevision);
        }
        return maps;
    }();
    return revisions;
}

int ExpectedRevision(MapIDType mapID) {
    const auto idle = IdleMapRevisions().find(mapID);
    return idle != IdleMapRevisions().end() ? idle->second : MapConstants::GetRevision(mapID);
}

/// The maps of the main game, then those that only the Idle levels play on.
std::vector<MapIDType> BuiltInMaps() {
    std::vector<MapIDType> maps = ResourcesZk::MapAndVisionsInResources(false);
    for (const MapIDType map : Keys(IdleMapRevisions())) {
        // A map listed twice would give two tests one name, which gtest refuses. An Idle map with
        // no packaged file is left out here and reported by
        // EveryIdleLevelFindsItsMapAtTheRevisionItNames.
        if (std::ranges::find(maps, map) == maps.end() && BuiltResources().TryRead(fmt::format("Maps/{}.map", map))) {
            maps.push_back(map);
        }
    }
    return maps;
}

class BuiltInMap : public testing::TestWithParam<MapIDType> {
protected:
    void ExpectValidDetails() const {
        EXPECT_EQ(_map->IsReadyForPlaying(false, true), std::nullopt);
        EXPECT_FALSE(_map->ContainsErrors());
        EXPECT_EQ(_map->VisionRevision, ExpectedRevision(_map->ID));
        EXPECT_THAT(_map->FamilyID.GetValue(), testing::Not(testing::AnyOf(155, 3083, 22014)));
        // ReachableFrom throws on a territory that the map lacks, so equal counts mean that every
        // territory is reached.
        EXPECT_EQ(ReachableFrom(_map->Territories.begin()->first, *_map).size(), _map->Territories.size());
    }

    std::map<TerritoryIDType, Outlines> ExpectMatchingDrawing() const {
        const auto vision = PackagedVision(_map->ID);
        EXPECT_EQ(vision->GetVisionRevision(), _map->UVisionRevision);
        std::map<TerritoryIDType, Outlines> territories;
        std::set<std::string> links;
        for (const VantorCustomVisionSprite& sprite : vision->Sprites()) {
            EXPECT_GT(sprite.SvgObject().fillVertexCount, 0) << sprite.SvgObject().ID;
            if (const auto id = sprite.GetTerritoryID()) {
                // A territory drawn but not listed makes at() throw; with the equal counts checked
                // below, the drawing and the map hold the same territories.
                const TerritoryDetails& details = _map->Territories.at(*id);
                territories[*id] = OutlinesOf(sprite.SvgObject());
                EXPECT_TRUE(Contains(territories[*id], details.MiddlePoint())) << "Centre of " << details.ToString();
            } else {
                links.insert(sprite.GetBonusLinkName().value());
            }
        }
        EXPECT_EQ(territories.size(), _map->Territories.size());
        for (const BonusDetails& bonus : Values(_map->Bonuses)) {
            EXPECT_EQ(links.erase(ZkUtility::BonusLinkNameOfBonus(bonus.Name)), 1u) << "Link of " << bonus.Name;
        }
        return territories;
    }

    // Checks both directions: declared connections must lie close on a coarse grid, and pairs that
    // run along each other on a fine grid must be connected. On the Hopscotch map it is the
    // reverse: a connection needs a third territory near both ends, and territories that share a
    // border must not connect.
    void ExpectConnectionsMatchBorders(const std::map<TerritoryIDType, Outlines>& territories) const {
        // Outlines stand a little apart, and so may fall on either side of one grid's lines.
        std::map<Pair, int> near = SharedSquares(territories, 12, 100);
        // The three grids lie a third of a square apart: X = 7 and X = 9 fall in columns 8 and 9
        // with shift 100, but both in 9 with shift 104. merge keeps the first count of a pair,
        // which is enough, as only its presence is asked.
        near.merge(SharedSquares(territories, 12, 104));
        near.merge(SharedSquares(territories, 12, 108));
        const bool isHopscotch = _map->ID == MapConstants::HopscotchMapID;
        const Pairs borders = DeclaredBorders(_map->ID);
        // Without this, a source that DeclaredBorders did not find would pass, as the loop would
        // have nothing to check.
        EXPECT_FALSE(borders.empty());
        for (const Pair& border : borders) {
            const auto isBetween = [&](TerritoryIDType middle) {
                return near.contains(std::minmax(border.first, middle)) &&
                       near.contains(std::minmax(middle, border.second));
            };
            EXPECT_TRUE(isHopscotch ? std::ranges::any_of(Keys(_map->Territories), isBetween) : near.contains(border))
                << fmt::format("{} and {} are connected but apart", border.first, border.second);
        }
        for (const auto& [pair, squares] : SharedSquares(territories, 3, 100)) {
            // Pairs with 8 squares or fewer, such as those that meet at a corner, are not judged
            // either way.
            if (squares > 8) {
                EXPECT_EQ(_map->Territories.at(pair.first).ConnectsTo(pair.second), !isHopscotch)
                    << fmt::format("{} and {} share a border", pair.first, pair.second);
            }
        }
    }

    void ExpectPictures() const {
        std::vector<std::string> endings{"", "_-1", "_-2", "_0", "_big"};
        for (const DistributionIDType mode : Keys(_map->DistributionModes)) {
            endings.push_back(fmt::format("_{}", mode));
        }
        const ResourcePackage package = BuiltResources();
        for (const std::string& ending : endings) {
            const auto picture = package.TryRead(fmt::format("Maps/{}{}.jpg", _map->ID, ending));
            ASSERT_TRUE(picture) << ending;
            // A JPEG starts with FF D8 and ends with FF D9, so a file cut short fails.
            EXPECT_TRUE(AsText(*picture).starts_with("\xff\xd8") && AsText(*picture).ends_with("\xff\xd9")) << ending;
        }
    }

    /// "BossRoute Name=A Chance=50 Weight=100 42 38 39"
    void ExpectWalkable(const std::string& route) const {
        // Skips to the first space after the last '=', leaving "42 38 39" of the example, from
        // which 42 to 38 and 38 to 39 are checked. Without such a space substr throws.
        std::istringstream words(route.substr(route.find(' ', route.rfind('='))));
        int from = 0;
        words >> from;
        for (int to = 0; words >> to; from = to) {
            EXPECT_TRUE(_map->Territories.at(TerritoryIDType(from)).ConnectsTo(TerritoryIDType(to)))
                << from << " to " << to;
        }
    }

    void ExpectPlayable(const GameTemplate& rules) const {
        SCOPED_TRACE(rules.TemplateName);
        EXPECT_EQ(rules.MapRevision, _map->VisionRevision);
        for (const BonusIDType bonus : Keys(rules.OverriddenBonuses)) {
            EXPECT_TRUE(_map->Bonuses.contains(bonus)) << "Bonus " << bonus.GetValue();
        }
        if (rules.CustomScenario) {
            for (const TerritoryIDType territory : Keys(rules.CustomScenario->Territories)) {
                EXPECT_TRUE(_map->Territories.contains(territory)) << "Territory " << territory.GetValue();
            }
        }
        if (rules.SinglePlayerLevelData && rules.SinglePlayerLevelData->AIDirectivesOpt) {
            for (const std::string& directive : *rules.SinglePlayerLevelData->AIDirectivesOpt) {
                if (directive.starts_with("BossRoute ")) {
                    ExpectWalkable(directive);
                }
            }
        }
        EXPECT_NO_THROW(sim::StartGame(rules, _map));
    }

    const std::shared_ptr<const MapDetails> _map = PackagedMap(GetParam());
};

TEST_P(BuiltInMap, AgreesWithItsDrawingAndItsTemplates) {
    ExpectValidDetails();
    ExpectConnectionsMatchBorders(ExpectMatchingDrawing());
    ExpectPictures();
    for (const auto& templates : {BuiltInTemplate::All(), BuiltInTemplate::PathLevel::All()}) {
        for (const LazyLoadGameTemplate& each : templates) {
            if (each.Template().MapID == _map->ID) {
                ExpectPlayable(each.Template());
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(, BuiltInMap, testing::ValuesIn(BuiltInMaps()),
                         [](const auto& info) { return info.param.ToString(); });

TEST(BuiltInMaps, TheListHasThemAllAndEveryTemplateUsesOneOfThem) {
    const Bytes list = BuiltResources().TryRead("Maps/infos.bin").value();
    BinaryIO reader = BinaryIO::Reader(list);
    std::vector<MapIDType> listed;
    // The list is a count followed by that many records, which must be read in turn to find where
    // the next begins.
    for (int left = reader.Read<int>(); left > 0; --left) {
        MapInfo info;
        reader.Bare(info);
        listed.push_back(info.MapID);
    }
    const std::vector<MapIDType> expected = ResourcesZk::MapAndVisionsInResources(false);
    EXPECT_THAT(listed, testing::IsSupersetOf(expected));
    for (const LazyLoadGameTemplate& each : BuiltInTemplate::All()) {
        EXPECT_THAT(expected, testing::Contains(each.Template().MapID)) << each.TemplateName;
    }
}

TEST(BuiltInMaps, EveryIdleLevelFindsItsMapAtTheRevisionItNames) {
    for (const auto& [map, revision] : IdleMapRevisions()) {
        ASSERT_TRUE(BuiltResources().TryRead(fmt::format("Maps/{}.map", map))) << "Map " << map.GetValue();
        EXPECT_EQ(PackagedMap(map)->VisionRevision, revision) << "Map " << map.GetValue();
    }
}

TEST(BuiltInMaps, TheTutorialsFindTheNamesThatTheyPointAt) {
    const auto countNamed = [](const auto& records, std::string_view name) {
        return std::ranges::count_if(Values(records), [&](const auto& record) { return record.Name == name; });
    };
    const auto first = PackagedMap(MapConstants::TutorialMapID);
    for (const char* name : {"Great Britain", "Scandinavia", "Ukraine", "Northern Europe", "Southern Europe"}) {
        EXPECT_EQ(countNamed(first->Territories, name), 1) << name;
    }
    EXPECT_EQ(countNamed(first->Bonuses, "Europe"), 1);
    EXPECT_EQ(countNamed(first->Bonuses, "Africa"), 1);

    const auto second = PackagedMap(MapConstants::SmallEarthBoardMapMapID);
    for (const char* name : {"Argentina", "Peru", "Venezuela"}) {
        EXPECT_EQ(countNamed(second->Territories, name), 1) << name;
    }
}

TEST(MapPacker, NamesTheMapAndTheProblemOfABadSource) {
    const std::string details = R"({"id": 1, "revision": 1, "family": {"id": 1, "name": "Pair"}, "territories": [
        {"id": 1, "name": "East", "center": [1, 1], "connections": [NEIGHBOUR]},
        {"id": 2, "name": "West", "center": [5, 5]}],
        "bonuses": [{"id": 1, "name": "Both", "amount": 1, "color": "#f00", "territories": [1, 2]}]})";
    const struct {
        const char* Neighbour;
        const char* Drawing;
        const char* Problem;
    } cases[] = {
        {"3", "", "\"East\" names territory 3"},
        {"2", R"(<circle id="Territory_1" r="2"/>)", "West (2) is listed but not drawn"},
        {"2", R"(<circle id="Territory_9" r="2"/>)", "Territory_9 is drawn but not listed"},
        {"2", R"(<path id="Territory_1" d="M1"/>)", "In <path id=\"Territory_1\">"},
    };
    const TempDir folder;
    const std::string base = (folder.Path() / "pair").string();
    for (const auto& [neighbour, drawing, problem] : cases) {
        engine::WriteFileAtomically(base + ".json", AsBytes(ReplaceAll(details, "NEIGHBOUR", neighbour)));
        engine::WriteFileAtomically(base + ".svg", AsBytes(fmt::format("<svg width='9' height='9'>{}</svg>", drawing)));
        const std::string command = fmt::format(
            "'{0}/bin/quorvel-mappack' pack '{1}' '{1}.svg' '{1}.entry' 2>'{1}.log'", BuildDir().string(), base);
        // A nonzero status would also come from a tool that did not start, so only the log proves
        // that the source was refused.
        EXPECT_NE(std::system(command.c_str()), 0);
        const std::string log(AsText(engine::ReadWholeFile(base + ".log")));
        EXPECT_THAT(log, testing::AllOf(testing::HasSubstr("pair.svg"), testing::HasSubstr(problem)));
    }
}

}  // namespace
}  // namespace quorvel::test
