#include "shared/idle/saves/kelv_opponent_xml.hpp"

#include <fmt/format.h>

#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/text/phrases.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/saves/kelv_player_xml.hpp"

namespace quorvel::KelvOpponentSerialization {

void Go(SerializeHelper h, KelvOpponent& opponent) {
    XmlElement xml = h.Xml();
    if (h.IsSerializing()) {
        std::vector<std::string> ids;
        for (const TerritoryIDType id : opponent.StartingTerritories) {
            ids.push_back(id.ToString());
        }
        xml.SetAttribute("PlayerID", opponent.PlayerID.ToString());
        xml.SetAttribute("StartingTerritories", SharedUtility::JoinStrings(ids, ","));
        // One "PlayerID" serves the opponent and its player.
        opponent.Player->PlayerID = opponent.PlayerID;
    } else {
        opponent.PlayerID = PlayerIDType(SharedUtility::ParseInt(xml.Attribute("PlayerID")));
        opponent.StartingTerritories.clear();
        for (const std::string& piece : SharedUtility::SplitOnChar(xml.Attribute("StartingTerritories"), ',')) {
            opponent.StartingTerritories.insert(TerritoryIDType(SharedUtility::ParseInt(piece)));
        }
        opponent.Player = std::shared_ptr<KelvPlayer>(KelvPlayer::CreateForDeserialization());
    }
    KelvPlayerSerialization::Go(h, *opponent.Player);
}

std::string Serialize(const std::vector<KelvOpponent>& opponents) {
    const XmlDocument document("s");
    for (const KelvOpponent& opponent : opponents) {
        const std::string name = fmt::format("p{}", opponent.PlayerID.GetValue());
        Go(SerializeHelper::Writing(document.Root().AddChild(name.c_str())), const_cast<KelvOpponent&>(opponent));
    }
    return document.ToString();
}

std::vector<KelvOpponent> Deserialize(std::string_view serialized) {
    if (serialized.size() > KelvPlayerSerialization::MaxDocumentSize) {
        throw FormatError(fmt::format("An opponents document of {} bytes is too large", serialized.size()));
    }
    const XmlDocument document = XmlDocument::Parse(serialized);
    std::vector<KelvOpponent> opponents;
    for (const XmlElement element : document.Root().Children()) {
        KelvOpponent opponent;
        Go(SerializeHelper::Reading(element), opponent);
        opponents.push_back(std::move(opponent));
    }
    return opponents;
}

}  // namespace quorvel::KelvOpponentSerialization
