#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/time/date_time.hpp"
#include "shared/model/templates/bot.hpp"

namespace quorvel {

class BinaryIO;

/// How far a level has come on its way to being published.
enum class SinglePlayerLevelState : std::int32_t { Development = 0, Public = 1, Retired = 2, OnPath = 3 };

/// The card pieces that one seat gains (positive) or loses (negative) as a level begins.
struct SinglePlayerLevelCardModification {
    Dictionary<CardIDType, int> InitialPieces;

    void Fields(auto& io) { io("InitialPieces", InitialPieces); }
};

/// What makes a template a single-player level: how its game is dressed, and what earns its gold star.
struct SinglePlayerLevelData {
    SinglePlayerLevelState State = SinglePlayerLevelState::Development;

    // Only built-in levels have these three: they are not part of the binary form.

    /// A win in at most this many turns earns the gold star.
    std::optional<int> GoldStar;
    std::optional<std::string> IntroTextOpt;
    /// Handed to every bot of the game.
    std::optional<std::vector<std::string>> AIDirectivesOpt;

    /// The names and palette colours of the AIs in these slots.
    Dictionary<SlotType, std::string> SetNames;
    Dictionary<SlotType, std::uint16_t> SetColors;
    Dictionary<SlotType, SinglePlayerLevelCardModification> CardModifiers;
    std::optional<TemplateIDType> ParentLevelID;
    std::optional<DateTime> DateWentPublic;
    /// Plays every AI seat.
    Bot AIType = Bot::Prod2_0Random;

    void AddAIDirective(std::string directive);
    void Fields(auto& io) {
        io("AIType", AIType);
        io("CardModifiers", CardModifiers);
        io("DateWentPublic", DateWentPublic);
        io("ParentLevelID", ParentLevelID);
        io("SetColors", SetColors);
        io("SetNames", SetNames);
        io("State", State);
    }
};

}  // namespace quorvel
