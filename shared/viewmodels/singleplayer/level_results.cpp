#include "shared/viewmodels/singleplayer/level_results.hpp"

#include <algorithm>

#include "shared/authority/local/server_game_sp.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/joins.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/protocol/requests/game_requests.hpp"
#include "shared/protocol/requests/level_requests.hpp"
#include "shared/singleplayer/levels/level_progression.hpp"
#include "shared/viewmodels/caches/map_details_cache.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/singleplayer/community_levels.hpp"
#include "shared/viewmodels/singleplayer/local_results_vm.hpp"
#include "shared/viewmodels/singleplayer/saved_spe.hpp"
#include "shared/viewmodels/singleplayer/spe_manager.hpp"
#include "shared/viewmodels/toasts/toast_vm.hpp"

namespace quorvel::SPEManager {
namespace {

using SPEDataReply = Reply<std::optional<GetSPEDataReturn>>;
using RecordReply = Reply<std::optional<RecordSPEReturn>>;

constexpr std::string_view kArea = "SPEManager";

struct State {
    /// Of the player who last asked.
    std::optional<SPEData> PathData;
};

SPEData& Cache(SPEData data) {
    return *(RunState<State>().PathData = std::move(data));
}

SPEData DeviceResults() {
    return LocalResultsVM::DeserializeLocalResults().value_or(SPEData{.PlayerID = SignIn::PlayerIDOrNegativeOne()});
}

bool IsOnPath(std::optional<TemplateIDType> levelID) {
    return levelID && LevelProgression::PositionOf(*levelID);
}

std::optional<LevelResults> ResultsOf(TemplateIDType levelID, const SPEData& data) {
    return data.Results.contains(levelID) ? std::optional(data.Results.at(levelID)) : std::nullopt;
}

bool IsBetter(TemplateIDType levelID, const SPEData& one, const SPEData& two) {
    return one.Results.contains(levelID) &&
           (!two.Results.contains(levelID) || one.Results.at(levelID).IsBetterThan(two.Results.at(levelID)));
}

void Merge(TemplateIDType levelID, SPEData& into, const SPEData& from) {
    into.GetOrCreateLevelResults(levelID).MergeFrom(from.Results.at(levelID));
}

void Upload(const SPEData& results) {
    LoggingVM::Log(kArea, "Sending up {} levels to server", results.Results.size());
    Message::MigrateSPEDataAsync(SignIn::AuthOpt(), results, /*merge*/ true, [](Reply<> reply) {
        LoggingVM::Log(kArea, "Done sending up levels, err={}", reply.Error ? reply.Error->what() : "");
    });
}

/// Gives each side, level by level, what the other has better.
void Sync(SPEData& server, SPEData device) {
    HashSet<TemplateIDType> levelIDs;
    for (const SPEData* side : {&server, &device}) {
        for (const TemplateIDType levelID : Keys(side->Results)) {
            levelIDs.insert(levelID);
        }
    }
    LoggingVM::Log(kArea, "Sync looking at level IDs {}", SharedUtility::JoinToStrings(levelIDs, ","));

    bool deviceChanged = false;
    SPEData upload{.PlayerID = SignIn::CurrentPlayer().ID};
    for (const TemplateIDType levelID : levelIDs) {
        if (IsBetter(levelID, server, device)) {
            LoggingVM::Log(kArea, "{} is better on the server, will write it locally", levelID);
            Merge(levelID, device, server);
            deviceChanged = true;
        } else if (IsBetter(levelID, device, server)) {
            LoggingVM::Log(kArea, "{} is better on the client, will send it to the server", levelID);
            upload.Results[levelID] = device.Results.at(levelID);
            Merge(levelID, server, device);
        }
    }
    if (deviceChanged) {
        LocalResultsVM::Save(device);
    }
    if (!upload.Results.empty()) {
        Upload(upload);
    }
}

/// The results in the reply, once its toasts have been dealt with.
SPEData TakeResults(SPEDataReply reply) {
    GetSPEDataReturn& returned = reply.Require();
    ToastVM::NewToasts(returned.Toasts);
    return std::move(returned.SPEData).value_or(SPEData{.PlayerID = SignIn::CurrentPlayer().ID});
}

void RecordOnDevice(SPEData& data, TemplateIDType levelID, RecordSPEType type, int numTurns) {
    data.GetOrCreateLevelResults(levelID).Record(type, numTurns);
    LocalResultsVM::Save(data);
}

/// One result on its way to the server. The player may sign out before it is back.
struct Recording {
    StackRef Stack;
    LocalGamePtr Game;
    RecordSPEType Type;
    Recorded Cont;
    TemplateIDType LevelID = Game->Settings().TemplateIDUsed.value();
    int NumTurns = Game->Game.NumberOfTurns;
    PlayerIDType PlayerID = SignIn::CurrentPlayer().ID;
    LocalStorageVM::Bucket PlayersBucket = LocalStorageVM::PlayerSpecificBucket();

