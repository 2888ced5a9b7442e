/*
 * Maps the body of a single-player save to XML and back, with one set of routines for both
 * directions. DoBody walks the game in a fixed sequence: players and seats, settings, turns,
 * standings, the turn in progress, then mod data and loose attributes. The helper's direction
 * decides whether a field is written or filled, and routines branch on it only where the two
 * differ, such as creating objects before they are read into. Element and attribute names, and the
 * list separators, are the file format, so changing one affects the reading of existing saves.
 */
#include "shared/authority/local/server_game_sp.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/joins.hpp"
#include "shared/foundation/core/breadcrumb.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/foundation/xml/id_list_form.hpp"
#include "shared/foundation/xml/xml_fields.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/protocol/games/game_info.hpp"
#include "shared/singleplayer/saves/sections.hpp"

namespace quorvel::SerializeSPEGame {
namespace {

constexpr XmlForm kFlagInWords{[](bool flag) { return flag ? "True" : "False"; }, SharedUtility::ParseBool};

// Text that does not parse as a number becomes Prod2_0Random, the same bot that DoBody names as
// the default for AIType.
constexpr XmlForm kBotForm{
    DefaultXmlForm<Bot>::Write, [](std::string_view text) {
        return static_cast<Bot>(SharedUtility::ParseIntOr(text, static_cast<int>(Bot::Prod2_0Random)));
    }};

// One element holds fields of two objects, the client's and the seat's. The seat's Player must
// already be set, because its display name is reached through value().
void DoClientPlayer(SerializeHelper h, ClientGamePlayer& client, GamePlayer& seat, Emails emails) {
    // Without Keep the address is neither written nor read, so on reading client.Email stays as it
    // was.
    if (emails == Emails::Keep) {
        DoTextUnlessEmpty(h, "Email", client.Email);
    }
    h.Attribute("Surrendered", seat.Surrendered);
    h.Attribute("ScenarioID", seat.ScenarioID);
    h.NullableAttribute("Slot", seat.Slot);
    h.AttributeOr("HighestTurnWatched", seat.HighestTurnWatched, 0);
    h.AttributeOr("SeenEndGameWindow", seat.SeenEndGameWindow, false);
    h.NullableAttribute("BegunFirstTurn", seat.BegunFirstTurn);
    h.NullableAttribute("EndedFirstTurn", seat.EndedFirstTurn);
    h.AttributeOr("IsAI", client.IsAI, false);
    DoTextUnlessEmpty(h, "DisplayName", seat.Player.value().DisplayName);
    h.AttributeOr("State", seat.State, GamePlayerState{});
    h.AttributeOr("HasCommittedOrders", seat.HasCommittedOrders, false);
    h.AttributeOr("Team", seat.Team, TeamIDType(0));
    // Older files have seats without a colour, which are written back without one.
    h.NullableAttribute("Color", seat.Color, PaletteColorForm());
    h.AttributeOr("ColorLockedIn", seat.ColorLockedIn, false);
}

void DoClientPlayers(SerializeHelper h, ServerGameSP& game, Emails emails) {
    h.DictionarySC("ClientPlayers", game.ClientPlayers,
                   [&](SerializeHelper entry, PlayerIDType id, ClientGamePlayer& client) {
                       // Reading has to create the seat first, since at() below throws for an
                       // unknown id. Only the two ids are set here, and DoClientPlayer fills in
                       // the rest from the attributes.
                       if (entry.IsDeserializing()) {
                           game.Game.Players[id] = {.Player = GamePlayerPlayer{.PlayerID = id},
                                                    .GamePlayerID = ServerGameSP::GamePlayerID};
                       }
                       DoClientPlayer(entry, client, game.Game.Players.at(id), emails);
                   });
}

void DoPastStanding(SerializeHelper h, const char* name, std::shared_ptr<const GameStanding>& standing) {
    // Past standings are held as shared pointers to const, so they go through DoShared, which
    // gives the routine a GameStanding it can fill. A null standing gets no element.
    h.ElementIf(name, standing != nullptr, [&](SerializeHelper element) {
        DoShared(element, standing, [](SerializeHelper own, GameStanding& past) { DoStanding(own, past, true); });
    });
}

void DoLatestStanding(SerializeHelper h, ClonePtr<GameStanding>& standing) {
    h.ElementIf("LatestTurnStanding", static_cast<bool>(standing), [&](SerializeHelper element) {
        // DoStanding works on a reference, so on reading a standing must exist before the pointer
        // is dereferenced.
        if (element.IsDeserializing()) {
            standing = GameStanding();
        }
        DoStanding(element, *standing, false);
    });
}

/// What the players have sent for the coming turn, an element "ato" each. The AIs' entries are left out, because
/// they decide again after loading.
template <class Sent, class Routine>
void DoSentByHumans(SerializeHelper h, const char* name, const GameZk& game,
                    std::optional<Dictionary<PlayerIDType, Sent>>& sentByPlayer, const Routine& routine) {
    // The element stands for the optional itself. If only AIs have sent something, it is written
    // without children and reads back as an empty dictionary, not as nothing. That matters for
    // orders: CheckSavedGame refuses a game in the Playing state that has no ActiveTurnOrders.
    h.ElementIf(name, sentByPlayer.has_value(), [&](SerializeHelper list) {
        if (list.IsSerializing()) {
            for (auto [playerID, sent] : Entries(*sentByPlayer)) {
                // Every sender must be among the game's players, or at() throws while saving.
                if (!game.Players.at(playerID).IsAI()) {
                    const XmlElement entry = list.Xml().AddChild("ato");
                    entry.SetAttribute("pid", playerID.ToString());
                    routine(SerializeHelper::Writing(entry), sent);
                }
            }
            return;
        }
        sentByPlayer.emplace();
        for (const XmlElement entry : list.Xml().Children()) {
            const auto playerID = DefaultXmlForm<PlayerIDType>::Read(entry.Attribute("pid"));
            // The entry is added empty and then filled in place, so the routine needs no return
            // value.
            routine(SerializeHelper::Reading(entry), SharedUtility::Add(*sentByPlayer, playerID, Sent()));
        }
    });
}

void DoSentOrders(SerializeHelper h, OrderList& orders) {
    if (h.IsSerializing()) {
        for (OrderPtr& order : orders) {
            GameOrder::DoSerialize(SerializeHelper::Writing(h.Xml().AddChild("o")), order);
        }
        return;
    }
    // Orders keep their sequence because each child is appended as it comes. The new pointer
    // starts out empty, and GameOrder::DoSerialize sets it.
    for (const XmlElement element : h.Xml().Children()) {
        GameOrder::DoSerialize(SerializeHelper::Reading(element), orders.emplace_back());
    }
}

void DoSentPicks(SerializeHelper h, TerritoryPicks& picks) {
    // All picks of a player share one attribute, joined by commas, in the order of the list.
    h.Attribute("t", picks, IDListForm<TerritoryIDType>{","});
}

void DoTurnInProgress(SerializeHelper h, ServerGameSP& game) {
    DoSentByHumans(h, "ActiveTurnOrders", game.Game, game.ActiveTurnOrders, DoSentOrders);
    h.NullableCollection("PendingStateTransition", game.PendingStateTransitions, ListedXml());
    h.NullableCollection("PendingOrdersOpt", game.PendingOrdersOpt, GameOrder::DoSerialize);
    DoSentByHumans(h, "ActiveTerritoryPicks", game.Game, game.ActiveTerritoryPicks, DoSentPicks);
    // The two player orders are joined by semicolons, unlike the picks. Both are optional, and
    // CheckSavedGame later requires each id in them to belong to a player of the game.
    h.NullableAttribute("PickOrder", game.PickOrder, IDListForm<PlayerIDType>{";"});
    h.NullableAttribute("CyclicMoveOrder", game.CyclicMoveOrder, IDListForm<PlayerIDType>{";"});
}

void DoModData(SerializeHelper h, const char* name, Dictionary<ModIDType, std::string>& data) {
    // An empty dictionary is not written, so most of the work is skipped for a game without mod
    // data.
    if (HasElement(h, name, !data.empty())) {
        h.DictionarySC(name, data, [](SerializeHelper entry, std::string& text) { entry.Attribute("__v", text); });
    }
}

/// The players' entries stand directly inside their mod's.
void DoPlayerModData(SerializeHelper h, Dictionary<PlayerIDType, std::string>& data) {
    // Used as the entry routine of a dictionary keyed by mod, so the helper is already at that
    // mod's element and its direct children are the players. The key and value names must match
    // between the two branches.
    if (h.IsSerializing()) {
        for (const auto& [playerID, text] : data) {
            const XmlElement entry = h.Xml().AddChild("di");
            entry.SetAttribute("__k", playerID.ToString());
            entry.SetAttribute("__v", text);
        }
        return;
    }
    for (const XmlElement entry : h.Xml().Children()) {
        SharedUtility::Add(data, DefaultXmlForm<PlayerIDType>::Read(entry.Attribute("__k")),
                           std::string(entry.Attribute("__v")));
    }
}

}  // namespace

// The settings are passed apart from the game and are filled through the caller's reference on
// reading. The game's players need not exist beforehand, as the first step creates them.
void DoBody(SerializeHelper h, ServerGameSP& game, GameSettings& settings, Emails emails) {
    Breadcrumb::Set("SerializeGameBody.start");
    DoClientPlayers(h, game, emails);
    h.Element("Settings", [&](SerializeHelper element) { DoSettings(element, settings); });
    h.Collection("AllTurns", game.Turns,
                 [](SerializeHelper item, GameTurnPtr& turn) { DoShared(item, turn, ListedXml()); });

    Breadcrumb::Set("SerializeGameBody.5");
    h.Attribute("Started", game.Game.Started);
    h.Attribute("StartedDist", game.Game.StartedDistribution);
    h.Attribute("LastTT", game.Game.LastTurnTime);
    DoPastStanding(h, "TurnZeroStanding", game.TurnZeroStanding);
    // The latest standing is the one held by a ClonePtr, hence its own routine, which also passes
    // false to DoStanding where the past ones pass true.
    DoLatestStanding(h, game.LatestTurnStanding);
    DoPastStanding(h, "DistributionStanding", game.DistributionStanding);
    DoPastStanding(h, "PreviousTurnStanding", game.PreviousTurnStanding);
    DoTurnInProgress(h, game);

    h.NullableAttribute("IntroTextOpt", game.IntroTextOpt);
    h.AttributeOr("SuppressBannerAds", game.SuppressBannerAds, false, kFlagInWords);
    h.NullableCollectionS("AIDirectives", game.AIDirectivesOpt);
    h.NullableAttribute("RecordedWin", game.RecordedWin, kLenientFlag);
    h.AttributeOr("IsCustomGame", game.IsCustomGame, false);
    DoModData(h, "PublicModData", game.Game.PublicModDataSerialized);
    DoModData(h, "PrivateModData", game.PrivateModDataSerialized);
    // The outer dictionary is keyed by mod and the inner one by player, so DoPlayerModData runs
    // once for each mod.
    if (HasElement(h, "PlayerModData", !game.PlayerModData.empty())) {
        h.DictionarySC("PlayerModData", game.PlayerModData, DoPlayerModData);
    }
    h.NullableAttribute("GameToken", game.GameTokenOpt);
    // The default matches the fallback inside kBotForm, so a missing type and an unreadable one
    // lead to the same bot. Change both together.
    h.AttributeOr("AIType", game.AIType, Bot::Prod2_0Random, kBotForm);

    // The first format kept these in the header alone.
    h.AttributeOr("ID", game.Game.ID, GameIDType());
    h.AttributeOr("State", game.Game.State, GameState{});
    h.AttributeOr("NumberOfTurns", game.Game.NumberOfTurns, 0);
    Breadcrumb::Set("SerializeGameBody.end");
}

}  // namespace quorvel::SerializeSPEGame
