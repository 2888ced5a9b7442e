#include "engine/graphics/gl/uploads.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <span>
#include <unordered_set>
#include <vector>

#include "engine/graphics/mesh.hpp"
#include "engine/graphics/texture.hpp"

namespace quorvel::engine::gl {
namespace {

/// The resource's copy in this context, made afresh when it has none or has another context's.
template <class Copy, class Resource>
Copy& CopyOf(ObjectPool& pool, const Resource& resource) {
    std::unique_ptr<DeviceCopy>& slot = resource.OnDevice();
    if (!slot || !static_cast<Copy&>(*slot).Name.IsFrom(pool)) {
        slot.reset();
        if constexpr (std::is_constructible_v<Copy, ObjectPool&, const Resource&>) {
            slot = std::make_unique<Copy>(pool, resource);
        } else {
            slot = std::make_unique<Copy>(pool);
        }
    }
    return static_cast<Copy&>(*slot);
}

std::vector<Color32> Premultiplied(std::span<const Color32> pixels) {
    std::vector<Color32> result(pixels.begin(), pixels.end());
    for (Color32& pixel : result) {
        pixel.R = (pixel.R * pixel.A + 127) / 255;
        pixel.G = (pixel.G * pixel.A + 127) / 255;
        pixel.B = (pixel.B * pixel.A + 127) / 255;
    }
    return result;
}

/// The next smaller level of each layer: every pixel the mean of the two by two below it, an odd last row or column
/// counted with the one before it.
std::vector<Color32> Halved(std::span<const Color32> pixels, Vector2Int size, int layers) {
    const Vector2Int half = glm::max(size / 2, Vector2Int(1));
    std::vector<Color32> result(static_cast<std::size_t>(half.x) * half.y * layers);
    Color32* out = result.data();
    for (int layer = 0; layer < layers; ++layer) {
        const Color32* source = pixels.data() + static_cast<std::size_t>(layer) * size.x * size.y;
        for (int y = 0; y < half.y; ++y) {
            const Color32* top = source + static_cast<std::size_t>(std::min(2 * y, size.y - 1)) * size.x;
            const Color32* bottom = source + static_cast<std::size_t>(std::min(2 * y + 1, size.y - 1)) * size.x;
            for (int x = 0; x < half.x; ++x) {
                const int left = std::min(2 * x, size.x - 1);
                const int right = std::min(2 * x + 1, size.x - 1);
                const auto mean = [&](std::uint8_t Color32::*channel) {
                    return static_cast<std::uint8_t>((top[left].*channel + top[right].*channel + bottom[left].*channel +
                                                      bottom[right].*channel + 2) /
                                                     4);
                };
                *out++ = {mean(&Color32::R), mean(&Color32::G), mean(&Color32::B), mean(&Color32::A)};
            }
        }
    }
    return result;
}

/// The pixels as the device takes them: four bytes each, or red and green alone.
struct DeviceLayout {
    GLint InternalFormat = GL_RGBA8;
    GLenum Format = GL_RGBA;
};

DeviceLayout LayoutOf(const Texture& texture) {
    if (texture.Options().Channels == TextureChannels::RedGreen) {
        return {GL_RG8, GL_RG};
    }
    return {};
}

/// What `glTex*Image` reads for `pixels` in `layout`: the pixels themselves, or their red and green packed.
class Packed {
public:
    Packed(const DeviceLayout& layout, std::span<const Color32> pixels) {
        if (layout.Format == GL_RGBA) {
            _data = pixels.data();
            return;
        }
        _packed.resize(pixels.size() * 2);
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            _packed[2 * i] = pixels[i].R;
            _packed[2 * i + 1] = pixels[i].G;
        }
        _data = _packed.data();
    }
    const void* Data() const { return _data; }

private:
    std::vector<std::uint8_t> _packed;
    const void* _data = nullptr;
};

/// Rows of two-byte pixels are aligned to two bytes only.
class UnpackAlignment {
public:
    explicit UnpackAlignment(const DeviceLayout& layout) : _changed(layout.Format != GL_RGBA) {
        if (_changed) {
            glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
        }
    }
    ~UnpackAlignment() {
        if (_changed) {
            glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        }
    }
    UnpackAlignment(const UnpackAlignment&) = delete;
    UnpackAlignment& operator=(const UnpackAlignment&) = delete;

private:
    bool _changed;
};

std::uint64_t currentUse = 0;

class TextureCopy;
/// Every texture's copy on a device, so that those of pictures that can be drawn again can go while unused.
std::unordered_set<TextureCopy*> allCopies;

class TextureCopy final : public DeviceCopy {
public:
    TextureCopy(ObjectPool& pool, const Texture& owner) : Name(pool.Create(Kind::Texture)), Owner(owner) {
        allCopies.insert(this);
    }
    ~TextureCopy() override { allCopies.erase(this); }
    TextureCopy(const TextureCopy&) = delete;
    TextureCopy& operator=(const TextureCopy&) = delete;

