#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/foundation/core/bytes.hpp"
#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/time/date_time.hpp"
#include "shared/protocol/idle/kelv_sync_records.hpp"
#include "shared/protocol/messaging/reply.hpp"

namespace quorvel {

class KelvPlayer;
class KelvSession;
class Stopwatch;

/// Whether the Idle data on the device holds changes that the server lacks, when to upload it, the upload of the
/// lasting player with every session in progress, and what its reply sets going. What needs a screen, the sign-in
/// or the device's session store comes in through the hooks that the program fills.
namespace KelvPersistence {

inline constexpr std::string_view Key = "KelvPersistence_LastSaved";
inline constexpr std::string_view DirtyKey = "KelvPersistenceDirty";

/// A session kept on the device: its index in the local store and the level it plays.
struct PresentIndex {
    int Index = 0;
    std::optional<KelvLevelIDType> LevelID;

    std::string ToString() const;
};

/// What `KelvUpdate` carries besides the sign-in.
struct Upload {
    HashSet<std::string> CurrentRevTokens;
    std::string NewRevToken;
    Bytes KelvPlayerCompressed;
    std::vector<KelvSessionCompressed> Sessions;
    std::optional<PlayerIDType> PlayerIDOpt;
    double TotalAPEarned = 0;
    std::string Source;
    bool CheckGifts = false;
    std::optional<Bytes> LogOpt;
    bool CheckBattle = false;
};

using GiftHandler = std::function<void(const std::vector<KelvGift>&)>;
using BattleHandler = std::function<void(std::optional<int>)>;
/// Told whether the server took the upload, once it is known; not told when nothing could be sent.
using UploadFinished = std::function<void(bool taken)>;

struct Hooks {
    // The signed-in player's bucket of local storage (the signed-out one when signed out).
    std::function<std::optional<std::string>(std::string_view key)> Read;
    std::function<void(std::string_view key, const std::string& value)> Write;
    std::function<void(std::string_view key)> Remove;
    /// Absent while signed out.
    std::function<std::optional<PlayerIDType>()> SignedInPlayer;
    std::function<bool()> ServerTimeKnown;
    /// The lasting Idle player; throws "Player does not exist" when there is none.
    std::function<const KelvPlayer&()> CurrentPlayer;

    // The device's store of sessions.
    std::function<std::vector<PresentIndex>()> PresentIndexes;
    std::function<std::shared_ptr<KelvSession>(int index)> TryLoadSessionOnly;
    std::function<void()> MarkStoreDirty;
    std::function<void()> DeleteStore;
    std::function<std::string()> StoreDebugString;

    /// The log to attach when the account asks for it, compressed; absent otherwise.
    std::function<std::optional<Bytes>()> LogForKelvUpdate;
    /// Sends `KelvUpdate` with the sign-in; the reply comes later.
    std::function<void(Upload, MessageReply<std::optional<KelvUpdateReturn>>)> Send;
    /// The server's clock of a reply, and the time that the reply took.
    std::function<void(DateTime serverTime, const Stopwatch& roundTrip)> GotServerTime;
    /// Brings the server's copy back after it named sessions that this device does not hold as finished.
    std::function<void()> ForceRetrieve;
    /// The server refused the upload's tokens: the open session screen's revision check, else the main menu's.
    std::function<void()> RevTokenIncorrect;
    /// A report that the player does not see, with its extra information.
    std::function<void(const std::string& message, const std::string& extraInfo)> SilentReport;
};
void SetHooks(Hooks hooks);

bool IsDirty();
void SetIsDirty(bool value);
/// Records a change that the server must get. The first source since the data was clean is kept for the tokens.
void MarkDirty(const std::string& source);
const std::optional<std::string>& LastMadeDirtyReason();
/// When the last upload was tried; until one has been, the first time this was asked in the process.
DateTime LastSaved();
void SetLastSaved(DateTime value);
/// Forgets the cached flag and time, to read them again from a newly signed-in player's bucket.
void Reset();

/// Uploads when dirty and five minutes have passed since the last upload, or when two hours have. Tells whether
/// it uploaded.
bool CheckPeriodicSave(const std::shared_ptr<KelvSession>& session, int persistIndex,
                       const HashSet<std::string>& revTokens, GiftHandler getGiftsOpt, BattleHandler checkBattleOpt,
                       const std::string& source);
/// Uploads now, when signed in. `sessionOpt` is the session that the caller holds at `persistIndex`, sent instead
/// of the stored copy. Returns whether it sent anything.
bool ForceSave(const std::shared_ptr<KelvSession>& sessionOpt, std::optional<int> persistIndex,
               const HashSet<std::string>& currRevTokens, const std::string& source, GiftHandler getGiftsOpt = {},
               BattleHandler checkBattleOpt = {}, UploadFinished finishedOpt = {});
void ForceSaveIfDirty(const std::shared_ptr<KelvSession>& sessionOpt, std::optional<int> persistIndex,
                      const HashSet<std::string>& currRevTokens, const std::string& source,
                      GiftHandler getGiftsOpt = {}, BattleHandler checkBattleOpt = {});

/// Refuses an upload that holds one session twice, and clears the device's store of sessions, which the server
/// then gives back.
void CheckForDupes(const std::vector<std::shared_ptr<KelvSession>>& sessions, const std::vector<PresentIndex>& pairs,
                   std::optional<int> persistIndex);
/// Whether the sessions that the server holds as finished ask for its copy: one that the device did not upload,
/// or does not hold as finished. Retrieves it when they do.
bool HandleFinishedSessions(const std::vector<std::shared_ptr<KelvSession>>& sessions,
                            const std::vector<KelvSessionIDTypeNew>& finishedSessions);

}  // namespace KelvPersistence
}  // namespace quorvel
