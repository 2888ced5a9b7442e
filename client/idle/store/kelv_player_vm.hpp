#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "shared/foundation/core/ids.hpp"
#include "shared/viewmodels/facades/scene_stack_vm.hpp"

namespace quorvel {

class KelvPlayer;
class KelvSession;

/// The lasting Idle player of the current sign-in, read from the device on first use, stored on every change and
/// marked for upload.
namespace KelvPlayerVM {

inline constexpr std::string_view PlayerKey = "KelvPlayer";

/// Null when there is none. A stored player of another account is set aside and counts as none.
KelvPlayer* CurrentOrNull();
/// Throws "Player does not exist" when there is none.
KelvPlayer& Current();
bool Exists();
/// Drops a player held for another sign-in.
void CheckCache();
/// The player held in memory for the present sign-in, as one passed on by a sign-up is, or null; reads nothing. A
/// player let go of is kept for the run, so that no other takes its address.
const KelvPlayer* HeldForThisSignIn();
void Create();
/// Makes the server's player the current one and stores it without marking it for upload.
void LoadFromServer(std::unique_ptr<KelvPlayer> player);
void Save(const std::string& source, bool localOnly);
/// Lets go of the player held, so that the next use reads it from the device again. What still plays the one let go
/// of goes on playing it until it is attached to the new one.
void Reset();
/// After a sign-up the signed-out player becomes the account's: the one held here stays the same object under the
/// account's ID, so that the levels open on screen go on playing it. Anything else held here is forgotten.
void PassToSignedUpPlayer();
/// Records the start of a level of the path or the list; other sessions are not recorded.
void NotifyLevelStarted(const KelvSession& session);
/// Records a win and grants the level's one-time rewards. The messages for the player, one a line, or nothing.
std::optional<std::string> NotifyLevelWon(const KelvSession& session);
/// True the first time the challenge level is defeated.
bool DefeatedChallengeLevel(KelvChallengeLevelIDType challengeLevelID);
/// Marks up to so many further path levels as won, never the last; the highest level then unlocked, if any was.
std::optional<KelvLevelIDType> SkipHighestLevel(int numTimes);
void CheckArtifactAchievements();

/// What the ascend needs of the screens.
struct AscendScreens {
    /// Opens the abandon dialog for the session under the header, which grants its partial AP and then runs the
    /// confirmation; unless `showEvenIfNoneCaptured`, a level only just begun is given up without asking. False
    /// when there is nothing to abandon, and then nothing is shown.
    std::function<bool(StackRef, const std::string& header, std::shared_ptr<KelvSession>, bool showEvenIfNoneCaptured,
                       std::function<void()> confirmed)>
        Abandon;
    /// The short full-screen flash of the ascend.
    std::function<void(StackRef)> Animation;
};
void SetAscendScreens(AscendScreens screens);
/// Asks, abandons the levels in progress but the ignored one, and ascends. Refuses before abandoning anything
/// when the AP held and the partial AP of those levels together fall short of the price.
void PromptForAscend(StackRef stack, std::function<void()> cont, std::optional<int> ignoreIndex);
/// The partial AP that abandoning the session would pay.
double PartialAPForAbandoning(const KelvSession& session);

std::string PlayerDebugString();

}  // namespace KelvPlayerVM
}  // namespace quorvel
