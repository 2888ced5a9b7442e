#include "server/accounts/look_alikes.hpp"

#include <memory>

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uspoof.h>
#include <unicode/ustring.h>

namespace quorvel::server {
namespace {

struct CloseChecker {
    void operator()(USpoofChecker* checker) const { uspoof_close(checker); }
};

/// One checker for every thread: making a skeleton only reads it.
const USpoofChecker* Checker() {
    static const std::unique_ptr<USpoofChecker, CloseChecker> kChecker = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<USpoofChecker, CloseChecker> checker(uspoof_open(&status));
        return U_SUCCESS(status) ? std::move(checker) : nullptr;
    }();
    return kChecker.get();
}

bool IsUtf8(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    std::int32_t length = 0;
    u_strFromUTF8(nullptr, 0, &length, text.data(), static_cast<std::int32_t>(text.size()), &status);
    return status != U_INVALID_CHAR_FOUND && status != U_ILLEGAL_CHAR_FOUND;
}

icu::UnicodeString Skeleton(const icu::UnicodeString& text, UErrorCode& status) {
    icu::UnicodeString skeleton;
    uspoof_getSkeletonUnicodeString(Checker(), 0, text, skeleton, &status);
    return skeleton;
}

}  // namespace

std::string LookAlikeKey(std::string_view text) {
    if (!Checker() || !IsUtf8(text)) {
        return std::string(text);
    }
    // Compatibility forms, full-width letters among them, are their plain letters first, and what shows nothing
    // (joiners, word joiners, direction controls) is dropped, so that none of them makes a name look new. The case
    // is folded only after the first skeleton, whose prototypes tell "I" from "i".
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* compatibility = icu::Normalizer2::getNFKCInstance(status);
    if (U_FAILURE(status)) {
        return std::string(text);
    }
    const icu::UnicodeString compatible =
        compatibility->normalize(icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), text.size())), status);
    icu::UnicodeString unicode;
    for (std::int32_t i = 0; i < compatible.length(); i = compatible.moveIndex32(i, 1)) {
        const UChar32 c = compatible.char32At(i);
        if (!u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT) &&
            !u_hasBinaryProperty(c, UCHAR_BIDI_CONTROL)) {
            unicode.append(c);
        }
    }
    // The skeleton maps what looks alike to one prototype, which may be of either case ("I" to "l"); folding the
    // case of the prototypes and taking the skeleton again makes any case of either one key.
    icu::UnicodeString key = Skeleton(unicode, status);
    key.foldCase();
    key = Skeleton(key, status);
    if (U_FAILURE(status)) {
        return std::string(text);
    }
    std::string utf8;
    key.toUTF8String(utf8);
    return utf8;
}

}  // namespace quorvel::server
