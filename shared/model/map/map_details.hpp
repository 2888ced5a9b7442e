#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/foundation/core/bytes.hpp"
#include "shared/foundation/geometry/shapes.hpp"
#include "shared/model/game/game_color.hpp"
#include "shared/model/map/distribution_mode.hpp"
#include "shared/model/map/map_family.hpp"
#include "shared/model/map/territory_table.hpp"
#include "shared/model/map/thumbnail.hpp"

namespace quorvel {

struct GameStanding;

/// The kinds of drawing that a map comes in.
enum class MapVisionType : std::uint8_t { Desktop = 0, UCustom = 6, UCustomSplit = 7, ThreeD = 8 };

/// Whether a border crosses the map's left and right, or top and bottom, edges.
enum class TerritoryConnectionWrap : std::uint8_t { Normal, WrapHorizontally, WrapVertically };

/// A border, seen from one of its sides.
struct TerritoryConnection {
    TerritoryIDType ID;
    TerritoryConnectionWrap Wrap = TerritoryConnectionWrap::Normal;

    void Fields(auto& io) {
        io("ID", ID);
        io("Wrap", Wrap);
    }
};

/// A group of territories that earns armies for the player who holds them all.
struct BonusDetails {
    static constexpr int MaxBonusAmount = 1000;
    static constexpr int MinBonusAmount = -1000;

    BonusIDType ID;
    std::string Name = "Unnamed";
    int Amount = 0;
    std::vector<TerritoryIDType> Territories;
    /// Alpha, red, green and blue.
    Bytes Color = Bytes(4);

    /// The player who is seen to own all of it. A bonus without territories is an error.
    std::optional<PlayerIDType> ControlsBonus(const GameStanding& standing) const;

    void Fields(auto& io) {
        io("Amount", Amount);
        io("Color", Color);
        io("ID", ID);
        io("Name", Name);
        io("Territories", Territories);
    }
};

/// What never changes about a territory.
struct TerritoryDetails {
    TerritoryIDType ID;
    std::string Name;
    Dictionary<TerritoryIDType, TerritoryConnection> ConnectedTo;
    /// With local deployments, the first of these pays first.
    std::vector<BonusIDType> PartOfBonuses;
    double MiddlePointX = 0;
    double MiddlePointY = 0;

    PointVM MiddlePoint() const { return {static_cast<float>(MiddlePointX), static_cast<float>(MiddlePointY)}; }
    bool ConnectsTo(TerritoryIDType other) const;
    bool IsPartOfBonus(const BonusDetails& bonus) const;
    /// "Alaska (12)"
    std::string ToString() const;

    void Fields(auto& io) {
        io("ConnectedTo", ConnectedTo);
        io("ID", ID);
        io("MiddlePointX", MiddlePointX);
        io("MiddlePointY", MiddlePointY);
        io("Name", Name);
        io("PartOfBonuses", PartOfBonuses);
    }
};

/// All that the rules know of a map; its drawing is a file apart. Games share it as `shared_ptr<const MapDetails>`.
struct MapDetails {
    /// The largest drawing, in pixels.
    static constexpr int MaxMapWidth = 3500;
    static constexpr int MaxMapHeight = 2500;
    static constexpr std::string_view ThumbnailPath = "Data/Thumbs/Maps/";

    MapIDType ID;
    MapFamilyIDType FamilyID;
    Dictionary<TerritoryIDType, TerritoryDetails> Territories;
    Dictionary<BonusIDType, BonusDetails> Bonuses;
    Dictionary<DistributionIDType, DistributionMode> DistributionModes;
    DistributionIDType DefaultDistributionMode;
    DateTime CreatedOn;
    DateTime LastModified;
    /// The revisions of the desktop drawing and of all the others.
    int VisionRevision = 0;
    int UVisionRevision = 0;
    std::optional<bool> OverrideIsBigMapFor3d;
    MapState StateForClient = MapState::Development;
    std::optional<std::string> VersionForClient;
    std::optional<MapFamily> FamilyForClient;

