/*
 * Compares this build's version with the one published beside the downloads and offers the
 * matching archive when they differ. CheckOutOfDate fetches the version text and passes it, with
 * the download root, to a persistent dialog whose button links to the zip for the platform
 * compiled for.
 */
#include "client/shell/dialogs/update_dialog.hpp"

#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/text.hpp"
#include "shared/foundation/app/version.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/protocol/messaging/client_platform.hpp"
#include "shared/viewmodels/facades/files.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"

namespace quorvel {

using namespace engine;

namespace {

std::string PlatformZipFileName() {
#if defined(_WIN32)
    // The pointer size picks the archive: 8 bytes gives "StandaloneWindows64.zip", 4 bytes gives
    // "StandaloneWindows32.zip".
    return fmt::format("StandaloneWindows{}.zip", 8 * sizeof(void*));
#elif defined(__APPLE__)
    return "StandaloneOSX.zip";
#else
    return "StandaloneLinux.zip";
#endif
}

}  // namespace

void UpdateDialog::CheckOutOfDate() {
    if (ZkUtility::ClientPlatform() != Platform::VantorStandalone || !ConfigurationVM::HasServer()) {
        return;
    }
    const std::string root = ConfigurationVM::Settings().StaticCDNHttpRoot + "Downloads/";
    // Both callbacks hold their own copy of the root, so they don't depend on this function's
    // locals.
    const auto compare = [root](const std::string& latest) {
        // This tests for difference, not order, so a lower published version opens the dialog too.
        if (latest != Version::Current) {
            ShowPersistentDialog<UpdateDialog>(StackOf({}), root, latest);
        }
    };
    HttpVM::GetString({}, root + "CurrentVersion.txt", compare, [root](const std::string& error) {
        LoggingVM::Log("Main", "Request for {} failed.  Error={}", root, error);
    });
}

void UpdateDialog::Build() {
    DialogWindow("Update available",
                 Paragraph(fmt::format("A new version of the Quorvel client is available!  Please update now.\n\n"
                                       "Latest version: {}\nYour version: {}",
                                       _latestVersion, Version::Current))
                     .Plain(),
                 Actions(CancelButton("Not now"), PrimaryButton(DownloadBtn, "Download")));
    Utility::MakeLink(*DownloadBtn, Stack(), _rootUrl + PlatformZipFileName());
}

}  // namespace quorvel
