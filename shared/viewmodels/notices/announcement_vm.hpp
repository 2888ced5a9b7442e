#pragma once

#include <functional>
#include <optional>
#include <string>

/// Decides whether the announcement that comes with the server's information is shown, and remembers, per player,
/// the last one seen.
namespace quorvel::AnnouncementVM {

using Show = std::function<void(const std::string& text, int announcementID)>;

void Init(Show showAnnouncement);
/// `str` is the announcement's number, "|" and its text. Shown on every check until registered as viewed.
void Check(const std::optional<std::string>& str);
void RegisterViewedAnnouncement(int announcementID);
/// Forgets what was read, so that the next check reads the player's bucket again.
void Reset();
/// Whether the words in the text let this player see it: "<platform>=false", "USA=true", "HasFlag=<flag> ".
bool AnnouncementFlags(const std::string& str);

}  // namespace quorvel::AnnouncementVM
