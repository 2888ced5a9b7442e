#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shared/foundation/core/ids.hpp"

// A forgotten password, recovered by mail: the player asks from the sign-in screen, the server mails a link that
// lasts an hour, and the page that the link opens gives a new password once its owner confirms, signing out every
// device of the account.

namespace quorvel::server {

class ServerCore;
class Transaction;
struct Guest;

/// The address of the page that a reset link opens.
inline constexpr std::string_view kResetPasswordPath = "/ResetPassword";

/// Mails a reset link to the account of the address. Refuses an address that no account has, a silent account, and
/// an account that was sent `kResetLinksAtOnce` links within the hour already; without a relay, refuses with
/// `CannotSendEmail`.
void RequestPasswordReset(Guest& guest, const std::string& email);

/// The account that a reset link names while it lasts, leaving it unused.
std::optional<PlayerIDType> ResetLinkOwner(Transaction& db, std::string_view link);

/// Uses the link up and gives its account a new password, which it returns; nothing for a link that is unknown,
/// used or over.
std::optional<std::string> ResetPasswordByLink(ServerCore& core, std::string_view link);

}  // namespace quorvel::server
