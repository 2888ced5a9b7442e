/*
 * Works out the chart of wins by number of turns, and defines the field lists of the records that
 * hold whole templates and maps. Those lists need the full types included here, which the header
 * only declares. The explicit instantiations let other files use them with BinaryIO.
 */
#include "shared/protocol/levels/level_records.hpp"

#include <algorithm>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/settings/game_template.hpp"

namespace quorvel {

int LevelDetailsForCreator::MaxWinFrequencyKey() const {
    return WinFrequency.empty() ? 0 : std::ranges::max(Keys(WinFrequency));
}

int LevelDetailsForCreator::MaxWinFrequencyValue() const {
    return WinFrequency.empty() ? 0 : std::ranges::max(Values(WinFrequency));
}

std::vector<int> LevelDetailsForCreator::WinFrequencyBars() const {
    // The clamp bounds the allocation however large a stored key is, and a level without wins gets
    // no bars.
    std::vector<int> bars(std::clamp(MaxWinFrequencyKey(), 0, kMaxBars));
    // `turns` rises before each lookup, so the first bar stands for 1 turn: wins of {2: 3, 4: 1}
    // give 0, 3, 0, 1.
    std::ranges::generate(bars, [&, turns = 0]() mutable { return SharedUtility::ValueOrZero(WinFrequency, ++turns); });
    return bars;
}

template <class IO>
void LevelDetails::Fields(IO& io) {
    io("CreatorInfoOpt", CreatorInfoOpt);
    io("CreatorOpt", CreatorOpt);
    io("HasLiked", HasLiked);
    io("Level", Level);
    io("NumAttempts", NumAttempts);
    io("NumLikes", NumLikes);
    io("NumWins", NumWins);
    io("RecordHolder", RecordHolder);
    io("RecordHolderDate", RecordHolderDate);
    io("RecordHolderInfo", RecordHolderInfo);
    io("RecordHolderNumTurns", RecordHolderNumTurns);
}

template void LevelDetails::Fields(BinaryIO&);

template <class IO>
void GetFullLevelsReturn::Fields(IO& io) {
    io("Levels", Levels);
    io("Maps", Maps);
}

template void GetFullLevelsReturn::Fields(BinaryIO&);

}  // namespace quorvel
