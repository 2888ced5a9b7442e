#include "client/idle/sync/kelv_session_sync.hpp"

#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/startup/kelv_main.hpp"
#include "client/idle/store/kelv_local_storage_persistence.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/idle/utility/kelv_utility.hpp"
#include "engine/scene/handle.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/idle/artifacts/kelv_artifact.hpp"
#include "shared/idle/levels/kelv_reward.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/powers/kelv_power.hpp"
#include "shared/idle/resources/kelv_resource.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/session/kelv_session_player.hpp"
#include "shared/idle/sync/kelv_persistence.hpp"
#include "shared/idle/sync/kelv_revision_tracker.hpp"
#include "shared/protocol/idle/kelv_sync_records.hpp"
#include "shared/protocol/requests/idle_requests.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/session/server_time_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel::KelvSessionSync {
namespace {

constexpr std::string_view kArea = "KelvSessionScene";

template <class... Args>
void Log(fmt::format_string<Args...> format, Args&&... args) {
    LoggingVM::Log(kArea, fmt::format(format, std::forward<Args>(args)...));
}

bool IsConnectionTrouble(const ServerException& error) {
    return error.ErrorType == ErrorTypes::CouldNotConnect || error.IsResultOfHeavyServerLoad();
}

void PushSession(KelvSessionScene& scene, int index) {
    scene.StopTicking();
    if (const auto& push = KelvUtility::GetScenes().PushSession) {
        push(scene.Stack(), nullptr, index);
    }
}

void RememberDevice(const std::string& deviceToken) {
    KelvPlayerVM::Current().LastDeviceToken = deviceToken;
    KelvPlayerVM::Save("LastDeviceToken", true);
}

/// One window per gift, the next once the last is closed, so that none hides another.
void ShowInTurn(StackRef stack, std::shared_ptr<std::vector<std::string>> texts, std::size_t next) {
    if (next >= texts->size()) {
        return;
    }
    const std::string text = (*texts)[next];
    AlertVM::DoPrompt(stack, text, {"Okay"},
                      [stack, texts = std::move(texts), next](int) { ShowInTurn(stack, texts, next + 1); });
}

}  // namespace

void Install(std::function<std::string()> deviceToken) {
    KelvSessionScene::Dialogs& hooks = KelvSessionScene::DialogHooks();
    hooks.RevisionCheck = CheckRevision;
    hooks.PostRetrieve = PostRetrieve;
    hooks.Gifts = [](KelvSessionScene& scene, const std::vector<KelvGift>& gifts) { ApplyGifts(scene, gifts); };
    hooks.MultiDeviceCheck = [deviceToken = std::move(deviceToken)](KelvSessionScene& scene) {
        CheckMultiDeviceProtection(scene, deviceToken());
    };
}

