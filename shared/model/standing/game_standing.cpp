/*
 * Carries a standing forward through turns and orders, answers lookups on it, and reads and writes
 * its less regular parts. ApplyTurn passes each order through ApplyOrder to
 * ApplyOrderWithoutValidation, which changes this standing in place. Lookups by player treat a
 * missing entry as a normal case: the state falls back to the seat, resources to zero, and CardsOf
 * adds a hand. Income modifiers have no field of their own; they live as JSON text in MetadataOpt,
 * which is parsed again on use and printed again on change.
 */
#include "shared/model/standing/game_standing.hpp"

#include <utility>

#include <nlohmann/json.hpp>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/foundation/text/phrases.hpp"
#include "shared/foundation/xml/xml_fields.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/game/game_turn.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/orders/card_plays.hpp"
#include "shared/model/settings/game_settings.hpp"

namespace quorvel {
namespace {

constexpr const char* kIncomeModsKey = "IncomeMods";

/// An integer that reads as 0 when it is none.
template <class T>
constexpr XmlForm kIntegerOrZero{
    DefaultXmlForm<T>::Write, [](std::string_view text) { return static_cast<T>(SharedUtility::ParseOrZero(text)); }};

}  // namespace

int ActiveCard::ExpiresAfterTurnForDisplay(const GameSettings& settings) const {
    const auto behavior = settings.Cards.at(Card->CardID())->ActiveCardExpireBehavior();
    // With ExpiresAfterTurn at 5, a card that expires at the beginning of the next turn shows 5
    // and any other shows 6. The addition saturates, so the largest int does not wrap round.
    return SaturatingAdd(ExpiresAfterTurn, behavior == ActiveCardExpireBehaviorOptions::BeginningOfNextTurn ? 0 : 1);
}

template <class IO>
void ActiveCard::Fields(IO& io) {
    io("Card", Card, XmlWith(PlayedCardXml));
    io("ExpiresAfterTurn", ExpiresAfterTurn);
    if (!Card && io.IsReading()) {
        // Bytes or a document from outside that leave the card out are malformed, not a fault of ours.
        throw FormatError("Active card has no card play");
    }
    // Without a card this is reached only when writing, where the gap is a mistake of the program
    // and not of the data.
    Assert::Fatal(Card, "Active card has no card play");
}

// The body of Fields is visible only here, so each kind of IO needs its own instantiation, or
// linking fails.
template void ActiveCard::Fields(BinaryIO&);
template void ActiveCard::Fields(XmlFields&);

const XmlAttributeOrder& GameStanding::XmlOrder() {
    // These are the names used in the XML, not those of the members: "terrs" stands for
    // Territories, and "d_TN" and "d_OA" for the two counters.
    static const XmlAttributeOrder order{.First = {"d_TN", "d_OA", "MetadataOpt"},
                                         .Children = {"PlayerState", "Cards", "ActiveCards", "terrs", "Resources"}};
    return order;
}

template <class Record, class ID>
void GameStanding::KeyedXml(SerializeHelper h, const char* name, Dictionary<ID, Record>& records) {
    h.DictionarySC(name, records, [](SerializeHelper entry, ID id, Record& record) {
        if (entry.IsDeserializing()) {
            // The record takes its id from the key of its entry, so that the two agree.
            record.ID = id;
        }
        ListedXml()(entry, record);
    });
}

template void GameStanding::KeyedXml(SerializeHelper, const char*, Dictionary<PlayerIDType, PlayerCards>&);
template void GameStanding::KeyedXml(SerializeHelper, const char*, Dictionary<TerritoryIDType, TerritoryStanding>&);

void GameStanding::ResourcesXml(SerializeHelper h, const char* name,
                                Dictionary<PlayerIDType, ResourceAmounts>& resources) {
    // When reading, a document without the element leaves `resources` as it was.
    if (h.IsSerializing() ? !resources.empty() : h.Xml().FindChild(name).has_value()) {
        h.DictionarySC(name, resources, [](SerializeHelper player, ResourceAmounts& amounts) {
            // The lenient form serves both the amount and the resource type, so either reads as 0
            // when its text is no integer.
            player.DictionarySS("Resources", amounts, kIntegerOrZero<int>, kIntegerOrZero<ResourceType>);
        });
    }
}

// Only the territories are filled in. The other members keep their defaults, so both counters are
// unset and no player has cards or resources.
GameStanding GameStanding::CreateFoggedStanding(const MapDetails& map) {
    return {.Territories =
                SharedUtility::ToDictionary(Keys(map.Territories), std::identity(), TerritoryStanding::CreateFogged)};
}

void GameStanding::ApplyOrderWithoutValidation(const GameZk& game, const GameOrder& order, int turnNumber) {
    // The results are applied here, not worked out, so they must be known beforehand.
    Assert::Fatal(order.ResultsKnown(), "order.Result is null");
    order.ApplyResults(game, *this, turnNumber);
    if (order.StandingUpdates) {
        for (const TerritoryStanding& update : *order.StandingUpdates) {
            // The update names its territory by id, and that territory must already be in the
            // standing.
            Territories.at(update.ID).Merge(update);
        }
    }
}

void GameStanding::ApplyOrder(const GameZk& game, const GameTurn& turn, const GameOrder& order) {
    ApplyOrderWithoutValidation(game, order, turn.TurnNumber);
}

void GameStanding::ApplyTurn(const GameZk& game, const GameTurn& turn) {
    // A turn without orders would otherwise pass without a trace, so the turn counter is moved by
    // hand.
    if (turn.Orders.empty()) {
        ManuallyIncrementTurnNumber(turn.TurnNumber);
    }
    for (const OrderPtr& order : turn.Orders) {
        Assert::Fatal(order, "order is null");
        ApplyOrder(game, turn, *order);
    }
}

void GameStanding::ManuallyIncrementTurnNumber(int turnNumber) {
    const bool isUnset = debug_TurnNumber == UnsetCounter && debug_OrdersApplied == UnsetCounter;
    // The argument counts only while both counters are unset: turn 3 then gives 4. A counter that
    // already stands at 6 goes to 7, whatever turn is passed.
    debug_TurnNumber = SaturatingAdd(isUnset ? turnNumber : debug_TurnNumber, 1);
    debug_OrdersApplied = 0;
}

GamePlayerState GameStanding::GetPlayerState(PlayerIDType playerID, const GameZk& game) const {
    const GamePlayerState* state = SharedUtility::GetValueOrNull(PlayerState, playerID);
    // The seat is consulted only for an unlisted player, who must then be in the game.
    return state ? *state : game.Players.at(playerID).State;
}

void GameStanding::NeutralizeTerritoriesOf(PlayerIDType playerID) {
    for (TerritoryStanding& territory : Values(Territories)) {
        if (territory.OwnerPlayerID == playerID) {
            territory.SetToNeutral();
        }
    }
}

void GameStanding::DefeatOwnersOfCommanders(const Armies& lost) {
    for (const SpecialUnitPtr& unit : lost.SpecialUnits()) {
        if (unit->Kind() == SpecialUnitKind::Commander) {
            // Goes by the owner of the unit, not by who held the territory on which it was lost.
            NeutralizeTerritoriesOf(unit->OwnerID);
        }
    }
}

PlayerCards& GameStanding::CardsOf(PlayerIDType playerID) {
    // The new hand is given the player's id, because ValidateModSet_Cards demands that a hand's ID
    // equal its key.
    return SharedUtility::GetOrAdd(Cards, playerID, [&] { return PlayerCards{playerID}; });
}

// An id does not tell who holds the card, so the hands are searched one by one. The pointer leads
// into the hand itself and lasts no longer than that entry.
const CardInstance* GameStanding::TryFindCard(CardInstanceIDType id) const {
    for (const PlayerCards& hand : Values(Cards)) {
        if (const CardInstance* card = SharedUtility::GetValueOrNull(hand.WholeCards, id)) {
            return card;
        }
    }
    return nullptr;
}

const CardInstance& GameStanding::FindCard(CardInstanceIDType id) const {
    const CardInstance* card = TryFindCard(id);
    if (!card) {
        throw std::runtime_error(fmt::format("FindCard(): Card not found: {}", id));
    }
    return *card;
}

const TerritoryStanding* GameStanding::TryFindSpecialUnitTerritory(const Guid& specialUnitID) const {
    const TerritoryStanding* found = nullptr;
    for (const TerritoryStanding& territory : Values(Territories)) {
        const Armies& armies = territory.NumArmies;
        // Armies under fog are passed over, so null can also mean that the unit stands where it
        // cannot be seen.
        if (armies.HasSpecialUnits() && !armies.Fogged() && armies.ContainsSpecialUnit(specialUnitID)) {
            // The search goes on after a hit, so that a unit standing on two territories is
            // noticed.
            Assert::Fatal(!found, "Special unit {} stands on more than one territory", specialUnitID);
            found = &territory;
        }
    }
    return found;
}

TerritoryStanding* GameStanding::TryFindSpecialUnitTerritory(const Guid& specialUnitID) {
    // Casting const away is allowed because this overload is called only on a standing that is
    // itself not const.
    return const_cast<TerritoryStanding*>(std::as_const(*this).TryFindSpecialUnitTerritory(specialUnitID));
}

int GameStanding::NumResources(PlayerIDType playerID, ResourceType type) const {
    const ResourceAmounts* amounts = SharedUtility::GetValueOrNull(Resources, playerID);
    return amounts ? SharedUtility::ValueOrZero(*amounts, type) : 0;
}

void GameStanding::AddOrSubtractResources(PlayerIDType playerID, ResourceType type, int add) {
    // Adding -5 to an amount of 3 stores -2. A missing amount counts as 0, and the sum saturates
    // at the limits of int.
    SetResources(playerID, type, SaturatingAdd(NumResources(playerID, type), add));
}

void GameStanding::SetResources(PlayerIDType playerID, ResourceType type, int setTo) {
    // Creates the entries that are missing. An amount of 0 is stored like any other, so Resources
    // is no longer empty and its XML element is written.
    Resources[playerID][type] = setTo;
}

std::vector<IncomeMod> GameStanding::IncomeMods() const {
    if (!MetadataOpt) {
        return {};
    }
    const JsonValue metadata = JsonValueUtility::ParseObjectOrEmpty(MetadataOpt);
    if (!metadata.contains(kIncomeModsKey)) {
        return {};
    }
    return SharedUtility::Select(JsonValueUtility::GetArrayOfObjectsOrThrow(metadata, kIncomeModsKey),
                                 IncomeMod::Deserialize);
}

void GameStanding::AddIncomeMods(std::span<const IncomeMod> mods) {
    JsonValue metadata = JsonValueUtility::ParseObjectOrEmpty(MetadataOpt);
    // emplace keeps an array that is already there and puts in an empty one only when the member
    // is missing, so new modifiers follow the old.
    JsonValue& stored = metadata.emplace(kIncomeModsKey, JsonValue::array()).first.value();
    JsonValueUtility::AsArrayOrThrow(stored, kIncomeModsKey);
    for (const IncomeMod& mod : mods) {
        stored.push_back(mod.Serialize());
    }
    // MetadataOpt is replaced only at the end, so an exception on the way leaves the old text.
    // Other members of the object are written back with it.
    MetadataOpt = JsonValueUtility::Print(metadata);
}

void GameStanding::ClearIncomeMods() {
    // A standing without metadata stays without it, rather than gaining an empty object.
    if (MetadataOpt) {
        JsonValue metadata = JsonValueUtility::ParseObjectOrEmpty(MetadataOpt);
        MetadataOpt = JsonValueUtility::Print(JsonValueUtility::RemoveMember(metadata, kIncomeModsKey));
    }
}

void GameStanding::ValidateModSet_Cards(const GameZk& game, const Dictionary<PlayerIDType, PlayerCards>& cards) {
    for (const auto& [playerID, hand] : cards) {
        if (!game.Players.contains(playerID)) {
            throw std::runtime_error(fmt::format("Player {} is not in this game", playerID));
        }
        // The id is held twice, as the key and inside the hand. A hand with ID 8 listed under
        // player 7 is refused even when both are in the game.
        if (hand.ID != playerID) {
            throw std::runtime_error("Player IDs in PlayerCards do not line up");
        }
        PlayerCards::ValidateModSet_Pieces(game, hand.Pieces);
        PlayerCards::ValidateModSet_WholeCards(game, hand.WholeCards);
    }
}

// Tells only the cards, each hand as its key, a dash and its text; territories and resources are
// left out.
std::string GameStanding::ToString() const {
    const auto describe = [](const auto& entry) { return fmt::format("{}-{}", entry.first, entry.second.ToString()); };
    return "Cards=" + SharedUtility::JoinStrings(SharedUtility::Select(Cards, describe), "    ");
}

}  // namespace quorvel
