#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "shared/model/cards/card_game.hpp"
#include "shared/model/map/distribution_mode.hpp"
#include "shared/model/map/map_constants.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/model/units/special_unit.hpp"

// The vocabulary in which the tables of built-in templates are written. Only they include this.

namespace quorvel::BuiltInTemplate {

/// One id, or every id from the first to the last.
struct Range {
    constexpr Range(int id) : Range(id, id) {}
    constexpr explicit Range(int first, int last) : First(first), Last(last) {}

    int First;
    int Last;
};

inline constexpr int kNeutral = -1;

/// Territories of a scenario that start alike. A later placement replaces an earlier one.
struct Placement {
    int Slot;
    int Armies;
    std::vector<Range> On;
};

/// The same starting position, with the territories entering the scenario lowest id first.
std::vector<Placement> InOrderOfIDs(const std::vector<Placement>& placements);

struct BossPlacement {
    SpecialUnitKind Kind;
    int On;
};

struct BonusOverride {
    int Worth;
    std::vector<Range> Bonuses;
};

/// How a kind of card is dealt.
struct CardDeal {
    int Pieces;
    int PerTurn = 1;
    double Weight = 1;
    int Initial = 0;
};

/// `own` are the kind's own settings: a blockade's multiplier, a duration, a sanction's duration and percentage.
template <class Kind>
ClonePtr<CardGame> Card(CardDeal deal, auto... own) {
    return Kind(deal.Pieces, deal.PerTurn, deal.Weight, deal.Initial, own...);
}

inline ClonePtr<CardGame> Reinforcement(CardDeal deal, int armies) {
    return Card<CardGameReinforcement>(deal, ReinforcementCardMode::Fixed, 0.0, armies);
}

// Places in the palette of player colours.
inline constexpr std::uint16_t kRed = 5;
inline constexpr std::uint16_t kDarkGray = 6;
inline constexpr std::uint16_t kSaddleBrown = 9;
inline constexpr std::uint16_t kDarkMagenta = 14;
inline constexpr std::uint16_t kTan = 21;

/// One built-in template, told as its differences from the standard rules.
struct Definition {
    TemplateIDType ID;
    std::string_view Name;
    std::string_view Description;
    TemplateCategoryType Category = TemplateCategoryType::SinglePlayerLevel;
    MapIDType Map;
    /// Of a map that the game does not ship, the revision of its drawing.
    std::optional<int> MapRevision;
    DistributionIDType Distribution = DistributionMode::CustomScenario;

    std::optional<int> GoldStar;
    std::optional<std::string_view> Intro;

    GameFogLevel Fog = GameFogLevel::Foggy;
    bool Commanders = false;
    /// Changes any other setting.
    void (*Rules)(GameTemplate& rules) = nullptr;

    int CardPiecesPerTurn = 1;
    std::vector<ClonePtr<CardGame>> Cards;
    /// What the player starts with beyond the pieces that everyone gets.
    Dictionary<CardIDType, int> ExtraPieces;

    /// The player has the first seat and the AIs the others. In a scenario, a seat's number is its slot.
    bool PlayerTakesPart = true;
    int AIs = 0;
    /// The team of each seat, if there are teams.
    std::vector<int> Teams;
    std::vector<std::pair<int, std::string_view>> Names;
    std::vector<std::pair<int, std::uint16_t>> Colors;

    std::vector<Placement> Scenario;
    /// With commanders in play but none placed here, each player gets one on a random territory.
    std::vector<int> CommandersOn;
    std::optional<BossPlacement> Boss;
    std::vector<BonusOverride> Overrides;
    std::vector<std::string_view> Directives;
};

GameTemplate Build(const Definition& definition);

// The tables, in the order in which the registry lists them.
std::vector<Definition> QuickMultiPlayerGames();
Definition SurrenderTutorialLevel();
std::vector<Definition> StandardMultiPlayerGames();
std::vector<Definition> QuickLevels();
std::vector<Definition> CampaignLevels();
std::vector<Definition> CustomSinglePlayerGames();
/// The levels of the path beyond the campaign, which the server keeps and serves.
std::vector<Definition> PathLevels();

/// Three sides hold all of Europe between them, most territories with `baseArmy` armies.
std::vector<Placement> EuropeChallengeScenario(int baseArmy);

}  // namespace quorvel::BuiltInTemplate