void CheckRevision(KelvSessionScene& scene, std::function<void()> upToDate, std::function<void()> failed) {
    // A screen that does not keep its session has nothing the server could hold a newer copy of.
    if (!SignIn::IsSignedIn() || !scene.PersistInIndex) {
        scene.EndRevisionCheck();
        return;
    }
    Log("Calling KelvGetRevisions...");
    const engine::Handle<KelvSessionScene> alive(scene);
    Message::KelvGetRevisionsAsync(SignIn::AuthOpt(), false,
                                   [alive, upToDate = std::move(upToDate), failed = std::move(failed),
                                    stopwatch = Stopwatch()](Reply<std::optional<KelvGetRevisionsReturn>> reply) {
                                       if (reply.Error) {
                                           Log("KelvGetRevisions failed with {}", reply.Error->what());
                                           if (!IsConnectionTrouble(*reply.Error)) {
                                               if (alive) {
                                                   alive.Get()->EndRevisionCheck();
                                               }
                                               throw *reply.Error;
                                           }
                                           if (failed && alive) {
                                               failed();
                                           }
                                           return;
                                       }
                                       const KelvGetRevisionsReturn& ret = reply.Require();
                                       ServerTimeVM::GotServerTime(ret.ServerTime, stopwatch);
                                       const bool outOfDate =
                                           ret.RevToken && !KelvRevisionTracker::KnownRevToken(ret.RevToken);
                                       Log("KelvGetRevisions outOfDate={} ret.RevToken={}",
                                           outOfDate ? "True" : "False", ret.RevToken.value_or(""));
                                       if (!alive) {
                                           return;
                                       }
                                       if (!outOfDate) {
                                           KelvSessionScene& scene = *alive.Get();
                                           if (upToDate) {
                                               upToDate();
                                           }
                                           if (ret.GiftsOpt && alive && !scene.TickingStopped()) {
                                               ApplyGifts(scene, *ret.GiftsOpt);
                                           }
                                           return;
                                       }
                                       // Another device wrote the save: bring its copy here before anything of this one
                                       // is uploaded.
                                       KelvMain::KelvRetrieve(
                                           alive.Get()->Stack(),
                                           [alive] {
                                               Log("Failed to retrieve, ok to ignore");
                                               if (alive) {
                                                   alive.Get()->EndRevisionCheck();
                                               }
                                           },
                                           [alive] {
                                               Log("Warning: No sessions retrieved. Ok to ignore");
                                               KelvPersistence::SetIsDirty(false);
                                               if (alive) {
                                                   alive.Get()->EndRevisionCheck();
                                               }
                                           },
                                           [alive](const KelvMain::SessionMap& sessions) {
                                               if (!alive) {
                                                   return;
                                               }
                                               alive.Get()->EndRevisionCheck();
                                               alive.Get()->PostRetrieve(sessions);
                                           });
                                   });
}

void PostRetrieve(KelvSessionScene& scene, const RetrievedSessions& sessions) {
    Assert::Fatal(!scene.IsBattle(), "Assert failed");
    const KelvSessionIDTypeNew& shownID = scene.Session->ID;
    const auto found = std::ranges::find_if(sessions, [&](const auto& entry) { return entry.first == shownID; });
    const std::optional<int> storedAt = KelvLocalStoragePersistence::IndexOfSessionID(shownID);
    if (found != sessions.end() && found->second && scene.PersistInIndex && storedAt == scene.PersistInIndex) {
        Log("Retrieved current session in the same index={}.  Reseting to it.", *storedAt);
        const std::shared_ptr<KelvSession>& copy = found->second;
        copy->PostDeserialize(scene.Session->LevelPtr(), scene.Session->MapPtr(), KelvPlayerVM::Current());
        scene.ResetToSession(copy);
    } else if (found != sessions.end()) {
        Log("Retrieved current session, but index changed. Pushing new. PersistInIndex={} index={}",
            scene.PersistInIndex ? std::to_string(*scene.PersistInIndex) : "",
            storedAt ? std::to_string(*storedAt) : "");
        PushSession(scene, storedAt.value_or(0));
    } else if (sessions.empty()) {
        if (scene.DisplayedVictoryDialog()) {
            Log("No sessions retrieved, but ignoring due to victory dialog");
            return;
        }
        Log("No sessions retrieved, closing");
        scene.StopTicking();
        scene.Stack().Pop(scene.GetScene());
        KelvPersistence::SetIsDirty(false);
        return;
    } else {
        if (scene.DisplayedVictoryDialog()) {
            Log("Our session was not returned, but ignoring due to victory dialog");
            return;
        }
        Log("Our session was not returned, pushing one of the existing ones");
        PushSession(scene, 0);
    }
    // The server's copy now stands for the device's: uploading the replaced state would undo it.
    KelvPersistence::SetIsDirty(false);
}

