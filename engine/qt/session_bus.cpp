#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "engine/qt/application.hpp"
#include "engine/services/device.hpp"
#include "engine/services/notifications.hpp"
#include "shared/foundation/core/lifetime.hpp"
#include "shared/foundation/core/run_state.hpp"

namespace quorvel::engine {
namespace {

/// What the desktop has handed out to this run and may be given back.
struct Tickets {
    std::vector<uint> Notifications;
    bool WantsAwake = false;
    std::optional<uint> Inhibition;
    Lifetime Running;
};

/// Calls a freedesktop.org service without waiting. A missing service is no error: it just never answers.
void Call(const QString& service, const QString& method, const QVariantList& arguments,
          std::function<void(uint)> onTicket = {}) {
    if (!qt::IsOnDisplay() || !QDBusConnection::sessionBus().isConnected()) {
        return;
    }
    const QString name = "org.freedesktop." + service;
    QDBusMessage message = QDBusMessage::createMethodCall(name, "/org/freedesktop/" + service, name, method);
    message.setArguments(arguments);
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(message), qApp);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished,
                     [watcher, onTicket = std::move(onTicket), run = RunState<Tickets>().Running.Token()] {
                         if (const QDBusPendingReply<uint> reply = *watcher;
                             onTicket && reply.isValid() && run.Alive()) {
                             onTicket(reply.value());
                         }
                         watcher->deleteLater();
                     });
}

void EndInhibition(uint ticket) {
    Call("ScreenSaver", "UnInhibit", {ticket});
}

}  // namespace

void DesktopNotifications::Show(std::string_view title, std::string_view body) {
    constexpr uint kReplacesNone = 0;
    constexpr int kDefaultExpiry = -1;
    const QString application = QCoreApplication::applicationName();
    Call("Notifications", "Notify",
         {application, kReplacesNone, application, qt::ToQt(title), qt::ToQt(body).toHtmlEscaped(), QStringList(),
          QVariantMap{{"desktop-entry", application}}, kDefaultExpiry},
         [](uint ticket) { RunState<Tickets>().Notifications.push_back(ticket); });
}

void DesktopNotifications::CloseAll() {
    for (const uint ticket : std::exchange(RunState<Tickets>().Notifications, {})) {
        Call("Notifications", "CloseNotification", {ticket});
    }
}

void Device::KeepScreenAwake(bool awake) {
    Tickets& tickets = RunState<Tickets>();
    if (std::exchange(tickets.WantsAwake, awake) == awake) {
        return;
    }
    if (awake) {
        Call("ScreenSaver", "Inhibit", {QCoreApplication::applicationName(), QString("Playing")},
             [&tickets](uint ticket) {
                 // The wish may have changed, even twice, while the answer was on its way.
                 if (tickets.WantsAwake && !tickets.Inhibition) {
                     tickets.Inhibition = ticket;
                 } else {
                     EndInhibition(ticket);
                 }
             });
    } else if (const auto ticket = std::exchange(tickets.Inhibition, std::nullopt)) {
        EndInhibition(*ticket);
    }
}

}  // namespace quorvel::engine
