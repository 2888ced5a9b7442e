#include "client/map/view/inspector/map_inspector.hpp"

#include <algorithm>
#include <optional>
#include <set>
#include <utility>

#include <fmt/format.h>

#include "client/map/view/inspector/map_inspector_arrow.hpp"
#include "client/map/view/map_camera.hpp"
#include "client/map/view/map_render_root.hpp"
#include "client/map/view/snapshots.hpp"
#include "client/ui/notifications/tooltip.hpp"
#include "client/ui/utility/colors.hpp"
#include "engine/layout/layout_element.hpp"
#include "engine/scene/object.hpp"
#include "engine/scene/stage.hpp"
#include "engine/scene/transform.hpp"
#include "engine/services/browser.hpp"
#include "engine/ui/theme.hpp"
#include "engine/ui/ui.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/markup/rich_text.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/foundation/web/links.hpp"

namespace quorvel {

using namespace engine;

namespace {

/// The inspected thing's picture heads the panel; a row's is smaller but still shows a unit's or a structure's
/// detail, and a row without one keeps the space so that the names stay in one column.
constexpr float kMainPictureSize = 56;
constexpr float kRowPictureSize = 40;

constexpr float kPanelWidth = 300;
/// The panel goes to the left of what it shows when there is less room than this to its right.
constexpr float kRoomToTheRight = 250;
constexpr std::size_t TerrLimitPerBonus = 50;
constexpr float kMargin = 8;
/// Narrower screens show the panel along their bottom.
constexpr float kPhoneWidth = 600;
/// The sections scroll beyond this, so that a territory with many neighbours keeps its title in view.
constexpr float kSectionsHeight = 360;

std::string WikipediaSearch(std::string_view name) {
    return "https://en.wikipedia.org/wiki/Special:Search/" + UrlEncode(name);
}

Sprite PictureOf(const Snapshot& snapshot) {
    return {.Source = snapshot.Tex, .Region = snapshot.UVRect};
}

}  // namespace

/// What the panel shows.
struct MapInspectorModel {
    struct Row {
        Sprite Picture;
        std::string Name;
        std::string Details;
        std::function<void()> Select;
    };
    struct Section {
        std::string Title;
        std::vector<Row> Rows;
        std::string NoneText;
    };
    Sprite Main;
    std::string Name;
    std::string ControlledBy;
    std::string Details;
    std::vector<Section> Sections;
    /// What the encyclopedia says of it, where there is anything to say.
    std::optional<std::string> WikipediaAddress;
    /// Where the left and right edges of what it shows are on the screen now, in pixels from the bottom left; none
    /// once the map is gone.
    std::function<std::optional<std::pair<Vector2, Vector2>>()> Edges;
    /// What it shows, in the world.
    Rect World;
    std::function<void()> Close;
};

/// The panel: a picture, a name, who holds it and what stands on it, and rows to move on from.
class MapInspectorOverlay final : public View {
public:
    explicit MapInspectorOverlay(MapInspectorModel model) : _model(std::move(model)) {}

    ButtonRef CloseBtn;
    ButtonRef WikipediaBtn;

private:
    void Build() override {
        Node panel = FloatingPanel(Node(engine::Row(Picture({}, _model.Main).Size(kMainPictureSize),
                                                    Titled(_model.Name, _model.ControlledBy).Grow(),
                                                    IconButton(WikipediaBtn, "open_in_new"),
                                                    IconButton(CloseBtn, "close").Cancels())),
                                   Paragraph(_model.Details), Sections())
                         .Width(kPanelWidth)
                         .Pinned({0, 0});
        _panel = panel.Get();
        Content(panel);
        CloseBtn->Clicked.Add([close = _model.Close] { close(); });
        WikipediaBtn->Owner().SetActive(_model.WikipediaAddress.has_value());
        if (_model.WikipediaAddress) {
            Utility::SetTooltip(WikipediaBtn->Owner(), "Read about it on Wikipedia");
            WikipediaBtn->Clicked.Add([address = *_model.WikipediaAddress] { Browser::Open(address); });
        }
        Place();
    }

    // The panel covers the map view, so it is resized with the screen, and then stands beside the territory again
    // where the camera now shows it.
    void OnResized() override { Place(); }

