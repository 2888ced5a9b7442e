// Packs the maps of assets/maps into the program's resources. Each map is packed on its own and leaves a small entry
// file, from which a last step makes the two lists that cover them all.

#include <QGuiApplication>
#include <array>
#include <filesystem>
#include <fstream>
#include <set>
#include <span>

#include <fmt/format.h>

#include "client/map/vision/tessellation/map_tessellation.hpp"
#include "client/platform/resources/resource_package.hpp"
#include "engine/services/files.hpp"
#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/codecs/compression_utility.hpp"
#include "shared/protocol/map_design/territory_index_painting.hpp"
#include "shared/protocol/maps/map_info.hpp"
#include "tools/mappack/map_source.hpp"
#include "tools/mappack/thumbnails.hpp"

namespace quorvel::mappack {
namespace {

using std::filesystem::path;

constexpr std::string_view kUsage = R"(Usage: quorvel-mappack pack <resources folder> <map.svg> <entry file>
       quorvel-mappack list <resources folder> <entry file>...
       quorvel-mappack battle <resources folder> <map.svg> <stamp file>
       quorvel-mappack fog <resources folder> <map.svg> <stamp file>
)";

/// What the lists need to know of a packed map.
struct Entry {
    MapInfo Info;
    std::vector<PackedResource> Pictures;

