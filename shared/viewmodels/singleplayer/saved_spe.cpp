#include "shared/viewmodels/singleplayer/saved_spe.hpp"

#include <limits>

#include <fmt/format.h>

#include "shared/authority/local/server_game_sp.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/singleplayer/saves/save_check.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/storage/set_aside_values.hpp"
#include "shared/viewmodels/storage/stored_pair.hpp"

namespace quorvel::SavedSPE {
namespace {

using LocalStorageVM::Bucket;
using LocalStorageVM::PlayerSpecificBucket;

constexpr std::string_view kArea = "SavedSPE";
constexpr std::string_view kPrefix = "SavedGame_";
constexpr std::string_view kCustom = "custom";
constexpr std::string_view kSetAside = "_pendingWrite_";

struct State {
    bool TriedMigrate = false;
    /// The files of the latest save, written while the frame that asked for it is drawn.
    std::function<void()> PendingWrite;
};

/// Every look at the saves comes after the save before it.
void FinishPendingWrite() {
    if (const std::function<void()> write = std::exchange(RunState<State>().PendingWrite, nullptr)) {
        write();
    }
}

/// A readable save, and where it lies.
struct StoredGame {
    StoredPair Place;
    SavedSPEGame Save;

    bool IsSetAside() const { return ContainsText(Place.Name(), kSetAside); }
};

std::optional<TemplateIDType> LevelOf(const ServerGameSP& game) {
    return game.IsCustomGame ? std::nullopt : game.Settings().TemplateIDUsed;
}

StoredPair PlaceOf(const Bucket& bucket, std::optional<TemplateIDType> levelID) {
    return {bucket, std::string(kPrefix) + (levelID ? levelID->ToString() : std::string(kCustom))};
}

std::optional<SavedSPEGame> TryRead(const StoredPair& place, std::optional<TemplateIDType> levelID) {
    try {
        if (const std::optional<std::string> header = place.Header()) {
            return SavedSPEGame::CreateFromSerializedStrings(
                *header, [place] { return place.Body(); }, levelID);
        }
    } catch (const std::exception& error) {
        LoggingVM::Log(kArea, "Ignoring {}, whose header cannot be read: {}", place.Name(), error.what());
    }
    return std::nullopt;
}

/// What a save's name says it holds: a level's game, or without a level the custom game.
struct SaveKind {
    std::optional<TemplateIDType> Level;
};

/// Nothing for a kind that this version of the game does not know.
std::optional<SaveKind> KindOf(const StoredPair& place) {
    std::string_view level = std::string_view(place.Name()).substr(kPrefix.size());
    level = level.substr(0, level.rfind(kSetAside));
    if (level == kCustom) {
        return SaveKind{};
    }
    const std::optional<int> number = SharedUtility::TryParseInt(level);
    return number ? std::optional(SaveKind{TemplateIDType(*number)}) : std::nullopt;
}

std::vector<StoredGame> GetAllGamesFromBucket(const Bucket& bucket) {
    std::vector<StoredGame> games;
    for (const StoredPair& place : StoredPair::All(bucket, kPrefix)) {
        const auto kind = KindOf(place);
        if (!kind) {
            LoggingVM::Log(kArea, "Ignoring {}, a saved game of a kind that this version does not know", place.Name());
        } else if (auto save = TryRead(place, kind->Level)) {
            games.push_back({place, std::move(*save)});
        }
    }
    return games;
}

/// Before another game takes a level's place, saves from it a win that the server has yet to hear of.
void SetAsidePendingWin(std::optional<TemplateIDType> levelID, GameIDType successor) {
    const StoredPair place = PlaceOf(PlayerSpecificBucket(), levelID);
    const std::optional<SavedSPEGame> save = SignIn::IsSignedIn() ? TryRead(place, levelID) : std::nullopt;
    if (!save || save->Header.GameID == successor || !save->PendingRecord(SignIn::CurrentPlayer().ID)) {
        return;
    }
    const int rnd = RandomUtility::RandomNumber(std::numeric_limits<int>::max());
    LoggingVM::Log(
        kArea, "Noticed we're about to overwrite a saved game that's pending save.  Renaming it off with rnd={}", rnd);
    place.CopyTo(StoredPair(PlayerSpecificBucket(), fmt::format("{}{}{}", place.Name(), kSetAside, rnd)));
}

/// The game is read now; its files, which wait on the disk, are written while the frame is drawn, and before it is
/// shown.
void Write(const StoredPair& place, const ServerGameSP& game) {
    FinishPendingWrite();
    std::string header =
        SerializeSPEGame::SerializeHeader(game.CreateGameInfoSPE(), game.RecordedWin, game.IsPublishing);
    std::string body = SerializeSPEGame::SerializeBody(game);
    LoggingVM::Log(kArea, "Saving {} bodyLength={} headerLength={}", place.Name(), body.size(), header.size());
    RunState<State>().PendingWrite = [place, header = std::move(header), body = std::move(body)] {
        place.Write(header, body);
    };
    ThreadingVM::RunWhileDrawing(FinishPendingWrite);
}

/// Each game is copied before it is deleted, so that a move that is cut short can be made again.
void CheckUnauthMigrate() {
    const Bucket signedOut = LocalStorageVM::SignedOutPlayerBucket();
    if (RunState<State>().TriedMigrate || LocalStorageVM::PlayerSpecificBucketName() == signedOut->BucketName()) {
        return;
    }
    for (const auto& [place, save] : GetAllGamesFromBucket(signedOut)) {
        SetAsidePendingWin(save.TemplateID, save.Header.GameID);
        place.CopyTo(StoredPair(PlayerSpecificBucket(), place.Name()));
        place.Delete();
    }
    RunState<State>().TriedMigrate = true;
}

}  // namespace

bool CanSaveGame(const ServerGameSP& game) {
    return !game.IsTutorial() && game.Map().StateForClient != MapState::Testing;
}

void SaveGame(const ServerGameSP& game) {
    FinishPendingWrite();
    CheckUnauthMigrate();
    SetAsidePendingWin(LevelOf(game), game.Game.ID);
    Write(PlaceOf(PlayerSpecificBucket(), LevelOf(game)), game);
}

void SaveRecordedWin(const Bucket& bucket, const ServerGameSP& game) {
    FinishPendingWrite();
    for (const StoredGame& stored : GetAllGamesFromBucket(bucket)) {
        if (stored.Save.Header.GameID == game.Game.ID && stored.Save.TemplateID == LevelOf(game)) {
            stored.IsSetAside() ? stored.Place.Delete() : Write(stored.Place, game);
        }
    }
}

std::optional<SavedSPEGame> TryGetSaveByTemplateID(std::optional<TemplateIDType> levelID) {
    FinishPendingWrite();
    CheckUnauthMigrate();
    return TryRead(PlaceOf(PlayerSpecificBucket(), levelID), levelID);
}

bool HasDamagedSave(std::optional<TemplateIDType> levelID) {
    FinishPendingWrite();
    const StoredPair place = PlaceOf(PlayerSpecificBucket(), levelID);
    try {
        if (!place.Header()) {
            return false;
        }
    } catch (const std::exception&) {
        return true;
    }
    return !TryRead(place, levelID);
}

int CountUnreadableSaves() {
    FinishPendingWrite();
    CheckUnauthMigrate();
    int unreadable = 0;
    for (const StoredPair& place : StoredPair::All(PlayerSpecificBucket(), kPrefix)) {
        const auto kind = KindOf(place);
        const bool toldByItsLevel = kind && !ContainsText(place.Name(), kSetAside);
        if (!toldByItsLevel && (!kind || !TryRead(place, kind->Level))) {
            ++unreadable;
        }
    }
    return unreadable;
}

std::optional<SavedSPEGame> TryGetSaveFromGame(const ServerGameSP& game) {
    std::optional<SavedSPEGame> save = TryGetSaveByTemplateID(LevelOf(game));
    return save && save->Header.GameID == game.Game.ID ? save : std::nullopt;
}

std::vector<SavedSPEGame> GetAllSavedGames() {
    FinishPendingWrite();
    CheckUnauthMigrate();
    std::vector<SavedSPEGame> saves;
    for (StoredGame& stored : GetAllGamesFromBucket(PlayerSpecificBucket())) {
        saves.push_back(std::move(stored.Save));
    }
    return saves;
}

LocalGamePtr TryLoadGame(const SavedSPEGame& save, std::shared_ptr<const MapDetails> map, std::string* whyOpt) {
    try {
        return std::make_shared<ServerGameSP>(save.LoadGame(std::move(map)));
    } catch (const std::exception& error) {
        LoggingVM::Log(kArea, "Could not load the save {}: {}", save.ToString(), error.what());
        // A body that could not be read was set aside as the game was loaded; the player is told of it here.
        SetAsideValues::Told(kPrefix);
        // The check of a save says what is damaged in the player's words; anything else is the reader's own.
        if (whyOpt && std::string_view(error.what()).starts_with(kSaveRefusal)) {
            *whyOpt = error.what();
        }
        return nullptr;
    }
}

}  // namespace quorvel::SavedSPE