    /// Everything in the panel's own units, measured on its own rectangle: the canvas may be scaled otherwise than
    /// the screen's pixels, and the map view need not start at the screen's corner.
    void Place() {
        const engine::RectTransform& area = Owner().RectTransform();
        const Vector2 size = area.Size();
        const auto edges = _model.Edges ? _model.Edges() : std::nullopt;
        if (!_panel || size.x <= 0 || size.y <= 0 || !edges) {
            return;
        }
        const Vector2 corner = area.LocalRect().Min();
        const Vector2 left = area.ScreenToLocal(edges->first) - corner;
        const Vector2 right = area.ScreenToLocal(edges->second) - corner;
        LayoutElement& element = _panel->GetOrAdd<LayoutElement>();
        if (size.x < kPhoneWidth) {
            // On a phone the panel is a sheet along the bottom, which leaves the top of the map to look at.
            element.SetFixed(kHorizontal, size.x - 2 * kMargin);
            _panel->RectTransform().SetSize(kHorizontal, size.x - 2 * kMargin);
            element.SetMax(kVertical, size.y * 0.45f);
            _panel->RectTransform().Pin({0.5f, 0}, {0, kMargin});
            return;
        }
        const bool onTheLeft = size.x - right.x < kRoomToTheRight;
        const Vector2 centre = _model.World.Center();
        LoggingVM::Log("MapInspectorOverlay",
                       "SetPosition center=({}, {}) size=({}, {}) rightSideInWorldCoordinates=({}, {}, 0) "
                       "rightSideInScreenCoordinates=({}, {}) topRight={}",
                       centre.x, centre.y, _model.World.Width, _model.World.Height, centre.x + _model.World.Width / 2,
                       centre.y, right.x, right.y, onTheLeft ? "True" : "False");
        // A corner of the panel stands level with the middle of what it shows, on the side with more room above or
        // below. What it shows may have been panned off the screen, and the panel stays on it whole all the same.
        const Vector2 point = onTheLeft ? left : right;
        const float y = std::clamp(point.y, kMargin, size.y - kMargin);
        const bool hangs = y > size.y / 2;
        const float x = onTheLeft ? std::clamp(point.x, kPanelWidth + kMargin, size.x - kMargin)
                                  : std::clamp(point.x, kMargin, size.x - kPanelWidth - kMargin);
        const float room = hangs ? y - kMargin : size.y - y - kMargin;
        element.SetFixed(kHorizontal, kPanelWidth);
        _panel->RectTransform().SetSize(kHorizontal, kPanelWidth);
        element.SetMax(kVertical, std::max(room, size.y * 0.4f));
        _panel->RectTransform().Pin({onTheLeft ? 1.f : 0.f, hangs ? 1.f : 0.f},
                                    {onTheLeft ? x - size.x : x, hangs ? y - size.y : y});
    }

    Node Sections() {
        return Scroll(Each(_model.Sections,
                           [](const MapInspectorModel::Section& section) {
                               return MakeSection(section.Title,
                                                  {section.Rows.empty() ? Caption(section.NoneText)
                                                                        : List(Each(section.Rows, RowOf))});
                           }))
            .MaxHeight(kSectionsHeight);
    }

    static Node RowOf(const MapInspectorModel::Row& row) {
        Node picture = row.Picture.Source ? Picture({}, row.Picture).Size(kRowPictureSize) : Space(kRowPictureSize);
        return ListRow(picture, Titled(row.Name, row.Details)).Clickable().OnClick(row.Select);
    }

