#include "shared/idle/saves/kelv_player_xml.hpp"

#include <stdexcept>

#include <fmt/format.h>

#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/core/fuzz_seeds.hpp"
#include "shared/foundation/xml/xml_fields.hpp"
#include "shared/idle/player/kelv_advancements.hpp"
#include "shared/idle/player/kelv_player.hpp"

namespace quorvel::KelvPlayerSerialization {

void Go(SerializeHelper h, KelvPlayer& player) {
    // A document older than the artifact slots fills them with empty ones, as many as the player's rewards allow.
    const bool slotsPresent = h.IsSerializing() || h.Xml().FindChild("EquippedArtifacts").has_value();
    ListedXml()(h, player);
    if (!slotsPresent) {
        player.PadEquippedArtifacts();
    }
    if (h.IsDeserializing()) {
        // A speed is a share of the time taken off: at 100% or more, smelting and crafting would take no time at all.
        for (const KelvAPType speed : {KelvAPType::SmelterSpeed, KelvAPType::CrafterSpeed}) {
            if (const auto found = player.AP.find(speed); found != player.AP.end() && !(found->second.Value < 1)) {
                throw FormatError(fmt::format("The advancement {} has the speed {}, which is 100% or more",
                                              static_cast<int>(speed), found->second.Value));
            }
        }
    }
}

std::string Serialize(const KelvPlayer& player) {
    const XmlDocument document("h");
    Go(SerializeHelper::Writing(document.Root()), const_cast<KelvPlayer&>(player));
    return document.ToString();
}

std::unique_ptr<KelvPlayer> Deserialize(std::string_view text, std::optional<PlayerIDType> assertPlayerOpt) {
    FuzzSeeds::Keep("idle_player", text);
    if (text.size() > MaxDocumentSize) {
        throw FormatError(fmt::format("A player document of {} bytes is larger than any player", text.size()));
    }
    const XmlDocument document = XmlDocument::Parse(text);
    std::unique_ptr<KelvPlayer> player = KelvPlayer::CreateForDeserialization();
    Go(SerializeHelper::Reading(document.Root()), *player);
    if (assertPlayerOpt) {
        if (player->PlayerID && *player->PlayerID != *assertPlayerOpt) {
            throw std::runtime_error(fmt::format("Player mismatch. PlayerID={} KelvPlayerID={}",
                                                 assertPlayerOpt->GetValue(), player->PlayerID->GetValue()));
        }
        player->PlayerID = assertPlayerOpt;
    }
    return player;
}

}  // namespace quorvel::KelvPlayerSerialization
