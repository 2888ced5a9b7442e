#include "engine/services/browser.hpp"

#include <QDesktopServices>
#include <QUrl>

#include "engine/qt/application.hpp"
#include "shared/foundation/core/run_state.hpp"

namespace quorvel::engine {
namespace {

struct BrowserState {
    std::function<void(const std::string&)> Opener;
};

}  // namespace

bool Browser::Open(std::string_view address) {
    const QUrl url(qt::ToQt(address));
    const bool isWeb = (url.scheme() == "http" || url.scheme() == "https") && !url.host().isEmpty();
    if (!url.isValid() || (!isWeb && url.scheme() != "mailto")) {
        return false;
    }
    if (const auto& opener = RunState<BrowserState>().Opener) {
        opener(std::string(address));
        return true;
    }
    return qt::IsOnDisplay() && QDesktopServices::openUrl(url);
}

void Browser::SetOpener(std::function<void(const std::string&)> opener) {
    RunState<BrowserState>().Opener = std::move(opener);
}

}  // namespace quorvel::engine
