/*
 * Sets up a map scene with its own camera and input, and paints a sample game on it that depends
 * only on the map. The constructor loads and reveals the map; `PaintSample` adds the game, after
 * which a test can read pixels at map coordinates. `PaintSampleGame` needs only the map's view
 * model: it shares out the land, works out what the first player sees, and then paints
 * territories, units and, if asked, attack arrows. The returned `SampleGame` owns those arrows and
 * their boxes, so it must be kept while they are to be shown.
 */
#include "tests/support/map_view/map_stage.hpp"

#include <algorithm>
#include <deque>

#include "client/map/view/map_input.hpp"
#include "client/map/vision/built_in_vision.hpp"
#include "engine/scene/object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/world/camera.hpp"
#include "shared/foundation/bytes/colors.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/model/game/game_color.hpp"
#include "shared/model/units/armies.hpp"
#include "shared/viewmodels/map/overlays.hpp"

namespace quorvel::test {

using namespace engine;

namespace {

/// As the game screen's world camera.
const CameraSettings kMapCamera{.FieldOfView = 30, .NearClipPlane = 1, .FarClipPlane = 200, .Background = kSeaColor};

constexpr int kNeutral = 0xC8C8C8;
// Indices for `GameColor::FromIndex`, one for each player. The length of the array also sets how
// many players the sample has.
constexpr std::array kPlayerColors{13, 4, 322, 8, 23, 80};

/// A number that depends only on its seed, for sample data that is the same in every run.
int Hash(int seed) {
    // Unsigned arithmetic wraps on overflow, where signed arithmetic would be undefined. The
    // result lies between 0 and 1000002, so it fits an `int` and its remainders are never
    // negative.
    auto x = static_cast<std::uint32_t>(seed) * 2654435761u;
    x ^= x >> 15;
    x *= 2246822519u;
    x ^= x >> 13;
    return static_cast<int>(x % 1000003u);
}

// Takes the first of the territory's bonuses whose colour has at least four bytes and a first byte
// other than zero. The mask keeps the lower 24 bits, so 0xFF102030 becomes 0x102030. Without such
// a bonus the stroke is white.
int StrokeOf(const TerritoryDetails& territory, const MapDetails& map) {
    for (const BonusIDType bonusID : territory.PartOfBonuses) {
        const Bytes& color = map.Bonuses.at(bonusID).Color;
        if (color.size() >= 4 && color[0] != 0) {
            return SharedUtility::IntColorFromByteArray(std::span(color).first<4>()) & 0xFFFFFF;
        }
    }
    return 0xFFFFFF;
}

}  // namespace

// Each initializer builds on the one before: the map root takes the camera that the lambda
// creates, `Camera` is read back from the map, and the two object references come from these. The
// destructor needs those references to find out whether the objects are still there.
MapStage::MapStage(Driver& ui, std::shared_ptr<const MapDetails> map, std::shared_ptr<const VantorCustomVision> vision)
    : Ui(ui),
      Map(Object::Create("World").Add<MapRenderRoot>([]() -> engine::Camera& {
          Object& camera = Object::Create("WorldCamera");
          camera.Transform().SetPosition({0, 0, -50});
          return camera.Add<engine::Camera>(kMapCamera);
      }())),
      Camera(Map.MapCamera().Camera()),
      _cameraObject(Camera.Owner()),
      _mapObject(Map.Owner()) {
    Object& input = Object::CreateUi("MapInput", &ui.Root());
    input.RectTransform().Stretch();
    input.SetAsFirstSibling();
    input.Add<MapInput>(Map);
    // The bonuses show what they are worth, as in a game.
    Map.VM().LoadMap(std::move(map), std::move(vision), {.DetermineBonusLabel = [](const BonusDetails& bonus) {
                         return BonusLinkLabel{.Label = std::to_string(bonus.Amount)};
                     }});
    Map.VM().RevealMap();
    ui.Step();
}

// Releases the sample first, while the map that its overlays were added to still exists. A
// reference gives null once its object is gone, so an object that was already destroyed is passed
// over.
MapStage::~MapStage() {
    Game.reset();
    for (const engine::ObjectRef& object : {_cameraObject, _mapObject}) {
        if (engine::Object* alive = object.Get()) {
            alive->Destroy();
        }
    }
}

// A new sample replaces the old one, so a reference returned earlier ends with the next call.
SampleGame& MapStage::PaintSample(bool withOverlays) {
    Game = PaintSampleGame(VM(), withOverlays);
    Ui.Step();
    return *Game;
}

// Map points have y pointing down and are 100 times larger than world units, where y points up:
// (250, 400) becomes (2.5, -4).
Vector2 MapStage::ScreenPointOf(PointVM svgPoint, float z) const {
    return Map.MapCamera().MapToScreen({svgPoint.X / 100, -svgPoint.Y / 100, z});
}

Color32 MapStage::PixelAt(PointVM svgPoint, float z) {
    // The casts below drop the fraction, so a point at 120.9 reads column 120. The point must lie
    // on the screen.
    const Vector2 point = ScreenPointOf(svgPoint, z);
    return Ui.Screenshot().At(static_cast<int>(point.x), static_cast<int>(point.y));
}

std::unique_ptr<SampleGame> PaintSampleGame(MapRenderVM& map, bool withOverlays) {
    auto game = std::make_unique<SampleGame>();
    const MapDetails& details = map.MapData();
    std::vector<TerritoryIDType> ids;
    for (const auto& [id, territory] : details.Territories) {
        ids.push_back(id);
    }
    // Choosing a capital needs at least one territory, so an empty map gives an empty game.
    if (ids.empty()) {
        return game;
    }

    // Each player's land grows outwards from a capital, so that it lies together as in a real game.
    Dictionary<TerritoryIDType, int> owner;
    std::deque<std::pair<TerritoryIDType, int>> frontier;
    for (std::size_t player = 0; player < kPlayerColors.size(); ++player) {
        // Puts each capital in the middle of one of six equal stretches of the list: with 60
        // territories they are at indices 5, 15, 25, 35, 45 and 55. On a map with few territories
        // two players can get the same index; `try_emplace` then keeps the first, and the other
        // player gets no land.
        const TerritoryIDType capital = ids[(player * 2 + 1) * ids.size() / (kPlayerColors.size() * 2)];
        if (owner.try_emplace(capital, static_cast<int>(player)).second) {
            frontier.emplace_back(capital, static_cast<int>(player));
        }
    }
    // Three fifths rounded down, so 60 territories give 36 with an owner and leave 24 neutral.
    // Capitals count towards it, and on a very small map they can reach it alone, in which case
    // nothing grows.
    const std::size_t claimed = ids.size() * 3 / 5;
    // The queue serves the oldest entry first, so the lands grow side by side instead of one
    // player taking everything. The limit is tested again for each neighbour, and before
    // `try_emplace`, which would otherwise add one territory too many. An empty queue ends the
    // loop when no free land can be reached.
    while (!frontier.empty() && owner.size() < claimed) {
        const auto [id, player] = frontier.front();
        frontier.pop_front();
        for (const auto& [next, connection] : details.Territories.at(id).ConnectedTo) {
            if (owner.size() < claimed && owner.try_emplace(next, player).second) {
                frontier.emplace_back(next, player);
            }
        }
    }

    // The first player sees its own land and two territories beyond, as a spy or a scout would show.
    HashSet<TerritoryIDType> visible;
    for (const auto& [id, player] : owner) {
        if (player == 0) {
            visible.insert(id);
            game->OwnedByFirst.push_back(id);
        }
    }
    for (int ring = 0; ring < 2; ++ring) {
        // Walks a copy, because inserting into the set while going through it could invalidate the
        // iterators. It also keeps each round to a single step outwards.
        const std::vector<TerritoryIDType> seen(visible.begin(), visible.end());
        for (const TerritoryIDType id : seen) {
            for (const auto& [next, connection] : details.Territories.at(id).ConnectedTo) {
                visible.insert(next);
            }
        }
    }
    // On a map of 30 territories or fewer nothing is fogged.
    const bool fog = ids.size() > 30;

    for (const TerritoryIDType id : ids) {
        TerritorySvgObjectVM& territory = map.Territory(id);
        territory.SetStrokeColor(StrokeOf(details.Territories.at(id), details));
        const int seed = Hash(id.GetValue());
        if (fog && !visible.contains(id)) {
            territory.SetFill({0, SvgObjectFill::kFogTexture});
            territory.Show(std::nullopt, Armies::CreateFogged());
            game->Fogged.push_back(id);
            // Leaves out the owner's colour and the army count, which would give away what the fog
            // is to hide.
            continue;
        }
        const auto found = owner.find(id);
        if (found == owner.end()) {
            territory.SetFill({kNeutral});
            territory.Show(std::nullopt, Armies(seed % 3 == 0 ? 4 : 2));
            continue;
        }
        territory.SetFill(
            SvgObjectFill::FromGameColor(GameColor::FromIndex(kPlayerColors[static_cast<std::size_t>(found->second)])));
        // Gives 1 to 37 armies, and 120 more when the seed is divisible by 11: seed 22 shows 1 +
        // 22 + 120 = 143, seed 40 shows 1 + 3 = 4.
        territory.Show(std::nullopt, Armies(1 + seed % 37 + (seed % 11 == 0 ? 120 : 0)));
    }

    // A commander on the first capital, a boss on neutral land, and some cities.
    const TerritoryIDType capital = ids[ids.size() / (kPlayerColors.size() * 2)];
    // The index is the one computed above for player 0, whose own land is always visible, so the
    // commander never stands in fog. This replaces the armies painted by the loop.
    map.Territory(capital).Show(std::nullopt, Armies(14, {SpecialUnit::CreateForScenario(SpecialUnitKind::Commander)}));
    for (const TerritoryIDType id : ids) {
        // Only the first neutral territory in sight gets the boss; if there is none, the sample
        // has no boss.
        if (!owner.contains(id) && visible.contains(id)) {
            map.Territory(id).Show(std::nullopt, Armies(30, {SpecialUnit::CreateForScenario(SpecialUnitKind::Boss3)}));
            break;
        }
    }
    for (std::size_t i = 0; i < game->OwnedByFirst.size(); i += 5) {
        // With `i` going up by five, `i % 3` runs through 0, 2, 1, so the counts are 1, 3, 2 and
        // then 1 again.
        StructureCounts cities{{StructureType::City, 1 + static_cast<int>(i % 3)}};
        TerritorySvgObjectVM& territory = map.Territory(game->OwnedByFirst[i]);
        // Hands back the armies already shown, so that adding cities keeps the count or the
        // commander painted before.
        territory.Show(std::nullopt, territory.ArmiesCurrentlyShowing(),
                       std::make_shared<const StructureCounts>(cities));
    }

    if (withOverlays && game->OwnedByFirst.size() > 2) {
        // Attacks from the first player's edge into its neighbours, and one territory selected.
        int arrows = 0;
        const int color = GameColor::FromIndex(kPlayerColors[0]).IntColor();
        for (const TerritoryIDType from : game->OwnedByFirst) {
            for (const auto& [to, connection] : details.Territories.at(from).ConnectedTo) {
                const auto target = owner.find(to);
                // Takes neutral land as well as another player's. The `break` below allows one
                // arrow from each territory, and the counter allows three in all.
                if (arrows < 3 && (target == owner.end() || target->second != 0)) {
                    const ArrowPath path = ArrowPath::Between(map.MiddlePointOf(from), map.MiddlePointOf(to));
                    auto arrow = std::make_unique<BasicArrowVM>(map, path, color, from, to);
                    arrow->DrawBasicArrow(18, path.Length - 14);
                    auto& arrowRef = *arrow;
                    map.ArmiesLayer.AddChild(arrowRef);
                    auto box = std::make_unique<ArmiesInBox>(
                        map, ArmiesInBox::Content{"", Armies(5 + 3 * arrows), ""},
                        ArmiesInBox::Style{.FontSize = 13, .FillColor = color, .ShownAlongThisArrowOpt = &arrowRef});
                    // Halfway between the two distances given to the arrow: on a path of length
                    // 100 these are 18 and 86, and the box sits at 52.
                    box->SetPosition(path.PointAt((18 + path.Length - 14) / 2));
                    map.ArmiesLayer.AddChild(*box);
                    // The layer and the box were given references to these objects. Moving a
                    // `unique_ptr` leaves the object at its address, so the references hold as
                    // long as the game keeps `Overlays`.
                    game->Overlays.push_back(std::move(arrow));
                    game->Overlays.push_back(std::move(box));
                    ++arrows;
                    break;
                }
            }
        }
        map.Territory(game->OwnedByFirst[game->OwnedByFirst.size() / 2]).SetSelected(true);
    }
    return game;
}

}  // namespace quorvel::test
