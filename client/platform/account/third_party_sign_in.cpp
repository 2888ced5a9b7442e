/*
 * Puts one calling pattern over the Facebook and Apple sign-in providers, which are kept in the
 * run's state and may be absent. A Facebook sign-in is a chain: the login yields a token, a Graph
 * request reads the profile, and the caller's continuation runs once both have succeeded and an
 * e-mail address came back. Apple's calls go straight to its provider. Calling into a service that
 * has no provider throws, so `Supported` has to be asked first.
 */
#include "client/platform/account/third_party_sign_in.hpp"

#include <nlohmann/json.hpp>

#include "client/platform/logging/logging.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/json/json_value.hpp"
#include "shared/foundation/markup/rich_text.hpp"
#include "shared/foundation/text/phrases.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"

namespace quorvel {
namespace {

struct Providers {
    std::shared_ptr<IFacebookProvider> Facebook;
    std::shared_ptr<AppleSignInManager::IProvider> Apple;
};

// Turns an absent provider into an exception that names the service, so callers can use the result
// without a null check. The reference is borrowed and lasts only as long as something still holds
// the provider.
template <class Provider>
Provider& Require(const std::shared_ptr<Provider>& provider, const std::string& service) {
    if (!provider) {
        throw UserConsumeableException("Signing in with " + service + " is not available on this device.");
    }
    return *provider;
}

}  // namespace

namespace FacebookManager {
namespace {

constexpr std::string_view kArea = "FacebookManager";
using Outcome = IFacebookProvider::Outcome;

// Looked up anew on each use, so a callback that runs later meets the provider installed at that
// moment.
IFacebookProvider& Facebook() {
    return Require(RunState<Providers>().Facebook, "Facebook");
}

// A cancellation is only logged, while an error opens a popup. Cancelling is looked at first, so
// an outcome with both set stays quiet.
bool Succeeded(StackRef stack, const Outcome& outcome, std::string_view step) {
    if (outcome.Cancelled) {
        Logging::Log(kArea, "{} cancelled", step);
    } else if (outcome.Error) {
        AlertVM::DoPopup(stack,
                         "Facebook failed.  Please try again.\nError=" + RichTextUtility::Literal(*outcome.Error));
    }
    return !outcome.Cancelled && !outcome.Error;
}

/// Nothing without an e-mail address.
std::optional<UserInfo> ReadUserInfo(const std::string& json, const std::string& authToken) {
    // Parsing without exceptions gives a discarded value for malformed text. `find` on anything
    // but an object returns the end, so each field then reads as absent.
    const JsonValue fields = JsonValue::parse(json, nullptr, false);
    const auto text = [&](const char* key) -> std::optional<std::string> {
        const auto field = fields.find(key);
        // A field that is null or a number counts as missing, where `get` alone would throw.
        return field != fields.end() && field->is_string() ? std::optional(field->get<std::string>()) : std::nullopt;
    };
    Logging::Log(kArea, "me returned id={}", text("id").value_or(""));
    if (!text("email")) {
        return std::nullopt;
    }
    return UserInfo{text("id").value_or(""), *text("email"), text("name"), text("token_for_business"), authToken};
}

void GetUserInfo(StackRef stack, const std::string& authToken, const std::function<void(const UserInfo&)>& cont) {
    // Captures by value, because the answer may come after this function has returned and its
    // reference parameters are gone.
    const auto onResult = [=](const Outcome& outcome, const std::string& json) {
        if (!Succeeded(stack, outcome, "me")) {
            return;
        }
        if (const auto info = ReadUserInfo(json, authToken)) {
            cont(*info);
        } else {
            AlertVM::DoPopup(stack,
                             "Sorry, Facebook did not provide your Email address which is required for logging into "
                             "Quorvel.  Please try the Email Signin option instead.");
        }
    };
    Facebook().GraphGet("me?fields=name,email,token_for_business",
                        WaitDialogVM::During(stack, "Getting Facebook info...", "FacebookManager.LogIn", onResult));
}

}  // namespace

void SetProvider(std::shared_ptr<IFacebookProvider> provider) {
    RunState<Providers>().Facebook = std::move(provider);
}

bool Supported() {
    return RunState<Providers>().Facebook != nullptr;
}

void CheckInit(StackRef stack, Action cont) {
    Logging::Log(kArea, "CheckInit IsInitialized={}", LoggingVM::Bool(Facebook().IsInitialized()));
    // When the provider is ready already, `cont` runs inside this call, so callers must not count
    // on `CheckInit` returning first.
    if (Facebook().IsInitialized()) {
        cont();
        return;
    }
    Facebook().Initialize(
        WaitDialogVM::During(stack, "Initializing Facebook...", "Facebook.CheckInit", std::move(cont)),
        [](bool isGameShown) { Logging::Log(kArea, "OnHideVantor isGameShown={}", LoggingVM::Bool(isGameShown)); });
}

void LogIn(StackRef stack, std::function<void(const UserInfo&)> cont) {
    Logging::Log(kArea, "LogIn starting");
    // A cancelled or failed login ends the chain here, and `cont` is dropped without being called.
    Facebook().LogInWithReadPermissions({"public_profile", "email"}, [=](const Outcome& outcome, const auto& token) {
        if (Succeeded(stack, outcome, "LogIn")) {
            Logging::Log(kArea, "LogIn {} permissions={}", LoggingVM::Bool(Facebook().IsLoggedIn()),
                         token ? SharedUtility::JoinStrings(token->Permissions, ",") : "null");
            GetUserInfo(stack, token ? token->TokenString : "", cont);
        }
    });
}

}  // namespace FacebookManager

namespace AppleSignInManager {

void SetProvider(std::shared_ptr<IProvider> provider) {
    RunState<Providers>().Apple = std::move(provider);
}

bool Supported() {
    return RunState<Providers>().Apple != nullptr;
}

void CheckInit(Action cont) {
    Require(RunState<Providers>().Apple, "Apple").CheckInit(std::move(cont));
}

void LogIn(std::function<void(const UserInfo&)> cont) {
    Require(RunState<Providers>().Apple, "Apple").LogIn(std::move(cont));
}

void Update() {
    // An absent provider is passed over here instead of throwing as in `CheckInit` and `LogIn`,
    // since the frame loop calls this without asking first.
    if (Supported()) {
        RunState<Providers>().Apple->Update();
    }
}

}  // namespace AppleSignInManager
}  // namespace quorvel
