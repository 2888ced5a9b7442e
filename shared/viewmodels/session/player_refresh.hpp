#pragma once

#include <functional>
#include <optional>

#include "shared/protocol/players/sign_in_records.hpp"
#include "shared/viewmodels/facades/scene_stack_vm.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"

namespace quorvel {

namespace SignIn {

/// Replaces the signed-in player's record with the server's. With a stack it shows a wait, and gives up quietly when
/// the server is out of reach or too busy. `cont` runs only on success, and only if that player is still signed in.
void RefreshPlayer(StackRef stackOpt, std::function<void(const SignInReturn&)> cont,
                   std::optional<PlayerIDType> signedInFromSilentAccount = std::nullopt);
/// The same without a wait, for what only shows the record, such as the account menu: it gives up quietly too.
void RefreshPlayerQuietly(std::function<void(const SignInReturn&)> cont);

}  // namespace SignIn

/// Remembers the highest account flag of any player of this device, and tells the server of an account with a lower.
namespace DEVM {

/// `accountChanged` runs once the server has been told.
void CheckDEStartup(Action accountChanged);

}  // namespace DEVM
}  // namespace quorvel
