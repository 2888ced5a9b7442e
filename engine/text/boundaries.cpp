/*
 * Finds caret stops and words with ICU's break iterators. Each call wraps its text in a Boundaries
 * object, which points an iterator shared by all objects of that kind at the text. ICU's word
 * segments include spaces and punctuation, so the word functions step over segments that do not
 * start with a letter or digit.
 */
#include "engine/text/boundaries.hpp"

#include <algorithm>
#include <memory>

#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/text/unicode.hpp"

namespace quorvel::engine {
namespace {

using IteratorFactory = icu::BreakIterator* (*)(const icu::Locale&, UErrorCode&);

/// Walks the boundaries of one kind in a UTF-8 text, by byte offset.
template <IteratorFactory Create>
class Boundaries {
public:
    explicit Boundaries(std::string_view text) : _text(text) {
        UErrorCode status = U_ZERO_ERROR;
        static const std::unique_ptr<icu::BreakIterator> shared(Create(icu::Locale::getRoot(), status));
        const icu::LocalUTextPointer source(utext_openUTF8(nullptr, text.data(), std::ssize(text), &status));
        Assert::Fatal(shared && U_SUCCESS(status), "Could not find text boundaries");
        // ICU keeps a shallow clone, so the source may close here, but the text's bytes must
        // outlive this object. A second object of the same kind would point the iterator at its
        // own text, so only one may be in use at a time.
        shared->setText(source.getAlias(), status);
        _iterator = shared.get();
    }

    std::size_t After(std::size_t offset) const {
        return offset >= _text.size() ? _text.size() : _iterator->following(static_cast<int>(offset));
    }

    std::size_t Before(std::size_t offset) const {
        // ICU returns -1 when no boundary comes before the offset, which becomes 0.
        return std::max(0, _iterator->preceding(static_cast<int>(std::min(offset, _text.size()))));
    }

private:
    std::string_view _text;
    icu::BreakIterator* _iterator;
};

using Characters = Boundaries<&icu::BreakIterator::createCharacterInstance>;
using Words = Boundaries<&icu::BreakIterator::createWordInstance>;

bool StartsWord(std::string_view text, std::size_t offset) {
    return IsLetterOrDigit(NextCodePoint(text, offset));
}

}  // namespace

std::size_t NextCharacter(std::string_view text, std::size_t offset) {
    return Characters(text).After(offset);
}

std::size_t PreviousCharacter(std::string_view text, std::size_t offset) {
    return Characters(text).Before(offset);
}

std::size_t NextWord(std::string_view text, std::size_t offset) {
    const Words words(text);
    // In "a, bc" from offset 1, this steps to 2 and then 3, where a word starts; its end, 5, is
    // returned.
    while (offset < text.size() && !StartsWord(text, offset)) {
        offset = words.After(offset);
    }
    return words.After(offset);
}

std::size_t PreviousWord(std::string_view text, std::size_t offset) {
    const Words words(text);
    // One step is taken before the test, so a caret at the start of a word goes to the word
    // before.
    do {
        offset = words.Before(offset);
    } while (offset > 0 && !StartsWord(text, offset));
    return offset;
}

TextRange WordAt(std::string_view text, std::size_t offset) {
    const Words words(text);
    // At the end of the text, After returns the size, so the last segment is selected. In "ab cd",
    // offset 5 gives 3 to 5.
    const std::size_t end = words.After(offset);
    return {words.Before(end), end};
}

}  // namespace quorvel::engine
