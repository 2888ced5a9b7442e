/*
 * Shows a custom scenario's map in a scene and shares the screen between the map and a floating
 * panel. The constructor builds the map's root, Load fills it, and Paint and ForwardTaps then work
 * on the territories through the same view model. KeepBeside measures the panel and passes the
 * result two ways: to the scene's reserved space, which the camera uses for its first fit, and to
 * an overlay layer kept clear of the panel. MapWithPanel builds the matching layout, and a
 * component on its root moves the panel when the screen turns.
 */
#include "client/screens/scenarios/scenario_map.hpp"

#include <algorithm>
#include <array>
#include <optional>

#include "client/map/view/army_number_atlas.hpp"
#include "client/map/view/magnifying_buttons.hpp"
#include "client/map/view/map_in_scene.hpp"
#include "client/map/view/map_render_root.hpp"
#include "client/map/vision/built_in_vision.hpp"
#include "client/ui/navigation/scene.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/colors.hpp"
#include "client/ui/utility/screen_metrics.hpp"
#include "engine/layout/layout_element.hpp"
#include "engine/scene/object.hpp"
#include "engine/world/camera.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/enum_names.hpp"
#include "shared/foundation/text/phrases.hpp"
#include "shared/model/game/game_color.hpp"
#include "shared/model/settings/custom_scenario.hpp"
#include "shared/viewmodels/live/standing_manager.hpp"

