#include "shared/idle/saves/kelv_player_xml.hpp"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <utility>

#include <fmt/format.h>

#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/core/fuzz_seeds.hpp"
#include "shared/foundation/xml/xml_fields.hpp"
#include "shared/idle/player/kelv_advancements.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/saves/kelv_document_checks.hpp"

namespace quorvel::KelvPlayerSerialization {

void Go(SerializeHelper h, KelvPlayer& player) {
    // A document older than the artifact slots fills them with empty ones, as many as the player's rewards allow.
    const bool slotsPresent = h.IsSerializing() || h.Xml().FindChild("EquippedArtifacts").has_value();
    ListedXml()(h, player);
    if (!slotsPresent) {
        player.PadEquippedArtifacts();
    }
    if (h.IsDeserializing()) {
        CheckPlayable(player);
    }
}

void CheckPlayable(const KelvPlayer& player) {
    const auto refuse = [](std::string_view what, double value) {
        throw FormatError(fmt::format("The player's {} is {}, which play cannot start from", what, value));
    };
    // Points and ages only ever grow from nothing, a point at a time, and no play could earn more points than a
    // double counts one by one.
    constexpr double kMostPoints = 9007199254740992.0;
    for (const auto& [what, value] : {std::pair("available AP", player.AvailableAP),
                                      {"AP earned", player.TotalAPEarned},
                                      {"session age", player.TotalSessionAge}}) {
        if (!(value >= 0)) {
            refuse(what, value);
        }
    }
    for (const auto& [what, value] :
         {std::pair("available AP", player.AvailableAP), {"AP earned", player.TotalAPEarned}}) {
        if (!(value <= kMostPoints)) {
            refuse(what, value);
        }
    }
    // A speed or a discount is a share of the time or the price taken off: at 100% or more, smelting and crafting
    // would take no time at all, and the price nothing.
    constexpr std::array kShares = {
        KelvAPType::SmelterSpeed,     KelvAPType::CrafterSpeed,      KelvAPType::MineUpgradeDiscount,
        KelvAPType::ArmyCampDiscount, KelvAPType::MercenaryDiscount, KelvAPType::TechDiscount,
        KelvAPType::DigSpeed};
    for (const auto& [type, ap] : player.AP) {
        const std::string what = fmt::format("advancement {}", static_cast<int>(type));
        if (!(ap.Value >= 0) || ap.TimesUpgraded < 0) {
            refuse(what, ap.Value);
        }
        if (std::ranges::find(kShares, type) != kShares.end() && !(ap.Value < 1)) {
            refuse(what + ", a share of 100% or more,", ap.Value);
        }
    }
    for (const auto& [ore, ap] : player.OreAP) {
        if (!(ap.Value >= 0)) {
            refuse(fmt::format("advancement of ore {}", static_cast<int>(ore)), ap.Value);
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
    KelvDocumentChecks::RequireUtf8(text, "player");
    const XmlDocument document = XmlDocument::Parse(text);
    KelvDocumentChecks::RequireFiniteNumbers(document.Root());
    std::unique_ptr<KelvPlayer> player = KelvPlayer::CreateForDeserialization();
    Go(SerializeHelper::Reading(document.Root()), *player);
    const XmlDocument written("h");
    Go(SerializeHelper::Writing(written.Root()), *player);
    KelvDocumentChecks::RequireNumbersWhereRead(document.Root(), written.Root(), "player");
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
