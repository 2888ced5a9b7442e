/*
 * Fetches the content of levels and starts sessions from it. StartLevel chooses between resuming,
 * warning, using a free slot and replacing a level in progress; whichever way a new session
 * begins, the level is fetched first, its map second, and StartFetched then creates the session,
 * stores it and opens its screen. The work is a chain of callbacks, so errors are thrown from
 * within them after the caller's failure callback has run. The screen hooks, the count of levels
 * being fetched and the dismissed warning are shared through the state of the run.
 */
#include "client/idle/utility/kelv_utility.hpp"

#include <algorithm>
#include <utility>

#include "client/idle/notifications/local_notification_scheduler.hpp"
#include "client/idle/store/kelv_local_storage_persistence.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "shared/foundation/codecs/compression_utility.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/idle/levels/kelv_level.hpp"
#include "shared/idle/levels/kelv_level_info.hpp"
#include "shared/idle/levels/kelv_old_levels.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/player/kelv_player_level.hpp"
#include "shared/idle/saves/kelv_level_xml.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/sync/kelv_persistence.hpp"
#include "shared/idle/sync/kelv_revision_tracker.hpp"
#include "shared/viewmodels/caches/map_details_cache.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/facades/feedback.hpp"
#include "shared/viewmodels/facades/files.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel::KelvUtility {
namespace {

/// What the Idle mode keeps here for a run; it starts afresh with each start of the game.
struct UtilityState {
    Scenes _scenes;
    bool _dismissedSkipLevelWarning = false;
    /// Levels whose files are being fetched so that they start.
    int _levelsStarting = 0;
};

UtilityState& St() {
    return RunState<UtilityState>();
}

}  // namespace

void SetScenes(Scenes scenes) {
    St()._scenes = std::move(scenes);
}

const Scenes& GetScenes() {
    return St()._scenes;
}

// A count and not a flag, so that with two fetches under way the first to end does not hide the
// other.
bool LevelStarting() {
    return St()._levelsStarting > 0;
}

// Level 12 at revision 3 is asked for as "12_3", which gives a path ending in
// "OldKelvLevels/12_3.bin".
std::string OldLevelUrl(const std::string& name) {
    return ConfigurationVM::Settings().StaticCDNHttpRoot + "OldKelvLevels/" + name + ".bin";
}

std::shared_ptr<const KelvLevel> ReadOldLevelFile(ByteSpan bytes, int levelID, int revision) {
    // The compressed size is checked before any work goes into expanding the file; the expanded
    // document has its own limit, passed to the decompression below.
    if (bytes.size() > KelvOldLevels::MaxFileSize) {
        throw FormatError(fmt::format("A level file of {} bytes is larger than any level", bytes.size()));
    }
    const Bytes expanded = CompressionUtility::DecompressBytes(bytes, KelvLevelSerialization::MaxDocumentSize);
    const std::string_view text(reinterpret_cast<const char*>(expanded.data()), expanded.size());
    // Looked for in the raw text, before the parser sees it, because a document type can declare
    // entities that a parser would expand.
    if (text.find("<!DOCTYPE") != std::string_view::npos || text.find("<!doctype") != std::string_view::npos) {
        throw FormatError("A level file may not declare a document type");
    }
    auto level = KelvLevelSerialization::Deserialize(text);
    // ID and revision are both optional in the parsed level, and an absent value is unequal to the
    // one asked for, so a file without them is refused too. In the message an absent value is
    // shown as -1.
    if (level->ID != KelvLevelIDType(levelID) || level->LevelRevision != revision) {
        throw FormatError(fmt::format("The file for level {} at revision {} holds level {} at revision {}", levelID,
                                      revision, level->ID ? level->ID->GetValue() : -1,
                                      level->LevelRevision.value_or(-1)));
    }
    return level;
}

namespace {

using GotLevel = std::function<void(std::shared_ptr<const KelvLevel>)>;

/// The level's content; `failed` runs before the error goes on to the general handling, whichever way it fails.
void GetLevelOr(StackRef stack, const KelvLevelInfo& info, GotLevel cont, std::function<void()> failed) {
    // Embedded content is parsed on the spot, so cont runs before this function returns; the
    // download further down calls it later. Callers have to work with both timings.
    if (info.LevelXmlCompressed) {
        std::shared_ptr<const KelvLevel> level;
        try {
            level = KelvLevelSerialization::Deserialize(*info.EmbeddedLevelXml());
        } catch (...) {
            failed();
            throw;
        }
        // Outside the try block, so that an error thrown by cont itself does not count as a
        // failure to get the level.
        return cont(std::move(level));
    }
    // The ID and the revision are copied out because info is only a reference and the download's
    // callbacks run after this function may have returned.
    const int levelID = info.ID.GetValue();
    const int revision = info.LevelRevision;
    const std::string url = OldLevelUrl(fmt::format("{}_{}", levelID, revision));
    WaitDialogVM::Start(stack, "Getting level...");
    HttpVM::Get(
        stack, url,
        [stack, levelID, revision, cont, failed](Bytes bytes) {
            // The wait dialog is stopped first in both callbacks, before anything that can throw,
            // or it would stay open over the error.
            WaitDialogVM::Stop(stack, "GetLevel");
            std::shared_ptr<const KelvLevel> level;
            try {
                level = ReadOldLevelFile(bytes, levelID, revision);
            } catch (...) {
                failed();
                throw;
            }
            cont(std::move(level));
        },
        [stack, url, failed](const std::string& failure) {
            WaitDialogVM::Stop(stack, "GetLevel");
            failed();
            throw ServerException(ErrorTypes::CouldNotConnect, "HttpVM failed with: " + failure + " url=" + url);
        });
}

}  // namespace

