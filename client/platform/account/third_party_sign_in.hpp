#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shared/protocol/messaging/auth.hpp"
#include "shared/viewmodels/facades/scene_stack_vm.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"

// Signing in with an account of somebody else's. Each service is `Supported` once it has a provider, and the desktop
// has none. Ask that first, then call `CheckInit`, and `LogIn` from its continuation. Providers answer on the main
// thread.
namespace quorvel {

class IFacebookProvider {
public:
    struct Outcome {
        bool Cancelled = false;
        std::optional<std::string> Error;
    };
    struct AccessToken {
        std::string TokenString;
        std::vector<std::string> Permissions;
    };

    virtual ~IFacebookProvider() = default;

    virtual bool IsInitialized() const = 0;
    virtual void Initialize(Action done, std::function<void(bool isGameShown)> onHide) = 0;
    virtual bool IsLoggedIn() const = 0;
    virtual void LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                          std::function<void(const Outcome&, std::optional<AccessToken>)> done) = 0;
    virtual void GraphGet(const std::string& path,
                          std::function<void(const Outcome&, const std::string& json)> done) = 0;
};

namespace FacebookManager {

struct UserInfo {
    std::string ID;
    std::string Email;
    std::optional<std::string> Name;
    std::optional<std::string> TokenForBusiness;
    std::string AuthToken;

    FacebookInitialAuth MakeAuth() const { return {ID, AuthToken, TokenForBusiness}; }
};

void SetProvider(std::shared_ptr<IFacebookProvider> provider);
bool Supported();
void CheckInit(StackRef stack, Action cont);
/// `cont` runs only on success; the player is told of a failure.
void LogIn(StackRef stack, std::function<void(const UserInfo&)> cont);

}  // namespace FacebookManager

namespace AppleSignInManager {

struct UserInfo {
    std::string ID;
    std::string IdentityToken;
    std::string AuthorizationCode;
    std::optional<std::string> EmailOpt;
    std::optional<std::string> FullNameOpt;
    std::optional<std::string> ShortNameOpt;

    AppleInitialAuth MakeAuth() const { return {ID, IdentityToken, AuthorizationCode, EmailOpt, FullNameOpt}; }
};

class IProvider {
public:
    virtual ~IProvider() = default;

    virtual void CheckInit(Action ready) = 0;
    virtual void LogIn(std::function<void(const UserInfo&)> loggedIn) = 0;
    virtual void Update() = 0;
};

void SetProvider(std::shared_ptr<IProvider> provider);
bool Supported();
void CheckInit(Action cont);
void LogIn(std::function<void(const UserInfo&)> cont);
/// Once a frame.
void Update();

}  // namespace AppleSignInManager
}  // namespace quorvel
