#include "shared/viewmodels/session/sign_in.hpp"

#include "shared/foundation/core/run_state.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"

namespace quorvel::SignIn {
namespace {

constexpr const char* kPlaceholderEmail = "player@localhost";
constexpr int kSignedOutPlayerLimit = 5;

struct State {
    Auth Login;
};

}  // namespace

void DoSignIn(Player player, AuthBase auth) {
    ConfigurationVM::Settings().PlayerRef = std::make_shared<Player>(std::move(player));
    RunState<State>().Login = std::move(auth);
}

void SetAuth(AuthBase auth) {
    Assert::Fatal(IsSignedIn(), "Not signed in");
    RunState<State>().Login = std::move(auth);
}

void DoSignOut() {
    if (ConfigurationVM::IsInited()) {
        ConfigurationVM::Settings().PlayerRef.reset();
        ConfigurationVM::Settings().Email = kPlaceholderEmail;
    }
    RunState<State>().Login.reset();
}

bool IsSignedIn() {
    return ConfigurationVM::IsInited() && ConfigurationVM::Settings().PlayerRef;
}

bool IsSignedInSilent() {
    return IsSignedIn() && CurrentPlayer().Silent;
}

bool IsSignedInFull() {
    return IsSignedIn() && !CurrentPlayer().Silent;
}

bool SignedOutOrSignedInNameless() {
    return !IsSignedIn() || (CurrentPlayer().Silent && CurrentPlayer().Name.value_or("").empty());
}

Player& CurrentPlayer() {
    Assert::Fatal(IsSignedIn(), "Not signed in");
    return *ConfigurationVM::Settings().PlayerRef;
}

Player* CurrentPlayerOpt() {
    return IsSignedIn() ? &CurrentPlayer() : nullptr;
}

std::optional<PlayerIDType> PlayerIDOrNull() {
    return IsSignedIn() ? std::optional(CurrentPlayer().ID) : std::nullopt;
}

PlayerIDType PlayerIDOrNegativeOne() {
    return PlayerIDOrNull().value_or(PlayerIDType(-1));
}

std::string Email() {
    return IsSignedIn() ? ConfigurationVM::Settings().Email.value_or("") : kPlaceholderEmail;
}

Auth AuthOpt() {
    return IsSignedIn() ? RunState<State>().Login : std::nullopt;
}

std::optional<std::string> AuthToken() {
    const Auth& login = RunState<State>().Login;
    const AuthBase* auth = login ? &*login : nullptr;
    if (const auto* clear = std::get_if<ClearText>(auth)) {
        return clear->Password;
    }
    if (const auto* encoded = std::get_if<EncodedAuth>(auth)) {
        return EncodedAuth::Decode(encoded->EncodedPassword);
    }
    if (const auto* facebook = std::get_if<FacebookRepeatAuth>(auth)) {
        return facebook->AuthToken;
    }
    if (const auto* apple = std::get_if<AppleRepeatAuth>(auth)) {
        return apple->AuthToken;
    }
    return std::nullopt;
}

bool HasFlag(PlayerFlags flag) {
    return IsSignedIn() && CurrentPlayer().Flags.IsEnabled(flag);
}

bool IsAdmin() {
    return HasFlag(PlayerFlags::Administrator);
}

int CreatePlayerLimit() {
    return IsSignedIn() ? CurrentPlayer().EffectiveCreatePlayerLimit() : kSignedOutPlayerLimit;
}

int CoinsHave() {
    return IsSignedIn() ? CurrentPlayer().CachedAvailableCoins : 0;
}

PlayerInfo2 MakePlayerInfo2WithoutClan() {
    return CurrentPlayer().InfoWithoutClan();
}

}  // namespace quorvel::SignIn
