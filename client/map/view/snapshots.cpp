/*
 * Draws groups of territories apart from the map, all onto one texture, and hands out each group's
 * cell as a picture. Copies of the territories' meshes are staged in a square grid, one world unit
 * to a cell, a camera renders the grid once, and the staging is put away whether or not that
 * succeeds. Pictures are cached by territory and by bonus, along with the fills or player IDs that
 * later decide whether they still hold. A count for each texture follows the cached pictures, so
 * single entries must come and go through AddSnaphotToCache and DeleteSnapshot.
 */
#include "client/map/view/snapshots.hpp"

#include <cmath>

#include <fmt/format.h>

#include "client/map/view/map_render_root.hpp"
#include "client/map/view/svg_object_manager.hpp"
#include "engine/canvas/graphic.hpp"
#include "engine/scene/object.hpp"
#include "engine/world/camera.hpp"
#include "engine/world/mesh_renderer.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/core/run_state.hpp"

namespace quorvel {

using namespace engine;

namespace {

// A list whose vertices total exactly this many is still drawn; one more gives a picture without a
// texture.
constexpr int kMostVertices = 65'000;

/// Identities of renders, counted over the run so that two maps never share one.
struct Identities {
    // The first identity is 0, and a number is not given out again when its texture's last picture
    // leaves the cache.
    int Next = 0;
};

struct SnapshotsDebugFlag {
    bool Keep = false;
};

int NextIdentity() {
    return RunState<Identities>().Next++;
}

void Log(std::string_view message) {
    LoggingVM::Log("Snapshots", message);
}

/// Whether the render finished or failed: the camera lets its target go, and the staged groups go too, unless they
/// are kept for inspection.
void FinishRender(engine::Camera& camera, const std::vector<ObjectRef>& groups) {
    Log("Running finally");
    camera.SetTarget(nullptr);
    camera.Owner().SetActive(false);
    for (const ObjectRef& group : groups) {
        if (Snapshots::Debug()) {
            // A kept group is switched off because the next render stages its own groups at the
            // same places.
            group->SetActive(false);
        } else {
            group->Destroy();
        }
    }
}

}  // namespace

// One changed territory makes the whole picture stale. A picture of no territories has nothing to
// compare and stays valid.
bool Snapshot::CacheValid(const MapRenderVM& map) const {
    if (UseFillToDetermineIfCacheIsValid) {
        return std::ranges::all_of(
            FillCache, [&](const auto& entry) { return map.Territory(entry.first).Fill() == entry.second; });
    }
    return std::ranges::all_of(PidCache, [&](const auto& entry) {
        return map.Territory(entry.first).CurrentlyFilledForPlayerID == entry.second;
    });
}

void Snapshot::Apply(engine::Image& image) const {
    image.SetTexture(Tex, UVRect);
    // The colour is set on each call, so an image that last showed a picture without a texture
    // becomes visible again.
    image.SetColor(Tex ? kWhite : kClear);
}

bool& Snapshots::Debug() {
    return RunState<SnapshotsDebugFlag>().Keep;
}

Snapshots::Snapshots(MapRenderRoot& map, bool useFillToDetermineIfCacheIsValid)
    : _map(map), _useFillToDetermineIfCacheIsValid(useFillToDetermineIfCacheIsValid) {}

Snapshots::~Snapshots() {
    ClearAllCache();
    // Both are made by the first render, so either may be empty here.
    for (const ObjectRef& object : {_container, _camera}) {
        if (object) {
            object->Destroy();
        }
    }
}

// Made once and then reused: FinishRender switches it off after a render, and this switches it on
// for the next.
engine::Camera& Snapshots::Camera() {
    if (!_camera) {
        Log("Creating camera");
        _camera = Object::Create("Snapshot camera", &_map.Owner());
        // The shift is unsigned because layer 31 is the top bit. A render puts the camera at z
        // -10, so the planes take in depths from -9 to 10, around the groups at 0.
        _camera->Add<engine::Camera>(CameraSettings{
            .OrthographicSize = 0.5f, .NearClipPlane = 1, .FarClipPlane = 20, .CullingMask = 1u << Layer});
        Log("Done creating camera");
    }
    _camera->SetActive(true);
    return _camera->Require<engine::Camera>();
}

// Notes the state that CacheValid compares later, in the one cache that the chosen mode reads.
Snapshot Snapshots::Record(const std::vector<TerritoryIDType>& terrIDs, std::shared_ptr<Texture> texture, Rect uvRect,
                           int texID) const {
    Snapshot snapshot{std::move(texture), uvRect, texID, _useFillToDetermineIfCacheIsValid};
    for (const TerritoryIDType id : terrIDs) {
        const TerritorySvgObjectVM& territory = _map.VM().Territory(id);
        if (_useFillToDetermineIfCacheIsValid) {
            snapshot.FillCache[id] = territory.Fill();
        } else {
            snapshot.PidCache[id] = territory.CurrentlyFilledForPlayerID;
        }
    }
    return snapshot;
}

std::vector<Snapshot> Snapshots::TakeSnapshots(const std::vector<std::vector<TerritoryIDType>>& terrsList) {
    Assert::Fatal(_map.Objects(), "The map has not loaded");
    const SvgObjectManager& objects = *_map.Objects();
    if (!_container) {
        _container = Object::Create("SnapshotContainer", &_map.Owner());
    } else if (!Debug()) {
        // What an earlier render kept for inspection.
        _container->DestroyChildren();
    }
    Log("Starting");
    std::vector<std::optional<Snapshot>> results(terrsList.size());
    // The smallest square grid with a cell for each list: five lists give ceil(2.24) = 3, so nine
    // cells with four left over. The lower bound of 1 keeps the divisions by the side valid when
    // there are no lists.
    const int columns = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(terrsList.size())))));
    const auto side = static_cast<float>(columns);
    std::vector<ObjectRef> groups;
    engine::Camera& camera = Camera();
    // A failure while staging or rendering must still free the camera's target and clear the
    // groups, so both ways out pass through FinishRender.
    try {
        for (std::size_t i = 0; i < terrsList.size(); ++i) {
            std::vector<SvgObjectMeshObject*> members;
            std::string objectIDs;
            int vertices = 0;
            for (const TerritoryIDType id : terrsList[i]) {
                // The cast is unchecked, so each territory pictured must have a
                // VantorCustomVisionSprite as its sprite.
                const auto& sprite = static_cast<const VantorCustomVisionSprite&>(_map.VM().Territory(id).DrawSprite);
                SvgObjectMeshObject& object = objects.ObjectFromKey(sprite.SvgObject().ID);
                members.push_back(&object);
                objectIDs += fmt::format("{}{}", objectIDs.empty() ? "" : ", ", sprite.SvgObject().ID);
                vertices += object.Object.TotalVertices();
            }
            // A skipped list keeps its cell, left blank, so the places of the others still follow
            // from their index. Its identity is its own, so it does not count as a user of the
            // shared texture.
            if (vertices > kMostVertices || members.empty()) {
                const int id = NextIdentity();
                LoggingVM::Log("Snapshots",
                               "Could not take snapshot {} since total vertices is {}, returning a null snapshot with "
                               "ID {}",
                               i, vertices, id);
                results[i] = Record(terrsList[i], nullptr, {}, id);
                continue;
            }
            // Each group fills one world unit of its cell, nine tenths on a 3D map, whose bodies have depth.
            const auto [centre, size] = objects.FindPositionOffsetAndSize(members);
            // The copy is drawn once and not recoloured, so the vertex ranges reported here are
            // not kept.
            std::vector<SVGObject> records;
            Object& group = Object::Create(Debug() ? "SnapshotGroup " + objectIDs : "SnapshotGroup", _container.Get());
            group.SetLayer(Layer);
            group.Add<MeshRenderer>(objects.SeparateObjects(members, centre, records), objects.CopyMaterial());
            const float fill = objects.Vision().VisionType() == MapVisionType::ThreeD ? 0.9f : 1.f;
            // The longer side decides, and both axes share the scale, which keeps the proportions:
            // a group of 4 by 2 units is scaled by 0.25 to 1 by 0.5. The small lower bound avoids
            // a division by zero for a group without extent.
            const float scale = fill / std::max({size.x, size.y, 1e-4f});
            const auto column = static_cast<float>(static_cast<int>(i) % columns);
            const auto row = static_cast<float>(static_cast<int>(i) / columns);
            // The mesh was built around its own centre, so this is the middle of the cell. Index 4
            // on a grid of three columns is column 1, row 1, and stands at (501, -499).
            group.Transform().SetPosition({kStage.x + column, kStage.y + row, 0});
            group.Transform().SetLocalScale({scale, scale, 1});
            groups.emplace_back(group);
        }
        // Cells are centred on whole units, so the grid's middle lies (side - 1) / 2 from the
        // first centre. With three columns the camera is at x 501 and sees from 499.5 to 502.5,
        // the grid's outer edges.
        camera.Transform().SetPosition({(side - 1) * 0.5f + kStage.x, (side - 1) * 0.5f + kStage.y, -10});
        camera.Set(&CameraSettings::OrthographicSize, side * 0.5f);
        LoggingVM::Log("Snapshots", "Taking a snapshot of {} objects.  numRowsColumns={}", terrsList.size(), columns);
        const auto target = std::make_shared<Texture>(Vector2Int(columns * SnapshotSize));
        camera.SetTarget(target);
        Log("Rendering");
        camera.Render();
        const int texID = NextIdentity();
        for (std::size_t i = 0; i < terrsList.size(); ++i) {
            if (!results[i]) {
                const auto column = static_cast<float>(static_cast<int>(i) % columns);
                const auto row = static_cast<float>(static_cast<int>(i) / columns);
                // Column and row must come out as they did when staging, or the picture would show
                // another list's cell. Index 4 of a grid of three gets the rectangle at (1/3,
                // 1/3), a third wide and high.
                results[i] = Record(terrsList[i], target, {column / side, row / side, 1 / side, 1 / side}, texID);
            }
        }
        LoggingVM::Log("Snapshots", "Done taking snapshot {}", texID);
    } catch (...) {
        FinishRender(camera, groups);
        throw;
    }
    FinishRender(camera, groups);
    // Each result holds a value by now: skipped lists got theirs while staging, the others after
    // the render.
    std::vector<Snapshot> pictures;
    for (auto& result : results) {
        pictures.push_back(std::move(*result));
    }
    return pictures;
}

