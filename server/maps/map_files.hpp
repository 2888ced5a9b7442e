#pragma once

#include <filesystem>

#include "shared/foundation/core/ids.hpp"
#include "shared/protocol/map_design/svg_map_commands.hpp"

namespace quorvel::server {

struct ServerOptions;

/// Where the drawing commands of a designed map's revision lie, among the files that clients download from the
/// dynamic root ("s3/" below the server's files): "Data/Maps/1000004/d2_3.map".
std::filesystem::path DrawingFile(const ServerOptions& options, MapIDType mapID, int revision);

/// Replaces the map's files with the drawing of this revision. A map whose drawing has no size has nothing to draw:
/// it keeps no file, and a client asking for one is told that it is missing.
void WriteDrawingFile(const ServerOptions& options, MapIDType mapID, int revision, const SvgMapCommands* drawing);

/// Gives a copy of a map the files of the map that it copies, whose drawing is that of its `revision`.
void CopyDrawingFile(const ServerOptions& options, MapIDType from, MapIDType to, int revision);

void RemoveMapFiles(const ServerOptions& options, MapIDType mapID);

}  // namespace quorvel::server
