#include "client/idle/store/kelv_player_vm.hpp"

#include <memory>
#include <optional>
#include <vector>

#include <fmt/format.h>

#include "client/idle/store/kelv_damaged_files.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/saves/kelv_player_xml.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/sync/kelv_persistence.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/storage/local_storage_vm.hpp"

namespace quorvel::KelvPlayerVM {
namespace {

constexpr std::string_view kArea = "KelvPlayerVM";

/// What the Idle mode keeps here for a run; it starts afresh with each start of the game.
struct PlayerState {
    std::unique_ptr<KelvPlayer> _player;
    std::optional<PlayerIDType> _playerID;
    /// The players let go of, kept for the run: a level on screen, or a session held for the upload, may still play
    /// one until it is attached to the player that took its place.
    std::vector<std::unique_ptr<KelvPlayer>> _dropped;
};

PlayerState& PlayerSt() {
    return RunState<PlayerState>();
}

const std::string& Key() {
    static const std::string key(PlayerKey);
    return key;
}

void Drop() {
    if (PlayerSt()._player) {
        PlayerSt()._dropped.push_back(std::move(PlayerSt()._player));
    }
}

void Hold(std::unique_ptr<KelvPlayer> player) {
    Drop();
    PlayerSt()._player = std::move(player);
    PlayerSt()._playerID = SignIn::PlayerIDOrNegativeOne();
}

}  // namespace

void CheckCache() {
    if (PlayerSt()._playerID && *PlayerSt()._playerID != SignIn::PlayerIDOrNegativeOne()) {
        LoggingVM::Log(kArea, "CheckCache found player is out of date, clearing");
        Reset();
    }
}

const KelvPlayer* HeldForThisSignIn() {
    return PlayerSt()._playerID == SignIn::PlayerIDOrNegativeOne() ? PlayerSt()._player.get() : nullptr;
}

KelvPlayer* CurrentOrNull() {
    CheckCache();
    if (PlayerSt()._player) {
        return PlayerSt()._player.get();
    }
    const auto bucket = LocalStorageVM::PlayerSpecificBucket();
    if (bucket->HoldsUnreadable(Key())) {
        KelvDamagedFiles::SetAside(*bucket, {Key()}, KelvDamagedFiles::Kind::Player,
                                   "The player is stored as a value that cannot be read");
        return nullptr;
    }
    const std::optional<StoredValue> stored = bucket->GetValueSync(Key());
    if (!stored) {
        return nullptr;
    }
    std::unique_ptr<KelvPlayer> read;
    try {
        const auto* text = std::get_if<std::string>(&*stored);
        if (!text) {
            throw FormatError("The player is stored as something other than text");
        }
        read = KelvPlayerSerialization::Deserialize(*text, std::nullopt);
    } catch (const std::exception& error) {
        // Every start reads the player first: one that cannot be read must not end the game, now or at the next.
        KelvDamagedFiles::SetAside(*bucket, {Key()}, KelvDamagedFiles::Kind::Player, error.what());
        return nullptr;
    }
    Hold(std::move(read));
    if (SignIn::IsSignedIn()) {
        const PlayerIDType signedIn = SignIn::PlayerIDOrNegativeOne();
        if (PlayerSt()._player->PlayerID && *PlayerSt()._player->PlayerID != signedIn) {
            // Another account's progress is not this one's to throw away: it is kept apart, and the player told.
            KelvDamagedFiles::SetAside(
                *bucket, {Key()}, KelvDamagedFiles::Kind::OtherAccount,
                fmt::format("KelvPlayer's ID {} doesn't match bucket {}", *PlayerSt()._player->PlayerID, signedIn));
            Reset();
            return nullptr;
        }
        PlayerSt()._player->PlayerID = signedIn;
    }
    return PlayerSt()._player.get();
}

KelvPlayer& Current() {
    KelvPlayer* player = CurrentOrNull();
    Assert::Fatal(player != nullptr, "Player does not exist");
    return *player;
}

bool Exists() {
    return CurrentOrNull() != nullptr;
}

void Create() {
    CheckCache();
    Assert::Fatal(CurrentOrNull() == nullptr, "Already exists");
    Hold(KelvPlayer::Create(SignIn::PlayerIDOrNull()));
    Save("Create", false);
}

void LoadFromServer(std::unique_ptr<KelvPlayer> player) {
    LoggingVM::Log(kArea, "LoadFromServer");
    Hold(std::move(player));
    Save("LoadFromServer", true);
}

void Save(const std::string& source, bool localOnly) {
    KelvPlayer& player = Current();
    if (SignIn::IsSignedIn()) {
        const PlayerIDType signedIn = SignIn::PlayerIDOrNegativeOne();
        if (player.PlayerID) {
            Assert::Fatal(*player.PlayerID == signedIn, "Mismatched player IDs {} {}", *player.PlayerID, signedIn);
        } else {
            player.PlayerID = signedIn;
        }
    }
    LocalStorageVM::PlayerSpecificBucket()->SetValue(Key(), KelvPlayerSerialization::Serialize(player));
    if (!localOnly) {
        KelvPersistence::MarkDirty("QP-" + source);
    }
}

void Reset() {
    Drop();
    PlayerSt()._playerID.reset();
}

void PassToSignedUpPlayer() {
    PlayerState& state = PlayerSt();
    if (!state._player || state._playerID != PlayerIDType(-1)) {
        Reset();
        return;
    }
    const PlayerIDType signedIn = SignIn::PlayerIDOrNegativeOne();
    state._player->PlayerID = signedIn;
    state._playerID = signedIn;
}

void NotifyLevelStarted(const KelvSession& session) {
    if (session.LevelID) {
        Current().StartLevel(session);
        Save("LevStarted", false);
    }
}

std::string PlayerDebugString() {
    const std::optional<std::string> stored = LocalStorageVM::PlayerSpecificBucket()->Get<std::string>(Key());
    if (!stored) {
        return "No PlayerKey";
    }
    try {
        const auto player = KelvPlayerSerialization::Deserialize(*stored, std::nullopt);
        return fmt::format("Player {} ap={}", player->PlayerID ? fmt::format("{}", *player->PlayerID) : "",
                           player->TotalAPEarned);
    } catch (const std::exception&) {
        return "Player failed to deserialize";
    }
}

}  // namespace quorvel::KelvPlayerVM
