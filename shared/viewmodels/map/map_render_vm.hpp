#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/core/containers.hpp"
#include "shared/viewmodels/caches/vision.hpp"
#include "shared/viewmodels/facades/scene_stack_vm.hpp"
#include "shared/viewmodels/map/map_objects.hpp"
#include "shared/viewmodels/map/map_view.hpp"

namespace quorvel {

class ServerException;

struct MapLoadOptions {
    /// Finishes the load with a vision that was obtained some other way.
    using Retry = std::function<void(VisionPtr)>;

    /// Without it bonus links stay empty.
    std::function<BonusLinkLabel(const BonusDetails&)> DetermineBonusLabel;
    /// A wait with this text is open when `OnDone` runs, which must stop it.
    std::optional<std::string> ContinueWaitDialogWith;
    PlayerNameFn GetPlayerNameOpt;
    std::function<void()> OnDone;
    /// Without it a failure is thrown.
    std::function<void(const ServerException&, Retry)> LoadFailedOpt;
};

/// One map on screen: its layers, an object for each part of its drawing, and the sprites that tick. Load it, colour
/// its territories, then reveal it. The view usually owns it, and is never called from its destructor.
class MapRenderVM {
public:
    MapRenderVM(StackRef stack, IMapView& view);
    ~MapRenderVM();

    const StackRef Stack;
    IMapView& View;
    /// A bonus link whose label is not the bonus's own worth, as where a game's settings change what bonuses are
    /// worth, is outlined in white rather than yellow. Screens set it before the map loads.
    bool ShowOverriddenBonusLinksAsWhite = false;
    /// Screens set it, and the camera reads it.
    bool DisableZoomModifier = false;
    PlayerNameFn GetPlayerNameOpt;

    // The layers under the root, from back to front. They come on stage when the map has loaded.
    SpriteVM LayersRoot{"LayersRoot", *this};
    SpriteVM ServerObjects{"ServerObjects", *this, true};
    SpriteVM GroupSelectionLayer{"GroupSelectionLayer", *this};
    SpriteVM BonusLinksLayer{"BonusLinksLayer", *this, true};
    SpriteVM ArmiesLayer{"ArmiesLayer", *this};
    SpriteVM SpecialUnitsLayer{"SpecialUnitsLayer", *this};
    SpriteVM AnimationsLayer{"AnimationsLayer", *this};

    /// Gets the map's drawing from the cache, at once or after a download. A map is loaded only once.
    void LoadMap(std::shared_ptr<const MapDetails> map, MapLoadOptions options);
    /// The same with a drawing that is at hand.
    void LoadMap(std::shared_ptr<const MapDetails> map, VisionPtr vision, MapLoadOptions options);
    /// Makes the links anew, after bonuses have been edited.
    void ReloadBonusLinks();
    void RevealMap();
    /// Drops every view and stops all ticking, once. The objects stay valid until the map is destroyed.
    void Dispose();

    bool IsLoaded() const { return _vision != nullptr; }
    bool Revealed() const { return _revealed; }
    bool IsDisposed() const { return _isDisposed; }
    /// Ends with `Dispose`.
    LifetimeToken Token() const { return _isDisposed ? LifetimeToken() : _running.Token(); }

    const MapDetails& MapData() const;
    const IVision& MapVision() const;
    /// The same, for views that keep parts of it.
    const VisionPtr& MapVisionPtr() const;
    RectangleVM Bounds() const;
    PointVM MiddlePointOf(TerritoryIDType territoryID) const;

    const Dictionary<TerritoryIDType, TerritorySvgObjectVM*>& Territories() const { return _territories; }
    /// Throws when the drawing lacks it.
    TerritorySvgObjectVM& Territory(TerritoryIDType territoryID) const;
    /// The scenery, then the territories.
    const std::vector<SvgObjectVM*>& ServerObjectsList() const { return _serverObjectsList; }
    const std::vector<std::unique_ptr<BonusLinkSvgObjectVM>>& BonusLinks() const { return _bonusLinks; }
    /// The links that name no bonus of the map. They are never drawn.
    const std::vector<std::unique_ptr<SvgObjectVM>>& InvisibleBonusLinks() const { return _invisibleBonusLinks; }

    void HighlightTerritories(const std::vector<TerritoryIDType>& territories, float seconds);
    void DehighlightTerritories();
    void AnimateTo(const RectangleVM& spot, std::function<void()> arrivedOpt = {});
    void Flash(SvgObjectVM& object) { View.Flash(object); }

    /// Runs one frame of every animation.
    void Tick();
    bool IsTicking() const;

private:
    friend class SpriteVM;

    struct Ticker {
        SpriteVM* Sprite;
        LifetimeToken Token;

        bool IsRunning() const { return Token.Alive() && Sprite->IsTicking(); }
    };

    void BeginLoad(std::shared_ptr<const MapDetails> map, MapLoadOptions options);
    void EndGetVision(VisionPtr vision);
    void CreateServerObjects();
    void StartTicking(SpriteVM& sprite);

    std::shared_ptr<const MapDetails> _map;
    VisionPtr _vision;
    MapLoadOptions _options;
    std::vector<std::unique_ptr<SvgObjectVM>> _objects;
    std::vector<SvgObjectVM*> _serverObjectsList;
    Dictionary<TerritoryIDType, TerritorySvgObjectVM*> _territories;
    std::vector<std::unique_ptr<BonusLinkSvgObjectVM>> _bonusLinks;
    std::vector<std::unique_ptr<SvgObjectVM>> _invisibleBonusLinks;
    std::vector<Ticker> _tickers;
    bool _revealed = false;
    bool _isDisposed = false;
    Lifetime _lifetime;
    /// Until `Dispose`.
    Lifetime _running;
};

}  // namespace quorvel
