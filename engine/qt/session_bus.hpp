#pragma once

#include <QString>
#include <QVariantList>
#include <functional>

namespace quorvel::engine::qt {

/// Calls a freedesktop.org service on the session bus without waiting, and hands its ticket to `onTicket` on the main
/// thread unless the run has ended meanwhile. A missing service is no error: it just never answers.
void CallDesktopService(const QString& service, const QString& method, const QVariantList& arguments,
                        std::function<void(uint)> onTicket = {});

}  // namespace quorvel::engine::qt
