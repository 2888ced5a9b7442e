/*
 * Works out where on the screen a tutorial balloon points, and lights up what it points at.
 * Targets are of two kinds: places on the map, found by name and projected through the camera, and
 * controls, which the game's screen supplies through a callback. MapBalloonHost packs both into
 * one set of callbacks, each holding its own copy of the parts it needs. The map and container are
 * plain pointers there, so they must outlive the host. InstallBalloons attaches the host to a game
 * and then sets the factory for its balloons.
 */
#include "client/live_dialogs/balloons/map_balloon_targets.hpp"

#include <algorithm>
#include <stdexcept>

#include <fmt/format.h>

#include "client/map/view/map_render_root.hpp"
#include "client/map/view/svg_object_manager.hpp"
#include "client/map/vision/format/vantor_custom_vision.hpp"
#include "client/ui/utility/screen_metrics.hpp"
#include "client/ui/widgets/effects.hpp"
#include "client/ui/widgets/slider_helpers.hpp"
#include "engine/layout/layout_element.hpp"
#include "engine/ui/ui.hpp"
#include "engine/world/camera.hpp"
#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/enum_names.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/standing/game_standing.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/map/map_objects.hpp"
#include "shared/viewmodels/map/map_render_vm.hpp"
#include "shared/viewmodels/tutorial/balloon_manager.hpp"