void CheckMultiDeviceProtection(KelvSessionScene& scene, const std::string& deviceToken) {
    if (scene.ReadOnly() || scene.IsBattle()) {
        return;
    }
    KelvPlayer& player = KelvPlayerVM::Current();
    if (player.LastDeviceToken.empty()) {
        Log("Initing DeviceToken to {}", deviceToken);
        RememberDevice(deviceToken);
        return;
    }
    if (player.LastDeviceToken == deviceToken) {
        return;
    }
    Log("DeviceTokens differ, session={} device={}", player.LastDeviceToken, deviceToken);
    scene.SetPauseTicking(true);
    const engine::Handle<KelvSessionScene> alive(scene);
    AlertVM::DoPrompt(scene.Stack(),
                      "When playing Quorvel Idle from different devices or browsers, ensure you always close Idle in "
                      "all other places before opening it here.  Having Idle open in multiple places at the same "
                      "time can cause you to lose progress.",
                      {"I've closed it elsewhere", "Cancel"}, [alive, deviceToken](int button) {
                          Log("Prompt closed with {}", button);
                          if (!alive) {
                              return;
                          }
                          if (button == 1) {
                              alive.Get()->CloseClicked();
                              return;
                          }
                          alive.Get()->SetPauseTicking(false);
                          RememberDevice(deviceToken);
                      });
}

void ApplyGifts(KelvSessionScene& scene, std::vector<KelvGift> gifts) {
    const KelvSessionIDTypeNew& shownID = scene.Session->ID;
    const auto removed = std::erase_if(
        gifts, [&](const KelvGift& gift) { return !gift.SessionID.GetValue().empty() && gift.SessionID != shownID; });
    if (removed > 0) {
        Log("Removed {} gifts that weren't for this session", removed);
    }
    if (gifts.empty()) {
        return;
    }
    std::vector<int> ids;
    for (const KelvGift& gift : gifts) {
        ids.push_back(gift.GiftID);
    }
    const engine::Handle<KelvSessionScene> alive(scene);
    Message::KelvAcknowledgeGiftAsync(
        SignIn::AuthOpt(), std::move(ids),
        WaitDialogVM::During(scene.Stack(), "Received gift...", "ApplyGifts",
                             [alive, gifts = std::move(gifts)](Reply<> reply) {
                                 if (reply.Error) {
                                     if (!IsConnectionTrouble(*reply.Error)) {
                                         throw *reply.Error;
                                     }
                                     return;
                                 }
                                 // A closed screen's session is no longer the one played: changing it now would be
                                 // overwritten by what the next screen loads, or stored behind its back.
                                 if (!alive || alive.Get()->TickingStopped()) {
                                     Log("Disposed after receiving gift -- gift may be lost");
                                     return;
                                 }
                                 KelvSessionScene& scene = *alive.Get();
                                 auto shown = std::make_shared<std::vector<std::string>>();
                                 for (const KelvGift& gift : gifts) {
                                     std::vector<std::string> lines = ApplyGift(scene, gift);
                                     if (gift.Silent || (gift.AP < 0 && gift.Message.empty())) {
                                         continue;
                                     }
                                     // A gift that only carries a message still shows it.
                                     std::string text = gift.Message;
                                     for (const std::string& line : lines) {
                                         text += (text.empty() ? "" : "\n") + line;
                                     }
                                     shown->push_back(std::move(text));
                                 }
                                 ShowInTurn(scene.Stack(), std::move(shown), 0);
                                 KelvPersistence::MarkDirty("ApplyGifts");
                             }));
}

