#pragma once

#include <string_view>

#include <fmt/format.h>

#include "shared/foundation/core/logging.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/error_handler_vm.hpp"

namespace quorvel {

/// A cache's log. In an automated test run its lines also go into error reports.
struct CacheLog {
    std::string_view Area;

    template <class... Args>
    void operator()(fmt::format_string<Args...> format, Args&&... args) const {
        const std::string line = fmt::format(format, std::forward<Args>(args)...);
        LoggingVM::Log(Area, "{}", line);
        if (ConfigurationVM::IsAutomatedTest()) {
            ErrorHandlerVM::RecordDebugString(line);
        }
    }
};

/// A published map never changes, so a copy of it needs no checking.
inline bool IsPublished(const MapDetails& map) {
    return map.StateForClient == MapState::Public || map.StateForClient == MapState::Retired;
}

}  // namespace quorvel
