#include "client/screens/maps/designer/svg_transfer.hpp"

#include <fmt/format.h>

#include "client/platform/services/file_picker.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/markup/rich_text.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"

namespace quorvel::SvgTransfer {

namespace {

constexpr float kPopupFontSize = 20;

}  // namespace

void BrowseForSvg(StackRef stack, std::function<void(std::string)> cont) {
    // A UTF-16 unit takes at least one byte, so a longer file is never short enough.
    FilePicker::BrowseForLimitedFile(
        "Select an SVG file", {"svg"}, kLongestSvg * 4, [stack, cont = std::move(cont)](FilePicker::LimitedFile file) {
            using enum FilePicker::LimitedFile::Outcome;
            if (file.Result == Unreadable) {
                AlertVM::DoPopup(stack, "That file could not be read.", kPopupFontSize);
                return;
            }
            std::string text(file.Contents.begin(), file.Contents.end());
            if (file.Result == TooBig || Utf16Length(text) > kLongestSvg) {
                AlertVM::DoPopup(
                    stack,
                    "SVG files cannot be longer than " + SharedUtility::ToCommaString(kLongestSvg) + " characters.",
                    kPopupFontSize);
                return;
            }
            cont(std::move(text));
        });
}

void HandleStoreVisionError(StackRef stack, const ServerException& error) {
    using enum ErrorTypes;
    const std::string detail = error.ExtraInfo ? "\n\n" + RichTextUtility::Literal(*error.ExtraInfo) : "";
    switch (error.ErrorType) {
        case StringTooLong:
        case VisionTooBig:
            AlertVM::DoPopup(stack,
                             "That SVG file is too big. Maps can be at most 3500 by 2500 pixels, with up to "
                             "4,000 territories and 3,000,000 characters." +
                                 detail,
                             kPopupFontSize);
            return;
        case SvgUnitsMustUsePixels:
            AlertVM::DoPopup(stack, "The SVG file must use pixels as its units." + detail, kPopupFontSize);
            return;
        case VisionFailedXamlCheck:
        case ArgumentError: AlertVM::DoPopup(stack, "The SVG file could not be read." + detail, kPopupFontSize); return;
        default: throw error;
    }
}

std::string DownloadFileName(const MapDetails& map) {
    std::u32string letters;
    if (map.FamilyForClient) {
        for (const char32_t character : ToCodePoints(map.FamilyForClient->Name)) {
            if (IsLetter(character)) {
                letters += character;
            }
        }
    }
    return FromCodePoints(letters) + ".svg";
}

}  // namespace quorvel::SvgTransfer
