/*
 * Reads and writes tessellated maps as a binary stream. One class walks the fields in file order
 * for both directions, so reader and writer share a single layout; small fields go through a
 * `BinaryIO`, and large arrays are copied as raw memory. Reading takes the header, the layers and,
 * for 3D, the terrain, and checks ranges and indices before it returns a vision. Writing puts the
 * header into the same writer first and works on copies, since the shared walk takes mutable
 * references.
 */
#include "client/map/vision/format/vision_file.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <set>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/core/enum_names.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/core/fuzz_seeds.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/protocol/map_design/finite_fields.hpp"

namespace quorvel {
namespace {

using SVGShader = SVGAsset::SVGShader;

static_assert(std::endian::native == std::endian::little, "Arrays are copied to and from the file as they are");

/// Written where 3D layers have their tearing offset, and never read.
constexpr float kVertexDensity = 800;
constexpr std::size_t kLargestByteCount = 255;

void Require(bool condition, const char* fault) {
    if (!condition) {
        throw FormatError(fault);
    }
}

/// The file's fields in order, for reading and writing alike. Unlike in other records, nothing has a presence flag.
class VisionIO {
public:
    VisionIO(BinaryIO& io, MapVisionType type) : _io(io), _is3d(type == MapVisionType::ThreeD) {}

    void Layers(std::vector<SVGAsset>& assets) {
        const auto layer = [this](SVGAsset& asset) { Layer(asset); };
        _is3d ? List<int>(assets, layer) : List<std::uint8_t>(assets, layer);
    }

    // Comes last in a 3D file. `version` is the one in the header and picks the form: from
    // `kCurrentVisionVersion` on, a one-byte count and then the pictures; before it, one picture
    // without a count.
    void Terrain(Bytes& texture, std::uint8_t& strength, ThreeDMapBackingData& backing, std::uint8_t version) {
        Array(texture);
        _io(strength);
        if (version >= kCurrentVisionVersion) {
            List<std::uint8_t>(backing.ImageOpt, [this](Bytes& image) { Array(image); });
        } else {
            Require(_io.IsReading() || backing.ImageOpt.size() == 1, "This version holds exactly one backing image");
            backing.ImageOpt.resize(1);
            Array(backing.ImageOpt.front());
        }
        // The file holds no count for the single sub-mesh, so it has to exist before `front()` is
        // used.
        backing.Mesh.SubMeshes.resize(1);
        Array(backing.Mesh.Vertices);
        Array(backing.Mesh.UV0);
        Array(backing.Mesh.SubMeshes.front());
        Vectors(backing.Center, backing.Size);
    }

    // Flushes first, since fields written after the last array are still in `_io`. It ends the
    // writing, as it moves the bytes out.
    Bytes TakeBytes() {
        Flush();
        return std::move(_written);
    }

private:
    void Layer(SVGAsset& asset) {
        _io.Bare(asset.name);
        _io.As<int>(asset.IsTransparent);
        FiniteFields(_io, asset.depthOffset);
        Vectors(asset.svgOffset, asset.svgSize);
        if (_is3d) {
            _io(asset.ZOffsetForTearing);
            // Not in the file: it follows from the type alone.
            asset.Shaders = {SVGShader::ThreeD};
        } else {
            float reserved = kVertexDensity;
            _io(reserved);
            List<std::uint8_t>(asset.Shaders, [this](SVGShader& shader) { Shader(shader); });
        }
        List<int>(asset.svgObjects, [this](SVGObject& object) { Object(object); });
        Array(asset.mesh.Vertices);
        Array(asset.mesh.Colors);
        List<std::uint8_t>(asset.mesh.SubMeshes, [this](auto& indices) { Array(indices); });
        if (_is3d) {
            Array(asset.mesh.UV0);
            Array(asset.mesh.UV2);
        }
    }

    // When reading, `shader` arrives as a fresh `Opaque`, so the first check passes and the name
    // is replaced by the file's. Matching is by substring, and "Opaque" wins over "Alpha". When
    // writing, the name just chosen maps back to the same shader.
    void Shader(SVGShader& shader) {
        if (shader == SVGShader::ThreeD) {
            throw FormatError("Unexpected ThreeD");
        }
        std::string name = shader == SVGShader::Opaque ? "SolidColorOpaque" : "SolidColorAlphaBlended";
        _io.Bare(name);
        const bool isOpaque = name.find("Opaque") != name.npos;
        if (!isOpaque && name.find("Alpha") == name.npos) {
            throw FormatError("Shader " + name);
        }
        shader = isOpaque ? SVGShader::Opaque : SVGShader::Transparent;
    }

