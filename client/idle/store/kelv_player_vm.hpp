#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace quorvel {

class KelvPlayer;
class KelvSession;

/// The lasting Idle player of the current sign-in, read from the device on first use, stored on every change and
/// marked for upload.
namespace KelvPlayerVM {

inline constexpr std::string_view PlayerKey = "KelvPlayer";

/// Null when there is none. A stored player of another account is deleted and counts as none.
KelvPlayer* CurrentOrNull();
/// Throws "Player does not exist" when there is none.
KelvPlayer& Current();
bool Exists();
/// Drops a player held for another sign-in.
void CheckCache();
void Create();
/// Makes the server's player the current one and stores it without marking it for upload.
void LoadFromServer(std::unique_ptr<KelvPlayer> player);
void Save(const std::string& source, bool localOnly);
void Reset();
/// Records the start of a level of the path or the list; other sessions are not recorded.
void NotifyLevelStarted(const KelvSession& session);
std::string PlayerDebugString();

}  // namespace KelvPlayerVM
}  // namespace quorvel
