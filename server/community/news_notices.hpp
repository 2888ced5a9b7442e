#pragma once

#include <string>

// The news that the operator tells every player by a notice: major new features and a new post on the blog. Each
// player who keeps notices of that kind finds it in their notifications.

namespace quorvel::server {

class Store;

/// Leaves the notice of new features, with its subject and text, for every account.
std::string TellNewFeatures(Store& store, const std::string& subject, const std::string& text);
/// Leaves the notice of a new post on the blog, with its title and its address (a web address, or a page of the
/// game's own site such as "/Forum"), for every account.
std::string TellBlogPost(Store& store, const std::string& title, const std::string& link);

}  // namespace quorvel::server
