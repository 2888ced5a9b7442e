#include <thread>

#include <fmt/format.h>

#include "client/platform/application/device.hpp"
#include "client/platform/logging/error_handler.hpp"
#include "client/platform/logging/logging.hpp"
#include "client/platform/storage/local_storage.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/platform/window.hpp"
#include "engine/scene/stage.hpp"
#include "engine/services/device.hpp"
#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/errors/exception_report.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/foundation/time/time_text.hpp"

namespace quorvel::ErrorHandler {
namespace {

/// The server reads these keys from every kind of device, so each is there even where a desktop has nothing to say.
KeyValueList<std::string_view, std::string> DeviceProperties() {
    using namespace engine;
    const std::string unknown = "Unknown";
    const ScreenInfo& screen = Stage::Current().Screen();
    const Insets& unsafe = screen.Unsafe;
    const std::string heap = std::to_string(Device::HeapBytesInUse());
    return {
        {"deviceUniqueIdentifier", Device::UniqueIdentifier()},
        {"deviceName", Device::Name()},
        {"deviceModel", Device::Model()},
        {"supportsAccelerometer", "False"},
        {"supportsGyroscope", "False"},
        {"supportsLocationService", "False"},
        {"supports2DArrayTextures", "False"},
        {"deviceType", Utility::IsMobile() ? "Handheld" : "Desktop"},
        {"batteryLevel", "-1"},
        {"batteryStatus", unknown},
        {"operatingSystem", Device::OperatingSystem()},
        {"operatingSystemFamily", Device::OperatingSystemFamily()},
        {"processorType", Device::Model()},
        {"processorFrequency", unknown},
        {"processorCount", std::to_string(std::thread::hardware_concurrency())},
        {"systemMemorySize", std::to_string(Device::MemoryMegabytes())},
        {"graphicsMemorySize", unknown},
        {"maxTextureSize", unknown},
        {"graphicsDeviceName", Graphics::DeviceName()},
        {"graphicsDeviceID", unknown},
        {"graphicsDeviceVendorID", unknown},
        {"graphicsDeviceType", "OpenGL"},
        {"graphicsUVStartsAtTop", "False"},
        {"graphicsDeviceVersion", unknown},
        {"graphicsShaderLevel", unknown},
        {"graphicsMultiThreaded", "False"},
        {"graphicsDeviceVendor", unknown},
        {"now", ToString(TimeZk::Now())},
        {"utcNow", ToString(TimeZk::UtcNow())},
        {"TotalMemory", heap},
        {"usedHeapSize", heap},
        {"SaveMapsOnDisk", std::string(LoggingVM::Bool(LocalStorage::SaveMapsOnDisk()))},
        {"safeArea",
         fmt::format("(x:{}, y:{}, width:{}, height:{})", unsafe.Left, unsafe.Bottom,
                     screen.Size.x - unsafe.Left - unsafe.Right, screen.Size.y - unsafe.Top - unsafe.Bottom)},
        {"screen", fmt::format("{},{}", screen.Size.x, screen.Size.y)},
        {"token", Utility::DeviceToken()},
    };
}

}  // namespace

void AppendDebugInfo(std::string& report, bool isStartup) {
    try {
        for (const auto& [key, value] : DeviceProperties()) {
            report += fmt::format("{}={} ", key, value);
        }
        report += "-NoTruncate-\n";
        // The rest is the player's, who has not been restored yet at start-up.
        if (!isStartup) {
            Installed().AppendDebugInfo.Raise(report);
        }
    } catch (const std::exception& error) {
        report += fmt::format("AppendDebugInfo error: {}\n", SharedUtility::FormatException(error));
    }
}

void AppendLog(std::string& report) {
    report += fmt::format("\nClient log: \n{}\n", Logging::GetBuffer());
}

}  // namespace quorvel::ErrorHandler
