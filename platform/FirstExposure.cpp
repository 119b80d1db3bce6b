/*
 * Records the monotonic clock in nanoseconds, into the file the environment variable names, once
 * the first exposed window has handled its expose; an application-wide filter catches that expose
 * and then removes and deletes itself.
 */
#include "platform/FirstExposure.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QWindow>

#include <time.h>

namespace {

class Watch : public QObject {
public:
    explicit Watch(QString file) : m_file(std::move(file)) {}

    bool eventFilter(QObject* target, QEvent* event) override {
        if (event->type() != QEvent::Expose || !target->isWindowType() || !static_cast<QWindow*>(target)->isExposed())
            return false;
        // The window draws itself while it handles the expose: let it, then read the clock.
        qApp->removeEventFilter(this);
        QCoreApplication::sendEvent(target, event);
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        QFile out(m_file);
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            out.write(QByteArray::number(qint64(now.tv_sec) * 1000000000 + now.tv_nsec) + '\n');
        deleteLater();
        return true;
    }

private:
    QString m_file;
};

}  // namespace

void FirstExposure::reportWhenAsked() {
    const QString file = qEnvironmentVariable("MQ_FIRST_EXPOSED_FILE");
    if (file.isEmpty() || !qApp) return;
    qApp->installEventFilter(new Watch(file));
}
