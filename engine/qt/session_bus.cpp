/*
 * Sends a method call over the session bus without blocking and lets a watcher pass the numeric
 * answer to the callback. The callback is skipped if there is no display or bus, if the call
 * fails, or if the run has ended before the answer arrives.
 */
#include "engine/qt/session_bus.hpp"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <utility>

#include "engine/qt/application.hpp"
#include "shared/foundation/core/lifetime.hpp"
#include "shared/foundation/core/run_state.hpp"

namespace quorvel::engine::qt {
namespace {

/// Ends with the run, so that an answer from the desktop never reaches the state of a later one.
struct SessionBusRun {
    Lifetime Running;
};

}  // namespace

void CallDesktopService(const QString& service, const QString& method, const QVariantList& arguments,
                        std::function<void(uint)> onTicket) {
    if (!IsOnDisplay() || !QDBusConnection::sessionBus().isConnected()) {
        return;
    }
    // By convention the service's name doubles as its interface: "Notifications" gives
    // org.freedesktop.Notifications for both, at the path /org/freedesktop/Notifications.
    const QString name = "org.freedesktop." + service;
    QDBusMessage message = QDBusMessage::createMethodCall(name, "/org/freedesktop/" + service, name, method);
    message.setArguments(arguments);
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(message), qApp);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished,
                     [watcher, onTicket = std::move(onTicket), run = RunState<SessionBusRun>().Running.Token()] {
                         // A reply is valid only if it carries a uint, so errors and empty answers
                         // never reach the callback.
                         if (const QDBusPendingReply<uint> reply = *watcher;
                             onTicket && reply.isValid() && run.Alive()) {
                             onTicket(reply.value());
                         }
                         // The watcher is still emitting its signal here, so it can only be
                         // deleted later.
                         watcher->deleteLater();
                     });
}

}  // namespace quorvel::engine::qt
