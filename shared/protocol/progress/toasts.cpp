#include "shared/protocol/progress/toasts.hpp"

#include <fmt/format.h>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/protocol/log_text.hpp"

namespace quorvel {

void UnlockedMapInfo::Fields(BinaryIO& io) {
    io(AverageRating, CreatorName, FamilyID, MapID, Name, VisionRevision);
}

void ToastDataPointAward::Fields(BinaryIO& io) {
    io(Award);
}

std::string ToastDataPointAward::ToString() const {
    return "Award=" + Award.ToString();
}

void ToastDataLevelUp::Fields(BinaryIO& io) {
    io(MapsUnlocked, NewLevel, Unlocked);
}

std::string ToastDataLevelUp::ToString() const {
    return fmt::format("NewLevel={}", NewLevel);
}

void ToastDataTemplateUnlocked::Fields(BinaryIO& io) {
    io(TemplateIDs);
}

std::string ToastDataTemplateUnlocked::ToString() const {
    return fmt::format("TemplateID={}", fmt::join(TemplateIDs, ","));
}

void Toast::Fields(BinaryIO& io) {
    io(Data, Date, GameID, ID, PlayerID);
}

std::string Toast::ToString() const {
    const std::string data = Data ? std::visit([](const auto& kind) { return kind.ToString(); }, *Data) : "";
    return fmt::format("ID={}, gid={}, pid={}, data={}", ID, LogText(GameID), PlayerID, data);
}

void Toasts::Fields(BinaryIO& io) {
    io(CoinsAvailable, Level, PointsThisLevel, UnseenToasts);
}

}  // namespace quorvel