    /// `Territories.at(id)`, found without a search in the usual table.
    const TerritoryDetails& Territory(TerritoryIDType id) const { return TerritoryEntry(Territories, id); }

    // Editing. Borders and memberships are recorded on both of their sides; adding one again changes nothing.
    void Connect(TerritoryIDType first, TerritoryIDType second,
                 TerritoryConnectionWrap wrap = TerritoryConnectionWrap::Normal);
    void AddToBonus(BonusIDType bonusID, TerritoryIDType territoryID);
    /// An empty bonus under the next free id.
    BonusDetails& CreateBonus();
    /// An unnamed mode under the next free id.
    DistributionMode& CreateDistributionMode(std::variant<NormalDistribution, ScenarioDistribution> kind);

    // Distribution.
    /// The territories that may be handed out. The two random modes need `bonusValue`, and draw anew on each call.
    DistributionMode BuildDistribution(DistributionIDType distMode,
                                       const std::function<int(BonusIDType)>& bonusValue = {}) const;
    std::vector<TerritoryIDType> GetTerritoriesForScenario(DistributionIDType distMode, std::uint16_t scenarioID) const;
    bool IsScenarioDistribution(DistributionIDType distMode) const;
    bool IsPureSkillDistribution(DistributionIDType distMode) const;
    int MaxWastelands(int numPlayers) const { return static_cast<int>(Territories.size()) - numPlayers; }

    // Validation.
    /// Whether the map's records contradict each other.
    bool ContainsErrors() const;
    /// Nothing when the map is whole, or what is wrong with it: its records contradict each other, or hold a value
    /// that no map may have. A map read from a file is checked so before any game sees it.
    std::optional<std::string> FindDamage() const;
    /// The map of a file, checked; a damaged one fails with a `FormatError` that says the map is damaged.
    static MapDetails ReadChecked(ByteSpan bytes);
    /// Nothing when the map is ready, or else a line for each problem. `testingMode` lets poor names pass, and
    /// `validating` also looks for bonuses of the same territories.
    std::optional<std::string> IsReadyForPlaying(bool testingMode, bool validating) const;

    // Drawing.
    /// The colour of the territory's outline: that of its first coloured bonus, or grey.
    ColorZk StrokeColor(TerritoryIDType territoryID) const;
    bool IsBigMapFor3d() const { return OverrideIsBigMapFor3d.value_or(Territories.size() > 300); }
    int Revision(MapVisionType type) const { return type == MapVisionType::Desktop ? VisionRevision : UVisionRevision; }

    // Where a map's files lie on the server.
    static char BinaryIdentifier(MapVisionType type);
    static int BinaryVersion(MapVisionType type);
    /// "Data/Maps/52/v3_7.map"
    static std::string BinaryPath(MapIDType mapID, int revision, MapVisionType type,
                                  std::optional<int> version = std::nullopt);
    static std::string ThumbnailDirectory(MapIDType mapID);
    static Thumbnail BigThumbnail(MapIDType mapID, int visionRev);
    static Thumbnail DistributionThumbnailPath(MapIDType mapID, DistributionIDType distributionID, int visionRev);
    static Thumbnail FogThumbnail(MapIDType mapID, int visionRev);

    void Fields(auto& io) {
        io("Bonuses", Bonuses);
        io("CreatedOn", CreatedOn);
        io("DefaultDistributionMode", DefaultDistributionMode);
        io("DistributionModes", DistributionModes);
        io("FamilyForClient", FamilyForClient);
        io("FamilyID", FamilyID);
        io("ID", ID);
        io("LastModified", LastModified);
        io("OverrideIsBigMapFor3d", OverrideIsBigMapFor3d);
        io("StateForClient", StateForClient);
        io("Territories", Territories);
        io("UVisionRevision", UVisionRevision);
        io("VersionForClient", VersionForClient);
        io("VisionRevision", VisionRevision);
    }
};

}  // namespace quorvel