void GetLevel(StackRef stack, const KelvLevelInfo& info, std::function<void(std::shared_ptr<const KelvLevel>)> cont) {
    GetLevelOr(stack, info, std::move(cont), [] {});
}

namespace {

using Fetched = std::function<void(std::shared_ptr<const KelvLevel>, std::shared_ptr<const MapDetails>)>;

/// The level and then its map; `failed` runs when either cannot be had, before the error is shown.
void Fetch(
    StackRef stack, const KelvLevelInfo& info, Fetched cont, std::function<void()> failed = [] {}) {
    // If the map's error callback runs before TryGetMapWaiting returns, its exception also passes
    // through the catch block and failed runs twice. A failed callback given to Fetch therefore
    // has to bear being called more than once, as StartingLevelTicket::End does.
    GetLevelOr(
        stack, info,
        [stack, cont, failed](std::shared_ptr<const KelvLevel> level) {
            try {
                MapDetailsCacheManager::TryGetMapWaiting(
                    stack, "Getting map...", level->MapID,
                    [level, cont](std::shared_ptr<const MapDetails> map) { cont(level, std::move(map)); },
                    [failed](const ServerException& error) {
                        failed();
                        throw error;
                    });
            } catch (...) {
                // A built-in map that cannot be read fails before the call returns.
                failed();
                throw;
            }
        },
        failed);
}

/// Counts one level as starting from the moment its fetch begins until the fetch ends, in hand or failed, so that
/// what waits for it (the menu's cover) is never left waiting.
class StartingLevelTicket {
public:
    // The count is given back by End and not by the destructor, so each way out of the fetch has
    // to call End. Copying is ruled out because each copy would carry its own _open and lower the
    // count again.
    StartingLevelTicket() { ++St()._levelsStarting; }
    StartingLevelTicket(const StartingLevelTicket&) = delete;
    StartingLevelTicket& operator=(const StartingLevelTicket&) = delete;
    ~StartingLevelTicket() = default;

    void End() {
        // The exchange makes a second End do nothing, so the count drops by one per ticket.
        if (std::exchange(_open, false)) {
            --St()._levelsStarting;
        }
    }

private:
    bool _open = true;
};

// Runs once both the level and its map are in hand. The session is handed to the local storage
// under its slot before its screen is pushed, and the optional forced save comes after both.
void StartFetched(StackRef stack, std::shared_ptr<const KelvLevel> level, std::shared_ptr<const MapDetails> map,
                  int slot, bool forceSave) {
    std::shared_ptr<KelvSession> session =
        KelvSession::Start(SignIn::PlayerIDOrNull(), level, std::move(map), KelvPlayerVM::Current());
    LoggingVM::Log("KelvUtility", "Started session on level {}, newly generated ID = {}",
                   level->ID ? level->ID->GetValue() : -1, session->ID);
    AnalyticsVM::Track(fmt::format("KelvStartLevel/{}", level->ID ? level->ID->GetValue() : -1));
    KelvLocalStoragePersistence::SessionStarted(session, slot);
    KelvPlayerVM::NotifyLevelStarted(*session);
    // The hook is empty until the screens have filled it in; the session is then started and
    // stored without a screen being opened.
    if (St()._scenes.PushSession) {
        St()._scenes.PushSession(stack, session, slot);
    }
    if (forceSave) {
        KelvPersistence::ForceSave(session, slot, KelvRevisionTracker::AllRevTokens(), "SLWOC-Force");
    }
    LocalNotificationScheduler::Refresh();
}

}  // namespace

void StartLevelWithoutOverwriteCheck(StackRef stack, const KelvLevelInfo& level, int slot, bool forceSave) {
    StartLevelWithoutOverwriteCheck(stack, level, slot, forceSave, {});
}

void StartLevelWithoutOverwriteCheck(StackRef stack, const KelvLevelInfo& level, int slot, bool forceSave,
                                     std::function<void()> beforeStart) {
    // Shared because both callbacks below need the same ticket, and std::function requires
    // copyable captures while the ticket itself cannot be copied.
    const auto starting = std::make_shared<StartingLevelTicket>();
    Fetch(
        stack, level,
        [stack, slot, forceSave, beforeStart, starting](auto fetchedLevel, auto map) {
            // Ended before beforeStart and StartFetched, so that an exception from either cannot
            // leave the level counted as starting.
            starting->End();
            if (beforeStart) {
                beforeStart();
            }
            StartFetched(stack, std::move(fetchedLevel), std::move(map), slot, forceSave);
        },
        [starting] { starting->End(); });
}