    void Object(SVGObject& object) {
        _io.Bare(object.ID);
        _io(object.fillVertexStart, object.fillVertexCount, object.strokeVertexStart, object.strokeVertexCount);
        Vectors(object.center, object.size);
        // One byte is enough, as a layer's sub-meshes are counted in one byte too.
        _io.As<std::uint8_t>(object.Submesh);
        _io(object.TrianglesStart, object.TrianglesCount);
        List<int>(object.Borders, [this](SVGObjectShape& border) { Array(border.Verts); });
        if (_is3d) {
            FiniteFields(_io, object.LowestZ);
        }
    }

    template <class... Vector>
    void Vectors(Vector&... vectors) {
        const auto components = [this](auto& vector) {
            for (int i = 0; i < vector.length(); ++i) {
                FiniteFields(_io, vector[i]);
            }
        };
        (components(vectors), ...);
    }

    // Passes a count through the file and returns the one that the file holds. `written` is the
    // size to write, and `bytesEach` is the least that an element takes up in the file.
    template <class Wire>
    std::size_t Count(std::size_t written, std::size_t bytesEach) {
        // A one-byte count would wrap: 256 would be written as 0.
        Require(sizeof(Wire) > 1 || written <= kLargestByteCount, "A map's drawing has room for only 255 of its parts");
        auto count = static_cast<Wire>(written);
        _io(count);
        // Refuses a count that the unread bytes cannot back, before memory is taken for it: with
        // 100 bytes left and 12 each, 8 pass and 9 throw. A negative count becomes huge in the
        // cast and fails too.
        if (_io.IsReading() && static_cast<std::size_t>(count) > _io.Unread().size() / bytesEach) {
            throw EndOfDataException();
        }
        return count;
    }

    /// Grows as it reads, since an element is far larger in memory than its least size in the file.
    template <class Wire, class T>
    void List(std::vector<T>& items, auto fields) {
        const std::size_t count = Count<Wire>(items.size(), 1);
        for (std::size_t i = 0; i < count; ++i) {
            fields(_io.IsReading() ? items.emplace_back() : items[i]);
        }
    }

    // A count and then the raw elements, so `T` must be laid out in memory as it is in the file.
    // When writing, the resize changes nothing.
    template <class T>
    void Array(std::vector<T>& items) {
        items.resize(Count<int>(items.size(), sizeof(T)));
        Block({reinterpret_cast<std::uint8_t*>(items.data()), items.size() * sizeof(T)});
        if constexpr (requires { T::length(); }) {
            // Zero times infinity or NaN is NaN, so the dot product with zero is finite only when
            // each component is. Types without a static `length()`, such as bytes and indices,
            // skip this.
            const auto isFinite = [](const T& vector) { return std::isfinite(glm::dot(vector, T(0))); };
            Require(std::ranges::all_of(items, isFinite), "A number in the map's drawing is not finite");
        }
    }

    /// Meshes are large, so they bypass `_io` in one copy.
    void Block(std::span<std::uint8_t> memory) {
        if (_io.IsReading()) {
            std::ranges::copy(_io.Unread().first(memory.size()), memory.begin());
            // Replaces the caller's reader, as `_io` is a reference, so later fields continue
            // after the block.
            _io = BinaryIO::Reader(_io.Unread().subspan(memory.size()));
        } else {
            // Pending small fields must reach `_written` before the block to keep the file's
            // order.
            Flush();
            _written.insert(_written.end(), memory.begin(), memory.end());
        }
    }

    void Flush() {
        std::ranges::copy(std::exchange(_io, BinaryIO::Writer()).TakeBytes(), std::back_inserter(_written));
    }

