/*
 * Writes the tooltip of an event as plain text. Tooltip makes a short-lived EventDescription, and
 * Write runs its sections in a fixed order, from the assigned player to the mod. The sections
 * append to one shared text through Line. A section without data adds nothing, except visibility,
 * which always writes one line. Players are named through Name, which also covers neutral and
 * unknown ones.
 */
#include <cstdlib>

#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/core/enum_names.hpp"
#include "shared/foundation/text/phrases.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/cards/card_type.hpp"
#include "shared/model/orders/game_order_event.hpp"
#include "shared/viewmodels/live/game_links.hpp"
#include "shared/viewmodels/live/visuals/event_visuals.hpp"

namespace quorvel {
namespace {

// Widens to 64 bits before taking the absolute value, since the lowest int has no positive
// counterpart: -2147483648 gives 2147483648.
std::int64_t Magnitude(int number) {
    return std::abs(std::int64_t{number});
}

// Cities need an irregular plural; the other types appear under their enum names.
std::string StructureName(StructureType type) {
    return type == StructureType::City ? "cities" : EnumName(type);
}

// Keeps references to the links and the event, so it must not outlive either.
class EventDescription {
public:
    EventDescription(const GameLinks& links, const GameOrderEvent& event) : _links(links), _event(event) {}

    // Moves the text out at the end, so one instance serves one call.
    std::string Write() {
        if (IsAssigned()) {
            Line("Assigned to {}", Name(_event.PlayerID));
        }
        WriteIncome();
        WriteVisibility();
        WriteResources();
        WriteTerritories();
        WriteCards();
        WriteMod();
        return std::move(_text);
    }

private:
    // The break goes before the line and not after it, so the finished text starts with one and
    // does not end with one.
    template <class... Args>
    void Line(fmt::format_string<Args...> format, Args&&... args) {
        _text += '\n' + fmt::format(format, std::forward<Args>(args)...);
    }

    // The neutral player's ID in the event stands for nobody being assigned.
    bool IsAssigned() const { return _event.PlayerID != TerritoryStanding::NeutralPlayerID; }
    bool IsInGame(PlayerIDType playerID) const { return _links.GameDetails().Players.contains(playerID); }

    // Neutral is handled before the lookup, and PlayerName is asked only about players in the
    // game's details.
    std::string Name(PlayerIDType playerID) const {
        if (playerID == TerritoryStanding::NeutralPlayerID) {
            return "neutral";
        }
        return IsInGame(playerID) ? _links.PlayerName(playerID) : "an unknown player";
    }

    void WriteIncome() {
        for (const IncomeMod& mod : _event.IncomeMods()) {
            // Income for somebody outside the game is left out entirely, while resources and cards
            // are listed under "an unknown player".
            if (IsInGame(mod.PlayerID)) {
                // The bonus is optional twice over: the mod may name none, and the map may not
                // have the one it names. In both cases the line ends after the player.
                const auto* bonus =
                    mod.BonusID ? SharedUtility::GetValueOrNull(_links.Map->Bonuses, *mod.BonusID) : nullptr;
                Line("Adds {} to the income of {}{}", mod.Mod, Name(mod.PlayerID),
                     bonus ? " in bonus " + bonus->Name : "");
            }
        }
    }

    // A missing list and an empty one mean opposite things: without a list everybody sees the
    // event, with an empty one at most the assigned player does.
    void WriteVisibility() {
        if (!_event.VisibleToOpt) {
            return Line("Visible to all players");
        }
        if (_event.VisibleToOpt->empty()) {
            return IsAssigned() ? Line("Visible to assigned player only") : Line("Not visible to any players");
        }
        std::vector<std::string> names;
        for (const PlayerIDType viewer : *_event.VisibleToOpt) {
            // Viewers who are not in the game are dropped from the list.
            if (IsInGame(viewer)) {
                names.push_back(Name(viewer));
            }
        }
        Line("Visible to the following players only: {}", SharedUtility::JoinStrings(names, ", "));
    }

