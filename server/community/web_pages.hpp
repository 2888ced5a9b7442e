#pragma once

// The web site's pages that the game opens on its own server: a clan's, a ladder's, a ladder team's, a player's
// profile, a published mod's code and what its functions took, what each level unlocks, the reports that wait for the
// triagers, the reset of a forgotten password, and the terms of service. Each is one plain page; the terms are the
// file "terms-of-service.txt" that the operator writes in the data folder, read at each request so that a change
// shows without a restart.

#include <string_view>

namespace quorvel::server {

class ServerCore;

/// The page that tells a reader what each level opens, which names a signed-in reader by the link of `GetPageLink`.
inline constexpr std::string_view kUnlockablesPath = "/Unlockables";
/// The reports that wait for each tier of triagers, which the game opens from its account menu with a link that names
/// the triager, and where they close them or pass them on.
inline constexpr std::string_view kFirstTierReportsPath = "/Admin/Reports1";
inline constexpr std::string_view kSecondTierReportsPath = "/Admin/Reports2";
/// Where a triager's game posts "pid=" and their number, "&Auth=" and their token, and is told how many reports wait
/// for them: "Tier1Reports", and "Tier2Reports" for a triager of the second tier too.
inline constexpr std::string_view kReportCountsPath = "/Admin/GetAdminJson";
/// The page of the link that "Forgot your password?" mails, which gives the account a new password once its owner
/// confirms there.
inline constexpr std::string_view kResetPasswordPath = "/ResetPassword";

void AddWebPages(ServerCore& core);
/// Whether the page at `path` shows a reader their own, and so takes a link that names them.
bool TakesPageLink(std::string_view path);

}  // namespace quorvel::server