namespace quorvel {

using namespace engine;

ScenarioMap::ScenarioMap(Object& area, Scene& scene, StackRef stack, const std::string& worldName) : _scene(scene) {
    // Changes of the panel leave the camera where the player put it.
    _root = ShowMapInScene(area, scene, std::move(stack), worldName);
    // A bonus whose label is not what the map says it is worth stands out from the others.
    _root->VM().ShowOverriddenBonusLinksAsWhite = true;
    MagnifyingButtonsContainer = Blank("MagnifyingButtons").Stretched().AddTo(area);
    MagnifyingButtons::CreateOpt(*MagnifyingButtonsContainer, *_root);
    // Read straight after the buttons are made, because KeepBeside later switches the container on
    // and off. A container that is inactive here must not be switched on there.
    _hasMagnifyingButtons = MagnifyingButtonsContainer->IsActiveSelf();
}

ScenarioMap::~ScenarioMap() {
    Dispose();
}

void ScenarioMap::Dispose() {
    // The handle is tested because the screen's objects may go before this object does, and the
    // destructor comes through here too.
    if (_root) {
        _root->VM().Dispose();
    }
}

MapRenderRoot* ScenarioMap::RootOpt() const {
    return _root.Get();
}

MapRenderVM& ScenarioMap::VM() const {
    return _root->VM();
}

void ScenarioMap::Load(std::shared_ptr<const MapDetails> map,
                       std::function<BonusLinkLabel(const BonusDetails&)> bonusLabel,
                       std::function<void(ModifierKeys)> unhandledClick, std::function<void()> loaded) {
    _root->UnhandledClickOpt = std::move(unhandledClick);
    VM().LoadMap(std::move(map),
                 MapLoadOptions{.DetermineBonusLabel = std::move(bonusLabel), .OnDone = std::move(loaded)});
}

std::optional<Vector2> ScenarioMap::ScreenPointOf(TerritoryIDType territoryID) const {
    // The qualified name picks the free function. Unqualified, the name would find this member and
    // hide the other.
    return quorvel::ScreenPointOf(_root.Get(), territoryID);
}

// Does nothing until the map has loaded, and does not remember the entry, so callers must paint
// again once Load reports that it is done.
void ScenarioMap::Paint(const CustomScenarioTerritory& entry) const {
    if (!_root || !VM().IsLoaded()) {
        return;
    }
    TerritorySvgObjectVM& territory = VM().Territory(entry.TerritoryID);
    territory.SetStrokeColor(StandingManager::StrokeColor(territory.Details(), VM().MapData()));
    // A territory without a slot takes the neutral colour, and further down it gets no letters
    // before its armies.
    territory.SetFill(entry.Slot ? SvgObjectFill{GameColor::FromIndex(entry.Slot->GetValue()).IntColor(), 0}
                                 : SvgObjectFill{StandingManager::NeutralColor, 0});
    // The entry is const, so its units are copied into a list that can be moved into the armies.
    SpecialUnitList units(entry.Units().begin(), entry.Units().end());
    // Slot 2 gives the prefix "C:", shown with the territory's armies.
    territory.Show(entry.Slot ? std::optional(SlotLetters(*entry.Slot) + ":") : std::nullopt,
                   Armies(entry.InitialArmies, std::move(units)));
}

void ScenarioMap::KeepBeside(const engine::Object& mapArea, const engine::Object& panelObject) {
    const Rect area = mapArea.RectTransform().ScreenRect();
    const Rect panel = panelObject.RectTransform().ScreenRect();
    // Until the panel has its place, the room that it leaves is not known.
    if (area.IsEmpty() || panel.IsEmpty()) {
        return;
    }
    // A phone held upright has the panel across the bottom corner where the zoom buttons stand.
    if (_hasMagnifyingButtons && MagnifyingButtonsContainer) {
        MagnifyingButtonsContainer->SetActive(!Utility::IsPhonePortrait());
    }
    // Starts afresh on each call, so the edge reserved before the screen turned is not carried
    // over to the new one. With the area starting at x 20 and the panel ending at x 340, the left
    // edge reserves 320.
    Insets reserved;
    if (Utility::IsPhonePortrait()) {
        reserved.Bottom = panel.YMax() - area.Y;
    } else {
        reserved.Left = panel.XMax() - area.X;
    }
    Reserve(reserved);
    KeepLayerBeside(panel);
}

Object& ScenarioMap::FreeAreaLayer(Object& screen) {
    // The layer is made on the first call and handed back afterwards, so `screen` matters only
    // when there is no layer yet.
    if (!_freeArea) {
        Object& layer = Object::CreateUi("FreeAreaLayer", &screen);
        // A layout on the screen must not place this child among the others, or the stretching
        // below would not hold.
        layer.GetOrAdd<LayoutElement>().SetIgnoreLayout(true);
        layer.RectTransform().Stretch();
        _freeArea = layer;
    }
    return *_freeArea;
}

/// In the layer's own units, which need not be the screen's pixels.
void ScenarioMap::KeepLayerBeside(const Rect& panel) {
    // Returns before any insets are remembered, so the first call that finds a layer does apply
    // them.
    if (!_freeArea || !_freeArea->Parent()) {
        return;
    }
    const RectTransform& parent = _freeArea->Parent()->RectTransform();
    // Local coordinates need not start at zero, so insets are measured from the parent's lowest
    // corner. If that corner is at x -400 and the panel's right edge at x -80, the left inset is
    // 320. An edge beyond the corner counts as zero rather than stretching the layer outside its
    // parent.
    const Vector2 corner = parent.LocalRect().Min();
    Insets insets;
    if (Utility::IsPhonePortrait()) {
        insets.Bottom = std::max(0.f, parent.ScreenToLocal({panel.X, panel.YMax()}).y - corner.y);
    } else {
        insets.Left = std::max(0.f, parent.ScreenToLocal({panel.XMax(), panel.Y}).x - corner.x);
    }
    // Comparing Left and Bottom is enough, since no other inset is set here. Unchanged insets
    // leave the layout alone, however often the panel is measured.
    if (_freeAreaInsets && _freeAreaInsets->Left == insets.Left && _freeAreaInsets->Bottom == insets.Bottom) {
        return;
    }
    _freeAreaInsets = insets;
    _freeArea->RectTransform().Stretch(insets);
}

void ScenarioMap::Reserve(Insets reserved) {
    const Insets& now = _scene.ReservedSpace;
    if (reserved.Left != now.Left || reserved.Bottom != now.Bottom || reserved.Top != now.Top ||
        reserved.Right != now.Right) {
        _scene.ReservedSpace = reserved;
        _scene.RefreshReserve();
    }
    // The whole map is first shown in the room that the panel leaves, once both are known.
    if (!_fitted && _root && _root->VM().IsLoaded()) {
        _fitted = true;
        // The camera must know the reserved space before it fits the map, or the fit would count
        // the room under the panel.
        _root->MapCamera().SetReservedSpace(_scene.ReservedSpace);
        _root->MapCamera().ZoomToFit();
    }
}

void ScenarioMap::ForwardTaps(std::function<void(TerritoryIDType)> territory,
                              std::function<void(const BonusDetails&)> bonusLink) const {
    MapRenderVM& vm = VM();
    if (territory) {
        for (TerritorySvgObjectVM* each : Values(vm.Territories())) {
            each->RegisterMouseClickListener([territory, id = each->TerritoryID](VMEventArgs& args) {
                args.StopPropagation = true;
                territory(id);
            });
        }
    }
    if (bonusLink) {
        for (const auto& link : vm.BonusLinks()) {
            // Keeps the bonus's ID and looks up its details when tapped. The listener also holds
            // `this`, so this object must outlive the taps.
            link->RegisterMouseClickListener([this, bonusLink, id = link->BonusID](VMEventArgs& args) {
                args.StopPropagation = true;
                bonusLink(VM().MapData().Bonuses.at(id));
            });
        }
    }
}

namespace {

/// Keeps the panel beside the map, or below it on a phone held upright, as the screen turns or changes size.
class PanelPlacement final : public Component {
public:
    // Records the panel's own size overrides before Place changes them, horizontal first, the
    // order in which Place puts them back.
    PanelPlacement(Object& panel, Object& beside, Object& below, float width, float phoneHeight)
        : _panel(panel),
          _beside(beside),
          _below(below),
          _width(width),
          _phoneHeight(phoneHeight),
          _natural{panel.GetOrAdd<LayoutElement>().Along(kHorizontal),
                   panel.GetOrAdd<LayoutElement>().Along(kVertical)} {}

