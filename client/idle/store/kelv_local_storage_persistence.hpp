#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/idle/store/kelv_damaged_files.hpp"
#include "shared/foundation/core/bytes.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/idle/sync/kelv_persistence.hpp"
#include "shared/viewmodels/facades/scene_stack_vm.hpp"
#include "shared/viewmodels/storage/local_storage_vm.hpp"

namespace quorvel {

class KelvSession;

/// The Idle sessions in progress on the device, one numbered slot each, in the bucket of the current sign-in: the
/// session and the level it plays per slot, the list of slots in use and the slot shown last. Sessions open in
/// memory are held here, so that a screen, a dialog and the upload all work on one object.
namespace KelvLocalStoragePersistence {

using PresentIndex = KelvPersistence::PresentIndex;
using PresentList = std::vector<PresentIndex>;
using SessionPtr = std::shared_ptr<KelvSession>;

inline constexpr std::string_view KelvPresentIndexesKey = "KelvPresentIndexes";
inline constexpr std::string_view ActiveIndexKey = "KelvActiveIndex";

std::string SessionKey(int index);
std::string LevelKey(int index);

/// The slots in use. A listed slot whose session or level is missing is left out.
const PresentList& PresentIndexes();
void SetPresentIndexes(PresentList list);
int ActiveIndex();
void SetActiveIndex(int index);
/// More slots in use than the player may play at once.
bool IsOverMaximumActiveGames();

/// The session shown or last changed has changes that the device has not stored yet.
bool IsDirty();
void SetIsDirty(bool value);

void SessionStarted(const SessionPtr& session, int index);
void SessionResumed(const SessionPtr& session, int index);
/// Stores the session when it is dirty and is the one held at the index, or when `outsideOfSession` is set.
void SaveIfDirty(const SessionPtr& session, int index, const std::string& source, bool outsideOfSession);

/// Why a slot could not be opened. The slot has been removed from the device by then.
using LoadFailed = std::function<void(const std::string& reason)>;
/// Delivers the session at the index with its level and map. A slot whose stored session or level cannot be read
/// is removed, alone, and `failed` hears of it after the wait has ended.
void Load(StackRef stack, int index, std::function<void(SessionPtr)> cont, LoadFailed failed);
/// The session at the index without its level or map, or null when its text does not read.
SessionPtr TryLoadSessionOnly(int index);

void Delete(int index);
/// Keeps the slot's session and level aside as damaged, and removes the slot.
void SetAside(int index, KelvDamagedFiles::Kind kind, std::string_view reason);
void DeleteAll();

std::optional<int> IndexOfSessionID(const KelvSessionIDTypeNew& sessionID);
std::vector<SessionPtr> AllInMemory();
/// Level texts brought from the server, held until the slot is first loaded.
void HoldRestored(int index, SessionPtr session, std::string levelXml);

/// The signed-out Idle player and sessions, packed for a sign-up request; nothing when signed in or without a player.
std::optional<Bytes> LocalResultsForMigrate();
/// Moves the signed-out Idle player and sessions into the new account's bucket, and gives every session held in
/// memory the new account; `reassigned` hears of each, so that a screen showing one can redraw it.
void PostSignUp(ILocalStorageBucket& unauthBucket, const std::function<void(KelvSession&)>& reassigned = {});

std::string SessionsDebugString();
std::string FullDebugString();

/// Reads the stored list of slots: the JSON object that is written now, or the older comma-separated form.
PresentList ParsePresentIndexes(std::string_view raw);
std::string PresentIndexesText(const PresentList& list);
/// Whether the session's account fits the current sign-in.
bool ValidPlayerID(const KelvSession& session);
/// Throws when a session read from the device belongs to another account.
void CheckLoadedPlayerID(KelvSession& session);

/// Forgets everything held in memory, as when the sign-in changes.
void Reset();

}  // namespace KelvLocalStoragePersistence
}  // namespace quorvel