std::vector<std::string> ApplyGift(KelvSessionScene& scene, const KelvGift& gift) {
    std::vector<std::string> lines;
    KelvPlayer& player = KelvPlayerVM::Current();
    KelvSessionPlayer& sessionPlayer = *scene.SessionPlayer;
    if (gift.AP != 0) {
        player.AvailableAP += gift.AP;
        player.TotalAPEarned += gift.AP;
        KelvPlayerVM::Save("GiftedAP", false);
        lines.push_back("Received " + ZkUtility::FormatFloat(gift.AP, 2) + " AP");
    }
    if (gift.BattlePoints != 0) {
        player.TotalBP += gift.BattlePoints;
        KelvPlayerVM::Save("GiftedBP", false);
        lines.push_back(fmt::format("Received {} battle points", gift.BattlePoints));
    }
    if (gift.FreeAPReset) {
        lines.emplace_back("Received a free AP reset.  Press the Reset button on the advancements tab.");
        player.HasFreeAPReset = true;
        KelvPlayerVM::Save("ApplyGiftFreeAPReset", false);
    }
    if (gift.ArtifactsOpt) {
        Rng& random = RandomUtility::RandomGenerator();
        const std::vector<KelvArtifactTemplate>& templates = KelvArtifactTemplate::All();
        for (const KelvGiftArtifact& artifact : *gift.ArtifactsOpt) {
            const KelvArtifactID id = artifact.ID.value_or(
                templates.at(static_cast<std::size_t>(random.Next(static_cast<int>(templates.size())))).ID);
            const KelvArtifactTemplate* kind = KelvArtifactTemplate::TryGetByID(id);
            if (!kind) {
                Log("Skipping a gift artifact of unknown kind {}", static_cast<int>(id));
                continue;
            }
            // Without a rarity a gift gives one of the ordinary ones, never above Rare.
            const KelvArtifactRarity rarity = artifact.Rarity.value_or(
                static_cast<KelvArtifactRarity>(random.Next(static_cast<int>(KelvArtifactRarity::Rare) + 1)));
            player.CreateAndGrantArtifact(rarity, id);
            lines.push_back("Received a " + RarityName(rarity) + " artifact: " + kind->Name +
                            "! See it on the advancements tab");
            KelvPlayerVM::Save("GiftedArtifact", false);
        }
    }
    if (gift.Armies > 0) {
        sessionPlayer.AwardArmies(gift.Armies, KelvArmySource::Cache);
        KelvPlayerVM::Save("GiftedArmies", false);
        lines.push_back("Received ₳" + LargeNumberFormatter::FormatNumber(gift.Armies, false, 2, 0) + " armies!");
    }
    if (gift.Money > 0) {
        sessionPlayer.AwardMoney(gift.Money, KelvMoneySource::Cache);
        KelvPlayerVM::Save("GiftedMoney", false);
        lines.push_back("Received ￦" + LargeNumberFormatter::FormatNumber(gift.Money, false, 2, 0) + " Money");
    }
    if (gift.Cache > 0) {
        const double seconds = gift.Cache * 60;
        const KelvCache cache =
            KelvPower::GenerateCache(sessionPlayer, seconds, seconds, seconds, RandomUtility::RandomGenerator(), true);
        cache.Apply(sessionPlayer, 1);
        KelvPlayerVM::Save("GiftedCache", false);
        lines.emplace_back("Received a cache with the following:");
        if (cache.Money > 0) {
            lines.push_back("￦" + LargeNumberFormatter::FormatNumber(cache.ActualMoney(sessionPlayer), false, 2, 0) +
                            " Money");
        }
        if (cache.Armies > 0) {
            lines.push_back("₳" + LargeNumberFormatter::FormatNumber(cache.ActualArmies(sessionPlayer), false, 2, 0) +
                            " Armies");
        }
        for (const auto& [type, amount] : cache.Resources) {
            const double actual = cache.ActualResources(type, sessionPlayer);
            if (actual > 0) {
                lines.push_back(LargeNumberFormatter::FormatNumber(actual, false, 2, 0) + " " +
                                KelvResource::Get(type).Name);
            }
        }
    }
    if (gift.PowersOpt && !gift.PowersOpt->empty()) {
        for (const KelvPowerType power : *gift.PowersOpt) {
            player.Powers[power] += 1;
            lines.push_back("Received Power: " + KelvPower::Name(power));
        }
        KelvPlayerVM::Save("GiftedPower", false);
    }
    if (gift.ResourcesOpt) {
        lines.emplace_back("Received Resources:");
        for (const auto& [type, amount] : *gift.ResourcesOpt) {
            sessionPlayer.AwardResources(type, amount);
            const KelvResource* resource = KelvResource::TryGet(type);
            lines.push_back(LargeNumberFormatter::FormatNumber(amount, false, 2, 0) + " " +
                            (resource ? resource->Name : std::string("?")));
        }
        KelvPlayerVM::Save("GiftedResources", false);
    }
    return lines;
}

}  // namespace quorvel::KelvSessionSync
