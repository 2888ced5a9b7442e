#include "shared/foundation/markup/bbcode.hpp"

#include <algorithm>
#include <utility>

#include "shared/foundation/core/fuzz_seeds.hpp"
#include "shared/foundation/markup/rich_text.hpp"
#include "shared/foundation/text/regex.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/foundation/text/unicode.hpp"

namespace quorvel::BBCode {
namespace {

struct Tag {
    std::string_view Name;
    std::string_view Opening;
    std::string_view Closing;
    /// Needs no closing tag: it ends with its parent, or where the next of its kind begins.
    bool ClosesItself = false;
    bool IsImage = false;
};

constexpr Tag kTags[] = {
    {"b", "<b>", "</b>"},
    {"i", "<i>", "</i>"},
    {"code", "<mspace=0.8em>", "</mspace>"},
    {"quote", "\n<indent=20><i>", "</i></indent>\n"},
    {"list", "", ""},
    {.Name = "*", .Opening = "\n * ", .ClosesItself = true},
    {.Name = "hr", .Opening = "\n\n------------------------------\n\n", .ClosesItself = true},
    {.Name = "img", .ClosesItself = true, .IsImage = true},
};

/// Turns a post into chunks in one pass. It keeps its own stack, so no depth of nesting can overflow the real one.
class PostRenderer {
public:
    PostRenderer(bool canUseImages, std::string_view linkColor) : _canUseImages(canUseImages), _linkColor(linkColor) {}

    void AddMarkup(std::string_view markup) {
        static const Regex kTag(R"(\[(/?)([a-zA-Z*]+)\])");
        std::size_t position = 0;
        for (const RegexMatch& match : kTag.Matches(markup)) {
            _text += markup.substr(position, match.Begin() - position);
            const bool isTag = TryTag(match.Group(2), !match.Group(1).empty());
            position = isTag ? match.End() : match.Begin();
        }
        _text += markup.substr(position);
    }

    void AddLink(std::string_view address) {
        Emit(ZkUtility::RichTextLinkPrefix(_linkColor));
        _text = address;
        Emit(ZkUtility::RichTextLinkPostfix);
        if (_openImages == 0) {
            _chunks.back().LinkUrls.emplace_back(address);
        }
    }

    std::vector<Chunk> Finish() && {
        while (!_open.empty()) {
            CloseInnermost();
        }
        Emit({});
        return std::move(_chunks);
    }

private:
    bool TryTag(std::string_view name, bool isClosing) {
        const auto* tag = std::ranges::find(kTags, ToLower(name), &Tag::Name);
        if (tag == std::end(kTags) || (tag->IsImage && !_canUseImages)) {
            return false;
        }
        if (isClosing) {
            return TryClose(tag);
        }
        Open(tag);
        return true;
    }

    void Open(const Tag* tag) {
        if (tag->ClosesItself && !_open.empty() && _open.back() == tag) {
            CloseInnermost();
        }
        Emit(tag->Opening);
        _open.push_back(tag);
        if (tag->IsImage && _openImages++ == 0) {
            _imageHoldsMarkup = false;
        }
    }

    bool TryClose(const Tag* tag) {
        const auto found = std::find_if(_open.rbegin(), _open.rend(),
                                        [&](const Tag* open) { return open == tag || !open->ClosesItself; });
        if (found == _open.rend() || *found != tag) {
            return false;
        }
        for (auto count = found - _open.rbegin() + 1; count > 0; --count) {
            CloseInnermost();
        }
        return true;
    }

    void CloseInnermost() {
        const Tag* tag = _open.back();
        _open.pop_back();
        if (tag->IsImage && --_openImages == 0) {
            const std::string address = std::exchange(_text, {});
            _chunks.push_back({.IsImage = true, .Content = _imageHoldsMarkup ? "" : ValidateLink(address)});
            _chunks.emplace_back();
        } else {
            Emit(tag->Closing);
        }
    }

    /// Writes the text read so far and then the markup. Inside an image both are dropped, and spoil its address.
    void Emit(std::string_view markup) {
        const std::string text = std::exchange(_text, {});
        if (_openImages > 0) {
            _imageHoldsMarkup = true;
            return;
        }
        _chunks.back().Content.append(RichTextUtility::Literal(text)).append(markup);
    }

    bool _canUseImages;
    std::string_view _linkColor;
    std::vector<Chunk> _chunks{Chunk()};
    std::vector<const Tag*> _open;
    std::string _text;
    int _openImages = 0;
    bool _imageHoldsMarkup = false;
};

}  // namespace

std::vector<Chunk> TransformToRichText(std::string_view post, bool canUseImages, std::string_view linkColor) {
    FuzzSeeds::Keep("bbcode", post);
    const std::string untabbed = ReplaceAll(post, "\t", " ");
    const std::string_view text = untabbed;
    PostRenderer renderer(canUseImages, linkColor);
    std::size_t position = 0;
    for (const RegexMatch& link : SharedUtility::AutoLinksRegex().Matches(text)) {
        renderer.AddMarkup(text.substr(position, link.Begin(2) - position));
        renderer.AddLink(text.substr(link.Begin(2), link.End(3) - link.Begin(2)));
        position = link.End(3);
    }
    renderer.AddMarkup(text.substr(position));
    return std::move(renderer).Finish();
}

std::string ValidateLink(std::string_view url) {
    static const Regex kAddress(R"(^(https?|ftp)://[-A-Z0-9+&@#/%?=~_|\[\]\(\)!:,\.;]*[-A-Z0-9+&@#/%=~_|\[\]]\z)",
                                {.IgnoreCase = true});
    return std::string(kAddress.IsMatch(url) ? url : "");
}

}  // namespace quorvel::BBCode
