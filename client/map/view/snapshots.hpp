#pragma once

#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/graphics/texture.hpp"
#include "engine/ui/refs.hpp"
#include "shared/foundation/core/containers.hpp"
#include "shared/viewmodels/map/map_objects.hpp"

namespace quorvel {

namespace engine {
class Camera;
}

class MapRenderRoot;

/// A picture of some territories as the map shows them, in one cell of a texture shared with the others taken with it.
struct Snapshot {
    /// Null when the territories were too big to draw.
    std::shared_ptr<engine::Texture> Tex;
    engine::Rect UVRect;
    /// The same for all pictures of one render.
    int TexID = 0;
    bool UseFillToDetermineIfCacheIsValid = false;
    Dictionary<TerritoryIDType, std::optional<SvgObjectFill>> FillCache;
    Dictionary<TerritoryIDType, std::optional<PlayerIDType>> PidCache;

    /// Whether the territories still look as they did: the same fills, or the same players' colours.
    bool CacheValid(const MapRenderVM& map) const;
    /// Shows the picture in the image, or nothing for a picture without a texture.
    void Apply(engine::Image& image) const;
};

/// Draws territories apart from the map, many at once on one texture, and keeps their pictures while their colours
/// hold. One for each map.
class Snapshots {
public:
    /// Pixels of a picture's cell.
    static constexpr int SnapshotSize = 250;
    /// The layer on which the pictured territories stand, which only the snapshot camera sees.
    static constexpr int Layer = 31;
    /// Off the map, where the pictured territories stand for a moment.
    static constexpr engine::Vector2 kStage{500, -500};

    /// For every map: a render leaves what it staged in its container, inactive, to be looked at.
    static bool& Debug();

    Snapshots(MapRenderRoot& map, bool useFillToDetermineIfCacheIsValid);
    ~Snapshots();

    /// One for each list, in order, all on one texture.
    std::vector<Snapshot> TakeSnapshots(const std::vector<std::vector<TerritoryIDType>>& terrsList);
    Snapshot TakeSnapshot(const std::vector<TerritoryIDType>& terrs) { return TakeSnapshots({terrs}).front(); }

    const Snapshot& GetFromTerritory(TerritoryIDType territoryID);
    const Snapshot& GetFromBonus(const BonusDetails& bonus);
    /// Draws, in one go, those of the pictures that are missing or out of date.
    void PreCache(std::span<const TerritoryIDType> territories, std::span<const BonusIDType> bonuses);
    void ClearAllCache();

    int TextureCount() const { return static_cast<int>(_snapshotsCache.size()); }

private:
    template <class Key>
    const Snapshot& GetFromCacheOrCreate(Dictionary<Key, Snapshot>& cache, Key key,
                                         const std::vector<TerritoryIDType>& terrIDs);
    template <class Key>
    const Snapshot& AddSnaphotToCache(Dictionary<Key, Snapshot>& cache, Key key, Snapshot snapshot);
    template <class Key>
    void DeleteSnapshot(Dictionary<Key, Snapshot>& cache, Key key);
    Snapshot Record(const std::vector<TerritoryIDType>& terrIDs, std::shared_ptr<engine::Texture> texture,
                    engine::Rect uvRect, int texID) const;
    engine::Camera& Camera();

    MapRenderRoot& _map;
    bool _useFillToDetermineIfCacheIsValid;
    engine::ObjectRef _container;
    engine::ObjectRef _camera;
    Dictionary<TerritoryIDType, Snapshot> _territoriesCache;
    Dictionary<BonusIDType, Snapshot> _bonusesCache;
    /// How many cached pictures each texture holds.
    Dictionary<int, int> _snapshotsCache;
};

}  // namespace quorvel
