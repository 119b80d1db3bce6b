/*
 * Keeps the screen awake through the session bus's screensaver service. inhibit sends Inhibit once
 * and keeps the cookie it returns, and release hands that cookie back with UnInhibit. The cookie
 * being nonzero is the only state that records an inhibition. Builds without D-Bus get stubs that
 * never inhibit.
 */
#include "platform/player/ScreenSaver.h"

#include <QCoreApplication>

#ifdef MQ_HAVE_DBUS
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>

namespace {
const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");

// The service, or nothing: a desktop without it must not make us wait on the bus.
bool serviceAvailable() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) return false;
    const QDBusReply<bool> reply = bus.interface()->isServiceRegistered(kService);
    return reply.isValid() && reply.value();
}
}

bool ScreenSaverInhibitor::inhibit(const QString& reason) {
    // A second inhibit while one is held reuses the existing cookie instead of stacking another
    // request on the service.
    if (m_cookie != 0) return true;
    if (!serviceAvailable()) return false;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Inhibit"));
    call << QCoreApplication::applicationName() << reason;
    // Waits at most 2000 ms for the cookie; a timeout or error reply leaves m_cookie at 0.
    const QDBusReply<uint> reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 2000);
    if (!reply.isValid()) return false;
    m_cookie = reply.value();
    return m_cookie != 0;
}

void ScreenSaverInhibitor::release() {
    if (m_cookie == 0) return;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("UnInhibit"));
    call << m_cookie;
    // Cleared before the call is sent, whose reply is never awaited, so isInhibiting turns false
    // at once.
    m_cookie = 0;
    QDBusConnection::sessionBus().call(call, QDBus::NoBlock);
}

void ScreenSaverInhibitor::simulateUserActivity() {
    if (!serviceAvailable()) return;
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("SimulateUserActivity"));
    QDBusConnection::sessionBus().call(call, QDBus::NoBlock);
}
#else
bool ScreenSaverInhibitor::inhibit(const QString&) { return false; }
void ScreenSaverInhibitor::release() { m_cookie = 0; }
void ScreenSaverInhibitor::simulateUserActivity() {}
#endif
