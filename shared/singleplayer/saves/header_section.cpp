#include "shared/protocol/games/game_info.hpp"
#include "shared/singleplayer/saves/sections.hpp"

namespace quorvel::SerializeSPEGame {
namespace {

void DoHeaderPlayer(SerializeHelper h, GameInfoPlayer& player) {
    // The AIs' orders are not saved: they decide again after loading.
    bool committed = player.HasCommittedOrders && !player.IsAI;

    h.Attribute("ID", player.PlayerID);
    h.Attribute("Color", player.Color, kColorForm);
    h.Attribute("State", player.State);
    h.Attribute("Committed", h.IsSerializing() ? committed : player.HasCommittedOrders);
    h.Attribute("Team", player.Team);
    h.Attribute("IsAI", player.IsAI);
    DoTextUnlessEmpty(h, "Name", player.Name);
}

}  // namespace

void DoHeader(SerializeHelper h, GameInfo& game) {
    h.Attribute("ID", game.GameID);
    h.Collection("Players", game.Players, DoHeaderPlayer);
    h.Attribute("State", game.State);
    h.Attribute("Map", game.MapID);
    h.AttributeOr("MapDev", game.MapRev, 0);
    h.Attribute("Name", game.Name);
    h.Attribute("NumTurns", game.NumberOfTurns);
    h.Attribute("Fog", game.FogLevel);
}

}  // namespace quorvel::SerializeSPEGame
