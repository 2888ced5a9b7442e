/*
 * Filters an incoming announcement by the conditions written in its text, compares its ID with the
 * last one viewed, and hands it to the callback given to Init. The callback and the cached ID live
 * in one state object of the run. Showing an announcement does not mark it as viewed; that takes a
 * separate call to RegisterViewedAnnouncement, which updates both the cache and the player's
 * bucket.
 */
#include "shared/viewmodels/notices/announcement_vm.hpp"

#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/enum_names.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/protocol/messaging/client_platform.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/storage/local_storage_vm.hpp"

namespace quorvel::AnnouncementVM {
namespace {

constexpr auto kStoredKey = "AnnouncementID";
constexpr std::string_view kHasFlag = "HasFlag=";
/// Every member of the flags lies below this.
constexpr int kFlagsLimit = 128;

struct State {
    Show ShowAnnouncement;
    // The last viewed ID as cached from the bucket. Unset means not read yet, which differs from
    // 0, the value for a player who has viewed nothing.
    std::optional<int> MemoryStorage;
};

State& Current() {
    return RunState<State>();
}

// Reads the bucket on the first call and answers from memory until Reset. With nothing stored it
// gives 0, so only IDs of 1 and above can be shown to a new player.
int LastViewed() {
    State& state = Current();
    if (!state.MemoryStorage) {
        state.MemoryStorage = LocalStorageVM::PlayerSpecificBucket()->Get<std::int32_t>(kStoredKey).value_or(0);
    }
    return *state.MemoryStorage;
}

// Requires every flag named: "HasFlag=A HasFlag=B " needs both A and B. A blank must close a name
// for it to count. Text that names no flag passes for everyone, signed in or not.
bool PlayerHasFlagsNamed(const std::string& str) {
    for (std::size_t at = str.find(kHasFlag); at != std::string::npos; at = str.find(kHasFlag, at)) {
        at += kHasFlag.size();
        const std::size_t blank = str.find(' ', at);
        if (blank == std::string::npos) {
            break;
        }
        const std::string name = str.substr(at, blank - at);
        const auto flag = ParseEnumName<PlayerFlags, kFlagsLimit>(name);
        Assert::Fatal(flag.has_value(), "Unknown flag in announcement: {}", name);
        if (!SignIn::IsSignedIn() || !SignIn::HasFlag(*flag)) {
            return false;
        }
    }
    return true;
}

}  // namespace

void Init(Show showAnnouncement) {
    Current().ShowAnnouncement = std::move(showAnnouncement);
}

void Check(const std::optional<std::string>& str) {
    if (!str) {
        return;
    }
    // The server sends it with every message: one that cannot be read is skipped, so that it fails nothing else.
    std::optional<int> id;
    try {
        if (!AnnouncementFlags(*str)) {
            return;
        }
        const std::size_t bar = str->find('|');
        // Without a bar, substr would take the whole string, so that case is made a missing ID
        // explicitly.
        id =
            bar == std::string::npos ? std::nullopt : SharedUtility::TryParseInt(std::string_view(*str).substr(0, bar));
        if (!id) {
            LoggingVM::Log("AnnouncementVM", "Skipping an announcement without an ID: {}", *str);
            return;
        }
    } catch (const std::exception& error) {
        LoggingVM::Log("AnnouncementVM", "Skipping an announcement that cannot be read: {} ({})", *str, error.what());
        return;
    }
    // The bar surely exists here, since an ID was parsed from before it. "12|Hello" gives ID 12
    // and the text "Hello"; later bars stay in the text, and so do condition words placed after
    // the first one.
    const std::string text = str->substr(str->find('|') + 1);
    if (LastViewed() < *id && Current().ShowAnnouncement) {
        Current().ShowAnnouncement(text, *id);
    }
}

void RegisterViewedAnnouncement(int announcementID) {
    State& state = Current();
    // Once the cache is filled, an equal or older ID changes nothing and costs no write to
    // storage.
    if (state.MemoryStorage && *state.MemoryStorage >= announcementID) {
        return;
    }
    state.MemoryStorage = announcementID;
    LocalStorageVM::PlayerSpecificBucket()->SetValue(kStoredKey, std::int32_t{announcementID});
}

// Clears only the cached ID; the callback from Init stays in place.
void Reset() {
    Current().MemoryStorage.reset();
}

// The conditions are plain substring searches over the whole string, and all of them must hold.
// "USA=true" also excludes anyone who is signed out, as there is no country to compare.
bool AnnouncementFlags(const std::string& str) {
    if (str.find(fmt::format("{}=false", ZkUtility::ClientPlatformString())) != std::string::npos) {
        return false;
    }
    if (str.find("USA=true") != std::string::npos) {
        const Player* player = SignIn::CurrentPlayerOpt();
        if (!player || player->Country != "US") {
            return false;
        }
    }
    return PlayerHasFlagsNamed(str);
}

}  // namespace quorvel::AnnouncementVM
