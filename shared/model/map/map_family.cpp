#include "shared/model/map/map_family.hpp"

#include "shared/foundation/binary/binary_io.hpp"

namespace quorvel {

void MapFamily::Fields(BinaryIO& io) {
    io(CreatedBy, CreatedOn, DateLastCleaned, DateMadePublic, Description, ID, IsBlacklisted, LastModified, Name,
       PendingRejection, RowRevision, Tags, UnlockLevel);
}

}  // namespace quorvel
