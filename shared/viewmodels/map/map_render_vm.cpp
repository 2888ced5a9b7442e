/*
 * Builds the sprite tree of one map and keeps it running until it is disposed. Loading takes two
 * steps: `BeginLoad` stores the map and options, and `EndGetVision` turns the drawing into objects
 * and bonus links before it puts the tree on stage. The vectors own the objects, while the layers
 * and `_territories` hold plain pointers to them. Sprites that animate are listed through
 * `StartTicking`, and `Tick` runs those that are still alive and ticking.
 */
#include "shared/viewmodels/map/map_render_vm.hpp"

#include <algorithm>

#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/model/game/game_texts.hpp"
#include "shared/viewmodels/map/overlays.hpp"

namespace quorvel {

// The layers are members, so the tree merely points at them. Nothing comes on stage yet, because
// `LayersRoot` itself is off stage until `EndGetVision`.
MapRenderVM::MapRenderVM(StackRef stack, IMapView& view) : Stack(stack), View(view) {
    for (SpriteVM* layer :
         {&ServerObjects, &GroupSelectionLayer, &BonusLinksLayer, &ArmiesLayer, &SpecialUnitsLayer, &AnimationsLayer}) {
        LayersRoot.AddChild(*layer);
    }
}

MapRenderVM::~MapRenderVM() {
    // Must come before the children are detached below, because `SetOnStage` reaches them through
    // `_children`.
    Dispose();
    // Left to themselves, thousands of objects would each search the layer for their place in it.
    for (SpriteVM* object : std::exchange(ServerObjects._children, {})) {
        object->_parent = nullptr;
    }
}

void MapRenderVM::LoadMap(std::shared_ptr<const MapDetails> map, VisionPtr vision, MapLoadOptions options) {
    BeginLoad(std::move(map), std::move(options));
    EndGetVision(std::move(vision));
}

void MapRenderVM::BeginLoad(std::shared_ptr<const MapDetails> map, MapLoadOptions options) {
    Assert::Fatal(!_isDisposed, "Disposed");
    Assert::Fatal(!IsLoaded(), "The map is loaded already");
    _map = std::move(map);
    _options = std::move(options);
    GetPlayerNameOpt = _options.GetPlayerNameOpt;
}

void MapRenderVM::EndGetVision(VisionPtr vision) {
    // A drawing can arrive after the map was closed. It is dropped, and `OnDone` does not run.
    if (_isDisposed) {
        return LoggingVM::Log("MapRenderVM", "Eating EndGetVision on disposed object");
    }
    Assert::Fatal(vision, "mapVision is null");
    // From here `IsLoaded` is true and `MapVision` works, which both steps below rely on.
    _vision = std::move(vision);

    CreateServerObjects();
    ReloadBonusLinks();
    View.LoadComplete();
    // The tree is complete before it comes on stage, so adding the objects above caused no
    // `SpriteInserted` calls. The single call below covers them all.
    LayersRoot.SetOnStage(true);
    View.SpriteInserted();
    // The callback is moved into a local and called last, so it runs once and may even destroy
    // this map.
    if (const auto onDone = std::exchange(_options.OnDone, nullptr)) {
        onDone();
    }
}

void MapRenderVM::CreateServerObjects() {
    for (const IVisionSprite* sprite : _vision->GetSprites()) {
        if (const auto territoryID = sprite->GetTerritoryID()) {
            auto territory = std::make_unique<TerritorySvgObjectVM>(*this, *sprite, *territoryID);
            // If two sprites name the same territory, the later one takes the entry. The earlier
            // stays owned by `_objects` but enters neither the list nor the layer.
            _territories[*territoryID] = territory.get();
            _objects.push_back(std::move(territory));
        } else if (!sprite->GetBonusLinkName()) {
            SvgObjectVM& scenery = *_objects.emplace_back(std::make_unique<SvgObjectVM>(*this, *sprite));
            _serverObjectsList.push_back(&scenery);
            // Scenery may show at once, while territories wait for `RevealMap`.
            scenery.Draw();
        }
    }
    for (TerritorySvgObjectVM* territory : Values(_territories)) {
        _serverObjectsList.push_back(territory);
    }
    for (SvgObjectVM* object : _serverObjectsList) {
        ServerObjects.AddChild(*object);
    }
}

// Destroying an old link also removes it from `BonusLinksLayer`, so the layer needs no clearing,
// but pointers to old links dangle after this call.
void MapRenderVM::ReloadBonusLinks() {
    _bonusLinks.clear();
    _invisibleBonusLinks.clear();

    Dictionary<std::string, const BonusDetails*> bonusesByLinkName;
    for (const BonusDetails& bonus : Values(MapData().Bonuses)) {
        // Where two bonuses share a link name, the first one met keeps it.
        bonusesByLinkName.try_emplace(ZkUtility::BonusLinkNameOfBonus(bonus.Name), &bonus);
    }

    for (const IVisionSprite* sprite : MapVision().GetSprites()) {
        const auto linkName = sprite->GetBonusLinkName();
        // A sprite with both a territory and a link name counts as a territory, as in
        // `CreateServerObjects`.
        if (!linkName || sprite->GetTerritoryID()) {
            continue;
        }
        const BonusDetails* bonus = SharedUtility::GetOr(bonusesByLinkName, *linkName, nullptr);
        if (!bonus) {
            _invisibleBonusLinks.push_back(std::make_unique<SvgObjectVM>(*this, *sprite));
            continue;
        }
        BonusLinkLabel label = _options.DetermineBonusLabel ? _options.DetermineBonusLabel(*bonus) : BonusLinkLabel();
        auto& link = *_bonusLinks.emplace_back(
            std::make_unique<BonusLinkSvgObjectVM>(*this, *sprite, bonus->ID, std::move(label)));
        BonusLinksLayer.AddChild(link);
        View.BonusLinkLabelChanged(link);
    }
}

void MapRenderVM::RevealMap() {
    if (_isDisposed) {
        return LoggingVM::Log("MapRenderVM", "Eating RevealMap on disposed object");
    }
    _revealed = true;
    View.RevealMap();
    for (TerritorySvgObjectVM* territory : Values(_territories)) {
        territory->Draw();
    }
}

void MapRenderVM::Dispose() {
    // The flag goes up first, so `StartTicking` adds nothing during the teardown, and a second
    // call, such as the destructor's, does nothing.
    if (std::exchange(_isDisposed, true)) {
        return;
    }
    _running.Reset();
    _tickers.clear();
    LayersRoot.SetOnStage(false);
}

const MapDetails& MapRenderVM::MapData() const {
    Assert::Fatal(_map, "No map has been loaded");
    return *_map;
}

const IVision& MapRenderVM::MapVision() const {
    Assert::Fatal(_vision, "No map has been loaded");
    return *_vision;
}

const VisionPtr& MapRenderVM::MapVisionPtr() const {
    Assert::Fatal(_vision, "No map has been loaded");
    return _vision;
}

RectangleVM MapRenderVM::Bounds() const {
    return {0, 0, static_cast<float>(MapVision().GetWidth()), static_cast<float>(MapVision().GetHeight())};
}

PointVM MapRenderVM::MiddlePointOf(TerritoryIDType territoryID) const {
    return MiddlePoint(MapData().Territories.at(territoryID));
}

TerritorySvgObjectVM& MapRenderVM::Territory(TerritoryIDType territoryID) const {
    const auto found = _territories.find(territoryID);
    Assert::Fatal(found != _territories.end(), "Territory not found: {}, have {} territories", territoryID,
                  _territories.size());
    return *found->second;
}

void MapRenderVM::HighlightTerritories(const std::vector<TerritoryIDType>& territories, float seconds) {
    View.HighlightTerritories(territories, seconds);
}

void MapRenderVM::DehighlightTerritories() {
    if (IsLoaded() && !_isDisposed) {
        View.DehighlightTerritories();
    }
}

void MapRenderVM::AnimateTo(const RectangleVM& spot, std::function<void()> arrivedOpt) {
    View.AnimateTo(spot, std::move(arrivedOpt));
}

void MapRenderVM::StartTicking(SpriteVM& sprite) {
    if (_isDisposed) {
        return;
    }
    // Keeps one entry per sprite. One that stops and starts again between frames still has its old
    // entry, and would otherwise tick twice a frame.
    std::erase_if(_tickers, [&](const Ticker& ticker) { return ticker.Sprite == &sprite; });
    _tickers.push_back({&sprite, sprite.Token()});
    View.StartTicking();
}

void MapRenderVM::Tick() {
    std::erase_if(_tickers, [](const Ticker& ticker) { return !ticker.IsRunning(); });
    // A copy, because the end of one animation starts the next, destroys others, or closes the game.
    const LifetimeToken self = _lifetime.Token();
    for (const Ticker& ticker : std::vector(_tickers)) {
        // The order matters: `self` is asked before any member of the map is read, and `IsRunning`
        // asks the token before it follows the sprite's pointer. A sprite that starts during this
        // loop is not in the copy and first ticks in the next frame.
        if (self.Alive() && !_isDisposed && ticker.IsRunning()) {
            ticker.Sprite->Tick();
        }
    }
}

bool MapRenderVM::IsTicking() const {
    // The list may still hold stopped or destroyed sprites until the next `Tick`, so its size
    // would not answer this.
    return std::ranges::any_of(_tickers, &Ticker::IsRunning);
}

}  // namespace quorvel
