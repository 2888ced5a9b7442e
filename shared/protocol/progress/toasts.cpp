/*
 * Writes toasts as text. Toast::ToString adds its own IDs and leaves the rest to the ToString of
 * whichever kind of data it holds.
 */
#include "shared/protocol/progress/toasts.hpp"

#include <fmt/format.h>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/protocol/log_text.hpp"

namespace quorvel {

std::string ToastDataPointAward::ToString() const {
    return "Award=" + Award.ToString();
}

std::string ToastDataLevelUp::ToString() const {
    return fmt::format("NewLevel={}", NewLevel);
}

std::string ToastDataTemplateUnlocked::ToString() const {
    return fmt::format("TemplateID={}", fmt::join(TemplateIDs, ","));
}

std::string Toast::ToString() const {
    // A toast without data gives an empty text. The generic lambda is compiled for each
    // alternative, so a new kind of toast must have a ToString.
    const std::string data = Data ? std::visit([](const auto& kind) { return kind.ToString(); }, *Data) : "";
    return fmt::format("ID={}, gid={}, pid={}, data={}", ID, LogText(GameID), PlayerID, data);
}

}  // namespace quorvel
