#include "BookPagePlaceholder.h"

#include "BookImages.h"
#include "BookPageDocument.h"

#include "SafeFile.h"

#include <QFileInfo>
#include <QMimeData>
#include <QRegularExpression>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// The text view hands dropped picture files to its editor.
class DropTextEdit : public QTextEdit {
public:
    explicit DropTextEdit(BookPagePlaceholder* editor) : QTextEdit(editor), m_editor(editor) {}

protected:
    static QStringList files(const QMimeData* data) {
        QStringList paths;
        if (data->hasUrls())
            for (const QUrl& url : data->urls())
                if (url.isLocalFile())
                    paths << url.toLocalFile();
        return paths;
    }
    bool canInsertFromMimeData(const QMimeData* source) const override {
        return !files(source).isEmpty() || QTextEdit::canInsertFromMimeData(source);
    }
    void insertFromMimeData(const QMimeData* source) override {
        const QStringList paths = files(source);
        if (paths.isEmpty()) {
            QTextEdit::insertFromMimeData(source);
            return;
        }
        QString error;
        m_editor->insertImageFiles(paths, &error);
    }

private:
    BookPagePlaceholder* m_editor;
};

// A file name that stays inside the package and does not collide with a picture the
// document already has.
QString uniqueName(const QTextDocument& document, const QMap<QString, QByteArray>& taken, const QString& path) {
    QString base = QFileInfo(path).completeBaseName();
    QString ext = QFileInfo(path).suffix().toLower();
    base.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]")), QStringLiteral("_"));
    if (base.isEmpty())
        base = QStringLiteral("picture");
    if (ext.isEmpty())
        ext = QStringLiteral("png");
    QString name = base + QLatin1Char('.') + ext;
    for (int n = 2; taken.contains(name) || !document.resource(QTextDocument::ImageResource, QUrl(name)).isNull(); ++n)
        name = QStringLiteral("%1-%2.%3").arg(base, QString::number(n), ext);
    return name;
}
}  // namespace

BookPagePlaceholder::BookPagePlaceholder(QWidget* parent) : BookPageEditor(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_text = new DropTextEdit(this);
    m_text->setObjectName(QStringLiteral("bookTextView"));
    m_text->setAcceptRichText(true);
    layout->addWidget(m_text);
    connect(m_text->document(), &QTextDocument::contentsChanged, this, &BookPageEditor::contentsChanged);
}

QTextDocument* BookPagePlaceholder::document() const { return m_text->document(); }

bool BookPagePlaceholder::isModified() const { return m_text->document()->isModified(); }

void BookPagePlaceholder::clearPage() {
    m_text->clear();
    m_attachments.clear();
    m_text->setCurrentCharFormat(QTextCharFormat());
    m_text->document()->setModified(false);
}

bool BookPagePlaceholder::loadPage(const QString& package, QString* error) {
    clearPage();
    // clear() dropped the previous page's pictures with its text.
    const bool ok = BookPageDocument::read(package, m_text->document(), error);
    m_text->document()->clearUndoRedoStacks();
    m_text->document()->setModified(false);
    emit contentsChanged();
    return ok;
}

bool BookPagePlaceholder::savePage(const QString& package, QString* error) {
    if (!BookPageDocument::write(package, *m_text->document(), m_attachments, error))
        return false;
    m_attachments.clear();
    m_text->document()->setModified(false);
    return true;
}

bool BookPagePlaceholder::insertImageFiles(const QStringList& paths, QString* error) {
    QStringList failed;
    for (const QString& path : paths) {
        QString why;
        const QImage image = BookImages::load(path, &why);
        const SafeFile::ReadResult bytes = image.isNull() ? SafeFile::ReadResult() : SafeFile::read(path, SafeFile::kDocumentLimit);
        if (image.isNull() || !bytes.ok()) {
            failed << (why.isEmpty() ? bytes.error : why);
            continue;
        }
        const QString name = uniqueName(*m_text->document(), m_attachments, path);
        m_attachments.insert(name, bytes.bytes);
        m_text->document()->addResource(QTextDocument::ImageResource, QUrl(name), image);
        QTextImageFormat format;
        format.setName(name);
        const QSize shown = BookImages::fittedSize(image.size());
        format.setWidth(shown.width());
        format.setHeight(shown.height());
        m_text->textCursor().insertImage(format);
    }
    if (!failed.isEmpty() && error)
        *error = failed.join(QLatin1Char('\n'));
    return failed.isEmpty();
}

std::unique_ptr<BookPageEditor> makeBookPageEditor(QWidget* parent) { return std::make_unique<BookPagePlaceholder>(parent); }
