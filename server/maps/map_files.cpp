#include "server/maps/map_files.hpp"

#include <array>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include <fmt/format.h>

#include "server/games/maps/game_maps.hpp"
#include "server/net/server_options.hpp"
#include "server/store/record_versions.hpp"
#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/codecs/compression_utility.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/map/territory_index_image.hpp"
#include "shared/protocol/map_design/territory_index_painting.hpp"

namespace quorvel::server {
namespace {

std::filesystem::path FolderOf(const ServerOptions& options, MapIDType mapID) {
    return DrawingFile(options, mapID, 0).parent_path();
}

/// Written beside and moved into place, so that nobody reads half of it; a write that fails, as on a full disk, leaves
/// the file as it was and nothing beside it.
void WriteWhole(const std::filesystem::path& file, ByteSpan bytes, std::string_view what) {
    std::filesystem::create_directories(file.parent_path());
    const std::filesystem::path part = file.string() + ".part";
    try {
        {
            std::ofstream out(part, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            if (!out.flush()) {
                throw std::runtime_error(fmt::format("Could not write {}", what));
            }
        }
        std::filesystem::rename(part, file);
    } catch (...) {
        std::error_code ignored;
        std::filesystem::remove(part, ignored);
        throw;
    }
}

// Each file of a map is kept with the version that wrote it and read by it, as the records of the store are. The
// drawing, which devices download as it lies, keeps its version in a file beside it, written before it into the
// map's emptied folder, so that no drawing is ever found beside another's version; the territory picture, which
// only the server reads, at its head, after a mark that no picture kept before the versions were begins with: an
// LZMA stream's first byte is below 225. A file without a version was written at the version of those days.
constexpr std::array<std::uint8_t, 3> kPictureVersionFollows = {0xFF, 'Q', 'V'};
constexpr std::uint16_t kUnmarked = 208;

std::filesystem::path VersionFileOf(const std::filesystem::path& drawing) {
    return drawing.string() + ".version";
}

/// A version kept with a file, refused unless this server reads it.
std::uint16_t Readable(std::int64_t version, const std::filesystem::path& file) {
    if (version < 1 || version > Serializer::CurrentVersion) {
        throw StoredDataFault(
            fmt::format("{} is kept at version {}, which this server, of version {}, cannot read: a "
                        "newer server wrote it",
                        file.filename().string(), version, Serializer::CurrentVersion));
    }
    return static_cast<std::uint16_t>(version);
}

Bytes ReadWhole(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return Bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint16_t DrawingVersion(const std::filesystem::path& drawing) {
    const std::filesystem::path beside = VersionFileOf(drawing);
    if (!std::filesystem::exists(beside)) {
        return kUnmarked;
    }
    const Bytes text = ReadWhole(beside);
    const std::optional<int> version = SharedUtility::TryParseInt(AsText(text));
    if (!version) {
        throw StoredDataFault(fmt::format("{} does not hold a version", beside.filename().string()));
    }
    return Readable(*version, drawing);
}

TerritoryIndexImage ReadKeptPicture(const std::filesystem::path& file, ByteSpan kept) {
    std::uint16_t version = kUnmarked;
    if (!kept.empty() && kept[0] == kPictureVersionFollows[0]) {
        constexpr std::size_t kHead = kPictureVersionFollows.size() + 2;
        if (kept.size() < kHead ||
            !std::equal(kPictureVersionFollows.begin(), kPictureVersionFollows.end(), kept.begin())) {
            throw StoredDataFault(fmt::format("{} begins with no version", file.filename().string()));
        }
        version = Readable(kept[3] | (kept[4] << 8), file);
        kept = kept.subspan(kHead);
    }
    return TerritoryIndexImage::Read(CompressionUtility::DecompressBytes(kept), version);
}

}  // namespace

std::filesystem::path DrawingFile(const ServerOptions& options, MapIDType mapID, int revision) {
    return options.DataDir / "files" / "s3" / MapDetails::BinaryPath(mapID, revision, MapVisionType::Desktop);
}

void WriteDrawingFile(const ServerOptions& options, MapIDType mapID, int revision, const SvgMapCommands* drawing,
                      std::uint16_t version) {
    if (drawing == nullptr) {
        return;
    }
    const std::filesystem::path file = DrawingFile(options, mapID, revision);
    WriteWhole(VersionFileOf(file), AsBytes(std::to_string(version)), "a map's drawing's version");
    WriteWhole(file, SerializeBinaryHelper(*drawing, version), "a map's drawing");
}

void KeepOnlyDrawing(const ServerOptions& options, MapIDType mapID, int revision, const TerritoryIndexImage* picture,
                     std::uint16_t version) {
    const std::filesystem::path kept = DrawingFile(options, mapID, revision);
    const std::filesystem::path keptVersion = VersionFileOf(kept);
    std::error_code ignored;
    for (std::filesystem::directory_iterator file(FolderOf(options, mapID), ignored), end; file != end;
         file.increment(ignored)) {
        if (file->path() != kept && file->path() != keptVersion) {
            std::filesystem::remove(file->path(), ignored);
        }
    }
    try {
        WriteTerritoryPicture(options, mapID, picture, version);
    } catch (const std::exception&) {
        // The picture of the drawing before goes, and this one is painted from its drawing when it is first needed.
        std::filesystem::remove(TerritoryPictureFile(options, mapID), ignored);
    }
}

void CopyDrawingFile(const ServerOptions& options, MapIDType from, MapIDType to, int revision) {
    RemoveMapFiles(options, to);
    const std::filesystem::path source = DrawingFile(options, from, revision);
    if (!std::filesystem::exists(source)) {
        // A drawing that gives itself no size has no file.
        return;
    }
    const std::filesystem::path file = DrawingFile(options, to, revision);
    std::filesystem::create_directories(file.parent_path());
    const std::vector<std::pair<std::filesystem::path, std::filesystem::path>> copies{
        {VersionFileOf(source), VersionFileOf(file)}, {source, file}};
    for (const auto& [from, into] : copies) {
        if (!std::filesystem::exists(from)) {
            // A drawing kept before the versions were.
            continue;
        }
        const std::filesystem::path part = into.string() + ".part";
        std::filesystem::copy_file(from, part, std::filesystem::copy_options::overwrite_existing);
        std::filesystem::rename(part, into);
    }
}

void RemoveMapFiles(const ServerOptions& options, MapIDType mapID) {
    std::error_code ignored;
    std::filesystem::remove_all(FolderOf(options, mapID), ignored);
    std::filesystem::remove(TerritoryPictureFile(options, mapID), ignored);
}

std::filesystem::path TerritoryPictureFile(const ServerOptions& options, MapIDType mapID) {
    return options.DataDir / "maps" / std::filesystem::path(TerritoryIndexImage::PathOf(mapID)).filename();
}

void WriteTerritoryPicture(const ServerOptions& options, MapIDType mapID, const TerritoryIndexImage* picture,
                           std::uint16_t version) {
    if (picture == nullptr) {
        std::error_code ignored;
        std::filesystem::remove(TerritoryPictureFile(options, mapID), ignored);
        return;
    }
    Bytes kept(kPictureVersionFollows.begin(), kPictureVersionFollows.end());
    kept.push_back(static_cast<std::uint8_t>(version & 0xFF));
    kept.push_back(static_cast<std::uint8_t>(version >> 8));
    const Bytes packed = CompressionUtility::CompressBytes(SerializeBinaryHelper(*picture, version));
    kept.insert(kept.end(), packed.begin(), packed.end());
    WriteWhole(TerritoryPictureFile(options, mapID), kept, "a map's territory picture");
}

std::optional<TerritoryIndexImage> TerritoryPictureOf(const ServerOptions& options, const MapDetails& map) {
    if (const std::optional<Bytes> packed = ReadPacked(options, TerritoryIndexImage::PathOf(map.ID))) {
        return TerritoryIndexImage::Read(*packed);
    }
    if (const std::filesystem::path kept = TerritoryPictureFile(options, map.ID); std::filesystem::exists(kept)) {
        return ReadKeptPicture(kept, ReadWhole(kept));
    }
    const std::filesystem::path drawing = DrawingFile(options, map.ID, map.VisionRevision);
    if (!std::filesystem::exists(drawing)) {
        return std::nullopt;
    }
    const std::uint16_t version = DrawingVersion(drawing);
    const Bytes commands = ReadWhole(drawing);
    try {
        TerritoryIndexImage painted = PaintTerritoryIndex(DeserializeBinaryHelper<SvgMapCommands>(commands, version));
        WriteTerritoryPicture(options, map.ID, &painted, version);
        return painted;
    } catch (const FormatError&) {
        // Too costly to paint, as the upload found too.
        return std::nullopt;
    }
}

}  // namespace quorvel::server
