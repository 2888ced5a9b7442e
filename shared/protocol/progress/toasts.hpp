/*
 * Defines the notices a player gets for points, for a new level or for unlocked templates. A Toast
 * holds the common facts and at most one kind of data in a variant, and the Toasts struct bundles
 * the unseen ones with the player's resulting state. A level-up builds on LevelUnlockable, and a
 * point award wraps a whole PointsAwarded.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/time/date_time.hpp"
#include "shared/protocol/progress/level_unlockable.hpp"
#include "shared/protocol/progress/points_awarded.hpp"

namespace quorvel {

class BinaryIO;

struct UnlockedMapInfo {
    double AverageRating = 0;
    std::string CreatorName;
    MapFamilyIDType FamilyID;
    MapIDType MapID;
    std::string Name;
    int VisionRevision = 0;

    void Fields(auto& io) {
        io("AverageRating", AverageRating);
        io("CreatorName", CreatorName);
        io("FamilyID", FamilyID);
        io("MapID", MapID);
        io("Name", Name);
        io("VisionRevision", VisionRevision);
    }
};

struct ToastDataPointAward {
    // The numbering starts again at 1, so a token identifies a kind only within ToastData;
    // PointsAwardedMetadata uses the same numbers for other things.
    static constexpr std::uint8_t kToken = 1;

    PointsAwarded Award;

    std::string ToString() const;
    void Fields(auto& io) { io("Award", Award); }
};

struct ToastDataLevelUp {
    static constexpr std::uint8_t kToken = 2;

    std::vector<UnlockedMapInfo> MapsUnlocked;
    int NewLevel = 0;
    // Passing a Player to ApplyTo on each of these brings that account up to date. ToString leaves
    // them out and gives only the level.
    std::vector<LevelUnlockable> Unlocked;

    std::string ToString() const;
    void Fields(auto& io) {
        io("MapsUnlocked", MapsUnlocked);
        io("NewLevel", NewLevel);
        io("Unlocked", Unlocked);
    }
};

struct ToastDataTemplateUnlocked {
    static constexpr std::uint8_t kToken = 3;

    std::vector<TemplateIDType> TemplateIDs;

    std::string ToString() const;
    void Fields(auto& io) { io("TemplateIDs", TemplateIDs); }
};

using ToastData = std::variant<ToastDataPointAward, ToastDataLevelUp, ToastDataTemplateUnlocked>;

/// A short notice that is shown once.
struct Toast {
    // Empty is allowed, so check it before visiting the variant.
    std::optional<ToastData> Data;
    DateTime Date;
    std::optional<GameIDType> GameID;  ///< The game that caused it.
    std::int64_t ID = 0;
    PlayerIDType PlayerID;

    std::string ToString() const;
    void Fields(auto& io) {
        io("Data", Data);
        io("Date", Date);
        io("GameID", GameID);
        io("ID", ID);
        io("PlayerID", PlayerID);
    }
};

/// The toasts that the player has not seen, and the player's state after all of them.
struct Toasts {
    int CoinsAvailable = 0;
    int Level = 0;
    // This is a resulting value, like the two above it. Set it as it is; adding the awards in
    // UnseenToasts on top would count them twice.
    int PointsThisLevel = 0;
    std::vector<Toast> UnseenToasts;

    void Fields(auto& io) {
        io("CoinsAvailable", CoinsAvailable);
        io("Level", Level);
        io("PointsThisLevel", PointsThisLevel);
        io("UnseenToasts", UnseenToasts);
    }
};

}  // namespace quorvel
