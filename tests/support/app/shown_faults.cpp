/*
 * Goes once through the active UI objects and writes a line for each sign of failure or unfinished
 * loading, known by the dialog's type or by a piece of text. One object adds at most two lines,
 * one for each way.
 */
#include "tests/support/app/shown_faults.hpp"

#include <array>
#include <string_view>

#include <fmt/format.h>

#include "client/shell/dialogs/error_dialogs.hpp"
#include "engine/scene/object.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "tests/support/driver/inspection.hpp"

namespace quorvel::test {
namespace {

struct ShownFault {
    std::string_view Part;
    std::string_view Says;
};

/// What a text holds when it stands for an error or for what has not arrived.
constexpr std::array kFaultyTexts = {
    ShownFault{"Could not connect", "shows an error"},
    ShownFault{"(loading", "shows a placeholder"},
    ShownFault{"Loading...", "shows a placeholder"},
};

std::string Quoted(const std::string& text) {
    return fmt::format("\"{}\"", Utf16Prefix(text, 40));
}

}  // namespace

std::vector<std::string> FindErrorsAndPlaceholders() {
    std::vector<std::string> faults;
    for (const engine::Object* object : ActiveUiObjects()) {
        if (object->Get<ErrorHandlerDialog>() || object->Get<NoticeDialog>()) {
            faults.push_back(fmt::format("{} is an error dialog", object->Path()));
        }
        const std::string text = TextOf(*object);
        for (const ShownFault& fault : kFaultyTexts) {
            // A plain, case-sensitive search: the unclosed "(loading" also finds "(loading...)".
            if (text.find(fault.Part) != std::string::npos) {
                faults.push_back(fmt::format("{} {}: {}", object->Path(), fault.Says, Quoted(text)));
                // The first match in table order wins, so a text with both "Could not connect" and
                // "Loading..." is one line, "shows an error".
                break;
            }
        }
    }
    return faults;
}

}  // namespace quorvel::test
