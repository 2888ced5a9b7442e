/*
 * Shows notifications through the desktop's Notifications service and remembers the ticket that
 * comes back for each, so that CloseAll can withdraw them. The ticket arrives in a later callback,
 * not when Show returns.
 */
#include "engine/services/notifications.hpp"

#include <QCoreApplication>
#include <utility>
#include <vector>

#include "engine/qt/application.hpp"
#include "engine/qt/session_bus.hpp"
#include "shared/foundation/core/run_state.hpp"

namespace quorvel::engine {
namespace {

/// The notifications that the desktop has shown for this run and may take back.
struct ShownNotifications {
    std::vector<uint> Tickets;
};

}  // namespace

void DesktopNotifications::Show(std::string_view title, std::string_view body) {
    constexpr uint kReplacesNone = 0;
    constexpr int kDefaultExpiry = -1;
    const QString application = QCoreApplication::applicationName();
    // The body is escaped because the service may read it as markup: "a < b" is sent as "a &lt;
    // b". The order and types of the arguments make up the D-Bus signature, so both must stay.
    qt::CallDesktopService("Notifications", "Notify",
                           {application, kReplacesNone, application, qt::ToQt(title), qt::ToQt(body).toHtmlEscaped(),
                            QStringList(), QVariantMap{{"desktop-entry", application}}, kDefaultExpiry},
                           [](uint ticket) { RunState<ShownNotifications>().Tickets.push_back(ticket); });
}

void DesktopNotifications::CloseAll() {
    // The list is emptied before the calls go out, so a second CloseAll does not close the same
    // tickets again.
    for (const uint ticket : std::exchange(RunState<ShownNotifications>().Tickets, {})) {
        qt::CallDesktopService("Notifications", "CloseNotification", {ticket});
    }
}

}  // namespace quorvel::engine
