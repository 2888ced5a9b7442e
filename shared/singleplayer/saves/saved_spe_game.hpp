#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "shared/protocol/games/game_info.hpp"

namespace quorvel {

class ServerGameSP;

/// A saved game is two XML documents: a header, which is enough to list it, and a body, which holds all of it.
namespace SerializeSPEGame {

/// `publishing`: the game is the attempt that publishes its level once won.
std::string SerializeHeader(const GameInfo& game, std::optional<bool> recordedWin, bool publishing = false);
std::string SerializeBody(const ServerGameSP& game);
/// Without the players' e-mail addresses: the server hands such bodies to other people.
std::string SerializeBodyForUpload(const ServerGameSP& game);

}  // namespace SerializeSPEGame

/// A saved game whose header has been read. Damage is always an exception: `XmlParseError` when a text is no XML.
struct SavedSPEGame {
    /// The level whose save this is.
    std::optional<TemplateIDType> TemplateID;
    GameInfo Header;
    std::optional<DateTime> DateSaved;
    /// Whether the server has had the win; absent when the game is no level.
    std::optional<bool> RecordedWin;
    /// Whether territories are dealt rather than picked.
    std::optional<bool> AutoDist;
    /// Set on the attempt that publishes its level once won; saves from before publishing could be resumed lack it.
    std::optional<bool> Publishing;
    /// Asked anew each time that the game is loaded.
    std::function<std::string()> GetBody;

    static SavedSPEGame CreateFromSerializedStrings(std::string_view rawHeader, std::function<std::string()> getBody,
                                                    std::optional<TemplateIDType> templateID);

    ServerGameSP LoadGame(std::shared_ptr<const MapDetails> map) const;

    /// Only the bodies of the first format need their header.
    static ServerGameSP LoadGameFromBody(std::string_view body, std::shared_ptr<const MapDetails> map,
                                         const GameInfo* headerOpt = nullptr);
    static MapIDType MapFromBody(std::string_view body);

    /// Whether this is a level that the player has won without the server having heard of it.
    bool PendingRecord(PlayerIDType playerID) const;

    std::string ToString() const;
};

}  // namespace quorvel
