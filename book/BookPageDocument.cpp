#include "BookPageDocument.h"

#include "BookImages.h"

#include "AtomicFile.h"
#include "SafeFile.h"

#include <QDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QUrl>

namespace BookPageDocument {

QString documentPath(const QString& package) { return package + QStringLiteral("/page.html"); }

QString attachmentPath(const QString& package, const QString& name) {
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')) || name.contains(QLatin1Char('/')) ||
        name.contains(QLatin1Char('\\')) || name == QLatin1String("page.html"))
        return QString();
    return package + QLatin1Char('/') + name;
}

bool writeEmpty(const QString& package, QString* error) {
    QTextDocument empty;
    return write(package, empty, {}, error);
}

bool write(const QString& package, const QTextDocument& document, const QMap<QString, QByteArray>& attachments,
           QString* error) {
    if (!QDir().mkpath(package)) {
        if (error)
            *error = QStringLiteral("Could not create the page folder %1.").arg(package);
        return false;
    }
    for (auto it = attachments.begin(); it != attachments.end(); ++it) {
        const QString path = attachmentPath(package, it.key());
        if (path.isEmpty()) {
            if (error)
                *error = QStringLiteral("The picture name %1 cannot be stored in a page.").arg(it.key());
            return false;
        }
        if (!AtomicFile::write(path, it.value(), error))
            return false;
    }
    return AtomicFile::write(documentPath(package), document.toHtml().toUtf8(), error);
}

bool read(const QString& package, QTextDocument* document, QString* error) {
    const SafeFile::ReadResult file = SafeFile::read(documentPath(package), SafeFile::kDocumentLimit);
    if (!file.ok()) {
        if (error)
            *error = file.error;
        document->clear();
        return false;
    }
    document->setHtml(QString::fromUtf8(file.bytes));
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat())
                continue;
            const QString name = format.toImageFormat().name();
            const QString path = attachmentPath(package, name);
            const QImage image = path.isEmpty() ? QImage() : BookImages::load(path);
            // A missing picture still gets a resource, so the document never goes
            // looking for the name on disk by itself.
            document->addResource(QTextDocument::ImageResource, QUrl(name), image);
        }
    }
    return true;
}

}  // namespace BookPageDocument
