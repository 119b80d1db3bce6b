#include "book/EpubExport.h"

#include <QPointer>

EpubExport::EpubExport(EpubBook book, QString destination, QObject* parent)
    : QObject(parent), m_book(std::move(book)), m_destination(std::move(destination)) {}

EpubExport::~EpubExport() {
    cancel();
    if (m_thread)
        m_thread->wait();
}

void EpubExport::start() {
    if (m_thread)
        return;
    QPointer<EpubExport> self(this);
    // The worker touches nothing but its own copy of the book; its reports are
    // queued to this object, which lives on the main thread.
    m_thread.reset(QThread::create([this, self] {
        const EpubWriter::Result result =
            EpubWriter::write(m_book, m_destination, &m_cancel, [self](const char* key, int percent) {
                const QString status = QString::fromLatin1(key);
                QMetaObject::invokeMethod(
                    self, [self, status, percent] { if (self) emit self->progress(status, percent); }, Qt::QueuedConnection);
            });
        QMetaObject::invokeMethod(
            self, [self, result] { if (self) emit self->finished(result); }, Qt::QueuedConnection);
    }));
    m_thread->setObjectName(QStringLiteral("EpubExport"));
    m_thread->start();
}
