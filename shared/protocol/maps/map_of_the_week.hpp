#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/time/date_time.hpp"
#include "shared/model/map/thumbnail.hpp"

namespace quorvel {

class BinaryIO;

enum class MotwMapType : std::int32_t { PrevWeek = 1, NewMap, Random, Nomination };

/// One week's vote for the map of the week.
struct Motw {
    DateTime CreatedDate;
    DiscussionIDType ForumPostID;
    int WeekNumber = 0;
    std::optional<MapFamilyIDType> WinningMap;

    bool IsFinished() const { return WinningMap.has_value(); }

    void Fields(auto& io) {
        io("CreatedDate", CreatedDate);
        io("ForumPostID", ForumPostID);
        io("WeekNumber", WeekNumber);
        io("WinningMap", WinningMap);
    }
};

/// One candidate.
struct MotwMap {
    MapFamilyIDType Map;
    std::optional<PlayerIDType> NominatedBy;
    MotwMapType Type = MotwMapType::Random;
    int WeekNumber = 0;

    void Fields(auto& io) {
        io("Map", Map);
        io("NominatedBy", NominatedBy);
        io("Type", Type);
        io("WeekNumber", WeekNumber);
    }
};

/// What the screens show of a candidate.
struct MapOfTheWeekMapData {
    double AverageRating = 0;
    std::string CreatorName;
    MapFamilyIDType FamilyID;
    MapIDType MapID;
    std::string MapName;
    int NumberOfTerritories = 0;
    int NumRatings = 0;
    int VisionRevision = 0;

    Thumbnail Thumb() const;

    void Fields(auto& io) {
        io("AverageRating", AverageRating);
        io("CreatorName", CreatorName);
        io("FamilyID", FamilyID);
        io("MapID", MapID);
        io("MapName", MapName);
        io("NumberOfTerritories", NumberOfTerritories);
        io("NumRatings", NumRatings);
        io("VisionRevision", VisionRevision);
    }
};

/// A week in full.
struct MapOfTheWeekData {
    Motw Data;
    Dictionary<MapFamilyIDType, MapOfTheWeekMapData> MapData;
    std::vector<MotwMap> Maps;
    std::optional<MapFamilyIDType> MyVote;
    std::optional<Dictionary<MapFamilyIDType, int>> VotesOpt;

    void Fields(auto& io) {
        io("Data", Data);
        io("MapData", MapData);
        io("Maps", Maps);
        io("MyVote", MyVote);
        io("VotesOpt", VotesOpt);
    }
};

/// A row of the history of weeks.
struct MapOfTheWeekInfo {
    DateTime CreatedDate;
    std::optional<MapOfTheWeekMapData> MapOpt;
    int WeekNumber = 0;

    void Fields(auto& io) {
        io("CreatedDate", CreatedDate);
        io("MapOpt", MapOpt);
        io("WeekNumber", WeekNumber);
    }
};

/// What the community tab shows.
struct MapOfTheWeekCurrentWeek {
    std::optional<MapOfTheWeekData> Data;
    DateTime FinishDate;
    std::optional<double> Percentage;
    int WeekNumber = 0;

    void Fields(auto& io) {
        io("Data", Data);
        io("FinishDate", FinishDate);
        io("Percentage", Percentage);
        io("WeekNumber", WeekNumber);
    }
};

}  // namespace quorvel