    // Serves both directions: Pack writes an Entry through it and List reads one back. The order
    // of the fields is therefore the format of the entry files, and files written before a change
    // to it must be packed again.
    void Fields(BinaryIO& io) { io(Info, Pictures); }
};

// Takes the absolute path first, because a bare file name has an empty parent path and so no
// folder to create. The flush comes before the check so that a failed write is noticed while the
// stream can still be asked.
void WriteFile(const path& file, ByteSpan content) {
    std::filesystem::create_directories(std::filesystem::absolute(file).parent_path());
    std::ofstream stream(file, std::ios::binary);
    stream << AsText(content) << std::flush;
    Assert::Fatal(stream.good(), "Could not write {}", file.string());
}

void WriteCompressed(const path& file, ByteSpan content) {
    WriteFile(file, CompressionUtility::CompressBytes(content));
}

// Both FamilyForClient and VersionForClient are dereferenced, so the map must have them;
// ReadDetails fills them in for every map it reads.
MapInfo InfoOf(const MapDetails& map) {
    return {.CreatorName = "Quorvel",
            .DateMadePublic = map.CreatedOn,
            .FamilyID = map.FamilyID,
            .MapID = map.ID,
            .Name = map.FamilyForClient->Name,
            .NumberOfTerritories = static_cast<int>(map.Territories.size()),
            .State = map.StateForClient,
            .Version = *map.VersionForClient,
            .VisionRevision = map.VisionRevision};
}

// Joins the pictures into one file and returns a row for each that says where it lies. Pictures of
// 1000 and 500 bytes give the offsets 0 and 1000, and a file of 1500 bytes.
std::vector<PackedResource> PackThumbnails(const path& resources, const MapSource& source) {
    const std::string packedFile = fmt::format("Maps/{}_thumbnails.bin", source.Details.ID);
    std::vector<PackedResource> rows;
    Bytes packed;
    for (const auto& [name, jpeg] : PaintThumbnails(source)) {
        // The offset is the size before the picture is appended, so the row has to be made before
        // the insert.
        rows.push_back({name, packedFile, static_cast<int>(packed.size()), static_cast<int>(jpeg.size())});
        packed.insert(packed.end(), jpeg.begin(), jpeg.end());
    }
    WriteFile(resources / packedFile, packed);
    return rows;
}

// Reads and checks the map before it writes anything, so that a rejected source leaves no new
// files. The entry file comes last: the thumbnails are painted and written while its Entry is
// being built, so a failure on the way leaves no new entry.
void Pack(const path& resources, const path& svgFile, const path& entryFile) {
    const MapSource source = ReadMapSource(svgFile);
    const MapDetails& map = source.Details;
    const auto vision = MapTessellation::Go(map, source.Commands, MapVisionType::UCustom);

    WriteCompressed(resources / fmt::format("Maps/{}.map", map.ID), SerializeBinaryHelper(map));
    // Unlike the files around it, this one is not compressed here.
    WriteFile(resources / fmt::format("Maps/{}.vision", map.ID), MapTessellation::Serialize(*vision));
    WriteCompressed(resources / fmt::format("Maps/{}_drawing.bin", map.ID), SerializeBinaryHelper(source.Commands));
    WriteCompressed(resources / TerritoryIndexImage::PathOf(map.ID),
                    SerializeBinaryHelper(PaintTerritoryIndex(source.Commands)));
    WriteFile(entryFile, SerializeBinaryHelper(Entry{InfoOf(map), PackThumbnails(resources, source)}));
}

// Reads the entries in the order given and keeps that order in both lists. The first starts with
// the number of maps, followed by their infos; the second gathers the picture rows of all maps in
// one table. With no entry files both come out empty.
void List(const path& resources, std::span<const std::string> entryFiles) {
    BinaryIO infos = BinaryIO::Writer();
    infos.Write(static_cast<int>(entryFiles.size()));
    ResourcesCombined table;
    std::set<MapIDType> ids;
    for (const std::string& file : entryFiles) {
        auto [info, pictures] = DeserializeBinaryHelper<Entry>(engine::ReadWholeFile(file));
        // The insert reports false for an id already seen. Both lists are written after the loop,
        // so a repeated id stops the step before either is touched.
        Assert::Fatal(ids.insert(info.MapID).second, "\"{}\" has the id {} of another map", info.Name, info.MapID);
        infos.Bare(info);
        table.Rows.insert(table.Rows.end(), pictures.begin(), pictures.end());
    }
    WriteCompressed(resources / "Maps/infos.bin", infos.TakeBytes());
    WriteCompressed(resources / ResourcesCombined::kPath, SerializeBinaryHelper(table));
}

/// The pictures of a map that Idle battles are fought on, where the battle panel downloads them.
void PackBattleMap(const path& resources, const path& svgFile, const path& stamp) {
    const MapSource source = ReadMapSource(svgFile);
    const BattlePictures pictures = PaintBattlePictures(source);
    const path folder = resources / "Idle" / "BattleResources";
    WriteFile(folder / fmt::format("{}_Baseline.png", source.Details.ID), pictures.BaselinePng);
    WriteFile(folder / fmt::format("{}_Data.bin", source.Details.ID), pictures.Data);
    // The empty stamp comes last, so that it is written only once both pictures are in place.
    WriteFile(stamp, {});
}

/// The pictures of the fog levels, painted from a region of one map. Their numbers need fonts, and so a screen of
/// Qt's own that draws nowhere.
void PaintFogLevels(const path& resources, const path& svgFile, const path& stamp) {
    // Qt refers to argc and argv for as long as the application lives, so both are declared before
    // it and destroyed after it. Qt may also take out the arguments it understands, which is why
    // they are not constant. As in main, a null pointer ends the list.
    int argc = 3;
    std::array<char*, 4> argv = {const_cast<char*>("quorvel-mappack"), const_cast<char*>("-platform"),
                                 const_cast<char*>("offscreen"), nullptr};
    const QGuiApplication application(argc, argv.data());
    // The source is a temporary and need not outlive the call, since the list returned owns its
    // names and bytes.
    for (const auto& [name, jpeg] : PaintFogPictures(ReadMapSource(svgFile))) {
        WriteFile(resources / name, jpeg);
    }
    WriteFile(stamp, {});
}

int Run(std::span<const std::string> arguments) {
    // Both commands take a resources folder, a map and a stamp, so one call can choose between the
    // two functions.
    if (arguments.size() == 4 && (arguments[0] == "battle" || arguments[0] == "fog")) {
        try {
            (arguments[0] == "battle" ? PackBattleMap : PaintFogLevels)(arguments[1], arguments[2], arguments[3]);
            return 0;
        } catch (const std::exception& error) {
            fmt::print(stderr, "{}: error: {}\n", arguments[2], error.what());
            return 1;
        }
    }
    const bool packs = arguments.size() == 4 && arguments[0] == "pack";
    // The size is tested before the first argument is read. A list needs only its command and the
    // folder, while a pack with too few or too many arguments ends here as well.
    if (!packs && (arguments.size() < 2 || arguments[0] != "list")) {
        fmt::print(stderr, "{}", kUsage);
        return 2;
    }
    try {
        packs ? Pack(arguments[1], arguments[2], arguments[3]) : List(arguments[1], arguments.subspan(2));
        return 0;
    } catch (const std::exception& error) {
        // A failed pack is reported under its map; a list covers many files, so the tool's name
        // stands there instead.
        fmt::print(stderr, "{}: error: {}\n", packs ? arguments[2] : "quorvel-mappack", error.what());
        return 1;
    }
}

}  // namespace
}  // namespace quorvel::mappack

int main(int argc, char** argv) {
    // The temporary vector lives until Run returns, which keeps the span into it valid.
    return quorvel::mappack::Run(std::vector<std::string>(argv + 1, argv + argc));
}
