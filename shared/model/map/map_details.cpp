/*
 * Edits a map's records, answers the rules' questions about them and names the map's files.
 * Connect and AddToBonus write each link on both of its sides, so readers can start from either:
 * BuildDistribution goes from bonuses to their territories, StrokeColor from a territory to its
 * bonuses. Records refer to each other by id, and most lookups use `at`, so an id must be in the
 * map before it is linked or queried.
 */
#include "shared/model/map/map_details.hpp"

#include <algorithm>

#include "shared/foundation/app/version.hpp"
#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/model/standing/game_standing.hpp"

namespace quorvel {
namespace {

/// The one family whose scenarios are known to be fair to all sides.
constexpr MapFamilyIDType kFairScenariosFamily{3083};

/// Adds an empty record under the id that follows the largest in use.
template <class ID, class Record>
Record& AddUnderNextID(Dictionary<ID, Record>& records) {
    // Gaps are not filled: ids 1, 2 and 5 lead to 6.
    const ID id(records.empty() ? 1 : SaturatingAdd(std::ranges::max(Keys(records)).GetValue(), 1));
    return SharedUtility::Add(records, id, Record{.ID = id});
}

// Draws one random territory from each bonus worth more than 0. Bonuses may overlap and draw the
// same territory, which the set keeps once, so the result can be smaller than the number of
// bonuses drawn from.
HashSet<TerritoryIDType> DrawFromEachBonus(const MapDetails& map, const std::function<int(BonusIDType)>& bonusValue) {
    Assert::Fatal(bonusValue, "bonusValue is null");
    HashSet<TerritoryIDType> drawn;
    for (const BonusDetails& bonus : Values(map.Bonuses)) {
        if (bonusValue(bonus.ID) > 0) {
            drawn.insert(RandomUtility::Random(bonus.Territories));
        }
    }
    return drawn;
}

// Map 12 at revision 20 with subject "Big" gives "Data/Thumbs/Maps/12/20_Big.jpg"; a new revision
// therefore gets a new path.
Thumbnail MapThumbnail(MapIDType mapID, int visionRev, std::string_view subject, int width, int height) {
    return {fmt::format("{}{}_{}.jpg", MapDetails::ThumbnailDirectory(mapID), visionRev, subject), width, height};
}

}  // namespace

std::optional<PlayerIDType> BonusDetails::ControlsBonus(const GameStanding& standing) const {
    // Without this check the loop would not run, and an empty bonus would look like one that
    // nobody owns.
    if (Territories.empty()) {
        throw std::runtime_error(fmt::format("Bonus {} ({}) has no territories assigned", Name, ID));
    }
    std::optional<PlayerIDType> owner;
    for (const TerritoryIDType territoryID : Territories) {
        const TerritoryStanding& territory = standing.Territory(territoryID);
        const bool isHeld = !territory.IsNeutral() && territory.FogLevel != StandingFogLevel::Fogged &&
                            territory.OwnerPlayerID != TerritoryStanding::AvailableForDistribution;
        // The first territory sets the owner and the rest must match it: owners 5, 5, 7 end at the
        // third with no owner.
        if (!isHeld || (owner && owner != territory.OwnerPlayerID)) {
            return std::nullopt;
        }
        owner = territory.OwnerPlayerID;
    }
    // A territory with a hidden owner is expected to be marked as fogged, which ends the loop
    // above; this catches a standing where the two disagree.
    Assert::Fatal(owner != TerritoryStanding::FogPlayerID);
    return owner;
}

bool TerritoryDetails::ConnectsTo(TerritoryIDType other) const {
    // A territory has a handful of neighbours: reading them all is quicker than reaching the buckets.
    constexpr std::size_t kMostToRead = 16;
    if (ConnectedTo.size() > kMostToRead) {
        return ConnectedTo.contains(other);
    }
    const auto neighbours = Keys(ConnectedTo);
    return std::ranges::find(neighbours, other) != neighbours.end();
}

bool TerritoryDetails::IsPartOfBonus(const BonusDetails& bonus) const {
    return SharedUtility::Contains(PartOfBonuses, bonus.ID);
}

std::string TerritoryDetails::ToString() const {
    return fmt::format("{} ({})", Name, ID);
}

void MapDetails::Connect(TerritoryIDType first, TerritoryIDType second, TerritoryConnectionWrap wrap) {
    // Both lookups come before any change, so an unknown id throws without leaving a border
    // recorded on one side.
    TerritoryDetails& from = Territories.at(first);
    TerritoryDetails& to = Territories.at(second);
    // `insert` keeps an entry that is already there, so connecting a pair again with another wrap
    // does not change the first wrap.
    from.ConnectedTo.insert({second, {second, wrap}});
    to.ConnectedTo.insert({first, {first, wrap}});
}

void MapDetails::AddToBonus(BonusIDType bonusID, TerritoryIDType territoryID) {
    BonusDetails& bonus = Bonuses.at(bonusID);
    TerritoryDetails& territory = Territories.at(territoryID);
    // Only the territory's side is tested, which suffices while both lists change together. The
    // order of the calls sets the order of PartOfBonuses, on which StrokeColor depends.
    if (!territory.IsPartOfBonus(bonus)) {
        territory.PartOfBonuses.push_back(bonusID);
        bonus.Territories.push_back(territoryID);
    }
}

BonusDetails& MapDetails::CreateBonus() {
    return AddUnderNextID(Bonuses);
}

DistributionMode& MapDetails::CreateDistributionMode(std::variant<NormalDistribution, ScenarioDistribution> kind) {
    DistributionMode& mode = AddUnderNextID(DistributionModes);
    mode.Kind = std::move(kind);
    return mode;
}

DistributionMode MapDetails::BuildDistribution(DistributionIDType distMode,
                                               const std::function<int(BonusIDType)>& bonusValue) const {
    // This id is among the built-in modes, so without the check it would fall through and yield
    // every territory, like the full distribution.
    Assert::Fatal(distMode != DistributionMode::CustomScenario, "Custom Scenario");
    if (!SharedUtility::Contains(DistributionMode::BuiltInDistributionModes, distMode)) {
        Assert::Fatal(DistributionModes.contains(distMode), "Distribution mode not present: {}", distMode);
        return DistributionModes.at(distMode);
    }

    // Take 10 territories split between two separate bonuses of positive value: RandomWarlords
    // keeps the 2 drawn, RandomCities removes 2 and keeps 8, and the full distribution keeps all
    // 10.
    HashSet<TerritoryIDType> territories = distMode == DistributionMode::RandomWarlordsDistribution
                                               ? DrawFromEachBonus(*this, bonusValue)
                                               : SharedUtility::ToHashSet(Keys(Territories));
    if (distMode == DistributionMode::RandomCitiesDistribution) {
        const HashSet<TerritoryIDType> cities = DrawFromEachBonus(*this, bonusValue);
        SharedUtility::RemoveWhere(territories, [&](TerritoryIDType id) { return cities.contains(id); });
    }
    return {.ID = distMode, .Kind = NormalDistribution{std::move(territories)}};
}

// Reads the whole distribution on each call. A scenario that no territory belongs to gives an
// empty list, not an error.
std::vector<TerritoryIDType> MapDetails::GetTerritoriesForScenario(DistributionIDType distMode,
                                                                   std::uint16_t scenarioID) const {
    Assert::Fatal(IsScenarioDistribution(distMode), "Not a scenario distribution: {}", distMode);
    std::vector<TerritoryIDType> territories;
    for (const auto& [territoryID, scenario] : DistributionModes.at(distMode).Scenario()->Territories) {
        if (scenario == scenarioID) {
            territories.push_back(territoryID);
        }
    }
    return territories;
}

// Looks only among the map's own modes, so an id that is not there, as is usual for a built-in
// one, gives false.
bool MapDetails::IsScenarioDistribution(DistributionIDType distMode) const {
    const DistributionMode* mode = SharedUtility::GetValueOrNull(DistributionModes, distMode);
    return mode && mode->Scenario();
}

// CustomScenario is ruled out by name because IsScenarioDistribution does not recognise it by its
// id. A map's own scenarios count only in the one fair family; its normal modes count in any.
bool MapDetails::IsPureSkillDistribution(DistributionIDType distMode) const {
    return distMode != DistributionMode::CustomScenario &&
           (!IsScenarioDistribution(distMode) || FamilyID == kFairScenariosFamily);
}

ColorZk MapDetails::StrokeColor(TerritoryIDType territoryID) const {
    for (const BonusIDType bonusID : Territories.at(territoryID).PartOfBonuses) {
        const Bytes& color = Bonuses.at(bonusID).Color;
        // An alpha of 0 means that the bonus has no colour, so the next one is tried. The size is
        // tested first because four bytes are read.
        if (color.size() >= 4 && color[0] != 0) {
            return ColorZk::FromArgb(color[0], color[1], color[2], color[3]);
        }
    }
    return ColorZk::FromArgb(255, 176, 176, 176);
}

char MapDetails::BinaryIdentifier(MapVisionType type) {
    switch (type) {
        case MapVisionType::Desktop: return 'd';
        case MapVisionType::UCustom: return 'c';
        case MapVisionType::UCustomSplit: return 's';
        case MapVisionType::ThreeD: return 'v';
    }
    Assert::Fail("Unknown vision type {}", static_cast<int>(type));
}

int MapDetails::BinaryVersion(MapVisionType type) {
    switch (type) {
        case MapVisionType::Desktop: return Version::MapVersionForDesktop;
        case MapVisionType::UCustom:
        // Both kinds share a version number, so only the letter from BinaryIdentifier keeps their
        // paths apart.
        case MapVisionType::UCustomSplit: return Version::MapVersionForUCustom;
        case MapVisionType::ThreeD: return Version::MapVersionFor3D;
    }
    throw std::runtime_error(fmt::format("type {}", static_cast<int>(type)));
}

std::string MapDetails::BinaryPath(MapIDType mapID, int revision, MapVisionType type, std::optional<int> version) {
    Assert::Fatal(revision >= 0, "Negative revision");
    // The argument of `value_or` is evaluated even when a version is given, so an unknown type
    // fails in either case.
    return fmt::format("Data/Maps/{}/{}{}_{}.map", mapID, BinaryIdentifier(type), version.value_or(BinaryVersion(type)),
                       revision);
}

std::string MapDetails::ThumbnailDirectory(MapIDType mapID) {
    return fmt::format("{}{}/", ThumbnailPath, mapID);
}

Thumbnail MapDetails::BigThumbnail(MapIDType mapID, int visionRev) {
    return MapThumbnail(mapID, visionRev, "Big", 500, 300);
}

Thumbnail MapDetails::DistributionThumbnailPath(MapIDType mapID, DistributionIDType distributionID, int visionRev) {
    return MapThumbnail(mapID, visionRev, "Dist" + distributionID.ToString(), 500, 300);
}

Thumbnail MapDetails::FogThumbnail(MapIDType mapID, int visionRev) {
    return MapThumbnail(mapID, visionRev, "Fogged", 140, 80);
}

}  // namespace quorvel
