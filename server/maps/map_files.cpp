#include "server/maps/map_files.hpp"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include <fmt/format.h>

#include "server/games/maps/game_maps.hpp"
#include "server/net/server_options.hpp"
#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/codecs/compression_utility.hpp"
#include "shared/foundation/core/exceptions.hpp"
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

}  // namespace

std::filesystem::path DrawingFile(const ServerOptions& options, MapIDType mapID, int revision) {
    return options.DataDir / "files" / "s3" / MapDetails::BinaryPath(mapID, revision, MapVisionType::Desktop);
}

void WriteDrawingFile(const ServerOptions& options, MapIDType mapID, int revision, const SvgMapCommands* drawing) {
    if (drawing == nullptr) {
        return;
    }
    WriteWhole(DrawingFile(options, mapID, revision), SerializeBinaryHelper(*drawing), "a map's drawing");
}

void KeepOnlyDrawing(const ServerOptions& options, MapIDType mapID, int revision, const TerritoryIndexImage* picture) {
    const std::filesystem::path kept = DrawingFile(options, mapID, revision);
    std::error_code ignored;
    for (std::filesystem::directory_iterator file(FolderOf(options, mapID), ignored), end; file != end;
         file.increment(ignored)) {
        if (file->path() != kept) {
            std::filesystem::remove(file->path(), ignored);
        }
    }
    try {
        WriteTerritoryPicture(options, mapID, picture);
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
    const std::filesystem::path part = file.string() + ".part";
    std::filesystem::copy_file(source, part, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::rename(part, file);
}

void RemoveMapFiles(const ServerOptions& options, MapIDType mapID) {
    std::error_code ignored;
    std::filesystem::remove_all(FolderOf(options, mapID), ignored);
    std::filesystem::remove(TerritoryPictureFile(options, mapID), ignored);
}

std::filesystem::path TerritoryPictureFile(const ServerOptions& options, MapIDType mapID) {
    return options.DataDir / "maps" / std::filesystem::path(TerritoryIndexImage::PathOf(mapID)).filename();
}

void WriteTerritoryPicture(const ServerOptions& options, MapIDType mapID, const TerritoryIndexImage* picture) {
    if (picture == nullptr) {
        std::error_code ignored;
        std::filesystem::remove(TerritoryPictureFile(options, mapID), ignored);
        return;
    }
    WriteWhole(TerritoryPictureFile(options, mapID), CompressionUtility::CompressBytes(SerializeBinaryHelper(*picture)),
               "a map's territory picture");
}

std::optional<TerritoryIndexImage> TerritoryPictureOf(const ServerOptions& options, const MapDetails& map) {
    if (const std::optional<Bytes> packed = ReadPacked(options, TerritoryIndexImage::PathOf(map.ID))) {
        return TerritoryIndexImage::Read(*packed);
    }
    if (std::ifstream kept(TerritoryPictureFile(options, map.ID), std::ios::binary); kept) {
        const Bytes packed{std::istreambuf_iterator<char>(kept), std::istreambuf_iterator<char>()};
        return TerritoryIndexImage::Read(CompressionUtility::DecompressBytes(packed));
    }
    const std::filesystem::path drawing = DrawingFile(options, map.ID, map.VisionRevision);
    std::ifstream file(drawing, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    const Bytes commands{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    try {
        TerritoryIndexImage painted = PaintTerritoryIndex(DeserializeBinaryHelper<SvgMapCommands>(commands));
        WriteTerritoryPicture(options, map.ID, &painted);
        return painted;
    } catch (const FormatError&) {
        // Too costly to paint, as the upload found too.
        return std::nullopt;
    }
}

}  // namespace quorvel::server
