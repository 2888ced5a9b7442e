/*
 * Describes an award of points together with the reasons for it. Each reason is one alternative of
 * a variant and holds just the details of its own kind, so an award can mix kinds in a single
 * list. Find picks a reason out of that list by type, and ToString writes the award as text. Every
 * struct lists its members for a visitor in Fields.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/time/date_time.hpp"
#include "shared/protocol/achievements/achievement_enum.hpp"

namespace quorvel {

class BinaryIO;

struct PointsAwardedMetadataGame {
    // Each alternative of PointsAwardedMetadata has a number of its own, from 1 to 7. A new kind
    // needs one that is not taken, or two kinds could not be told apart by it.
    static constexpr std::uint8_t kToken = 1;

    GameIDType GameID;
    float Multiplier = 0;
    int NumWinners = 0;

    void Fields(auto& io) {
        io("GameID", GameID);
        io("Multiplier", Multiplier);
        io("NumWinners", NumWinners);
    }
};

struct PointsAwardedMetadataTournament {
    static constexpr std::uint8_t kToken = 2;

    int NumWinners = 0;
    int TournamentID = 0;

    void Fields(auto& io) {
        io("NumWinners", NumWinners);
        io("TournamentID", TournamentID);
    }
};

/// The share that one defeated opponent was worth.
struct PointsAwardedMetadataFromPlayer {
    static constexpr std::uint8_t kToken = 3;

    float DiminishedFactor = 0;
    int NumPoints = 0;
    PlayerIDType PlayerID;
    std::string PlayerName;

    void Fields(auto& io) {
        io("DiminishedFactor", DiminishedFactor);
        io("NumPoints", NumPoints);
        io("PlayerID", PlayerID);
        io("PlayerName", PlayerName);
    }
};

struct PointsAwardedMetadataPenalty {
    static constexpr std::uint8_t kToken = 4;

    float Multiplier = 0;

    void Fields(auto& io) { io("Multiplier", Multiplier); }
};

struct PointsAwardedMetadataLadder {
    static constexpr std::uint8_t kToken = 5;

    int Rank = 0;
    LadderSeasonIDType SeasonID;

    void Fields(auto& io) {
        io("Rank", Rank);
        io("SeasonID", SeasonID);
    }
};

struct PointsAwardedMetadataAchievement {
    static constexpr std::uint8_t kToken = 6;

    AchievementEnum Achievement{};

    void Fields(auto& io) { io("Achievement", Achievement); }
};

struct PointsAwardedMetadataSinglePlayerLevel {
    static constexpr std::uint8_t kToken = 7;

    TemplateIDType LevelID;

    void Fields(auto& io) { io("LevelID", LevelID); }
};

/// One of the reasons for an award.
using PointsAwardedMetadata =
    std::variant<PointsAwardedMetadataGame, PointsAwardedMetadataTournament, PointsAwardedMetadataFromPlayer,
                 PointsAwardedMetadataPenalty, PointsAwardedMetadataLadder, PointsAwardedMetadataAchievement,
                 PointsAwardedMetadataSinglePlayerLevel>;

struct PointsAwarded {
    DateTime Date;
    // Empty for an award that is not tied to a game, so test it before use.
    std::optional<GameIDType> GameID;
    std::int64_t ID = 0;
    std::vector<PointsAwardedMetadata> Metadata;
    int NumPoints = 0;
    PlayerIDType PlayerID;

    /// The first reason of the kind, or null.
    template <class Kind>
    const Kind* Find() const {
        // Iterates by reference because the result points into Metadata; a copy would be gone on
        // return. The pointer is good only while this award lives and Metadata is not changed, so
        // do not call Find on a temporary and keep the result.
        for (const PointsAwardedMetadata& reason : Metadata) {
            // Gives null when the reason is of another kind, and the loop then moves on. Kind has
            // to be one of the variant's alternatives, or this does not compile.
            if (const Kind* found = std::get_if<Kind>(&reason)) {
                return found;
            }
        }
        return nullptr;
    }

    std::string ToString() const;
    void Fields(auto& io) {
        io("Date", Date);
        io("GameID", GameID);
        io("ID", ID);
        io("Metadata", Metadata);
        io("NumPoints", NumPoints);
        io("PlayerID", PlayerID);
    }
};

}  // namespace quorvel
