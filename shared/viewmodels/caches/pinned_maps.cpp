/*
 * Keeps each pin's set of map IDs as comma-separated text under the pin's key in the shared
 * bucket, and merges both pins into one set on request.
 */
#include "shared/viewmodels/caches/pinned_maps.hpp"

#include "shared/foundation/collections/joins.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/viewmodels/storage/local_storage_vm.hpp"

namespace quorvel::PinnedMapsVM {

HashSet<MapIDType> Pin::Get() const {
    const std::string stored = LocalStorageVM::GetStringOr(*LocalStorageVM::SharedBucket(), std::string(Key), "");
    HashSet<MapIDType> maps;
    for (const std::string& piece : SharedUtility::SplitOnChar(stored, ',')) {
        // Zero marks a piece that is not a number, so it is dropped: "12,x,7,12" gives the set of
        // 12 and 7.
        if (const int id = SharedUtility::ParseIntOr(piece, 0); id != 0) {
            maps.emplace(id);
        }
    }
    return maps;
}

void Pin::Set(const HashSet<MapIDType>& maps) const {
    LocalStorageVM::SharedBucket()->SetValue(std::string(Key), SharedUtility::JoinToStrings(maps, ","));
}

HashSet<MapIDType> Union() {
    HashSet<MapIDType> maps = KelvPin.Get();
    for (const MapIDType map : QuorcPin.Get()) {
        maps.insert(map);
    }
    return maps;
}

}  // namespace quorvel::PinnedMapsVM
