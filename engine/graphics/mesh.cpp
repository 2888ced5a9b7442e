/*
 * Stores a mesh's channels and remembers which vertices each change touched, so that a renderer
 * can ask what differs since the revision it last drew. Setters compare old and new contents at
 * once; handing out colours or texture coordinates for editing keeps a copy instead, which is
 * compared later, when the edit is settled. Both ways end in `Remember`, and
 * `VerticesChangedSince` settles what is pending before it merges the remembered runs. Changes to
 * positions, normals or triangles are noted either as touching nothing or as unknown, never as
 * runs.
 */
#include "engine/graphics/mesh.hpp"

#include <algorithm>
#include <utility>

#include "shared/foundation/core/assert.hpp"

namespace quorvel::engine {
namespace {

/// Enough for the changes of a few frames; a renderer that last drew longer ago draws all of it.
constexpr std::size_t kRememberedChanges = 32;
/// Past this, telling the changed vertices apart costs more than drawing all of them.
constexpr std::size_t kMostRuns = 4096;

// Entries that differ at 2, 3 and 7 give the runs {2, 4} and {7, 8}. Lists of different lengths,
// or one more run than the limit, give none, meaning unknown, whereas equal lists give an empty
// list.
template <typename Element>
std::optional<std::vector<Mesh::VertexRun>> RunsBetween(const std::vector<Element>& before,
                                                        const std::vector<Element>& after) {
    if (before.size() != after.size()) {
        return std::nullopt;
    }
    std::vector<Mesh::VertexRun> runs;
    for (std::size_t i = 0; i < after.size(); ++i) {
        if (before[i] == after[i]) {
            continue;
        }
        const auto vertex = static_cast<int>(i);
        if (!runs.empty() && runs.back().End == vertex) {
            runs.back().End = vertex + 1;
        } else if (runs.size() == kMostRuns) {
            return std::nullopt;
        } else {
            runs.push_back({vertex, vertex + 1});
        }
    }
    return runs;
}

}  // namespace

Mesh::Channel UVChannel(int channel) {
    Assert::Fatal(channel >= 0 && channel < Mesh::kUVChannels, "No texture coordinate channel {}", channel);
    return static_cast<Mesh::Channel>(static_cast<int>(Mesh::Channel::UV0) + channel);
}

void Mesh::SetVertices(std::vector<Vector3> vertices) {
    // The same positions again, as a mesh rebuilt from its parts gives them, move no triangle.
    const bool moves = vertices != _vertices.Get();
    _vertices.Set(std::move(vertices));
    Touch(Channel::Vertices, moves);
}

void Mesh::ShareVertices(std::shared_ptr<const std::vector<Vector3>> vertices) {
    Assert::Fatal(vertices != nullptr, "No vertices to share");
    // Compared before `Share`, which lets go of the old positions.
    const bool moves = *vertices != _vertices.Get();
    _vertices.Share(std::move(vertices));
    Touch(Channel::Vertices, moves);
}

void Mesh::SetColors(std::vector<Color32> colors) {
    // An edit still pending has to be compared with the colours it wrote before the swap replaces
    // them.
    SettleEdit(Channel::Colors);
    std::swap(_colors, colors);
    Touch(Channel::Colors);
    // After the swap `colors` holds the old contents. This follows `Touch` because the change is
    // filed under the channel's new revision.
    NoteChange(Channel::Colors, colors, _colors);
}

void Mesh::SetNormals(std::vector<Vector3> normals) {
    const bool turns = normals != _normals;
    _normals = std::move(normals);
    Touch(Channel::Normals, turns);
}

void Mesh::SetUVs(int channel, std::vector<Vector2> uvs) {
    const Channel named = UVChannel(channel);
    SettleEdit(named);
    std::swap(_uvs[channel], uvs);
    Touch(named);
    NoteChange(named, uvs, _uvs[channel]);
}

void Mesh::SetTriangles(std::vector<std::uint32_t> indices, int subMesh) {
    Assert::Fatal(subMesh >= 0 && indices.size() % 3 == 0, "Bad triangles for sub-mesh {}", subMesh);
    if (subMesh >= SubMeshCount()) {
        // Naming sub-mesh 2 of a mesh with none adds empty ones at 0 and 1.
        _subMeshes.resize(subMesh + 1);
    }
    const bool reshapes = indices != _subMeshes[subMesh].Get();
    _subMeshes[subMesh].Set(std::move(indices));
    Touch(Channel::Triangles, reshapes);
}

void Mesh::ShareTriangles(std::shared_ptr<const std::vector<std::uint32_t>> indices, int subMesh) {
    Assert::Fatal(indices != nullptr && subMesh >= 0 && indices->size() % 3 == 0, "Bad triangles for sub-mesh {}",
                  subMesh);
    if (subMesh >= SubMeshCount()) {
        _subMeshes.resize(subMesh + 1);
    }
    const bool reshapes = *indices != _subMeshes[subMesh].Get();
    _subMeshes[subMesh].Share(std::move(indices));
    Touch(Channel::Triangles, reshapes);
}

void Mesh::Clear() {
    SetVertices({});
    _colors.clear();
    _normals.clear();
    _uvs = {};
    _subMeshes.clear();
    _revisions.fill(Revision());
    // These copies belong to contents that are gone, so there is nothing left to compare them
    // with.
    _colorsBeforeEdit.reset();
    _uvsBeforeEdit = {};
}

std::span<Vector3> Mesh::EditVertices() {
    // What will be written isn't known yet, so this counts as reshaping. Write before asking for
    // `LocalBounds`, which keeps the box it works out until the positions are next touched.
    Touch(Channel::Vertices);
    return _vertices.Own();
}

std::span<Color32> Mesh::EditColors() {
    SettleEdit(Channel::Colors);
    // This full copy lasts until the edit is settled, by the next set or edit of the colours,
    // `SettleEdits` or `VerticesChangedSince`.
    _colorsBeforeEdit = _colors;
    Touch(Channel::Colors);
    return _colors;
}

std::span<Vector2> Mesh::EditUVs(int channel) {
    const Channel named = UVChannel(channel);
    SettleEdit(named);
    _uvsBeforeEdit[channel] = _uvs[channel];
    Touch(named);
    return _uvs[channel];
}

void Mesh::RecalculateNormals() {
    const std::vector<Vector3>& vertices = _vertices.Get();
    std::vector<Vector3> normals(vertices.size(), Vector3(0));
    for (const Held<std::uint32_t>& held : _subMeshes) {
        const std::vector<std::uint32_t>& indices = held.Get();
        for (std::size_t i = 0; i < indices.size(); i += 3) {
            const Vector3 corner = vertices.at(indices[i]);
            // The product isn't normalised: its length is twice the triangle's area, so larger
            // triangles weigh more. Corners (0,0,0), (0,1,0), (1,1,0) give (0,0,-1). `at` throws
            // for a missing vertex, which also keeps the unchecked writes to `normals` below in
            // range.
            const Vector3 face = glm::cross(vertices.at(indices[i + 1]) - corner, vertices.at(indices[i + 2]) - corner);
            for (std::size_t k = i; k < i + 3; ++k) {
                normals[indices[k]] += face;
            }
        }
    }
    for (Vector3& normal : normals) {
        // A vertex in no triangle, or whose faces cancel out, has a zero sum that can't be
        // normalised, and gets a fixed direction instead.
        normal = glm::dot(normal, normal) > 0 ? glm::normalize(normal) : Vector3(0, 0, -1);
    }
    SetNormals(std::move(normals));
}

const Bounds& Mesh::LocalBounds() const {
    if (!_bounds) {
        _bounds = Bounds::Around(_vertices.Get());
    }
    return *_bounds;
}

void Mesh::Touch(Channel channel, bool reshapes) {
    // Stored first, since the notes below read it back through `RevisionOf`.
    _revisions[static_cast<std::size_t>(channel)] = MarkChanged();
    if (channel == Channel::Vertices) {
        _bounds.reset();
    }
    if (channel == Channel::Vertices || channel == Channel::Normals || channel == Channel::Triangles) {
        // An empty list says that no vertex changed, while none says that it isn't known. Colours
        // and texture coordinates are left out here, as their callers note them once both contents
        // are at hand.
        reshapes ? NoteUnknownChange(channel) : Remember({RevisionOf(channel), std::vector<VertexRun>()});
    }
}

template <typename Element>
void Mesh::NoteChange(Channel channel, const std::vector<Element>& before, const std::vector<Element>& after) const {
    Remember({RevisionOf(channel), RunsBetween(before, after)});
}

void Mesh::NoteUnknownChange(Channel channel) const {
    Remember({RevisionOf(channel), std::nullopt});
}

void Mesh::Remember(Change change) const {
    _changes.push_back(std::move(change));
    if (_changes.size() > kRememberedChanges) {
        // With changes 1 to 33 noted in order, 1 is dropped. A question about revision 1 can still
        // be answered, since it needs only later changes, but one about 0 can't.
        _rememberedSince = _changes.front().Revision;
        _changes.pop_front();
    }
}

// The change is filed under the edit's own revision, because each later set or edit of the channel
// settles it before touching the channel again. Without a pending copy nothing happens.
void Mesh::SettleEdit(Channel channel) const {
    if (channel == Channel::Colors) {
        if (_colorsBeforeEdit) {
            NoteChange(channel, *_colorsBeforeEdit, _colors);
            _colorsBeforeEdit.reset();
        }
        return;
    }
    const int uv = static_cast<int>(channel) - static_cast<int>(Channel::UV0);
    if (std::optional<std::vector<Vector2>>& before = _uvsBeforeEdit.at(uv)) {
        NoteChange(channel, *before, _uvs[uv]);
        before.reset();
    }
}

void Mesh::SettleEdits() const {
    SettleEdit(Channel::Colors);
    for (int uv = 0; uv < kUVChannels; ++uv) {
        SettleEdit(UVChannel(uv));
    }
}

std::optional<std::vector<Mesh::VertexRun>> Mesh::VerticesChangedSince(std::uint64_t revision) const {
    // Pending edits aren't among the remembered changes until this has run.
    SettleEdits();
    if (revision < _rememberedSince) {
        return std::nullopt;
    }
    std::vector<VertexRun> runs;
    for (const Change& change : _changes) {
        if (change.Revision <= revision) {
            continue;
        }
        // One unknown change after `revision` makes the whole answer unknown.
        if (!change.Runs) {
            return std::nullopt;
        }
        runs.insert(runs.end(), change.Runs->begin(), change.Runs->end());
    }
    std::ranges::sort(runs, {}, &VertexRun::First);
    std::vector<VertexRun> merged;
    for (const VertexRun& run : runs) {
        // `End` is exclusive, so runs that only touch are joined too: {2, 4} and {4, 6} become {2,
        // 6}. The maximum keeps {0, 9} whole when {3, 5} follows.
        if (!merged.empty() && run.First <= merged.back().End) {
            merged.back().End = std::max(merged.back().End, run.End);
        } else {
            merged.push_back(run);
        }
    }
    return merged;
}

void QuadBuilder::Add(Vector3 center, Vector3 right, Vector3 up, Color32 color) {
    const auto first = static_cast<std::uint32_t>(Vertices.size());
    // Indices count on from the vertices already collected: the second quad starts at 4 and adds
    // 4, 5, 6 and 4, 6, 7.
    Triangles.insert(Triangles.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
    for (const Vector2 uv : {Vector2(0, 0), Vector2(0, 1), Vector2(1, 1), Vector2(1, 0)}) {
        // Maps 0 and 1 to -1 and 1, so the coordinate (0, 1) lands at `center - right + up`.
        Vertices.push_back(center + right * (2 * uv.x - 1) + up * (2 * uv.y - 1));
        UVs.push_back(uv);
        Colors.push_back(color);
    }
}

void QuadBuilder::MoveInto(Mesh& mesh) {
    // Moving leaves the builder's lists empty, so the next quad added starts again from index 0.
    mesh.SetVertices(std::move(Vertices));
    mesh.SetUVs(0, std::move(UVs));
    mesh.SetColors(std::move(Colors));
    mesh.SetTriangles(std::move(Triangles));
}

}  // namespace quorvel::engine
