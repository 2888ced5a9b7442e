#pragma once

#include "client/ui/dialogs/dialog.hpp"

namespace quorvel {

/// Offers the newest desktop version for download.
class UpdateDialog final : public Dialog {
public:
    /// Opens the dialog if the version beside the downloads is not this one.
    static void CheckOutOfDate();

    UpdateDialog(StackRef stack, std::string rootUrl, std::string latestVersion)
        : Dialog(stack), _rootUrl(std::move(rootUrl)), _latestVersion(std::move(latestVersion)) {}

    engine::ButtonRef DownloadBtn;

private:
    void Build() override;

    std::string _rootUrl;
    std::string _latestVersion;
};

}  // namespace quorvel
