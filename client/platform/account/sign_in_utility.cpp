/*
 * Takes a player through signing in, silent sign-up, refreshing and signing out, and brings the
 * rest of the client into line after each. DoSignIn sends an attempt; Accepted then puts the
 * server's token in place of the proof that was given, fills the settings, stores the login if
 * asked to and tells the screens through the Hooks, so this code need not know them. The hooks and
 * the ID of the last silent account are shared state of the run. Order matters throughout: the
 * session changes first, then what is stored, then the sockets and listeners that read it.
 */
#include "client/platform/account/sign_in_utility.hpp"

#include <fmt/format.h>

#include "client/platform/account/sign_in_persistence.hpp"
#include "client/platform/adverts/ads_manager.hpp"
#include "client/platform/application/app_state.hpp"
#include "client/platform/application/device.hpp"
#include "client/platform/logging/logging.hpp"
#include "client/platform/network/sockets.hpp"
#include "client/platform/notifications/push_notifications.hpp"
#include "client/platform/openers/account.hpp"
#include "client/platform/scheduling/counted_actions.hpp"
#include "client/platform/services/analytics.hpp"
#include "client/platform/storage/local_storage.hpp"
#include "engine/services/preference_store.hpp"
#include "shared/foundation/bytes/bytes.hpp"
#include "shared/foundation/codecs/zk_encoding.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/protocol/messaging/client_platform.hpp"
#include "shared/protocol/requests/sign_in_requests.hpp"
#include "shared/viewmodels/caches/maps_cache.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/messaging/message_extras_vm.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/player_refresh.hpp"
#include "shared/viewmodels/session/server_time_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/singleplayer/local_results_vm.hpp"
#include "shared/viewmodels/storage/local_storage_vm.hpp"
#include "shared/viewmodels/toasts/toast_vm.hpp"

namespace quorvel::SignInUtility {
namespace {

// Preferences. Only earlier clients wrote the token.
constexpr std::string_view kSavedEmail = "SavedEmail";
constexpr std::string_view kSavedToken = "SavedToken";

using SignInReply = Reply<std::optional<SignInReturn>>;

/// Tells the server which silent account this device had, so that it can be merged into the one that signs in.
std::optional<PlayerIDType>& LastSilentAccountLoggedInto() {
    // RunState is asked for by type, so this local struct keeps the value apart from any other
    // optional player ID.
    struct Remembered {
        std::optional<PlayerIDType> Player;
    };
    return RunState<Remembered>().Player;
}

// Does nothing for a full account and never clears the value. The silent ID thus outlives the
// change to another account and can still be sent with later requests.
void RememberIfSilent() {
    if (SignIn::IsSignedInSilent()) {
        LastSilentAccountLoggedInto() = SignIn::CurrentPlayer().ID;
    }
}

/// What later requests present: the server's token takes the place of a password or of another service's proof.
struct WithServerToken {
    // Only a reference, so the visitor must not outlive the reply. Accepted makes it for the
    // length of one std::visit.
    const std::string& Token;

