/*
 * Keeps most of an event's optional changes as JSON under fixed keys in one metadata string, and
 * carries them out on a standing. Resolve comes first: it rehearses the card changes against the
 * standing from before the event, and records the completed cards and the removal messages in the
 * result's own metadata. ApplySpecific then reads event and result together to change the real
 * standing. Both run the piece arithmetic through AddOrRemoveCardPieces, so that the pieces taken
 * away match the cards that were created.
 */
#include "shared/model/orders/game_order_event.hpp"

#include <nlohmann/json.hpp>

#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/equality.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/cards/card_type.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/mods/script_error.hpp"
#include "shared/model/orders/card_stock.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/standing/game_standing.hpp"

namespace quorvel {
namespace {

namespace Json = JsonValueUtility;

constexpr std::size_t kMaxTerritoryModifications = 4000;
/// Every completed card is an object of its own, so a mod's slip of a few digits would exhaust the memory.
constexpr int kMaxCardsCompletedAtOnce = 100'000;

// The keys of an event's metadata, and of its result's.
constexpr std::string_view kIncomeMods = "IncomeMods";
// Only the presence of this key counts. Its value is never read here.
constexpr std::string_view kResetIncomeMods = "ResetIncomeMods";
constexpr std::string_view kAddResources = "AddResourceOpt";
constexpr std::string_view kAddCardPieces = "AddCardPiecesOpt";
constexpr std::string_view kRemoveWholeCards = "RemoveWholeCardsOpt";
constexpr std::string_view kJumpToActionSpot = "JumpToActionSpot";
constexpr std::string_view kCardsCreated = "CardInstancesCreatedOpt";
constexpr std::string_view kResultMessages = "ResultMessagesOpt";

// The mod whose code is running, if there is one. ModScope sets it, and the constructor of
// GameOrderEvent copies it into ModID.
struct ExecutingMod {
    std::optional<ModIDType> ID;
};

using Metadata = std::optional<std::string>;

bool HasKey(const Metadata& metadata, std::string_view key) {
    return metadata && Json::FindMember(Json::ParseObjectOrEmpty(metadata), key);
}

// The parsed object is a local that dies on return, so `read` must return a value that owns its
// data, not a reference into the JSON. The string is parsed again on each call, so callers that
// need the value repeatedly should keep it.
template <class Read>
auto ReadKey(const Metadata& metadata, std::string_view key, Read read)
    -> std::optional<std::invoke_result_t<Read, const JsonValue&>> {
    const JsonValue object = Json::ParseObjectOrEmpty(metadata);
    const JsonValue* member = Json::FindMember(object, key);
    return member ? std::optional(read(*member)) : std::nullopt;
}

// Parses, changes one member and prints the whole object again, so the other keys survive. An
// earlier value under the same key is replaced, not merged.
void WriteKey(Metadata& metadata, std::string_view key, JsonValue value) {
    JsonValue object = Json::ParseObjectOrEmpty(metadata);
    metadata = Json::Print(Json::SetObject(object, key, std::move(value)));
}

// Dictionaries are objects whose keys are numbers in decimal.

template <class T>
JsonValue ToJson(const T& value) {
    if constexpr (std::same_as<T, int>) {
        return value;
    } else if constexpr (std::same_as<T, CardInstanceIDType>) {
        return value.ToString();
    } else {
        // Nested tables recurse: 20 pieces of card 5 for player 3 become {"3":{"5":20}}.
        JsonValue object = JsonValue::object();
        for (const auto& [key, entry] : value) {
            object[fmt::to_string(static_cast<int>(key))] = ToJson(entry);
        }
        return object;
    }
}

template <class T>
T FromJson(const JsonValue& json) {
    if constexpr (std::same_as<T, int>) {
        return Json::AsIntOrThrow(json);
    } else if constexpr (std::same_as<T, CardInstanceIDType>) {
        return CardInstanceIDType(Guid::Parse(Json::ValueText(json)));
    } else {
        T dictionary;
        for (const auto& member : Json::AsObjectOrThrow(json).items()) {
            // JSON member names are always strings, so the number is parsed back out of the name
            // before it becomes a typed key.
            SharedUtility::Add(dictionary, typename T::key_type(SharedUtility::ParseInt(member.key())),
                               FromJson<typename T::mapped_type>(member.value()));
        }
        return dictionary;
    }
}

void RequirePlayer(const GameZk& game, PlayerIDType playerID) {
    if (!game.Players.contains(playerID)) {
        throw ScriptError(fmt::format("{} is not a player in the game", playerID));
    }
}

/// Changes the pieces that the player's team holds, and takes away those that now make whole cards. Returns the number
/// of such cards.
int AddOrRemoveCardPieces(const GameZk& game, GameStanding& standing, PlayerIDType playerID, CardIDType cardID,
                          int numPieces) {
    const auto& cards = game.LinkedSettings().Cards;
    // A card type that the settings lack is ignored here, so the lookups by cardID further down
    // find their entry.
    if (numPieces == 0 || !cards.contains(cardID)) {
        return 0;
    }
    if (numPieces < 0) {
        // Plain negation would overflow for the lowest int. Saturating turns -2147483648 into
        // 2147483647.
        CardStock::RemovePieces(game, standing, cardID, playerID, SaturatingSubtract(0, numPieces));
        return 0;
    }
    CardStock::AddPieces(standing, cardID, playerID, numPieces);
    const int piecesPerCard = cards.at(cardID)->NumPieces;
    // Guards the division below. The added pieces stay in the hand and complete nothing.
    if (piecesPerCard < 1) {
        return 0;
    }
    // Pieces held before count too. At 4 pieces per card, a count of 10 after the addition
    // completes 2 cards, so 8 pieces go and 2 remain.
    const int completed =
        SharedUtility::ValueOrZero(game.CountCards(playerID, standing).Pieces, cardID) / piecesPerCard;
    CardStock::RemovePieces(game, standing, cardID, playerID, completed * piecesPerCard);
    return completed;
}

/// Rehearses the changes on a copy of the hands, so that pieces given to one player count for the next teammate too.
JsonValue CompleteCards(const GameOrderEvent::PlayerPieces& pieces, const GameZk& game, const GameStanding& standing) {
    // Only the hands are filled in, so nothing that runs on the rehearsal may depend on
    // territories or resources.
    GameStanding rehearsal{.Cards = standing.Cards};
    JsonValue created = JsonValue::array();
    for (const auto& [playerID, counts] : pieces) {
        for (const auto& [cardID, count] : counts) {
            const int completed = AddOrRemoveCardPieces(game, rehearsal, playerID, cardID, count);
            // Checked before the loop creates any object for this entry. The limit holds for one
            // player and one card type at a time, not for the whole event.
            if (completed > kMaxCardsCompletedAtOnce) {
                game.ThrowModError(fmt::format("An event cannot complete {} cards at once", completed));
            }
            for (int i = 0; i < completed; ++i) {
                // Takes the real standing, not the rehearsal, because a Reinforcement card's worth
                // may depend on the territories held.
                JsonValue card = CardStock::CreateCardInstance(cardID, game, &standing).SerializeJson();
                // The array is flat, so each card carries its owner. GetCardInstancesCreatedOpt
                // groups by this member again.
                created.push_back(Json::SetNumber(card, "PlayerID", playerID.GetValue()));
            }
        }
    }
    return created;
}

std::string RemovalMessage(PlayerIDType playerID, CardInstanceIDType cardInstanceID, const GameZk& game,
                           const GameStanding& standing) {
    const std::string name = game.Players.at(playerID).DisplayName(&standing);
    // Looks in this player's own hand only, not the team's, just as ApplyMetadata erases from this
    // hand alone.
    const PlayerCards* hand = SharedUtility::GetValueOrNull(standing.Cards, playerID);
    const CardInstance* card = hand ? SharedUtility::GetValueOrNull(hand->WholeCards, cardInstanceID) : nullptr;
    return card ? fmt::format("Removed {} from {}", CardType::GetByID(card->CardID).Name, name)
                : fmt::format("Tried to remove a card from {}, but it did not exist", name);
}

/// Calls `action(playerID, key, value)` for every entry of every player's table.
template <class Key, class Value>
void ForEachEntry(const std::optional<Dictionary<PlayerIDType, Dictionary<Key, Value>>>& tables, auto action) {
    if (!tables) {
        return;
    }
    for (const auto& [playerID, table] : *tables) {
        for (const auto& [key, value] : table) {
            action(playerID, key, value);
        }
    }
}

void ApplyMetadata(const GameOrderEvent& event, const GameZk& game, GameStanding& standing) {
    ForEachEntry(event.AddCardPiecesOpt(), [&](PlayerIDType playerID, CardIDType cardID, int count) {
        // The number of completed cards is dropped on purpose: ApplySpecific has already added
        // those cards from the result. This call only settles the pieces.
        AddOrRemoveCardPieces(game, standing, playerID, cardID, count);
    });
    ForEachEntry(event.AddResourceOpt(), std::bind_front(&GameStanding::AddOrSubtractResources, &standing));
    for (const auto& [playerID, cardInstanceID] :
         event.RemoveWholeCardsOpt().value_or(GameOrderEvent::PlayerWholeCards())) {
        // Erasing an ID that the hand lacks changes nothing. The result's message then says that
        // the card did not exist.
        standing.CardsOf(playerID).WholeCards.erase(cardInstanceID);
    }
    if (HasKey(event.MetadataOpt, kIncomeMods)) {
        standing.AddIncomeMods(event.IncomeMods());
    }
    // Comes after the addition, so when an event has both keys, the clearing has the last word.
    if (event.ResetsIncomeMods()) {
        standing.ClearIncomeMods();
    }
}

}  // namespace

// Remembers the mod that was set before, so scopes can nest. They must end in the reverse order of
// their creation, as local variables do, or the wrong mod is restored.
GameOrderEvent::ModScope::ModScope(std::optional<ModIDType> modID)
    : _outer(std::exchange(RunState<ExecutingMod>().ID, modID)) {}

GameOrderEvent::ModScope::~ModScope() {
    RunState<ExecutingMod>().ID = _outer;
}

// ModID comes from the ModScope active at this moment, not from a parameter. An event built
// outside such a scope has no mod, and ApplySpecific then applies no cap on armies.
GameOrderEvent::GameOrderEvent(PlayerIDType playerID, std::string message,
                               std::optional<HashSet<PlayerIDType>> visibleToOpt,
                               std::vector<TerritoryModification> territoryModifications,
                               std::optional<PlayerResources> setResourceOpt, const std::vector<IncomeMod>& incomeMods)
    : ListedOrder(kKind, playerID),
      Message(std::move(message)),
      VisibleToOpt(std::move(visibleToOpt)),
      TerritoryModifications(std::move(territoryModifications)),
      SetResourceOpt(std::move(setResourceOpt)),
      ModID(RunState<ExecutingMod>().ID) {
    // Reads the member because the parameter has already been moved from. The length is in UTF-16
    // units, so a character outside the basic plane counts as 2; exactly 512 units still pass.
    if (Utf16Length(Message) > kMaxMessageLength) {
        throw ServerException(ErrorTypes::StringTooLong);
    }
    if (TerritoryModifications.size() > kMaxTerritoryModifications) {
        throw ServerException(ErrorTypes::MapsMayOnlyContain4000Territories);
    }
    if (VisibleToOpt && std::ssize(*VisibleToOpt) > GameColor::TotalNumberOfColors) {
        throw ServerException(ErrorTypes::TooManyPlayers);
    }
    // Skipping an empty list leaves MetadataOpt null, so ApplySpecific has no metadata to parse.
    if (!incomeMods.empty()) {
        SetIncomeMods(incomeMods);
    }
}

std::shared_ptr<GameOrderEvent> GameOrderEvent::CreateResetModifiedIncome(HashSet<PlayerIDType> affectedPlayerIDs) {
    // The affected players become VisibleToOpt and so decide who sees the event. The clearing
    // itself is called on the standing without naming any player.
    auto event = std::make_shared<GameOrderEvent>(TerritoryStanding::NeutralPlayerID, "Reset Income Modifications",
                                                  std::move(affectedPlayerIDs));
    WriteKey(event->MetadataOpt, kResetIncomeMods, true);
    return event;
}

std::vector<IncomeMod> GameOrderEvent::IncomeMods() const {
    const auto read = [](const JsonValue& mods) {
        return SharedUtility::Select(Json::AsArrayOfObjectsOrThrow(mods), &IncomeMod::Deserialize);
    };
    // A missing key and an empty list look the same to the caller. ApplyMetadata uses HasKey where
    // the difference matters.
    return ReadKey(MetadataOpt, kIncomeMods, read).value_or(std::vector<IncomeMod>());
}

void GameOrderEvent::SetIncomeMods(const std::vector<IncomeMod>& incomeMods) {
    WriteKey(MetadataOpt, kIncomeMods, SharedUtility::Select(incomeMods, &IncomeMod::Serialize));
}

bool GameOrderEvent::ResetsIncomeMods() const {
    return HasKey(MetadataOpt, kResetIncomeMods);
}

std::optional<GameOrderEvent::PlayerResources> GameOrderEvent::AddResourceOpt() const {
    return ReadKey(MetadataOpt, kAddResources, FromJson<PlayerResources>);
}

// Replaces the whole table, so a caller that wants to add an entry must read the old table, extend
// it and set it again.
void GameOrderEvent::SetAddResourceOpt(const PlayerResources& resources) {
    WriteKey(MetadataOpt, kAddResources, ToJson(resources));
}

std::optional<GameOrderEvent::PlayerPieces> GameOrderEvent::AddCardPiecesOpt() const {
    return ReadKey(MetadataOpt, kAddCardPieces, FromJson<PlayerPieces>);
}

void GameOrderEvent::SetAddCardPiecesOpt(const PlayerPieces& pieces) {
    WriteKey(MetadataOpt, kAddCardPieces, ToJson(pieces));
}

std::optional<GameOrderEvent::PlayerWholeCards> GameOrderEvent::RemoveWholeCardsOpt() const {
    return ReadKey(MetadataOpt, kRemoveWholeCards, FromJson<PlayerWholeCards>);
}

void GameOrderEvent::SetRemoveWholeCardsOpt(const PlayerWholeCards& cards) {
    WriteKey(MetadataOpt, kRemoveWholeCards, ToJson(cards));
}

std::optional<RectangleVM> GameOrderEvent::JumpToActionSpotOpt() const {
    return ReadKey(MetadataOpt, kJumpToActionSpot, [](const JsonValue& spot) {
        return RectangleVM{Json::GetFloatOrThrow(spot, "l"), Json::GetFloatOrThrow(spot, "t"),
                           Json::GetFloatOrThrow(spot, "r"), Json::GetFloatOrThrow(spot, "b")};
    });
}

void GameOrderEvent::SetJumpToActionSpotOpt(const std::optional<RectangleVM>& spot) {
    // Null removes the key and keeps the others. The metadata is afterwards a printed object,
    // never null, even if it has no members left.
    if (!spot) {
        JsonValue object = Json::ParseObjectOrEmpty(MetadataOpt);
        MetadataOpt = Json::Print(Json::RemoveMember(object, kJumpToActionSpot));
        return;
    }
    JsonValue sides;
    Json::SetNumber(sides, "l", spot->Left);
    Json::SetNumber(sides, "t", spot->Top);
    Json::SetNumber(sides, "r", spot->Right);
    Json::SetNumber(sides, "b", spot->Bottom);
    WriteKey(MetadataOpt, kJumpToActionSpot, std::move(sides));
}

bool GameOrderEvent::TouchesCards() const {
    return HasKey(MetadataOpt, kRemoveWholeCards) || HasKey(MetadataOpt, kAddCardPieces);
}

void GameOrderEvent::ValidateModSet_Resources(const GameZk& game, const PlayerResources& resources) {
    // Checks the players only. Resource types and amounts pass through unexamined.
    for (const PlayerIDType playerID : Keys(resources)) {
        RequirePlayer(game, playerID);
    }
}

void GameOrderEvent::ValidateModSet_AddCardPiecesOpt(const GameZk& game, const PlayerPieces& pieces) {
    for (const auto& [playerID, counts] : pieces) {
        RequirePlayer(game, playerID);
        for (const CardIDType cardID : Keys(counts)) {
            // Stricter than applying the event, where an unknown card type is silently skipped:
            // here the mod gets an error.
            if (!game.LinkedSettings().Cards.contains(cardID)) {
                throw ScriptError(fmt::format("{} is not a valid card type", cardID));
            }
        }
    }
}

void GameOrderEvent::ApplySpecific(const GameZk& game, GameStanding& standing, int) const {
    // A mod's event keeps the cap that a mod's write of the armies has.
    const std::optional<int> mostArmies =
        ModID ? std::optional<int>(TerritoryStanding::MostArmiesFromMod) : std::nullopt;
    for (const TerritoryModification& modification : TerritoryModifications) {
        // `at` throws for a territory that the standing lacks, and modifications before it in the
        // list have then already been applied.
        modification.Apply(standing.Territories.at(modification.TerritoryID), mostArmies);
    }
    // Setting comes before the additions in ApplyMetadata. An event that sets a resource to 10 and
    // also adds 5 therefore ends at 15, not 10.
    ForEachEntry(SetResourceOpt, std::bind_front(&GameStanding::SetResources, &standing));
    // ResultObj can be used without a null check because ApplyResults calls RequireResult first.
    // The pieces that paid for these cards are still in the hands until ApplyMetadata runs.
    if (const auto created = ResultObj->As<GameOrderEventResult>().GetCardInstancesCreatedOpt()) {
        for (const auto& [playerID, cards] : *created) {
            for (const CardInstance& card : cards) {
                standing.CardsOf(playerID).AddWholeCard(card);
            }
        }
    }
    if (MetadataOpt) {
        ApplyMetadata(*this, game, standing);
    }
}

// Must see the standing before the event is applied, or pieces would be counted twice and removed
// cards reported as missing. The standing itself is left unchanged.
std::shared_ptr<GameOrderEventResult> GameOrderEventResult::Resolve(const GameOrderEvent& event, const GameZk& game,
                                                                    const GameStanding& standing) {
    auto result = std::make_shared<GameOrderEventResult>();
    // An empty table writes no messages key, so GetResultMessagesOpt returns nothing rather than
    // an empty list.
    if (const auto removals = event.RemoveWholeCardsOpt(); removals && !removals->empty()) {
        const auto message = [&](const auto& removal) {
            return RemovalMessage(removal.first, removal.second, game, standing);
        };
        WriteKey(result->MetadataOpt, kResultMessages, SharedUtility::Select(*removals, message));
    }
    // Here the key is written even when no card was completed, with an empty array as its value.
    if (const auto pieces = event.AddCardPiecesOpt()) {
        WriteKey(result->MetadataOpt, kCardsCreated, CompleteCards(*pieces, game, standing));
    }
    return result;
}

std::optional<Dictionary<PlayerIDType, std::vector<CardInstance>>> GameOrderEventResult::GetCardInstancesCreatedOpt()
    const {
    return ReadKey(MetadataOpt, kCardsCreated, [](const JsonValue& cards) {
        Dictionary<PlayerIDType, std::vector<CardInstance>> created;
        for (const JsonValue& card : Json::AsArrayOfObjectsOrThrow(cards)) {
            // Cards of one player keep the order in which they were created.
            created[PlayerIDType(Json::GetIntOrThrow(card, "PlayerID"))].push_back(CardInstance::DeserializeJson(card));
        }
        return created;
    });
}

// Flattens the groups, so the caller no longer learns who owns which card. No recorded cards give
// an empty list.
std::vector<CardInstance> GameOrderEventResult::CardInstancesCreated() const {
    std::vector<CardInstance> all;
    if (const auto created = GetCardInstancesCreatedOpt()) {
        for (const std::vector<CardInstance>& cards : Values(*created)) {
            SharedUtility::AddRange(all, cards);
        }
    }
    return all;
}

std::optional<std::vector<std::string>> GameOrderEventResult::GetResultMessagesOpt() const {
    return ReadKey(MetadataOpt, kResultMessages, [](const JsonValue& messages) {
        return SharedUtility::Select(Json::AsArrayOrThrow(messages, kResultMessages), Json::ValueText);
    });
}

std::shared_ptr<GameOrderResult> GameOrderEventResult::Clone() const {
    // Copies the metadata along. The base version would make an empty result, and applying a
    // cloned event would then take the pieces without handing out the cards.
    return std::make_shared<GameOrderEventResult>(*this);
}

}  // namespace quorvel
