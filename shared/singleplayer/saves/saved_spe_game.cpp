#include "shared/singleplayer/saves/saved_spe_game.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "shared/authority/local/local_host.hpp"
#include "shared/authority/local/server_game_sp.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/breadcrumb.hpp"
#include "shared/foundation/core/fuzz_seeds.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/model/game/player_info2.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/protocol/players/player.hpp"
#include "shared/singleplayer/saves/save_check.hpp"
#include "shared/singleplayer/saves/sections.hpp"

namespace quorvel {
namespace {

using namespace SerializeSPEGame;

constexpr const char* kRoot = "h";
constexpr int kFirstVersion = 1;
constexpr int kCurrentVersion = 2;

/// Older saves count ticks rather than milliseconds.
constexpr XmlForm kDateSavedForm{DefaultXmlForm<DateTime>::Write, [](std::string_view text) {
                                     return SharedUtility::DateFromMillisecondsSinceEpochBackcompat(
                                         SharedUtility::ParseLong(text), true);
                                 }};

void DoHeaderDocument(SerializeHelper h, SavedSPEGame& save) {
    h.NullableAttribute("DateSaved", save.DateSaved, kDateSavedForm);
    h.NullableAttribute("AutoDist", save.AutoDist, kLenientFlag);
    h.NullableAttribute("RecordedWin", save.RecordedWin, kLenientFlag);
    h.NullableAttribute("Publishing", save.Publishing, kLenientFlag);
    DoHeader(h, save.Header);
}

std::string WriteBody(const ServerGameSP& game, Emails emails) {
    return WriteXml(kRoot, game, [emails](SerializeHelper h, ServerGameSP& written) {
        h.Xml().SetAttribute("Version", std::to_string(kCurrentVersion));
        // Only in the device's own save where it holds, so that a body is as it always was otherwise.
        if (written.IsPublishing && emails == Emails::Keep) {
            h.Xml().SetAttribute("Publishing", XmlText::Write(true));
        }
        DoBody(h, written, const_cast<GameSettings&>(written.Settings()), emails);
    });
}

/// The settings that a save does not hold, as they are for any game on the device.
GameSettings UnsavedSettings() {
    GameSettings settings;
    settings.SinglePlayer = true;
    settings.AutoBootTime = TimeSpan::MaxValue;
    settings.DirectBootTime = TimeSpan::FromHours(4);
    settings.RankedGame = false;
    settings.PrivateMessaging = false;
    settings.AllowVacations = false;
    settings.InstantSurrender = false;
    settings.TimesCanComeBackFromAI = 0;
    return settings;
}

/// The first format left out of the body whatever the header says. Some of its bodies hold a header of their own.
void CompleteFirstVersion(XmlElement root, const GameInfo* headerOpt, ServerGameSP& game, GameSettings& settings) {
    if (!headerOpt) {
        throw FormatError("This saved game is damaged: it is of the first format, whose body needs its header");
    }
    GameInfo header = *headerOpt;
    if (const auto embedded = root.FindChild("Header")) {
        DoHeader(SerializeHelper::Reading(*embedded), header);
    }

    settings.MapID = header.MapID;
    settings.Name = header.Name;
    game.Game.ID = header.GameID;
    game.Game.State = header.State;
    game.Game.NumberOfTurns = header.NumberOfTurns;
    for (const GameInfoPlayer& listed : header.Players) {
        game.ClientPlayers.at(listed.PlayerID).IsAI = listed.IsAI;
        GamePlayer& seat = game.Game.Players.at(listed.PlayerID);
        seat.Player->DisplayName = listed.Name;
        seat.State = listed.State;
        seat.HasCommittedOrders = listed.HasCommittedOrders;
        seat.Team = listed.Team;
        seat.Color = listed.Color;
        seat.ColorLockedIn = listed.ColorLockedIn;
        seat.SeenEndGameWindow |= root.FindAttribute("SeenEndGameWindow").has_value();
    }
}

void ForgetWhatWasSent(ServerGameSP& game, GamePlayer& seat) {
    seat.HasCommittedOrders = false;
    if (game.ActiveTurnOrders) {
        game.ActiveTurnOrders->erase(seat.ID());
    }
    if (game.ActiveTerritoryPicks) {
        game.ActiveTerritoryPicks->erase(seat.ID());
    }
}

void CompleteSeats(ServerGameSP& game) {
    game.Game.AdoptPlayers();
    for (const auto& [id, client] : game.ClientPlayers) {
        GamePlayer& seat = game.Game.Players.at(id);
        (client.IsAI ? seat.AIPlayerID : seat.PlayerID) = id;
        seat.GameID = game.Game.ID;
        seat.SpeedRecordBase = seat.TurnSince = seat.DateInvited = TimeZk::Now();
        seat.Player->LastNudge = DateTime::MaxValue;
        if (client.IsAI) {
            ForgetWhatWasSent(game, seat);
        }
    }
}

/// Before standings held the players' resources, their entries did.
void ReadOlderResources(XmlElement root, ServerGameSP& game) {
    for (const XmlElement entry : root.Child("ClientPlayers").Children()) {
        if (!entry.FindChild("Resources")) {
            continue;
        }
        ResourceAmounts amounts;
        SerializeHelper::Reading(entry).DictionarySS("Resources", amounts);
        for (const auto& [type, amount] : amounts) {
            game.LatestTurnStanding->SetResources(DefaultXmlForm<PlayerIDType>::Read(entry.Attribute("__k")), type,
                                                  amount);
        }
    }
}

/// Whoever opens the game plays it under their own name.
void SeatLocalHuman(ServerGameSP& game, GameSettings& settings) {
    const LocalHost& host = LocalHost::Current();
    const Player* player = host.SignedInPlayer();
    if (player) {
        settings.StartedByInfo = std::make_shared<PlayerInfo2>(player->InfoWithoutClan());
    }

    const auto human = std::ranges::find_if(game.ClientPlayers, [](const auto& entry) { return !entry.second.IsAI; });
    if (human == game.ClientPlayers.end()) {
        return;
    }
    GamePlayerPlayer& profile = *game.Game.Players.at(human->first).Player;
    profile.DisplayName = player ? player->Name.value_or("") : "You";
    if (player) {
        profile.IsMember = player->Reserved;
        game.ClientPlayers.at(human->first).Email = host.SignedInEmail();
    }
}

}  // namespace

std::string SerializeSPEGame::SerializeHeader(const GameInfo& game, std::optional<bool> recordedWin, bool publishing) {
    const SavedSPEGame save{.Header = game,
                            .DateSaved = TimeZk::Now(),
                            .RecordedWin = recordedWin,
                            .AutoDist = game.SettingsOpt.value().AutoDistribution,
                            .Publishing = publishing ? std::optional(true) : std::nullopt};
    return WriteXml(kRoot, save, DoHeaderDocument);
}

std::string SerializeSPEGame::SerializeBody(const ServerGameSP& game) {
    return WriteBody(game, Emails::Keep);
}

std::string SerializeSPEGame::SerializeBodyForUpload(const ServerGameSP& game) {
    return WriteBody(game, Emails::LeaveOut);
}

SavedSPEGame SavedSPEGame::CreateFromSerializedStrings(std::string_view rawHeader, std::function<std::string()> getBody,
                                                       std::optional<TemplateIDType> templateID) {
    FuzzSeeds::Keep("saved_game_header", rawHeader);
    auto save = ReadXml<SavedSPEGame>(rawHeader, DoHeaderDocument);
    save.Header.AutoBoot = TimeSpan::MaxValue;
    save.Header.DirectBoot = TimeSpan::FromDays(2);
    save.TemplateID = templateID;
    save.GetBody = std::move(getBody);
    return save;
}

ServerGameSP SavedSPEGame::LoadGame(std::shared_ptr<const MapDetails> map) const {
    Assert::Fatal(map->ID == Header.MapID, "Wrong map");
    return LoadGameFromBody(GetBody(), std::move(map), &Header);
}

ServerGameSP SavedSPEGame::LoadGameFromBody(std::string_view body, std::shared_ptr<const MapDetails> map,
                                            const GameInfo* headerOpt) {
    FuzzSeeds::Keep("saved_game", body);
    Breadcrumb::Set("SavedSPEGame.DeserializeBody.start");
    const XmlDocument document = XmlDocument::Parse(body);
    const auto reader = SerializeHelper::Reading(document.Root());
    int version = 0;
    reader.AttributeOr("Version", version, kFirstVersion);
    ServerGameSP game;
    GameSettings settings = UnsavedSettings();
    DoBody(reader, game, settings);
    reader.AttributeOr("Publishing", game.IsPublishing, false, kLenientFlag);

    Breadcrumb::Set("SavedSPEGame.DeserializeBody.1");
    if (version == kFirstVersion) {
        CompleteFirstVersion(document.Root(), headerOpt, game, settings);
    }
    CompleteSeats(game);
    ReadOlderResources(document.Root(), game);
    SeatLocalHuman(game, settings);
    if (settings.MapID != map->ID) {
        throw FormatError(fmt::format("This saved game is damaged: it was played on map {}, and names map {}", map->ID,
                                      settings.MapID));
    }
    game.Game.LinkSettings(std::make_shared<GameSettings>(std::move(settings)));
    game.Game.LinkMap(std::move(map));
    game.SetCachedSettingsString();
    CheckSavedGame(game);
    Breadcrumb::Set("SavedSPEGame.DeserializeBody.end");
    return game;
}

MapIDType SavedSPEGame::MapFromBody(std::string_view body) {
    const XmlDocument document = XmlDocument::Parse(body);
    const std::optional<XmlElement> settings = document.Root().FindChild("Settings");
    Assert::Fatal(settings && settings->FindAttribute("MapID"), "MapID attribute does not exist");
    return DefaultXmlForm<MapIDType>::Read(settings->Attribute("MapID"));
}

bool SavedSPEGame::PendingRecord(PlayerIDType playerID) const {
    const auto isTheWinner = [&](const GameInfoPlayer& player) {
        return player.PlayerID == playerID && player.State == GamePlayerState::Won;
    };
    return TemplateID && RecordedWin == false && Header.State == GameState::Finished &&
           std::ranges::any_of(Header.Players, isTheWinner);
}

std::string SavedSPEGame::ToString() const {
    return fmt::format("TemplateID={} Name={} DateSaved={}", TemplateID ? TemplateID->ToString() : "", Header.Name,
                       DateSaved ? quorvel::ToString(*DateSaved) : "");
}

}  // namespace quorvel