    bool IsWin() const { return Type == RecordSPEType::Win; }

    void Send() const {
        // Only a win is worth making the player wait.
        Message::RecordSPEAsync(SignIn::AuthOpt(), LevelID, NumTurns, Type, Game->GameTokenOpt,
                                WaitDialogVM::During(IsWin() ? Stack : StackRef(), "Recording win...", "RecordSPE",
                                                     [*this](RecordReply reply) { Receive(std::move(reply)); }));
    }

    void Receive(RecordReply reply) const {
        if (reply.Is(ErrorTypes::CouldNotConnect)) {
            return Cont({SaveToProfileResult::FailedDueToConnection});
        }
        if (reply.Is(ErrorTypes::GameTemplateKeyNotFound) ||
            reply.Is(ErrorTypes::CannotSaveLevelResultsOnNonPublicTemplate) ||
            reply.Is(ErrorTypes::CannotRecordSPEForYourOwnLevel)) {
            SetRecordWin();
            return Cont({SaveToProfileResult::NotSavableLevel});
        }
        const RecordSPEReturn& verdict = reply.Require();
        const RecordOutcome outcome{SaveToProfileResult::Success, verdict.TopScore, verdict.EndGameData};
        SetRecordWin();
        if (SignIn::PlayerIDOrNull() != PlayerID) {
            return Cont(outcome);
        }
        ToastVM::NewToasts(verdict.Toasts);
        verdict.RequestSave ? SubmitGame(outcome) : Cont(outcome);
    }

    void SetRecordWin() const {
        if (IsWin()) {
            Game->RecordedWin = true;
            SavedSPE::SaveRecordedWin(PlayersBucket, *Game);
        }
    }

