#include "shared/protocol/levels/level_records.hpp"

#include <algorithm>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/settings/game_template.hpp"

namespace quorvel {

void LevelInfo::Fields(BinaryIO& io) {
    io(NumAttempts, NumLikes, NumWins, RecordHolder, RecordHolderOpt, RecordHolderTurns, Template, YourResultsOpt);
}

void LevelInfos::Fields(BinaryIO& io) {
    io(Levels, TotalLevels);
}

void PlayLog::Fields(BinaryIO& io) {
    io(PlayerInfo, Results);
}

void SavedGameInfo::Fields(BinaryIO& io) {
    io(Date, IsWin, NumTurns, Player, PlayerID, SavedGameID);
}

int LevelDetailsForCreator::MaxWinFrequencyKey() const {
    return WinFrequency.empty() ? 0 : std::ranges::max(Keys(WinFrequency));
}

int LevelDetailsForCreator::MaxWinFrequencyValue() const {
    return WinFrequency.empty() ? 0 : std::ranges::max(Values(WinFrequency));
}

std::vector<int> LevelDetailsForCreator::WinFrequencyBars() const {
    std::vector<int> bars(std::clamp(MaxWinFrequencyKey(), 0, kMaxBars));
    std::ranges::generate(bars, [&, turns = 0]() mutable { return SharedUtility::ValueOrZero(WinFrequency, ++turns); });
    return bars;
}

void LevelDetailsForCreator::Fields(BinaryIO& io) {
    io(OtherVersions, PlayLogs, Saves, WinFrequency);
}

void LevelDetails::Fields(BinaryIO& io) {
    io(CreatorInfoOpt, CreatorOpt, HasLiked, Level, NumAttempts, NumLikes, NumWins, RecordHolder, RecordHolderDate,
       RecordHolderInfo, RecordHolderNumTurns);
}

void GetFullLevelsReturn::Fields(BinaryIO& io) {
    io(Levels, Maps);
}

void RecordSPEReturn::Fields(BinaryIO& io) {
    io(EndGameData, RequestSave, Toasts, TopScore);
}

}  // namespace quorvel
