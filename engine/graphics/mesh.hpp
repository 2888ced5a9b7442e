#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/graphics/resource.hpp"
#include "engine/math/color.hpp"
#include "engine/math/geometry.hpp"

namespace quorvel::engine {

/// Triangles in the world. Held by `std::shared_ptr`. Each channel is uploaded on its own, at most once a frame and
/// only after a change, so recolouring a large mesh in place through EditColors is cheap.
///
/// A channel without exactly one entry for each vertex counts as absent (white, zero, or facing the camera), and a
/// sub-mesh that names a missing vertex is not drawn.
class Mesh : public GraphicsResource {
public:
    static constexpr int kUVChannels = 4;
    enum class Channel { Vertices, Colors, Normals, UV0, UV1, UV2, UV3, Triangles, Count };

    explicit Mesh(std::string name = {}) : _name(std::move(name)) {}

    const std::string& Name() const { return _name; }
    int VertexCount() const { return static_cast<int>(_vertices.Get().size()); }
    int SubMeshCount() const { return static_cast<int>(_subMeshes.size()); }

    const std::vector<Vector3>& Vertices() const { return _vertices.Get(); }
    const std::vector<Color32>& Colors() const { return _colors; }
    const std::vector<Vector3>& Normals() const { return _normals; }
    /// Channels count from 0.
    const std::vector<Vector2>& UVs(int channel) const { return _uvs.at(channel); }
    const std::vector<std::uint32_t>& Triangles(int subMesh = 0) const { return _subMeshes.at(subMesh).Get(); }

    void SetVertices(std::vector<Vector3> vertices);
    void SetColors(std::vector<Color32> colors);
    void SetNormals(std::vector<Vector3> normals);
    void SetUVs(int channel, std::vector<Vector2> uvs);
    /// Three indices for each triangle; both sides are drawn. Adds sub-meshes as needed.
    void SetTriangles(std::vector<std::uint32_t> indices, int subMesh = 0);
    /// As the two above, but reading what its holder keeps unchanged for as long as the mesh holds it, such as a
    /// decoded map drawing, rather than a copy of its own. An edit of the vertices copies them first.
    void ShareVertices(std::shared_ptr<const std::vector<Vector3>> vertices);
    void ShareTriangles(std::shared_ptr<const std::vector<std::uint32_t>> indices, int subMesh = 0);
    void Clear();

    /// These mark the channel changed. Write through the span at once; don't keep it for a later frame.
    std::span<Vector3> EditVertices();
    std::span<Color32> EditColors();
    std::span<Vector2> EditUVs(int channel);

    /// Gives each vertex the mean normal of its triangles, whose front is the side on which they run clockwise.
    void RecalculateNormals();
    /// Always up to date.
    const Bounds& LocalBounds() const;

    std::uint64_t RevisionOf(Channel channel) const { return _revisions[static_cast<std::size_t>(channel)]; }

    /// Vertices from `First` up to `End`.
    struct VertexRun {
        int First = 0;
        int End = 0;

        bool operator==(const VertexRun&) const = default;
    };
    /// The vertices whose colours or texture coordinates changed after `revision`, in order and apart; none when
    /// that is not known: the positions, normals, triangles or the number of some channel's entries changed, or the
    /// change was too long ago to be remembered. The renderer draws only where those vertices' triangles lie.
    std::optional<std::vector<VertexRun>> VerticesChangedSince(std::uint64_t revision) const;
    /// Works out now, rather than when the renderer next asks, what the edits since the last call changed, so that
    /// the copies of the channels kept to compare them with go at once: a large map's are megabytes, and a map at
    /// rest may not be drawn again for a long time.
    void SettleEdits() const;

private:
    /// A channel of its own, or one that it reads from another holder and copies before the first edit.
    template <typename Element>
    class Held {
    public:
        const std::vector<Element>& Get() const { return _shared ? *_shared : _own; }
        std::vector<Element>& Own() {
            if (_shared) {
                _own = *_shared;
                _shared.reset();
            }
            return _own;
        }
        void Set(std::vector<Element> elements) {
            _own = std::move(elements);
            _shared.reset();
        }
        void Share(std::shared_ptr<const std::vector<Element>> elements) {
            _own = {};
            _shared = std::move(elements);
        }

    private:
        std::vector<Element> _own;
        std::shared_ptr<const std::vector<Element>> _shared;
    };

    /// What one change did to the vertices.
    struct Change {
        std::uint64_t Revision = 0;
        /// None when not known.
        std::optional<std::vector<VertexRun>> Runs;
    };

    /// `reshapes` where positions, normals or triangles may differ from what they were.
    void Touch(Channel channel, bool reshapes = true);
    /// Notes what a channel of colours or texture coordinates now holds beside what it held.
    template <typename Element>
    void NoteChange(Channel channel, const std::vector<Element>& before, const std::vector<Element>& after) const;
    void NoteUnknownChange(Channel channel) const;
    void Remember(Change change) const;
    void SettleEdit(Channel channel) const;

    std::string _name;
    Held<Vector3> _vertices;
    std::vector<Color32> _colors;
    std::vector<Vector3> _normals;
    std::array<std::vector<Vector2>, kUVChannels> _uvs;
    std::vector<Held<std::uint32_t>> _subMeshes;
    std::array<std::uint64_t, static_cast<std::size_t>(Channel::Count)> _revisions{};
    mutable std::optional<Bounds> _bounds;
    /// The latest changes, oldest first; before `_rememberedSince` nothing is known.
    mutable std::deque<Change> _changes;
    mutable std::uint64_t _rememberedSince = 0;
    /// What a channel held when it was last handed out for editing, until compared with what it holds.
    mutable std::optional<std::vector<Color32>> _colorsBeforeEdit;
    mutable std::array<std::optional<std::vector<Vector2>>, kUVChannels> _uvsBeforeEdit;
};

/// Collects quads, each showing the whole of a texture, for a mesh.
struct QuadBuilder {
    std::vector<Vector3> Vertices;
    std::vector<Vector2> UVs;
    std::vector<Color32> Colors;
    std::vector<std::uint32_t> Triangles;

    /// `right` and `up` reach from the centre to the middle of an edge.
    void Add(Vector3 center, Vector3 right, Vector3 up, Color32 color = {255, 255, 255, 255});
    /// Replaces the mesh's geometry.
    void MoveInto(Mesh& mesh);
};

/// The channel of the texture coordinates with this number.
Mesh::Channel UVChannel(int channel);

}  // namespace quorvel::engine
