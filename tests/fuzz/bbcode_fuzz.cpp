// Forum posts, as any player may write them.
#include <string>

#include "shared/foundation/markup/bbcode.hpp"
#include "tests/fuzz/fuzz_input.hpp"

using namespace quorvel;

// Neither parser call is wrapped in Refused, so an exception of any kind that a post provokes
// counts as a crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view post = fuzz::Text(data, size);
    for (const bool canUseImages : {false, true}) {
        const std::vector<BBCode::Chunk> chunks = BBCode::TransformToRichText(post, canUseImages, "#1E90FF");
        // Text and images alternate, beginning and ending with text.
        fuzz::Check(chunks.size() % 2 == 1, "an odd number of chunks");
        for (std::size_t i = 0; i < chunks.size(); ++i) {
            fuzz::Check(chunks[i].IsImage == (i % 2 == 1), "text and images alternate");
            // With the check above, this allows only a single chunk when images are off: one at
            // index 1 would have to be an image and not be one.
            fuzz::Check(!canUseImages ? !chunks[i].IsImage : true, "no image where images are not allowed");
        }
    }
    const std::string link = BBCode::ValidateLink(post);
    fuzz::Check(link.empty() || link == post, "a link is the whole text or nothing");
    return 0;
}
