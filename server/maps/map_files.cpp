#include "server/maps/map_files.hpp"

#include <fstream>
#include <stdexcept>
#include <system_error>

#include "server/net/server_options.hpp"
#include "shared/foundation/binary/binary_io.hpp"
#include "shared/model/map/map_details.hpp"

namespace quorvel::server {
namespace {

std::filesystem::path FolderOf(const ServerOptions& options, MapIDType mapID) {
    return DrawingFile(options, mapID, 0).parent_path();
}

}  // namespace

std::filesystem::path DrawingFile(const ServerOptions& options, MapIDType mapID, int revision) {
    return options.DataDir / "files" / "s3" / MapDetails::BinaryPath(mapID, revision, MapVisionType::Desktop);
}

void WriteDrawingFile(const ServerOptions& options, MapIDType mapID, int revision, const SvgMapCommands* drawing) {
    RemoveMapFiles(options, mapID);
    if (drawing == nullptr) {
        return;
    }
    const std::filesystem::path file = DrawingFile(options, mapID, revision);
    std::filesystem::create_directories(file.parent_path());
    const Bytes bytes = SerializeBinaryHelper(*drawing);
    // Written beside and moved into place, so that a client never downloads half of it.
    const std::filesystem::path part = file.string() + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) {
            throw std::runtime_error("Could not write a map's drawing");
        }
    }
    std::filesystem::rename(part, file);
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
}

}  // namespace quorvel::server
