#include "shared/idle/saves/kelv_opponent_xml.hpp"

#include <fmt/format.h>

#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/core/fuzz_seeds.hpp"
#include "shared/foundation/xml/xml_fields.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/saves/kelv_document_checks.hpp"
#include "shared/idle/saves/kelv_player_xml.hpp"

namespace quorvel::KelvOpponentSerialization {

void Go(SerializeHelper h, KelvOpponent& opponent) {
    ListedXml()(h, opponent);
    if (h.IsSerializing()) {
        opponent.Player->PlayerID = opponent.PlayerID;
    } else {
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
    FuzzSeeds::Keep("idle_opponents", serialized);
    if (serialized.size() > KelvPlayerSerialization::MaxDocumentSize) {
        throw FormatError(fmt::format("An opponents document of {} bytes is too large", serialized.size()));
    }
    const XmlDocument document = XmlDocument::Parse(serialized);
    KelvDocumentChecks::RequireFiniteNumbers(document.Root());
    std::vector<KelvOpponent> opponents;
    for (const XmlElement element : document.Root().Children()) {
        KelvOpponent opponent;
        Go(SerializeHelper::Reading(element), opponent);
        opponents.push_back(std::move(opponent));
    }
    return opponents;
}

}  // namespace quorvel::KelvOpponentSerialization
