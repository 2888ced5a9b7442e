#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "shared/foundation/core/ids.hpp"
#include "shared/protocol/map_design/svg_map_commands.hpp"

namespace quorvel {
struct MapDetails;
struct TerritoryIndexImage;
}  // namespace quorvel

namespace quorvel::server {

struct ServerOptions;

/// Where the drawing commands of a designed map's revision lie, among the files that clients download from the
/// dynamic root ("s3/" below the server's files): "Data/Maps/1000004/d2_3.map".
std::filesystem::path DrawingFile(const ServerOptions& options, MapIDType mapID, int revision);

/// Writes the drawing of this revision at `version`, which is kept beside it, beside the map's other drawings, which
/// stay as they are until the revision is committed (`KeepOnlyDrawing`): a write that fails, as on a full disk, leaves
/// the map as the database names it. A map whose drawing has no size has nothing to draw: it keeps no file, and a
/// client asking for one is told that it is missing.
void WriteDrawingFile(const ServerOptions& options, MapIDType mapID, int revision, const SvgMapCommands* drawing,
                      std::uint16_t version);

/// Once a revision's drawing is committed: takes away the map's other drawings and keeps the territory picture of
/// this one, or none for a drawing that has none. A picture that cannot be written is painted again when needed.
void KeepOnlyDrawing(const ServerOptions& options, MapIDType mapID, int revision, const TerritoryIndexImage* picture,
                     std::uint16_t version);

/// Gives a copy of a map the files of the map that it copies, whose drawing is that of its `revision`. Its territory
/// picture is painted from that drawing when it is first needed.
void CopyDrawingFile(const ServerOptions& options, MapIDType from, MapIDType to, int revision);

/// Takes away the map's drawings and its territory picture.
void RemoveMapFiles(const ServerOptions& options, MapIDType mapID);

/// Where a designed map's territory picture lies: in the server's folder, but not among the files that it serves,
/// since it shows the drawing of a map that may still be its designer's alone.
std::filesystem::path TerritoryPictureFile(const ServerOptions& options, MapIDType mapID);
/// Keeps the territory picture of a designed map's drawing, written at `version`, which heads it, or takes it away
/// for a drawing that has none.
void WriteTerritoryPicture(const ServerOptions& options, MapIDType mapID, const TerritoryIndexImage* picture,
                           std::uint16_t version);

/// The map's territory picture: the one packed beside a built-in map or kept for a designed one. A designed map
/// whose drawing was uploaded before its picture was kept with it gets one now, painted from that drawing. Nothing
/// for a map without a drawing, or with one too costly to paint (`kMostTerritoryIndexWork`). Throws
/// `StoredDataFault` for a file that a newer server wrote.
std::optional<TerritoryIndexImage> TerritoryPictureOf(const ServerOptions& options, const MapDetails& map);

}  // namespace quorvel::server