// The key must be free: writing over an entry would leave the old texture's count too high.
// Callers therefore delete a stale picture first.
template <class Key>
const Snapshot& Snapshots::AddSnaphotToCache(Dictionary<Key, Snapshot>& cache, Key key, Snapshot snapshot) {
    Assert::Fatal(!cache.contains(key), "{} is cached already", key);
    const bool exists = _snapshotsCache.contains(snapshot.TexID);
    ++_snapshotsCache[snapshot.TexID];
    const int texID = snapshot.TexID;
    const Snapshot& added = cache.emplace(key, std::move(snapshot)).first->second;
    LoggingVM::Log("Snapshots",
                   "Added snapshot {} to cache.  texID={} exists={} texturesCount={} territoriesCount={} "
                   "bonusesCount={}",
                   key, texID, exists ? "True" : "False", _snapshotsCache.size(), _territoriesCache.size(),
                   _bonusesCache.size());
    return added;
}

// Lowers the texture's count along with the entry. The texture itself lives by its shared
// pointers, so a copy of the picture held elsewhere keeps it after the count is gone.
template <class Key>
void Snapshots::DeleteSnapshot(Dictionary<Key, Snapshot>& cache, Key key) {
    // Read first, because the erase takes the entry with it.
    const int texID = cache.at(key).TexID;
    cache.erase(key);
    auto users = _snapshotsCache.find(texID);
    Assert::Fatal(users != _snapshotsCache.end() && users->second > 0, "Snap not found in cache");
    if (--users.value() == 0) {
        LoggingVM::Log("Snapshots", "DeleteSnapshot deleting texture {} since nothing else was using it.", texID);
        _snapshotsCache.erase(texID);
    } else {
        LoggingVM::Log("Snapshots", "DeleteSnapshot found {} other snapshots using texture {}, so not deleting",
                       users->second, texID);
    }
}

