#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "shared/protocol/players/player_flags.hpp"

namespace quorvel {

class BinaryIO;
struct Player;

enum class LevelUnlockableImage : std::int32_t {
    None,
    OrderPriorityCard,
    GiftCard,
    BlockadeCard,
    SpyCard,
    SanctionsCard,
    AirliftCard,
    AbandonCard,
    DiplomacyCard
};

struct ApplyCreateLimit {
    static constexpr std::uint8_t kToken = 1;

    int NewLimit = 0;

    void Apply(Player& player) const;
    void Fields(auto& io) { io("NewLimit", NewLimit); }
};

struct ApplyFlag {
    static constexpr std::uint8_t kToken = 2;

    PlayerFlags Flag{};

    void Apply(Player& player) const;
    void Fields(auto& io) { io("Flag", Flag); }
};

struct ApplyAdFreePlay {
    static constexpr std::uint8_t kToken = 3;
    /// Lets the adverts that are showing be taken down.
    static std::function<void()>& AdFreePlayGrantedOpt();

    int NumDays = 0;

    void Apply(Player& player) const;
    void Fields(auto& io) { io("NumDays", NumDays); }
};

struct ApplyTournamentLimit {
    static constexpr std::uint8_t kToken = 4;

    int NewLimit = 0;

    void Apply(Player& player) const;
    void Fields(auto& io) { io("NewLimit", NewLimit); }
};

struct ApplyVacationLimit {
    static constexpr std::uint8_t kToken = 6;

    int NewLimit = 0;

    void Apply(Player& player) const;
    void Fields(auto& io) { io("NewLimit", NewLimit); }
};

/// One change to an account.
using ApplyLevelUnlockable =
    std::variant<ApplyCreateLimit, ApplyFlag, ApplyAdFreePlay, ApplyTournamentLimit, ApplyVacationLimit>;

/// Something that reaching a level grants.
struct LevelUnlockable {
    std::vector<ApplyLevelUnlockable> Apply;
    std::string Description;
    LevelUnlockableImage Image{};
    std::optional<std::string> MCSpecificMessageOpt;  ///< A message meant for this client.
    std::string Name;
    std::optional<std::string> WikiLinkOpt;

    /// Makes the local copy of the account show at once what the server has granted.
    void ApplyTo(Player& player) const;

    void Fields(auto& io) {
        io("Apply", Apply);
        io("Description", Description);
        io("Image", Image);
        io("MCSpecificMessageOpt", MCSpecificMessageOpt);
        io("Name", Name);
        io("WikiLinkOpt", WikiLinkOpt);
    }
};

}  // namespace quorvel