    // The typed password is dropped here; from now on the session holds the token.
    AuthBase operator()(const ClearText& auth) const { return EncodedAuth(auth.Email, Token); }
    AuthBase operator()(const EncodedAuth& auth) const {
        // The constructor encodes what it gets, so the address is decoded first; otherwise it
        // would be encoded twice.
        return EncodedAuth(EncodedAuth::Decode(auth.EncodedEmail), Token);
    }
    AuthBase operator()(const FacebookInitialAuth& auth) const {
        return FacebookRepeatAuth{auth.ID, Token, auth.TokenForBusiness};
    }
    AuthBase operator()(const AppleInitialAuth& auth) const { return AppleRepeatAuth{auth.ID, Token}; }
    // A repeat login already holds a token and goes on using it; the one in the reply is not
    // taken.
    AuthBase operator()(const FacebookRepeatAuth& auth) const { return auth; }
    AuthBase operator()(const AppleRepeatAuth& auth) const { return auth; }
    // There is nothing to return for this kind, so the body relies on Assert::Fail not coming
    // back.
    AuthBase operator()(const SessionAuth&) const { Assert::Fail("Unexpected auth type: SessionAuth"); }
};

// Tells apart a missing reply, a reply without a player and a player, whose ID is logged. The
// token is left out.
void LogReply(const SignInReply& reply) {
    std::string player = "ret is null";
    if (reply.Value) {
        const auto& record = reply.Value->PlayerInstance;
        player = record ? fmt::format("playerID={}", record->ID) : "ret.PlayerInstance is null";
    }
    Logging::Log("SignInUtility", "DoSignIn return, {} {}",
                 reply.Error ? fmt::format("err={}", ToString(reply.Error->ErrorType)) : "", player);
}

// SignInPersistence::Save takes the address from the settings, not from `emailOpt`, so Accepted
// must have set it there first. Without an address, as a Facebook attempt may be, an address
// remembered earlier stays.
void KeepSignedIn(const std::optional<std::string>& emailOpt) {
    if (emailOpt) {
        LocalStorage::Preferences().SetString(kSavedEmail, *emailOpt);
        LocalStorage::Preferences().Save();
    }
    SignInPersistence::Save();
}

void ForgetSavedCredentials() {
    engine::PreferenceStore& preferences = LocalStorage::Preferences();
    // Looks first, so that the preferences are written out only when there is something to remove.
    if (preferences.HasKey(kSavedEmail) || preferences.HasKey(kSavedToken)) {
        preferences.DeleteKey(kSavedEmail);
        preferences.DeleteKey(kSavedToken);
        preferences.Save();
    }
}

void Accepted(StackRef stack, const Attempt& attempt, const SignInReturn& accepted) {
    Assert::Fatal(accepted.PlayerInstance, "The server's reply has no player");
    // Comes before everything else because the steps below, the saving and the check for a
    // suspension all read the current player.
    SignIn::DoSignIn(*accepted.PlayerInstance, std::visit(WithServerToken{accepted.Token}, attempt.Auth));
    InitParameters& settings = ConfigurationVM::Settings();
    settings.Email = attempt.EmailOpt;
    // A reply without a name keeps the cookie name already in use.
    if (accepted.LBCookieName) {
        settings.LBCookieName = accepted.LBCookieName;
    }
    settings.SetBlackList(accepted.BlackList);
    Installed().RatingAsk.Raise(accepted.RatingAsk);
    // Stands before the check for a suspension, so a suspended player's login is kept as well if
    // they asked for it.
    if (attempt.KeepSignedIn) {
        KeepSignedIn(attempt.EmailOpt);
    }
    if (SignIn::CurrentPlayer().IsSuspended()) {
        // Leaves before the notices and before Success, so the caller does not carry on as if the
        // player could play.
        Open::Suspended(stack);
        return;
    }
    // The notices that waited for the player: level, points and coins now, the toasts a moment later.
    ToastVM::NewToasts(accepted.Toasts);
    PostAutoSignInOrSignInChanged();
    Installed().CheckWarningAndSuspension.Raise();
    attempt.Success(accepted.Token);
}

/// Ties the device's anonymous history to the player's.
void TrackIdentities(std::string_view prefix) {
    // Each of the two histories gets an event that names the other's ID, which is what lets them
    // be joined later.
    Analytics::TrackAnon(fmt::format("{} pid={}", prefix, SignIn::CurrentPlayer().ID));
    Analytics::TrackNormal(fmt::format("{} anon={}", prefix, Analytics::AnalyticsIdentifier()));
}

// The order protects the new account: it is signed in and stored before anything else happens, and
// PostSignUp drops the signed-out progress last, once the account that took it over is on the
// device.
void SignedUpSilently(const SignUpReturn& account) {
    Assert::Fatal(account.PlayerInstance, "The server's reply has no player");
    SignIn::DoSignIn(*account.PlayerInstance, EncodedAuth::CreateSilent(account.PlayerInstance->ID, account.AuthToken));
    SignInPersistence::Save();
    Sockets::AuthChanged();
    TrackIdentities("CheckSilentSignup");
    PostSignUp();
}

}  // namespace

Hooks& Installed() {
    return RunState<Hooks>();
}

// One of four things follows a reply. An error goes to OtherErrOpt if there is one and is thrown
// otherwise; no error and no value means that the login was refused, so AuthFailed runs; a value
// goes on to Accepted.
void DoSignIn(StackRef stack, Attempt attempt) {
    // The stack and the attempt are copied, as the reply arrives after this method has returned.
    // The stopwatch starts here, just before the request goes out, so that the server's time can
    // be corrected for the journey.
    const auto onReply = [stack, attempt, roundTrip = Stopwatch()](const SignInReply& reply) {
        LogReply(reply);
        if (reply.Error && attempt.OtherErrOpt) {
            attempt.OtherErrOpt(reply.Error->ErrorType);
            return;
        }
        reply.ThrowIfError();
        if (!reply.Value) {
            attempt.AuthFailed();
            return;
        }
        ServerTimeVM::GotServerTime(reply.Value->ServerTime, roundTrip);
        Accepted(stack, attempt, *reply.Value);
    };
    // With throwOnSuspended off, a suspended player comes back as an ordinary reply, and Accepted
    // can show the suspension.
    Message::SignInAsync(attempt.Auth, /*throwOnSuspended*/ false, /*getBlackList*/ true, /*getToast*/ true,
                         ZkUtility::ClientPlatform(), LastSilentAccountLoggedInto(),
                         WaitDialogVM::During(stack, "Signing in...", "SignInUtility.DoSignIn", onReply));
}

void TryAutoSignIn(StackRef stack, std::function<void(bool signedIn)> cont) {
    // The order avoids needless work: the stored record is read only if nobody is signed in.
    // TryLoad signs the player in without asking the server, so `cont` runs before this method
    // returns.
    if (SignIn::IsSignedIn() || SignInPersistence::TryLoad()) {
        cont(true);
        return;
    }
    const auto email = LocalStorage::Preferences().GetString(kSavedEmail);
    const auto token = LocalStorage::Preferences().GetString(kSavedToken);
    if (!email || !token) {
        cont(false);
        return;
    }
    DoSignIn(stack, {.Auth = EncodedAuth(*email, *token),
                     .EmailOpt = email,
                     .AuthFailed = [cont] { cont(false); },
                     .Success = [cont](const std::string&) { cont(true); }});
}

// After a failure `cont` does not run: either the installed explanation is shown in a popup or,
// with none installed, Require raises the error.
void CheckSilentSignup(StackRef stack, Action cont) {
    if (SignIn::IsSignedIn()) {
        cont();
        return;
    }
    const auto onReply = [stack, cont](Reply<std::optional<SignUpReturn>> reply) {
        if (const auto& explain = Installed().SignUpErrorMessage; reply.Error && explain) {
            AlertVM::DoPopup(stack, explain(*reply.Error));
            return;
        }
        SignedUpSilently(reply.Require());
        cont();
    };
    // The results are only read here. PostSignUp deletes them after a successful reply, so a
    // failed attempt leaves them for the next one.
    const auto results = GetLocalResults();
    const auto kelvResults = GetKelvLocalResults();
    Message::CreateSilentAccountAsync(std::nullopt, std::nullopt, ZkUtility::ClientPlatform(), results,
                                      Utility::FingerprintOpt(), kelvResults,
                                      WaitDialogVM::During(stack, "Loading...", "CheckSilentSignup", onReply));
}

std::optional<std::string> GetLocalResults() {
    return LocalStorageVM::SignedOutPlayerBucket()->Get<std::string>(LocalResultsVM::LocalSPEStringXmlCurrent);
}

std::optional<Bytes> GetKelvLocalResults() {
    const auto& read = Installed().KelvLocalResultsForMigrate;
    // With no function installed there is simply nothing to migrate.
    return read ? read() : std::nullopt;
}

// Call it only once the account exists, since it deletes the signed-out results for good.
void PostSignUp() {
    LocalStorageVM::SignedOutPlayerBucket()->DeleteValue(LocalResultsVM::LocalSPEStringXmlCurrent);
    Installed().KelvPostSignUp.Raise();
}

void PostSignInOrSignUp(StackRef stack, bool isSignUp) {
    // Comes after the sign-in, so it notes the account that is now current, and only if that is a
    // silent one.
    RememberIfSilent();
    Sockets::AuthChanged();
    AdsManager::RefreshBannerAds();
    // `false` here and `true` in SignOut: listeners learn from it which way the change went.
    App().SignInChanged.Raise(false);
    TrackIdentities(isSignUp ? "SignUp" : "SignIn");
    Installed().PopScenesOnAuthChange.Raise(stack, isSignUp);
    Installed().OfferCoinWheel.Raise(stack);
    // Accepted has already done this once for a sign-in, so listeners must put up with hearing it
    // twice.
    PostAutoSignInOrSignInChanged();
    Installed().CloseChatRoom.Raise(stack);
}

void PostAutoSignInOrSignInChanged() {
    // The locks are worked out before the event, so that listeners find those of the new player.
    MapsCacheManager::RecalculateLockedMaps();
    Installed().PlayerChanged.Raise();
    Installed().CheckSurrenderTutorial.Raise();
}

void SignOut(StackRef stack) {
    // The server ends the token too, so that a copy of it signs nobody in; the device signs out whatever it answers.
    // A silent account's token is all that signs it in, and the device keeps it to come back to, so it stays.
    if (const Auth auth = SignIn::AuthOpt(); auth && SignIn::IsSignedInFull()) {
        // The empty callback takes the reply and ignores it, errors included, so being offline
        // does not hold up the sign-out.
        Message::SignOutAsync(auth, /*everywhere*/ false, [](const Reply<>&) {});
    }
    // Must stay ahead of DoSignOut, after which there is no current player whose device could be
    // removed.
    PushNotifications::RemoveDeviceOfCurrentPlayer();
    Installed().CloseOtherTabs.Raise(stack);
    SignIn::DoSignOut();
    // The account's unread mail and notices go with it: the next account's replies tell its own, from the first,
    // rather than at the check that this account's last reply put off.
    MessageExtrasVM::Get().ResetUnreadMailFlag();
    MessageExtrasVM::Get().EligibleForClanWarTimeslot.reset();
    MessageExtrasVM::CheckMailWithNextRequest();
    // The stored record and the remembered credentials must both go, because TryAutoSignIn tries
    // one and then the other and would sign the account in again.
    SignInPersistence::Delete();
    ForgetSavedCredentials();
    // Only now is the old login gone from the session, so the sockets pick up the signed-out
    // state.
    Sockets::AuthChanged();
    AdsManager::RefreshBannerAds();
    Installed().CloseChatRoom.Raise(stack);
    Installed().ReturnToSignIn.Raise();
    App().SignInChanged.Raise(true);
    MapsCacheManager::RecalculateLockedMaps();
}

// Expects hex text of the enciphered token, the form that PasswordChanged writes. Text that cannot
// be decoded that way is returned as it stands.
std::optional<std::string> SavedToken() {
    const auto stored = LocalStorage::Preferences().GetString(kSavedToken);
    if (!stored) {
        return std::nullopt;
    }
    // Earlier clients kept it in the clear.
    try {
        return ZkEncoding::Decrypt(SharedUtility::HexStringToByteArray(*stored), LocalStorage::Cipher());
    } catch (const std::exception&) {
        return stored;
    }
}

void EmailChanged(const std::string& newEmail) {
    ConfigurationVM::Settings().Email = newEmail;
    if (const auto auth = SignIn::AuthOpt(); auth && SignIn::IsSignedIn()) {
        if (const auto* encoded = std::get_if<EncodedAuth>(&*auth)) {
            // Changes a copy and sets it back. The member is assigned directly, past the
            // constructor, so the address has to be encoded here; the token stays as it was.
            // Facebook and Apple logins carry no address and are left alone.
            EncodedAuth changed = *encoded;
            changed.EncodedEmail = EncodedAuth::Encode(newEmail);
            SignIn::SetAuth(changed);
        } else if (const auto* clear = std::get_if<ClearText>(&*auth)) {
            SignIn::SetAuth(ClearText{newEmail, clear->Password});
        }
    }
    // Follows SetAuth, because the record is built from the session and would otherwise keep the
    // old address.
    SignInPersistence::UpdateIfSaved();
    engine::PreferenceStore& preferences = LocalStorage::Preferences();
    // Replaces a remembered address but does not begin to remember one.
    if (preferences.HasKey(kSavedEmail)) {
        preferences.SetString(kSavedEmail, newEmail);
        preferences.Save();
    }
}

void PasswordChanged(const std::string& newAuthToken) {
    // Whatever kind of login was held, an e-mail login takes its place, so this is for a player
    // who has an address.
    SignIn::SetAuth(EncodedAuth(SignIn::Email(), newAuthToken));
    SignInPersistence::UpdateIfSaved();
    engine::PreferenceStore& preferences = LocalStorage::Preferences();
    // As with the address, a token is replaced only where one is already kept.
    if (preferences.HasKey(kSavedToken)) {
        preferences.SetString(kSavedToken, SharedUtility::ByteArrayToHexString(
                                               ZkEncoding::Encrypt(newAuthToken, LocalStorage::Cipher())));
        preferences.Save();
    }
    // Last, so that the sockets find the new token in the session.
    Sockets::AuthChanged();
}

void RefreshPlayer(StackRef stackOpt, Action contOpt) {
    // Runs after the session has the new record, so UpdateIfSaved stores the fresh values, and
    // `contOpt` comes after all the listeners.
    const auto refreshed = [contOpt = std::move(contOpt)](const SignInReturn& reply) {
        Installed().CheckWarningAndSuspension.Raise();
        AdsManager::RefreshBannerAds();
        SignInPersistence::UpdateIfSaved();
        RememberIfSilent();
        Installed().RatingAsk.Raise(reply.RatingAsk);
        Installed().CheckSurrenderTutorial.Raise();
        if (contOpt) {
            contOpt();
        }
    };
    SignIn::RefreshPlayer(stackOpt, refreshed, LastSilentAccountLoggedInto());
}

void CheckForName(StackRef stack, const std::string& forAnalytics, const std::string& messageIfLoginRequired,
                  Action cont) {
    // Catches both those who are signed out and those signed in without a name. In the other case
    // `cont` runs before this method returns.
    if (SignIn::SignedOutOrSignedInNameless()) {
        PromptForName(stack, forAnalytics, messageIfLoginRequired, std::move(cont));
    } else {
        cont();
    }
}

void PromptForName(StackRef stack, const std::string& forAnalytics, const std::string& messageIfLoginRequired,
                   Action cont) {
    // The wrapper lets `cont` run once at most, even if the prompt reports back more than once.
    Open::PromptForNameAndColor(stack, forAnalytics, messageIfLoginRequired,
                                [once = OneTimeInvokeAction(std::move(cont))] { once.Invoke(); });
}

}  // namespace quorvel::SignInUtility