    void Place() {
        const bool phone = Utility::IsPhonePortrait();
        // `_phone` is empty at first and equals neither true nor false, so the first call goes
        // through. Later calls act only when the orientation class has changed.
        if (_phone == phone || !_panel || !_beside || !_below) {
            return;
        }
        // Set before the panel is moved, so a resize raised by the move would find nothing left to
        // do.
        _phone = phone;
        auto& element = _panel->GetOrAdd<LayoutElement>();
        // Both axes go back to their recorded sizes first. Otherwise the fixed width of the wide
        // layout would linger on a phone, or the phone's height limit on a wide screen.
        element.Set(kHorizontal, _natural[0]);
        element.Set(kVertical, _natural[1]);
        if (phone) {
            _panel->SetParent(_below.Get());
            // After the spacer in the column, the panel is pushed to the bottom; before the spacer
            // in the row, it stands at the left.
            _panel->SetAsLastSibling();
            Node(*_panel).MaxHeight(_phoneHeight);
        } else {
            _panel->SetParent(_beside.Get());
            _panel->SetAsFirstSibling();
            Node(*_panel).Width(_width).PlaceVertically(Placement::Stretch);
        }
        _beside->SetActive(!phone);
        _below->SetActive(phone);
    }

protected:
    void OnResized() override { Place(); }

private:
    ObjectRef _panel, _beside, _below;
    float _width;
    float _phoneHeight;
    std::array<SizeOverride, 2> _natural;
    std::optional<bool> _phone;
};

}  // namespace

Node ScenarioMap::MapWithPanel(ObjectRef& mapArea, Node panel, float width, float phoneHeight) {
    const Node beside = Row(Spacer()).Padding(Theme::kPanelPadding).Stretched();
    const Node below = Column(Spacer()).Padding(Theme::kPanelPadding).Stretched();
    const Node root = Overlay(Blank("MapArea").Stretched().As(mapArea), beside, below);
    // A first parent only. Place, called at once below, settles which of the two holders the panel
    // belongs in.
    panel.Get().SetParent(&beside.Get());
    root.Get().Add<PanelPlacement>(panel.Get(), beside.Get(), below.Get(), width, phoneHeight).Place();
    return root;
}

std::string ScenarioMap::SlotLetters(SlotType slot) {
    return SharedUtility::ToHumanLetters(slot.GetValue());
}

Color ScenarioMap::SlotColor(SlotType slot) {
    return Utility::ColorFromGameColor(GameColor::FromIndex(slot.GetValue()));
}

Sprite ScenarioMap::UnitPicture(const SpecialUnit& unit) {
    const ArmyNumberTextureCoords& coords = ArmyNumberTextureCoords::GetForSpecialUnit(unit);
    return Sprite{.Source = ArmyNumberTextureCoords::TextureOf(coords), .Region = ArmyNumbersExtenz::RegionOf(coords)};
}

}  // namespace quorvel