// The checks run in a fixed order: no level in progress, resume, the warning about skipping ahead,
// a free slot, too many levels, and last the replacement. Resuming comes before the warning, so a
// level already in progress is not questioned again.
void StartLevel(StackRef stack, const KelvLevelInfo& info, bool resumeExistingIfInProgress) {
    const auto present = KelvLocalStoragePersistence::PresentIndexes();
    if (present.empty()) {
        return StartLevelWithoutOverwriteCheck(stack, info, 0, false);
    }
    if (resumeExistingIfInProgress) {
        for (const auto& entry : present) {
            if (entry.LevelID == info.ID) {
                if (St()._scenes.PushSession) {
                    St()._scenes.PushSession(stack, nullptr, entry.Index);
                }
                return;
            }
        }
    }
    const KelvPlayer& player = KelvPlayerVM::Current();
    // Stays empty for a player without a win, who therefore gets no warning.
    std::optional<int> highestWon;
    for (const auto& [id, record] : player.Levels) {
        if (record.TimesWon > 0) {
            highestWon = std::max(highestWon.value_or(id.GetValue()), id.GetValue());
        }
    }
    // With level 4 as the highest won, the question comes up from level 7 onwards, and only for
    // levels that IsPath accepts.
    if (!St()._dismissedSkipLevelWarning && highestWon && info.ID.GetValue() >= *highestWon + 3 &&
        KelvLevelInfo::IsPath(info.ID)) {
        AlertVM::DoPrompt(stack,
                          "Skipping too many levels could result in a very slow experience.  Bigger levels are "
                          "intended to be attempted once you have earned more AP.  Are you sure you want to attempt "
                          "this level now?",
                          {"Yes", "Cancel"}, [stack, info, resumeExistingIfInProgress](int button) {
                              // The index follows the order of the captions, so 0 is "Yes".
                              // StartLevel then runs again from the top, because the levels in
                              // progress may have changed while the prompt was open; the flag set
                              // just before keeps the prompt from returning.
                              if (button == 0) {
                                  St()._dismissedSkipLevelWarning = true;
                                  StartLevel(stack, info, resumeExistingIfInProgress);
                              }
                          });
        return;
    }
    const int max = player.MaxLevelsAtOnce();
    const int count = static_cast<int>(present.size());
    if (count < max) {
        // Takes the lowest free slot: with a maximum of 3 and slots 0 and 2 in use, that is slot
        // 1. Fewer entries than slots means that one is free, so the loop returns.
        for (int slot = 0; slot < max; ++slot) {
            if (std::ranges::none_of(present, [&](const auto& e) { return e.Index == slot; })) {
                return StartLevelWithoutOverwriteCheck(stack, info, slot, false);
            }
        }
    }
    // Above the maximum, replacing one level would still leave too many, so the player has to end
    // one first.
    if (count > max) {
        AlertVM::DoPopup(stack, "Please finish or end one of your current games before starting a new one", 20);
        return;
    }
    // From here on the count equals the maximum and present is not empty, so front exists.
    const int slot = present.front().Index;
    // The new level and its map come first: a download that fails leaves the level in progress where it was.
    Fetch(stack, info, [stack, slot](std::shared_ptr<const KelvLevel> level, std::shared_ptr<const MapDetails> map) {
        // The old session is loaded to see whether it still needs the player's agreement. If it
        // cannot be loaded, the second callback starts the new level in the slot without asking.
        KelvLocalStoragePersistence::Load(
            stack, slot,
            [stack, slot, level, map](std::shared_ptr<KelvSession> old) {
                const auto replace = [stack, slot, level, map] { StartFetched(stack, level, map, slot, false); };
                if (old->FinishedDateOpt) {
                    return replace();
                }
                // The old session is saved before its slot is deleted, and the slot is emptied
                // before the new session takes it.
                const auto confirmed = [stack, slot, old, replace] {
                    KelvPersistence::ForceSave(old, slot, KelvRevisionTracker::AllRevTokens(), "StartLevelAbort");
                    KelvLocalStoragePersistence::Delete(slot);
                    replace();
                };
                // False when the hook is not set or there is nothing to abandon; confirmed is then
                // not relied on, and the new level starts without a question. When it is true, the
                // replacement is left to confirmed.
                const bool opened =
                    St()._scenes.Abandon &&
                    St()._scenes.Abandon(
                        stack,
                        "Starting this level will abort the level you have in progress. You will earn "
                        "partial AP for your progress in this level.  Are you sure you want to do this?",
                        old, false, confirmed);
                if (!opened) {
                    replace();
                }
            },
            [stack, slot, level, map](const std::string&) { StartFetched(stack, level, map, slot, false); });
    });
}

}  // namespace quorvel::KelvUtility
