#include "server/store/upload_slots.hpp"

#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"

namespace quorvel::server {

UploadSlots::Held::~Held() {
    if (_slots) {
        const std::scoped_lock lock(_slots->_mutex);
        ++_slots->_free;
        _slots->_uploading.erase(_uploader);
    }
}

UploadSlots::Held UploadSlots::Take(PlayerIDType uploader) {
    const std::scoped_lock lock(_mutex);
    if (_uploading.contains(uploader)) {
        throw ServerException(ErrorTypes::ServerTimeout,
                              "Your last upload is still being checked; try again in a few seconds");
    }
    if (_free == 0) {
        throw ServerException(ErrorTypes::ServerTimeout,
                              "The server is checking other uploads; try again in a few seconds");
    }
    --_free;
    _uploading.insert(uploader);
    return Held(*this, uploader);
}

}  // namespace quorvel::server
