#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/scene/event.hpp"
#include "shared/foundation/core/bytes.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/protocol/messaging/auth.hpp"
#include "shared/viewmodels/facades/scene_stack_vm.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"

/// Signing in, up and out, and all that must follow. Continuations may run after their screen has closed: bind them.
namespace quorvel::SignInUtility {

/// The steps that belong to screens. Each is skipped while nobody listens.
struct Hooks {
    engine::Event<> CheckWarningAndSuspension;
    engine::Event<bool /*ask*/> RatingAsk;
    engine::Event<> CheckSurrenderTutorial;
    /// The player is another one now: the clan chat's counter and the Idle mode's uploads start afresh.
    engine::Event<> PlayerChanged;
    /// Removes the sign-in and sign-up screens and, unless it is a sign-up, Idle sessions.
    engine::Event<StackRef, bool /*isSignUp*/> PopScenesOnAuthChange;
    engine::Event<StackRef> OfferCoinWheel;
    engine::Event<StackRef> CloseChatRoom;
    engine::Event<StackRef /*except*/> CloseOtherTabs;
    /// Every tab goes back to its root, and from there to the sign-in screen.
    engine::Event<> ReturnToSignIn;

    /// The Idle progress that was made while signed out, and moving it to the new account's bucket.
    std::function<std::optional<Bytes>()> KelvLocalResultsForMigrate;
    engine::Event<> KelvPostSignUp;

    std::function<std::string(const ServerException&)> SignUpErrorMessage;
    /// Coins were spent: the Idle mode saves its state with the new balance.
    engine::Event<> CoinsChanged;
};

Hooks& Installed();

struct Attempt {
    AuthBase Auth;
    std::optional<std::string> EmailOpt;
    bool KeepSignedIn = false;
    Action AuthFailed;
    /// Not called for a suspended player, who is shown the suspension instead.
    std::function<void(const std::string& token)> Success;
    /// Without it any other error is raised.
    std::function<void(ErrorTypes)> OtherErrOpt;
};

/// Screens follow a success with `PostSignInOrSignUp`.
void DoSignIn(StackRef stack, Attempt attempt);

/// Signs in with whatever is stored.
void TryAutoSignIn(StackRef stack, std::function<void(bool signedIn)> cont);

/// Makes a silent account unless somebody is signed in. `cont` runs only on success.
void CheckSilentSignup(StackRef stack, Action cont);

/// The single-player results made while signed out, which a new account takes over.
std::optional<std::string> GetLocalResults();
std::optional<Bytes> GetKelvLocalResults();

/// Lets go of the progress that the new account has taken over.
void PostSignUp();
void PostSignInOrSignUp(StackRef stack, bool isSignUp);
void PostAutoSignInOrSignInChanged();

void SignOut(StackRef stack);

/// The token of the remembered e-mail sign-in, if one is kept.
std::optional<std::string> SavedToken();
/// The player's e-mail address has changed on the server: the login record, the kept sign-in and the remembered
/// address follow it.
void EmailChanged(const std::string& newEmail);
/// The password has changed on the server, which signed out every other device: the new token takes the old one's
/// place wherever it is held or kept.
void PasswordChanged(const std::string& newAuthToken);

/// Fetches the signed-in player's record again, behind a wait dialog if a stack is given. `contOpt` runs on success.
void RefreshPlayer(StackRef stackOpt, Action contOpt = {});

/// Continues at once for a player who has a name, and otherwise once they have chosen one. The prompt shows
/// `messageIfLoginRequired`, which says what the name is needed for.
void CheckForName(StackRef stack, const std::string& forAnalytics, const std::string& messageIfLoginRequired,
                  Action cont);
void PromptForName(StackRef stack, const std::string& forAnalytics, const std::string& messageIfLoginRequired,
                   Action cont);

}  // namespace quorvel::SignInUtility