    void Bind(const Texture& texture) {
        LastUse = currentUse;
        const GLenum target = TargetOf(texture);
        glBindTexture(target, Name);
        Texture::Rows rows = texture.TakeChangedRows();
        if (_size != texture.Size() || _layers != texture.LayerCount()) {
            Allocate(texture, target);
            rows = {0, texture.Pixels().Height()};
        }
        if (rows.First < rows.End && !texture.IsRenderTarget()) {
            Upload(texture, target, rows);
            texture.ReleasePixels();
        }
        for (const Texture::Piece& piece : texture.TakePieces()) {
            UploadPiece(texture, target, piece);
        }
    }

    Object Name;
    const Texture& Owner;
    std::uint64_t LastUse = 0;

private:
    void Allocate(const Texture& texture, GLenum target) {
        _size = texture.Size();
        _layers = texture.LayerCount();
        const TextureOptions& options = texture.Options();
        const GLint magnify = options.Filter == TextureFilter::Point ? GL_NEAREST : GL_LINEAR;
        const GLint wrap = options.Wrap == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(target, GL_TEXTURE_MAG_FILTER, magnify);
        glTexParameteri(target, GL_TEXTURE_MIN_FILTER,
                        options.Filter == TextureFilter::Mipmapped ? GL_LINEAR_MIPMAP_LINEAR : magnify);
        glTexParameteri(target, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(target, GL_TEXTURE_WRAP_T, wrap);

        if (texture.IsLayered()) {
            glTexImage3D(target, 0, GL_RGBA8, _size.x, _size.y, _layers, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            return;
        }
        // A render target is transparent until something is drawn into it.
        const Bitmap blank(texture.IsRenderTarget() ? _size : Vector2Int(0));
        const DeviceLayout layout = texture.IsRenderTarget() ? DeviceLayout{} : LayoutOf(texture);
        glTexImage2D(target, 0, layout.InternalFormat, _size.x, _size.y, 0, layout.Format, GL_UNSIGNED_BYTE,
                     texture.IsRenderTarget() ? blank.Pixels().data() : nullptr);
    }

    void Upload(const Texture& texture, GLenum target, Texture::Rows rows) const {
        const bool mipmapped = texture.Options().Filter == TextureFilter::Mipmapped;
        // Layers are set once, when the texture is made, and a mipmapped texture's smaller levels come from all of it.
        if (texture.IsLayered() || mipmapped) {
            rows = {0, texture.Pixels().Height()};
        }
        const std::size_t width = _size.x;
        const int height = rows.End - rows.First;
        const auto pixels = texture.Pixels().Pixels().subspan(rows.First * width, height * width);
        std::vector<Color32> uploaded =
            texture.Options().HoldsData ? std::vector<Color32>(pixels.begin(), pixels.end()) : Premultiplied(pixels);
        const DeviceLayout layout = LayoutOf(texture);
        const UnpackAlignment alignment(layout);
        if (texture.IsLayered()) {
            glTexSubImage3D(target, 0, 0, 0, 0, _size.x, _size.y, _layers, GL_RGBA, GL_UNSIGNED_BYTE, uploaded.data());
        } else {
            glTexSubImage2D(target, 0, 0, rows.First, _size.x, height, layout.Format, GL_UNSIGNED_BYTE,
                            Packed(layout, uploaded).Data());
        }
        if (mipmapped) {
            UploadSmallerLevels(target, layout, std::move(uploaded));
        }
    }

    static void UploadPiece(const Texture& texture, GLenum target, const Texture::Piece& piece) {
        const std::span<const Color32> pixels = piece.Pixels.Pixels();
        const std::vector<Color32> uploaded =
            texture.Options().HoldsData ? std::vector<Color32>(pixels.begin(), pixels.end()) : Premultiplied(pixels);
        const DeviceLayout layout = LayoutOf(texture);
        const UnpackAlignment alignment(layout);
        glTexSubImage2D(target, 0, piece.Position.x, piece.Position.y, piece.Pixels.Width(), piece.Pixels.Height(),
                        layout.Format, GL_UNSIGNED_BYTE, Packed(layout, uploaded).Data());
    }

    /// Made here rather than by `glGenerateMipmap`, which a software renderer does by drawing, and for which it first
    /// compiles shaders: that took a good part of the first frame of the main menu.
    /// Each level is halved from all four channels, so that a texture that keeps only some of them holds the very
    /// values that it would hold with all.
    void UploadSmallerLevels(GLenum target, const DeviceLayout& layout, std::vector<Color32> level) const {
        Vector2Int size = _size;
        for (int number = 1; size.x > 1 || size.y > 1; ++number) {
            level = Halved(level, size, _layers);
            size = glm::max(size / 2, Vector2Int(1));
            if (target == GL_TEXTURE_2D_ARRAY) {
                glTexImage3D(target, number, GL_RGBA8, size.x, size.y, _layers, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                             level.data());
            } else {
                glTexImage2D(target, number, layout.InternalFormat, size.x, size.y, 0, layout.Format, GL_UNSIGNED_BYTE,
                             Packed(layout, level).Data());
            }
        }
    }

    Vector2Int _size{0, 0};
    int _layers = 0;
};

class MeshCopy final : public DeviceCopy {
public:
    explicit MeshCopy(ObjectPool& pool) : Name(pool.Create(Kind::VertexArray)) {}

    void Draw(ObjectPool& pool, const Mesh& mesh, int subMesh) {
        glBindVertexArray(Name);
        BindAttribute(pool, mesh, Mesh::Channel::Vertices, mesh.Vertices(), {0, 0, 0, 1});
        BindAttribute(pool, mesh, Mesh::Channel::Colors, mesh.Colors(), {1, 1, 1, 1});
        BindAttribute(pool, mesh, Mesh::Channel::Normals, mesh.Normals(), {0, 0, -1, 0});
        for (int channel = 0; channel < Mesh::kUVChannels; ++channel) {
            BindAttribute(pool, mesh, UVChannel(channel), mesh.UVs(channel), {0, 0, 0, 0});
        }
        if (BindIfStale(pool, mesh, Mesh::Channel::Triangles, GL_ELEMENT_ARRAY_BUFFER)) {
            UploadTriangles(mesh);
        }
        const Range& range = _subMeshes.at(subMesh);
        if (range.Count > 0 && range.HighestIndex < mesh.Vertices().size()) {
            glDrawElements(GL_TRIANGLES, range.Count, _indexType, BufferOffset(range.First * _indexSize));
        }
    }

    Object Name;

private:
    /// No revision that a mesh gives, so that the channel's data is bound again.
    static constexpr std::uint64_t kNoRevision = std::numeric_limits<std::uint64_t>::max();

    struct Buffer {
        Object Name;
        std::uint64_t Revision = 0;
        /// Whether the channel reads a constant rather than the mesh's data.
        bool IsConstant = false;
    };

    /// A buffer that holds `value` alone.
    GLuint ConstantFor(ObjectPool& pool, Vector4 value) {
        for (const auto& [held, name] : _constants) {
            if (held == value) {
                return name;
            }
        }
        Object name = pool.Create(Kind::Buffer);
        glBindBuffer(GL_ARRAY_BUFFER, name);
        glBufferData(GL_ARRAY_BUFFER, sizeof(value), &value.x, GL_STATIC_DRAW);
        return _constants.emplace_back(value, std::move(name)).second;
    }

    struct Range {
        std::size_t First = 0;
        std::size_t Count = 0;
        std::uint32_t HighestIndex = 0;
    };

    bool BindIfStale(ObjectPool& pool, const Mesh& mesh, Mesh::Channel channel, GLenum target) {
        Buffer& buffer = _buffers[static_cast<std::size_t>(channel)];
        if (std::exchange(buffer.Revision, mesh.RevisionOf(channel)) == mesh.RevisionOf(channel)) {
            return false;
        }
        if (!buffer.Name) {
            buffer.Name = pool.Create(Kind::Buffer);
        }
        glBindBuffer(target, buffer.Name);
        return true;
    }

    /// A channel that the mesh lacks reads its one value from a buffer of its own, the same for every vertex, rather
    /// than from the context's current value: a software renderer sets that value up as it would for drawing
    /// vertex by vertex, with a buffer of its own for such drawing that it keeps for as long as the context lives.
    template <class Element>
    void BindAttribute(ObjectPool& pool, const Mesh& mesh, Mesh::Channel channel, const std::vector<Element>& data,
                       Vector4 whenAbsent) {
        const auto location = static_cast<GLuint>(channel);
        Buffer& buffer = _buffers[static_cast<std::size_t>(channel)];
        if (data.empty() || data.size() != mesh.Vertices().size()) {
            if (!std::exchange(buffer.IsConstant, true)) {
                // Each vertex of the one instance drawn reads the first and only element.
                glBindBuffer(GL_ARRAY_BUFFER, ConstantFor(pool, whenAbsent));
                glVertexAttribPointer(location, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
                glVertexAttribDivisor(location, 1);
                glEnableVertexAttribArray(location);
                buffer.Revision = kNoRevision;
            }
            return;
        }
        if (std::exchange(buffer.IsConstant, false)) {
            glVertexAttribDivisor(location, 0);
        }
        glEnableVertexAttribArray(location);
        if (BindIfStale(pool, mesh, channel, GL_ARRAY_BUFFER)) {
            if constexpr (!std::is_same_v<Element, Color32>) {
                if (UploadNarrowed(location, data)) {
                    return;
                }
            }
            glBufferData(GL_ARRAY_BUFFER, data.size() * sizeof(Element), data.data(), GL_DYNAMIC_DRAW);
            if constexpr (std::is_same_v<Element, Color32>) {
                glVertexAttribPointer(location, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, nullptr);
            } else {
                glVertexAttribPointer(location, Element::length(), GL_FLOAT, GL_FALSE, 0, nullptr);
            }
        }
    }

    /// A channel whose last component is +0 at every vertex, as a flat map's points and its fills' pattern numbers
    /// are, goes up without it: a vertex reads a missing component as 0 (and a missing fourth as 1), which is what
    /// the full value holds.
    template <class Element>
    static bool UploadNarrowed(GLuint location, const std::vector<Element>& values) {
        constexpr int kLast = Element::length() - 1;
        if (!std::ranges::all_of(
                values, [](const Element& value) { return std::bit_cast<std::uint32_t>(value[kLast]) == 0; })) {
            return false;
        }
        std::vector<float> narrowed;
        narrowed.reserve(values.size() * kLast);
        for (const Element& value : values) {
            for (int component = 0; component < kLast; ++component) {
                narrowed.push_back(value[component]);
            }
        }
        glBufferData(GL_ARRAY_BUFFER, narrowed.size() * sizeof(float), narrowed.data(), GL_DYNAMIC_DRAW);
        glVertexAttribPointer(location, kLast, GL_FLOAT, GL_FALSE, 0, nullptr);
        return true;
    }

    /// In the narrowest type that holds every index: the same triangles in half the room for most meshes.
    void UploadTriangles(const Mesh& mesh) {
        _subMeshes.clear();
        std::size_t count = 0;
        std::uint32_t highest = 0;
        for (int subMesh = 0; subMesh < mesh.SubMeshCount(); ++subMesh) {
            const std::vector<std::uint32_t>& indices = mesh.Triangles(subMesh);
            const std::uint32_t top = indices.empty() ? 0 : std::ranges::max(indices);
            _subMeshes.push_back({count, indices.size(), top});
            count += indices.size();
            highest = std::max(highest, top);
        }
        if (highest <= std::numeric_limits<GLushort>::max()) {
            UploadIndices<GLushort>(mesh, count, GL_UNSIGNED_SHORT);
        } else {
            UploadIndices<GLuint>(mesh, count, GL_UNSIGNED_INT);
        }
    }

    template <typename Index>
    void UploadIndices(const Mesh& mesh, std::size_t count, GLenum type) {
        std::vector<Index> all;
        all.reserve(count);
        for (int subMesh = 0; subMesh < mesh.SubMeshCount(); ++subMesh) {
            for (const std::uint32_t index : mesh.Triangles(subMesh)) {
                all.push_back(static_cast<Index>(index));
            }
        }
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, all.size() * sizeof(Index), all.data(), GL_STATIC_DRAW);
        _indexType = type;
        _indexSize = sizeof(Index);
    }

    std::array<Buffer, static_cast<std::size_t>(Mesh::Channel::Count)> _buffers;
    std::vector<std::pair<Vector4, Object>> _constants;
    std::vector<Range> _subMeshes;
    GLenum _indexType = GL_UNSIGNED_INT;
    std::size_t _indexSize = sizeof(GLuint);
};

}  // namespace

GLenum TargetOf(const Texture& texture) {
    return texture.IsLayered() ? GL_TEXTURE_2D_ARRAY : GL_TEXTURE_2D;
}

std::uint64_t NextUse() {
    return ++currentUse;
}

void ForgetUnusedPictures(const ObjectPool& pool, std::uint64_t usedSince) {
    std::vector<const Texture*> unused;
    for (const TextureCopy* copy : allCopies) {
        // An assembled texture, such as a page of glyphs, is drawn again only from all its pieces, which costs more
        // than keeping it: it stays.
        if (copy->LastUse < usedSince && copy->Owner.IsRedrawable() && !copy->Owner.IsAssembled() &&
            copy->Name.IsFrom(pool)) {
            unused.push_back(&copy->Owner);
        }
    }
    for (const Texture* texture : unused) {
        texture->OnDevice().reset();
    }
}

GLuint BindTexture(ObjectPool& pool, const Texture& texture) {
    auto& copy = CopyOf<TextureCopy>(pool, texture);
    copy.Bind(texture);
    return copy.Name;
}

void DrawSubMesh(ObjectPool& pool, const Mesh& mesh, int subMesh) {
    if (subMesh < mesh.SubMeshCount()) {
        CopyOf<MeshCopy>(pool, mesh).Draw(pool, mesh, subMesh);
    }
}

}  // namespace quorvel::engine::gl