// The stale picture goes before the new one is drawn, so a failed render leaves the key uncached.
// The returned reference points into the cache and ends with its entry.
template <class Key>
const Snapshot& Snapshots::GetFromCacheOrCreate(Dictionary<Key, Snapshot>& cache, Key key,
                                                const std::vector<TerritoryIDType>& terrIDs) {
    if (const auto found = cache.find(key); found != cache.end()) {
        if (found->second.CacheValid(_map.VM())) {
            return found->second;
        }
        LoggingVM::Log("Snapshots", "Cache is invalid for {}, deleting snapshot {}", key, found->second.TexID);
        DeleteSnapshot(cache, key);
    }
    return AddSnaphotToCache(cache, key, TakeSnapshot(terrIDs));
}

const Snapshot& Snapshots::GetFromTerritory(TerritoryIDType territoryID) {
    return GetFromCacheOrCreate(_territoriesCache, territoryID, {territoryID});
}

const Snapshot& Snapshots::GetFromBonus(const BonusDetails& bonus) {
    return GetFromCacheOrCreate(_bonusesCache, bonus.ID, bonus.Territories);
}

void Snapshots::PreCache(std::span<const TerritoryIDType> territories, std::span<const BonusIDType> bonuses) {
    const auto stale = [this](const auto& cache, const auto& key) {
        const auto found = cache.find(key);
        return found == cache.end() || !found->second.CacheValid(_map.VM());
    };
    std::vector<TerritoryIDType> terrs;
    std::ranges::copy_if(territories, std::back_inserter(terrs), [&](auto id) { return stale(_territoriesCache, id); });
    std::vector<BonusIDType> links;
    std::ranges::copy_if(bonuses, std::back_inserter(links), [&](auto id) { return stale(_bonusesCache, id); });
    LoggingVM::Log("Snapshots",
                   "PreCache passed {} territories and {} bonuses.  After removing cached ones, we're rendering {} "
                   "terrs and {} bonuses",
                   territories.size(), bonuses.size(), terrs.size(), links.size());
    if (terrs.empty() && links.empty()) {
        return;
    }
    // Territories come first, then bonuses, and the loop over the pictures tells them apart by
    // position: with two territories, picture 2 belongs to links[0].
    std::vector<std::vector<TerritoryIDType>> lists;
    for (const TerritoryIDType id : terrs) {
        lists.push_back({id});
    }
    for (const BonusIDType id : links) {
        lists.push_back(_map.VM().MapData().Bonuses.at(id).Territories);
    }
    // Stale entries are deleted after this returns, so a failed render leaves the caches as they
    // were.
    std::vector<Snapshot> pictures = TakeSnapshots(lists);
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        if (i < terrs.size()) {
            // The entry may be a stale one, or one added a moment ago because the same ID was
            // passed twice; the later picture then replaces it.
            if (_territoriesCache.contains(terrs[i])) {
                DeleteSnapshot(_territoriesCache, terrs[i]);
            }
            AddSnaphotToCache(_territoriesCache, terrs[i], std::move(pictures[i]));
        } else {
            const BonusIDType id = links[i - terrs.size()];
            if (_bonusesCache.contains(id)) {
                DeleteSnapshot(_bonusesCache, id);
            }
            AddSnaphotToCache(_bonusesCache, id, std::move(pictures[i]));
        }
    }
    Log("PreCache done");
}

// The counts must go together with the pictures they count. References returned by earlier lookups
// end here.
void Snapshots::ClearAllCache() {
    LoggingVM::Log("Snapshots", "Disposing {} textures from {} territories and {} bonuses", _snapshotsCache.size(),
                   _territoriesCache.size(), _bonusesCache.size());
    _territoriesCache.clear();
    _bonusesCache.clear();
    _snapshotsCache.clear();
}

}  // namespace quorvel
