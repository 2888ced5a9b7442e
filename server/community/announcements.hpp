#pragma once

#include <string>

// What the operator tells every player at once: one announcement at a time, numbered, which each device shows until
// its player closes it. It rides on the server information of every reply.

namespace quorvel::server {

class ServerCore;
class Store;

/// Puts the announcement of the moment into every reply, as the database held it at most `kAnnouncementReread` ago.
void AddAnnouncements(ServerCore& core);

/// A new announcement in place of any before it, which devices show again although their players closed the last.
/// The text may hold line breaks ("<br/>"), links ("<a href=…>") and italics, and must read as such markup.
std::string Announce(Store& store, const std::string& text);
/// No announcement from now on.
std::string EndAnnouncement(Store& store);

}  // namespace quorvel::server
