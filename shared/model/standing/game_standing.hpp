#pragma once

#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "shared/foundation/records/fields.hpp"
#include "shared/model/cards/player_cards.hpp"
#include "shared/model/game/game_enums.hpp"
#include "shared/model/income/player_income.hpp"
#include "shared/model/map/territory_table.hpp"
#include "shared/model/standing/territory_standing.hpp"

namespace quorvel {

class GameOrderPlayCard;
class SerializeHelper;
class XmlFields;
struct XmlAttributeOrder;
class GameSettings;
struct GameTurn;

/// A played card that is still in effect.
struct ActiveCard {
    int ExpiresAfterTurn = 0;
    /// The very order that played it.
    std::shared_ptr<const GameOrderPlayCard> Card;

    /// The last turn of its effect, as players count turns.
    int ExpiresAfterTurnForDisplay(const GameSettings& settings) const;

    /// Saves hold the card as the order that played it.
    template <class IO>
    void Fields(IO& io);
};

/// The state of a game at one moment. Copies are independent, and cost two allocations for all the territories.
/// One that must never change again is held as `const`.
struct GameStanding {
    static constexpr int UnsetCounter = std::numeric_limits<int>::min();

    Dictionary<TerritoryIDType, TerritoryStanding> Territories;
    /// A player who is not listed is in the state of their seat.
    Dictionary<PlayerIDType, GamePlayerState> PlayerState;
    HashSet<PlayerIDType> IsHumanTurnedIntoAI;
    Dictionary<PlayerIDType, PlayerCards> Cards;
    std::vector<ActiveCard> ActiveCards;
    Dictionary<PlayerIDType, ResourceAmounts> Resources;
    /// A JSON object, which holds the income modifiers.
    std::optional<std::string> MetadataOpt;
    int debug_TurnNumber = UnsetCounter;
    int debug_OrdersApplied = UnsetCounter;

    /// Every territory of the map under fog.
    static GameStanding CreateFoggedStanding(const MapDetails& map);

    /// `Territories.at(id)`, found without a search in the usual table.
    const TerritoryStanding& Territory(TerritoryIDType id) const { return TerritoryEntry(Territories, id); }
    TerritoryStanding& Territory(TerritoryIDType id) { return TerritoryEntry(Territories, id); }

    /// Applies the order's result, then what the order revealed through the fog.
    void ApplyOrderWithoutValidation(const GameZk& game, const GameOrder& order, int turnNumber);
    void ApplyOrder(const GameZk& game, const GameTurn& turn, const GameOrder& order);
    /// When an order fails, those before it stay applied.
    void ApplyTurn(const GameZk& game, const GameTurn& turn);
    void ManuallyIncrementTurnNumber(int turnNumber);

    GamePlayerState GetPlayerState(PlayerIDType playerID, const GameZk& game) const;

    void NeutralizeTerritoriesOf(PlayerIDType playerID);
    /// Whoever owned a commander among the lost armies loses every territory at once.
    void DefeatOwnersOfCommanders(const Armies& lost);

    /// The player's cards, to be changed; an empty hand is added for a player without one.
    PlayerCards& CardsOf(PlayerIDType playerID);
    const CardInstance* TryFindCard(CardInstanceIDType id) const;
    const CardInstance& FindCard(CardInstanceIDType id) const;

    /// The territory on which the unit can be seen, or null.
    const TerritoryStanding* TryFindSpecialUnitTerritory(const Guid& specialUnitID) const;
    TerritoryStanding* TryFindSpecialUnitTerritory(const Guid& specialUnitID);

    int NumResources(PlayerIDType playerID, ResourceType type) const;
    /// The amount may become negative.
    void AddOrSubtractResources(PlayerIDType playerID, ResourceType type, int add);
    void SetResources(PlayerIDType playerID, ResourceType type, int setTo);

    std::vector<IncomeMod> IncomeMods() const;
    void AddIncomeMods(std::span<const IncomeMod> mods);
    void ClearIncomeMods();

    /// The check of what a mod writes.
    static void ValidateModSet_Cards(const GameZk& game, const Dictionary<PlayerIDType, PlayerCards>& cards);

    std::string ToString() const;

    /// Saves hold the same list, and the two counters that tell a standing's place in its turn; they leave out
    /// who turned into an AI, which a loaded game learns again from its players.
    void Fields(auto& io) {
        io("ActiveCards", ActiveCards);
        io("Cards", Cards, XmlWith(KeyedXml<PlayerCards, PlayerIDType>));
        io("IsHumanTurnedIntoAI", IsHumanTurnedIntoAI, NoXml);
        io("MetadataOpt", MetadataOpt);
        io("PlayerState", PlayerState, XmlOr(Dictionary<PlayerIDType, GamePlayerState>{}));
        io("Resources", Resources, XmlWith(ResourcesXml));
        io("Territories", Territories, Xml("terrs"), XmlWith(KeyedXml<TerritoryStanding, TerritoryIDType>));
        io("debug_OrdersApplied", debug_OrdersApplied, NoBinary, Xml("d_OA"));
        io("debug_TurnNumber", debug_TurnNumber, NoBinary, Xml("d_TN"));
    }
    static const XmlAttributeOrder& XmlOrder();

private:
    /// Records that know their id, whose entries hold the rest of their list.
    template <class Record, class ID>
    static void KeyedXml(SerializeHelper h, const char* name, Dictionary<ID, Record>& records);
    /// An element only where there are resources; each amount reads leniently, as older saves wrote them.
    static void ResourcesXml(SerializeHelper h, const char* name, Dictionary<PlayerIDType, ResourceAmounts>& resources);
};

}  // namespace quorvel