    MapInspectorModel _model;
    ObjectRef _panel;
};

namespace {

struct LiveInspectors {
    std::set<MapInspectorManager*> All;
};

}  // namespace

MapInspectorManager::MapInspectorManager(MapRenderRoot& map, engine::Object& canvasParent)
    : _map(map), _canvasParent(canvasParent) {
    RunState<LiveInspectors>().All.insert(this);
}

MapInspectorManager::~MapInspectorManager() {
    RunState<LiveInspectors>().All.erase(this);
    Deselect();
}

void MapInspectorManager::DeselectEvery() {
    const std::set<MapInspectorManager*> inspectors = RunState<LiveInspectors>().All;
    for (MapInspectorManager* inspector : inspectors) {
        inspector->Deselect();
    }
}

bool MapInspectorManager::IsOpen() const {
    return static_cast<bool>(_overlay);
}

void MapInspectorManager::Deselect() {
    DestroyArrowsIfPresent();
    if (_overlay) {
        _overlay->Owner().Destroy();
    }
}

void MapInspectorManager::DestroyArrowsIfPresent() {
    // Those fading out leave the list at once, and go when their fade ends.
    for (auto& arrow : _arrows) {
        MapInspectorArrow::FadeOutAndDestroy(std::move(arrow));
    }
    _arrows.clear();
}

void MapInspectorManager::PlaceAndShow(MapInspectorModel model, const Rect& world) {
    const Vector2 centre = world.Center();
    model.World = world;
    model.Edges = [map = Handle<MapRenderRoot>(_map), centre,
                   half = world.Width / 2]() -> std::optional<std::pair<Vector2, Vector2>> {
        if (!map) {
            return std::nullopt;
        }
        const MapCamera& camera = map->MapCamera();
        return std::pair(camera.MapToScreen({centre.x - half, centre.y, 0}),
                         camera.MapToScreen({centre.x + half, centre.y, 0}));
    };
    model.Close = [this] { Deselect(); };
    _overlay = CreateView<MapInspectorOverlay>(_canvasParent.Get(), std::move(model));
    // Over the whole of the map view whatever the layout of the screen beneath, through which the map takes the
    // pointer where the panel is not.
    _overlay->Owner().GetOrAdd<LayoutElement>().SetIgnoreLayout(true);
    _overlay->Owner().RectTransform().Stretch();
}

void MapInspectorManager::SelectTerritory(TerritoryIDType territoryID, std::string controlledBy,
                                          MapInspectorTexts texts) {
    Deselect();
    const MapDetails& map = _map.VM().MapData();
    const TerritoryDetails& territory = map.Territories.at(territoryID);
    for (const auto& [to, connection] : territory.ConnectedTo) {
        _arrows.push_back(
            std::make_unique<MapInspectorArrow>(_map, territory, map.Territories.at(to), connection.Wrap));
    }

    Snapshots& snapshots = _map.Snapshots();
    // While the pictures are being looked into, the panel draws only the one that it heads with, so that what the
    // render left staged is that territory's.
    const bool lookingIntoPictures = Snapshots::Debug();
    if (!lookingIntoPictures) {
        std::vector<TerritoryIDType> pictured{territoryID};
        for (const auto& [id, connection] : territory.ConnectedTo) {
            pictured.push_back(id);
        }
        snapshots.PreCache(pictured, territory.PartOfBonuses);
    }

    MapInspectorModel model{.Main = PictureOf(snapshots.GetFromTerritory(territoryID)),
                            .Name = RichTextUtility::Literal(territory.Name),
                            .ControlledBy = std::move(controlledBy),
                            .Details = texts.TerritoryArmyDetails ? texts.TerritoryArmyDetails(territoryID) : ""};
    // Territories of made-up maps have nothing to look up.
    if (map.FamilyForClient &&
        std::ranges::find(map.FamilyForClient->Tags, "Real World") != map.FamilyForClient->Tags.end()) {
        model.WikipediaAddress = WikipediaSearch(territory.Name);
    }
    MapInspectorModel::Section connected{"Connected to", {}, "Nowhere"};
    MapInspectorModel::Section bonuses{"Part of", {}, "None"};
    if (!lookingIntoPictures) {
        for (const auto& [id, connection] : territory.ConnectedTo) {
            connected.Rows.push_back({PictureOf(snapshots.GetFromTerritory(id)),
                                      RichTextUtility::Literal(map.Territories.at(id).Name),
                                      texts.TerritoryArmyDetails ? texts.TerritoryArmyDetails(id) : "",
                                      [select = texts.SelectTerritory, id] {
                                          if (select) {
                                              select(id);
                                          }
                                      }});
        }
        for (const BonusIDType id : territory.PartOfBonuses) {
            const BonusDetails& bonus = map.Bonuses.at(id);
            bonuses.Rows.push_back({PictureOf(snapshots.GetFromBonus(bonus)), RichTextUtility::Literal(bonus.Name),
                                    texts.BonusDescription ? texts.BonusDescription(id) : "",
                                    [select = texts.SelectBonus, &bonus] {
                                        if (select) {
                                            select(bonus);
                                        }
                                    }});
        }
    }
    model.Sections = {std::move(connected), std::move(bonuses)};
    PlaceAndShow(std::move(model), _map.GetBoundsWorld(std::span(&territoryID, 1)));
}

void MapInspectorManager::SelectBonus(const BonusDetails& bonus, MapInspectorTexts texts) {
    Deselect();
    const Stopwatch launching;
    const MapDetails& map = _map.VM().MapData();
    Snapshots& snapshots = _map.Snapshots();
    const bool lookingIntoPictures = Snapshots::Debug();
    if (!lookingIntoPictures) {
        const std::size_t pictured = std::min(bonus.Territories.size(), TerrLimitPerBonus);
        snapshots.PreCache(std::span(bonus.Territories).first(pictured), std::span(&bonus.ID, 1));
    }

    const std::size_t count = bonus.Territories.size();
    MapInspectorModel model{.Main = PictureOf(snapshots.GetFromBonus(bonus)),
                            .Name = RichTextUtility::Literal(bonus.Name),
                            .ControlledBy = count == 1 ? "1 territory" : fmt::format("{} territories", count),
                            .Details = texts.BonusDescription ? texts.BonusDescription(bonus.ID) : "",
                            .WikipediaAddress = WikipediaSearch(bonus.Name)};
    MapInspectorModel::Section members{"Territories", {}, "None"};
    for (std::size_t i = 0; i < (lookingIntoPictures ? 0 : count); ++i) {
        const TerritoryIDType id = bonus.Territories[i];
        members.Rows.push_back({i < TerrLimitPerBonus ? PictureOf(snapshots.GetFromTerritory(id)) : Sprite{},
                                RichTextUtility::Literal(map.Territories.at(id).Name),
                                texts.TerritoryArmyDetails ? texts.TerritoryArmyDetails(id) : "",
                                [select = texts.SelectTerritory, id] {
                                    if (select) {
                                        select(id);
                                    }
                                }});
    }
    model.Sections = {std::move(members)};
    PlaceAndShow(std::move(model), _map.GetBoundsWorld(bonus.Territories));
    LoggingVM::Log("MapInspector", "Launching bonus dialog took {}", ToString(launching.Elapsed()));
}

}  // namespace quorvel