    BinaryIO& _io;
    Bytes _written;
    bool _is3d;
};

// Works in 64 bits, so that the sum of two ints cannot overflow. Start 6 and count 3 fit a size of
// 9, as does an empty range at 9.
bool LiesWithin(std::int64_t start, std::int64_t count, std::size_t size) {
    return start >= 0 && count >= 0 && static_cast<std::size_t>(start + count) <= size;
}

void CheckMesh(const VisionMesh& mesh) {
    const std::size_t vertices = mesh.Vertices.size();
    for (const std::size_t channel : {mesh.Colors.size(), mesh.UV0.size(), mesh.UV2.size()}) {
        Require(channel == 0 || channel == vertices, "A channel does not match its mesh's vertices");
    }
    for (const auto& indices : mesh.SubMeshes) {
        Require(indices.size() % 3 == 0, "A triangle is incomplete");
        // The emptiness test comes first because `max` needs at least one element.
        Require(indices.empty() || std::ranges::max(indices) < vertices, "A triangle names a missing vertex");
    }
}

void CheckObject(const SVGObject& object, const VisionMesh& mesh) {
    // Against the colours, since those are what the ranges are for.
    Require(LiesWithin(object.fillVertexStart, object.fillVertexCount, mesh.Colors.size()) &&
                LiesWithin(object.strokeVertexStart, object.strokeVertexCount, mesh.Colors.size()),
            "An object's vertices lie outside its mesh");
    // The sub-mesh must be checked first, as the next condition indexes with it. The start is in
    // indices but the count is in triangles: start 6 and count 2 need a list of at least 12.
    Require(LiesWithin(object.Submesh, 1, mesh.SubMeshes.size()) &&
                LiesWithin(object.TrianglesStart, 3 * std::int64_t{object.TrianglesCount},
                           mesh.SubMeshes[object.Submesh].size()),
            "An object's triangles lie outside its mesh");
}

// Ids must be unique across the whole map, not just in a layer. The set holds views of the ids, so
// the layers must stay unchanged meanwhile.
void CheckLayers(const std::vector<SVGAsset>& assets) {
    std::set<std::string_view> ids;
    for (const SVGAsset& asset : assets) {
        CheckMesh(asset.mesh);
        for (const SVGObject& object : asset.svgObjects) {
            CheckObject(object, asset.mesh);
            Require(ids.insert(object.ID).second, "Two objects have the same id");
        }
    }
}

}  // namespace

std::shared_ptr<const VantorCustomVision> GetVantorCustomVision(ByteSpan data, MapVisionType type) {
    FuzzSeeds::Keep("map_vision", {reinterpret_cast<const char*>(data.data()), data.size()});
    const TimeSpan began = TimeZk::Monotonic();
    LoggingVM::Log("GetVantorCustomVision", "Deserializing CustomVision format={}", EnumName(type));
    BinaryIO io = BinaryIO::Reader(data);
    VisionIO fields(io, type);

    std::uint8_t version = 0;
    int revision = 0;
    int width = 0;
    int height = 0;
    std::vector<SVGAsset> assets;
    io(version, revision, width, height);
    fields.Layers(assets);
    LoggingVM::Log("GetVantorVision", "CustomVision has {} assets, w={} h={} rev={} ver={}", assets.size(), width,
                   height, revision, version);
    Require(width >= 0 && height >= 0, "The map's size is negative");
    CheckLayers(assets);

    auto vision = std::make_shared<VantorCustomVision>(type, std::move(assets), width, height, revision);
    if (type == MapVisionType::ThreeD) {
        Bytes texture;
        // Read straight into the vision, which is still mutable here; callers get it as const.
        fields.Terrain(texture, vision->TextureImageStrength, vision->BackingOpt.emplace(), version);
        CheckMesh(vision->BackingOpt->Mesh);
        // An empty texture stands for none, which is how `WriteVision` stores a missing one.
        if (!texture.empty()) {
            vision->TextureImageOpt = std::move(texture);
        }
    }
    LoggingVM::Log("GetVantorVision", "Done in {}", TruncateToInt((TimeZk::Monotonic() - began).TotalMilliseconds()));
    return vision;
}

Bytes WriteVision(const VantorCustomVision& vision, std::uint8_t version) {
    std::vector<SVGAsset> assets = vision.Assets();
    // Stable, so layers that share a name keep their order from back to front.
    std::ranges::stable_sort(assets, {}, &SVGAsset::name);
    engine::Vector2 size(0);
    for (const SVGAsset& asset : assets) {
        // Takes the larger value on each axis separately: layers of 100.2 by 50 and 80 by 60.5 are
        // written as 101 by 61, whatever the vision's own width and height are.
        size = glm::max(size, asset.svgSize);
    }

    BinaryIO io = BinaryIO::Writer();
    VisionIO fields(io, vision.VisionType());
    io.Write(version, vision.GetVisionRevision(), SharedUtility::Ceiling(size.x), SharedUtility::Ceiling(size.y));
    fields.Layers(assets);
    if (vision.VisionType() == MapVisionType::ThreeD) {
        Bytes texture = vision.TextureImageOpt.value_or(Bytes());
        std::uint8_t strength = vision.TextureImageStrength;
        ThreeDMapBackingData backing = vision.BackingOpt.value();
        fields.Terrain(texture, strength, backing, version);
    }
    return fields.TakeBytes();
}

}  // namespace quorvel