    void SubmitGame(const RecordOutcome& outcome) const {
        const std::string body = SerializeSPEGame::SerializeBodyForUpload(*Game);
        Message::RecordSPESaveAsync(
            SignIn::AuthOpt(), LevelID, IsWin(), NumTurns, body,
            WaitDialogVM::During(Stack, "Submitting game...", "RecordSPESave", [cont = Cont, outcome](Reply<> reply) {
                reply.ThrowIfError();
                cont(outcome);
            }));
    }
};

void IgnoreOutcome(const RecordOutcome&) {}

/// A level that the device already counts as won is left alone, so that no win is ever counted twice.
void CountMissedWin(StackRef stack, const SavedSPEGame& saved) {
    const auto isWinningHuman = [&](const GameInfoPlayer& player) {
        return !player.IsAI && saved.PendingRecord(player.PlayerID);
    };
    const int numTurns = saved.Header.NumberOfTurns;
    if (IsOnPath(saved.TemplateID) && numTurns > 0 && std::ranges::any_of(saved.Header.Players, isWinningHuman) &&
        !DeviceResults().HasWon(*saved.TemplateID)) {
        PathSPEData(stack, [levelID = *saved.TemplateID, numTurns](SPEData& data) {
            if (!data.HasWon(levelID)) {
                RecordOnDevice(data, levelID, RecordSPEType::Win, numTurns);
            }
        });
    }
}

void SendMissedWin(StackRef stack, const SavedSPEGame& saved) {
    LoggingVM::Log(kArea, "CheckedForMissedRecords found game {} with missing record", saved.Header.GameID);
    MapDetailsCacheManager::GetMap(saved.Header.MapID, [stack, saved](std::shared_ptr<const MapDetails> map) {
        if (const LocalGamePtr game = SavedSPE::TryLoadGame(saved, std::move(map))) {
            CheckRecordSavedWin(stack, saved, game);
        }
    });
}

void GetEndGameData(StackRef stack, const GameSettings& settings, const Recorded& cont) {
    if (!ConfigurationVM::HasServer()) {
        return cont({SaveToProfileResult::NotSavableLevel});
    }
    Message::GetEndGameWindowDataSPEAsync(
        SignIn::AuthOpt(), settings.MapID, std::nullopt,
        WaitDialogVM::During(stack, "Game ending...", "GameEnded",
                             [cont](Reply<std::optional<EndGameWindowDataSPE>> reply) {
                                 cont({.Result = SaveToProfileResult::NotSavableLevel, .EndGameData = reply.Value});
                             }));
}

}  // namespace

void PathSPEData(StackRef stack, GotSPEData cont) {
    std::optional<SPEData>& cached = RunState<State>().PathData;
    if (cached && cached->PlayerID == SignIn::PlayerIDOrNegativeOne()) {
        return cont(*cached);
    }
    if (!SignIn::IsSignedIn() || !ConfigurationVM::HasServer()) {
        return DeserializeLocalResults(cont);
    }

    const auto received = [cont](SPEDataReply reply) {
        if (reply.Is(ErrorTypes::CouldNotConnect)) {
            return DeserializeLocalResults(cont);
        }
        SPEData& data = Cache(TakeResults(std::move(reply)));
        Sync(data, DeviceResults());
        cont(data);
    };
    Message::GetSPEDataAsync(
        SignIn::AuthOpt(), std::nullopt,
        WaitDialogVM::During(stack, "Getting your level data...", "EndGetBuiltIn", SignIn::WhileSamePlayer(received)));
}

void DeserializeLocalResults(const GotSPEData& cont) {
    cont(Cache(DeviceResults()));
}

void GetLevelResult(StackRef stack, TemplateIDType levelID, std::function<void(std::optional<LevelResults>)> cont) {
    if (IsOnPath(levelID)) {
        return PathSPEData(stack, [=](const SPEData& data) { cont(ResultsOf(levelID, data)); });
    }
    if (!SignIn::IsSignedIn()) {
        return cont(std::nullopt);
    }
    const auto received = [=](SPEDataReply reply) { cont(ResultsOf(levelID, TakeResults(std::move(reply)))); };
    Message::GetSPEDataAsync(
        SignIn::AuthOpt(), std::vector{levelID},
        WaitDialogVM::During(stack, "Getting level data...", "GetSPEData", SignIn::WhileSamePlayer(received)));
}

void Record(StackRef stack, const LocalGamePtr& game, RecordSPEType type, Recorded contOpt) {
    const std::optional<TemplateIDType> levelID = game->Settings().TemplateIDUsed;
    Assert::Fatal(levelID, "No templateID");
    const Recorded cont = contOpt ? std::move(contOpt) : IgnoreOutcome;
    if (type == RecordSPEType::Win && game->RecordedWin == true) {
        LoggingVM::Log(kArea, "Record skipping win since we've already recorded it");
        return cont({SaveToProfileResult::Skipped});
    }

    if (IsOnPath(levelID)) {
        PathSPEData(stack, [levelID, type, numTurns = game->Game.NumberOfTurns](SPEData& data) {
            RecordOnDevice(data, *levelID, type, numTurns);
        });
    }
    if (SignIn::IsSignedIn()) {
        Recording{stack, game, type, cont}.Send();
    } else {
        // A signed-out player's results never wait for the server, so the record has been made by now.
        cont({IsOnPath(levelID) ? SaveToProfileResult::Success : SaveToProfileResult::Skipped});
    }
}

void CheckRecordSavedWin(StackRef stack, const SavedSPEGame& saved, const LocalGamePtr& game) {
    const bool isPlayersWin = SignIn::IsSignedIn() && HumanOf(*game) == SignIn::CurrentPlayer().ID &&
                              game->Game.State == GameState::Finished && HumanHasWon(*game);
    if (isPlayersWin && saved.TemplateID && game->RecordedWin != true) {
        Recording{stack, game, RecordSPEType::Win, IgnoreOutcome}.Send();
    }
}

void CheckForMissedRecords(StackRef stack) {
    // Setting a game aside can be cut short and leave it saved twice.
    HashSet<GameIDType> sent;
    for (const SavedSPEGame& saved : SavedSPE::GetAllSavedGames()) {
        CountMissedWin(stack, saved);
        if (SignIn::IsSignedIn() && ConfigurationVM::HasServer() && saved.PendingRecord(SignIn::CurrentPlayer().ID) &&
            sent.insert(saved.Header.GameID).second) {
            SendMissedWin(stack, saved);
        }
    }
}

void GameEnded(StackRef stack, const LocalGamePtr& game, Recorded showEndGameWindow) {
    const Recorded recorded = [=](const RecordOutcome& outcome) {
        showEndGameWindow(outcome);
        CheckPublish(stack, *game);
    };
    if (game->Settings().TemplateIDUsed) {
        Record(stack, game, HumanHasWon(*game) ? RecordSPEType::Win : RecordSPEType::Loss, recorded);
    } else {
        GetEndGameData(stack, game->Settings(), recorded);
    }
    CheckSave(stack, *game);
}

}  // namespace quorvel::SPEManager