namespace quorvel {

using namespace engine;

namespace {

constexpr std::string_view kEurope = "Europe";

// Marked as never returning, so that the cases of TargetTerritoryName that end in it need no
// return value.
[[noreturn]] void NotSupported(BalloonPointAt pointAt) {
    throw std::logic_error(fmt::format("Balloons cannot point at {}", EnumName(pointAt)));
}

// Goes through the whole map even after a match, so that a second territory of the same name
// throws instead of one of the two being picked by chance. A missing name throws as well.
TerritoryIDType TerritoryNamed(const MapDetails& map, std::string_view name) {
    std::optional<TerritoryIDType> found;
    for (const auto& [id, territory] : map.Territories) {
        if (territory.Name == name) {
            if (found) {
                throw std::runtime_error(fmt::format("Several territories are named {}", name));
            }
            found = id;
        }
    }
    if (!found) {
        throw std::runtime_error(fmt::format("No territory is named {}", name));
    }
    return *found;
}

// Follows the same rule as TerritoryNamed: exactly one match or an exception. The reference points
// into the view model's own list, so it is good only while the view model keeps that link.
const BonusLinkSvgObjectVM& BonusLinkNamed(const MapRenderVM& vm, std::string_view name) {
    const BonusLinkSvgObjectVM* found = nullptr;
    for (const auto& link : vm.BonusLinks()) {
        if (link->Bonus().Name == name) {
            if (found) {
                throw std::runtime_error(fmt::format("Several bonuses are named {}", name));
            }
            found = link.get();
        }
    }
    if (!found) {
        throw std::runtime_error(fmt::format("No bonus link is named {}", name));
    }
    return *found;
}

// Decides which path TargetOnScreen and Highlight take. A new map target has to be listed here, or
// it is treated as a control; unless it is a bonus link, it also needs a name in
// TargetTerritoryName.
bool IsMapTarget(BalloonPointAt pointAt) {
    switch (pointAt) {
        case BalloonPointAt::EuropeBonusLink:
        case BalloonPointAt::ScandinaviaTerritory:
        case BalloonPointAt::UkraineTerritory:
        case BalloonPointAt::SouthernEuropeTerritory:
        case BalloonPointAt::NorthernEuropeTerritory:
        case BalloonPointAt::YourTerritories:
        case BalloonPointAt::NeutralTerritories:
        case BalloonPointAt::NorthernAndSouthernEurope: return true;
        default: return false;
    }
}

/// The numbers under a slider hang below its rectangle; a balloon that points at the slider stands clear of them, so
/// that the player still reads the number that the balloon asks for.
void IncludeTickLabels(const Object& slider, BalloonPointAtInfo& info) {
    const SliderTickMarks* ticks = slider.GetInChildren<SliderTickMarks>();
    if (!ticks || !ticks->Owner().IsActiveInHierarchy()) {
        return;
    }
    const RectTransform& rect = ticks->RectTransform();
    // The labels are measured in their own space and brought to the screen, where they can be
    // compared with the target's edges.
    const Rect labels = rect.FlatToScreen().Bounds(rect.LocalRect());
    // Only downwards: the target keeps its own width and place along the slider.
    const auto lengthen = [&labels](Rect& target) {
        // A target from y 100 to 130 with labels from y 80 to 98 becomes 80 to 130, since y points
        // up; its left and right edges stay as they were.
        target = Rect::FromMinMax({target.XMin(), std::min(target.YMin(), labels.YMin())},
                                  {target.XMax(), std::max(target.YMax(), labels.YMax())});
    };
    lengthen(info.ScreenPosition);
    lengthen(info.WorldPosition);
}

}  // namespace

// A balloon has a single tip, so targets that cover several territories name one to stand for
// them, while TerritoriesToHighlight lights up the whole set. Only YourTerritories depends on the
// template.
std::string TargetTerritoryName(BalloonPointAt pointAt, TemplateIDType templateID) {
    switch (pointAt) {
        case BalloonPointAt::ScandinaviaTerritory: return "Scandinavia";
        case BalloonPointAt::UkraineTerritory: return "Ukraine";
        case BalloonPointAt::SouthernEuropeTerritory:
        case BalloonPointAt::NeutralTerritories: return "Southern Europe";
        case BalloonPointAt::NorthernEuropeTerritory:
        case BalloonPointAt::NorthernAndSouthernEurope: return "Northern Europe";
        case BalloonPointAt::YourTerritories:
            if (templateID == BuiltInTemplate::Tutorial) {
                return "Great Britain";
            }
            if (templateID == BuiltInTemplate::SurrenderTutorial) {
                return "Argentina";
            }
            NotSupported(pointAt);
        default: NotSupported(pointAt);
    }
}

// Owned and neutral land come from the standing, and a null standing gives an empty list. The
// other targets need only the map. A bonus link or a control throws here, so Highlight deals with
// those before it calls this.
std::vector<TerritoryIDType> TerritoriesToHighlight(BalloonPointAt pointAt, const MapDetails& map,
                                                    const GameStanding* displaying, PlayerIDType us) {
    std::vector<TerritoryIDType> territories;
    if (pointAt == BalloonPointAt::YourTerritories || pointAt == BalloonPointAt::NeutralTerritories) {
        if (displaying) {
            for (const auto& [id, standing] : displaying->Territories) {
                if (pointAt == BalloonPointAt::YourTerritories ? standing.OwnerPlayerID == us : standing.IsNeutral()) {
                    territories.push_back(id);
                }
            }
        }
    } else if (pointAt == BalloonPointAt::NorthernAndSouthernEurope) {
        territories = {TerritoryNamed(map, "Northern Europe"), TerritoryNamed(map, "Southern Europe")};
    } else {
        // An empty template ID will do, because only YourTerritories reads it and that case was
        // taken above.
        territories = {TerritoryNamed(map, TargetTerritoryName(pointAt, TemplateIDType{}))};
    }
    return territories;
}

// The corners are sorted again after projection, since the camera may swap which one is lower on
// an axis. Corners that land at (300, 50) and (100, 200) give a rectangle from (100, 50) to (300,
// 200).
BalloonPointAtInfo WorldPositionToCanvas(MapRenderRoot& map, const Rect& world, std::optional<RectangleVM> svgOpt) {
    const Vector2 a = map.MapCamera().MapToScreen({world.Min(), 0});
    const Vector2 b = map.MapCamera().MapToScreen({world.Max(), 0});
    const Rect screen = Rect::FromMinMax(glm::min(a, b), glm::max(a, b));
    return {.WorldPosition = screen, .ScreenPosition = screen, .SvgPositionOpt = svgOpt};
}

// The cache and the ring are held by shared pointers, so copies of the host's callbacks go on
// working with the same ones.
BalloonHost MapBalloonHost(BalloonScreenParts parts) {
    // Where each target lies on the map is looked up once; where it shows follows the camera.
    auto cache = std::make_shared<Dictionary<std::string, std::pair<Rect, RectangleVM>>>();
    BalloonHost host;
    host.IntroShown = parts.IntroShown;
    host.FlyTo = [parts](const RectangleVM& spot) {
        // On a phone the target lands clear of the status panel at the foot of the screen.
        std::optional<Vector2> screenPos;
        const Rect screen = parts.Map->MapCamera().Camera().PixelRect();
        if (Utility::IsPhonePortrait()) {
            screenPos = Vector2(screen.X + 0.5f * screen.Width, screen.Y + 0.4f * screen.Height);
        } else if (Utility::IsPhoneLandscape()) {
            // For a pixel rectangle at (0, 0) of 2000 by 1000 this gives (1500, 600). When neither
            // phone case holds, the position stays empty.
            screenPos = Vector2(screen.X + 0.75f * screen.Width, screen.Y + 0.6f * screen.Height);
        }
        parts.Map->MapCamera().AnimateTo(
            spot, {.AnimateEvenIfAlreadyOnScreen = true, .MinZoom = 8, .ScreenPos = screenPos, .Seconds = 0.3f});
    };
    host.Container = parts.Container;
    host.CloseGame = parts.CloseGame;
    host.ControlOf = parts.ControlOf;
    host.TargetOnScreen = [parts, cache](BalloonPointAt pointAt) -> std::optional<BalloonPointAtInfo> {
        if (!IsMapTarget(pointAt)) {
            // A control is asked for on each call and never cached, because it may come and go
            // while the balloon is up.
            const Object* control = parts.ControlOf ? parts.ControlOf(pointAt) : nullptr;
            std::optional<BalloonPointAtInfo> info =
                BalloonPointAtInfo::ElementPositionToCanvas(control, pointAt == BalloonPointAt::ArmiesSlider ? -31 : 0);
            if (info && pointAt == BalloonPointAt::ArmiesSlider) {
                IncludeTickLabels(*control, *info);
            }
            return info;
        }
        MapRenderRoot& map = *parts.Map;
        const bool bonus = pointAt == BalloonPointAt::EuropeBonusLink;
        const std::string name = bonus ? std::string(kEurope) : TargetTerritoryName(pointAt, parts.TemplateID);
        // The prefix keeps a bonus and a territory of the same name apart. The template is not
        // part of the key, as it is fixed for the life of a host.
        const std::string key = (bonus ? "BonusLink_" : "Territory_") + name;
        auto found = cache->find(key);
        if (found == cache->end()) {
            std::pair<Rect, RectangleVM> bounds;
            if (bonus) {
                const BonusLinkSvgObjectVM& link = BonusLinkNamed(map.VM(), name);
                bounds = {map.GetBonusLinkBoundsWorld(link), map.GetBonusLinkBoundsSVG(link)};
            } else {
                const TerritoryIDType id = TerritoryNamed(map.VM().MapData(), name);
                const Rect svg = map.GetBoundsSVG(std::span(&id, 1));
                // The drawing's bounds are passed on as edges, not as a size: a left edge of 10
                // and a width of 30 go in as 10 and 40.
                bounds = {map.GetBoundsWorld(std::span(&id, 1)), {svg.XMin(), svg.YMin(), svg.XMax(), svg.YMax()}};
            }
            LoggingVM::Log("BalloonPointAtInfo", "location of {} is ({}, {}, {}, {}), {}", name, bounds.first.X,
                           bounds.first.Y, bounds.first.Width, bounds.first.Height, bounds.second.ToString());
            found = cache->emplace(key, bounds).first;
        }
        return WorldPositionToCanvas(map, found->second.first, found->second.second);
    };
    auto ring = std::make_shared<ObjectRef>();
    host.Highlight = [parts, ring](BalloonPointAt pointAt, bool on) {
        if (!IsMapTarget(pointAt)) {
            // A control gets a ring that reaches a little beyond it and pulses yellow.
            if (*ring) {
                (*ring)->Destroy();
                *ring = {};
            }
            Object* control = on && parts.ControlOf ? parts.ControlOf(pointAt) : nullptr;
            if (control) {
                Object& image = Object::CreateUi("HighlightImage", control);
                // Keeps the ring out of any layout the control runs, so its other children do not
                // shift.
                image.Add<LayoutElement>().SetIgnoreLayout(true);
                image.RectTransform().SetAnchors({0, 0}, {1, 1});
                // The anchors stretch the ring over the control and the offsets push each side out
                // by 5, so a control of 100 by 40 gets a ring of 110 by 50.
                image.RectTransform().SetOffsets({-5, -5}, {5, 5});
                // The ring covers the control, so it must not take part in raycasts, or it would
                // catch the clicks meant for the control.
                image.Add<Panel>(PanelStyle{.Fill = kWhite.WithAlpha(0), .Radius = Corners(Theme::kControlRadius)})
                    .SetRaycastTarget(false);
                image.Add<PulsateColor>().ColorToPulsateTo = Theme::kPrize.WithAlpha(96 / 255.0f);
                image.Require<PulsateColor>().FrequencyInMS = 2000;
                *ring = image;
            }
            return;
        }
        MapRenderVM& vm = parts.Map->VM();
        if (!on) {
            vm.DehighlightTerritories();
        } else if (pointAt == BalloonPointAt::EuropeBonusLink) {
            parts.Map->HighlightBonusLink(BonusLinkNamed(vm, kEurope).BonusID);
        } else {
            // The standing is read at the moment of highlighting. If land changes hands later, the
            // lit territories follow only when the target is highlighted again.
            vm.HighlightTerritories(TerritoriesToHighlight(pointAt, vm.MapData(),
                                                           parts.Displaying ? parts.Displaying() : nullptr, parts.Us),
                                    0.2f);
        }
    };
    return host;
}

void InstallBalloons(LiveVM& root, BalloonScreenParts parts) {
    BalloonHosts::Attach(root, MapBalloonHost(std::move(parts)));
    // The game stores this factory itself, which is why it can hold the game by reference. The
    // host is attached first, so it is already there whenever the factory is called.
    root.Companions.CreateBalloons = [&root]() -> std::unique_ptr<ITutorial> { return BalloonManager::Create(root); };
}

}  // namespace quorvel
