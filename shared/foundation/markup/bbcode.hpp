#pragma once

#include <string>
#include <string_view>
#include <vector>

/// The markup of forum posts: [b], [i], [code], [quote], [list], [*], [hr] and [img].
namespace quorvel::BBCode {

/// A stretch of a post that is shown as one label or as one image.
struct Chunk {
    bool IsImage = false;
    /// Rich text, or an image's address, which is empty when it was refused.
    std::string Content;
    /// The target of each link in the rich text, in order.
    std::vector<std::string> LinkUrls;

    bool operator==(const Chunk&) const = default;
};

/// Text and images alternate, beginning and ending with text that may be empty. Web addresses become links, and
/// whatever is not a known, well-placed tag is shown as it was written.
std::vector<Chunk> TransformToRichText(std::string_view post, bool canUseImages, std::string_view linkColor);

/// The text when all of it is a web address, and an empty one otherwise.
std::string ValidateLink(std::string_view url);

}  // namespace quorvel::BBCode