    void WriteResources() {
        const GameOrderEvent::PlayerResources none;
        // A missing map is replaced by an empty one, so the loop does nothing.
        for (const auto& [playerID, resources] : _event.SetResourceOpt.value_or(none)) {
            for (const auto& [type, value] : resources) {
                Line("Set {}'s {} to {}", Name(playerID), ToLower(EnumName(type)), value);
            }
        }
        // value_or returns a copy that the loop keeps alive, so it does not matter that the
        // optional from AddResourceOpt is gone by then.
        for (const auto& [playerID, resources] : _event.AddResourceOpt().value_or(none)) {
            for (const auto& [type, amount] : resources) {
                Line("{} {} to {}'s {}", amount < 0 ? "Subtract" : "Add", Magnitude(amount), Name(playerID),
                     ToLower(EnumName(type)));
            }
        }
    }

    void WriteTerritories() {
        for (const TerritoryModification& modification : _event.TerritoryModifications) {
            // A modification for which Changes finds nothing to say gets no line.
            if (const auto changes = Changes(modification); !changes.empty()) {
                Line("Modifies the territory {} in the following ways: {}",
                     _links.Map->Territories.at(modification.TerritoryID).Name,
                     SharedUtility::AppendInEnglish(changes));
            }
        }
    }

    // Builds one phrase for each part that is set, in a fixed order. The tests ask whether a value
    // is present, not whether it is zero, so setting the armies to 0 is still reported.
    std::vector<std::string> Changes(const TerritoryModification& modification) const {
        std::vector<std::string> changes;
        if (const auto owner = modification.SetOwnerOpt) {
            changes.push_back("sets the owner to " + Name(*owner));
        }
        if (const auto armies = modification.SetArmiesTo) {
            changes.push_back(fmt::format("sets the number of armies to {}", *armies));
        }
        if (const auto armies = modification.AddArmies) {
            // The verb carries the sign: -3 reads "subtracts 3 armies".
            changes.push_back(fmt::format("{} {} armies", *armies < 0 ? "subtracts" : "adds", Magnitude(*armies)));
        }
        if (!modification.AddSpecialUnits.empty()) {
            changes.push_back("adds special units " + UnitsText(modification.AddSpecialUnits));
        }
        for (const auto& [type, count] : modification.SetStructuresOpt.value_or(StructureCounts())) {
            changes.push_back(fmt::format("sets the number of {} to {}", StructureName(type), count));
        }
        for (const auto& [type, count] : modification.AddStructuresOpt.value_or(StructureCounts())) {
            // Here the number keeps its sign, so taking two cities away reads "modifies the number
            // of cities by -2".
            changes.push_back(fmt::format("modifies the number of {} by {}", StructureName(type), count));
        }
        return changes;
    }

    std::string UnitsText(const SpecialUnitList& units) const {
        // Units name their players through Name as well, so neutral and unknown players read the
        // same as in the other lines.
        const PlayerNameFn name = [this](PlayerIDType playerID) { return Name(playerID); };
        return SharedUtility::AppendInEnglish(SharedUtility::Select(
            units, [&](const SpecialUnitPtr& unit) { return unit->ReadableString(false, name, false); }));
    }

    void WriteCards() {
        for (const auto& [playerID, pieces] : _event.AddCardPiecesOpt().value_or(GameOrderEvent::PlayerPieces())) {
            for (const auto& [cardID, count] : pieces) {
                // The sign picks both the verb and the preposition: -2 gives "Remove 2 ... pieces
                // from", and 2 gives "Give 2 ... pieces to".
                Line("{} {} {} pieces {} {}", count < 0 ? "Remove" : "Give", Magnitude(count),
                     CardType::GetByID(cardID).Name, count < 0 ? "from" : "to", Name(playerID));
            }
        }
        // Messages belong to the result, so there are none to read until the results are known.
        if (_event.ResultsKnown()) {
            const auto messages = _event.ResultObj->As<GameOrderEventResult>().GetResultMessagesOpt();
            for (const std::string& message : messages.value_or(std::vector<std::string>())) {
                // The message is passed as an argument and not as the format, so braces in it are
                // printed as they stand.
                Line("{}", message);
            }
        }
    }

    void WriteMod() {
        // Nothing is written when the event has no mod ID or the links do not hold that mod.
        if (const Mod* mod = _event.ModID ? SharedUtility::GetValueOrNull(_links.Mods, *_event.ModID) : nullptr) {
            Line("Created by mod: {}", mod->Name);
        }
    }

    const GameLinks& _links;
    const GameOrderEvent& _event;
    std::string _text;
};

}  // namespace

std::string EventVisual::Tooltip(const GameLinks& links, const GameOrderEvent& event) {
    return EventDescription(links, event).Write();
}

}  // namespace quorvel
