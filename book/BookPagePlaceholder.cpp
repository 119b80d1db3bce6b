/*
 * Plain BookPageEditor built on a QTextEdit, with no tool strip. Pictures inserted since the page
 * was last read or written are kept in m_attachments by a name unique within the page. They are
 * handed to BookPageDocument::write on save and forgotten once it succeeds. Local files dropped or
 * pasted on the text view go through insertImageFiles, and any refusals are reported through
 * errorOccurred. makeBookPageEditor here returns this editor.
 */
#include "BookPagePlaceholder.h"

#include "BookEditingTools.h"
#include "BookImages.h"
#include "BookPageDocument.h"

#include "SafeFile.h"

#include <QFileInfo>
#include <QMimeData>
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
    // Only local-file URLs count; a drop holding only web links falls through to ordinary
    // rich-text insertion.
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
        // With no local files this is an ordinary paste or drop of text.
        if (paths.isEmpty()) {
            QTextEdit::insertFromMimeData(source);
            return;
        }
        QString error;
        // All files go to the editor at once; their refusals arrive as one message, one line per
        // picture.
        if (!m_editor->insertImageFiles(paths, &error))
            emit m_editor->errorOccurred(error);
    }

private:
    BookPagePlaceholder* m_editor;
};

}  // namespace

BookPagePlaceholder::BookPagePlaceholder(QWidget* parent) : BookPageEditor(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_text = new DropTextEdit(this);
    m_text->setObjectName(QStringLiteral("bookTextView"));
    m_text->setAcceptRichText(true);
    layout->addWidget(m_text);
    // Every edit recounts the words of the whole page.
    connect(m_text->document(), &QTextDocument::contentsChanged, this, [this] {
        emit contentsChanged();
        emit wordCountChanged(BookEditingTools::wordCountText(BookEditingTools::wordCount(m_text->toPlainText())));
    });
}

QTextDocument* BookPagePlaceholder::document() const { return m_text->document(); }

bool BookPagePlaceholder::isModified() const { return m_text->document()->isModified(); }

void BookPagePlaceholder::clearPage() {
    // The text view's clear() also drops the previous page's image resources.
    m_text->clear();
    // Pending pictures belong to the page being left, so they must not be written into the next
    // one.
    m_attachments.clear();
    // The typing format is reset so that text typed after clearing does not inherit the old page's
    // format.
    m_text->setCurrentCharFormat(QTextCharFormat());
    m_text->document()->setModified(false);
}

bool BookPagePlaceholder::loadPage(const QString& package, QString* error) {
    clearPage();
    // clear() dropped the previous page's pictures with its text.
    const bool ok = BookPageDocument::read(package, m_text->document(), error);
    // Without this, undo could bring back the previous page's text.
    m_text->document()->clearUndoRedoStacks();
    m_text->document()->setModified(false);
    // The signals are emitted again after setModified(false), so listeners see the loaded page as
    // unchanged.
    emit contentsChanged();
    emit wordCountChanged(BookEditingTools::wordCountText(BookEditingTools::wordCount(m_text->toPlainText())));
    return ok;
}

bool BookPagePlaceholder::savePage(const QString& package, QString* error) {
    // On failure the pending pictures stay and the page stays modified, so a later save writes
    // them again.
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
        // The picture is decoded first, and its bytes are read only when that worked, up to
        // SafeFile::kDocumentLimit.
        const QImage image = BookImages::load(path, &why);
        const SafeFile::ReadResult bytes = image.isNull() ? SafeFile::ReadResult() : SafeFile::read(path, SafeFile::kDocumentLimit);
        if (image.isNull() || !bytes.ok()) {
            // The decoder's reason is preferred; otherwise SafeFile's reason for the failed read
            // is used.
            failed << (why.isEmpty() ? bytes.error : why);
            continue;
        }
        // The names in use are recomputed for each file, so two files of the same name in one drop
        // get different names.
        QStringList used = BookPageDocument::imageNames(*m_text->document());
        used << m_attachments.keys();
        const QString name = BookPageDocument::uniqueAttachmentName(QFileInfo(path).fileName(), QSet<QString>(used.begin(), used.end()));
        m_attachments.insert(name, bytes.bytes);
        // The resource registered under the attachment name lets the view show the picture before
        // the page is saved.
        m_text->document()->addResource(QTextDocument::ImageResource, QUrl(name), image);
        QTextImageFormat format;
        format.setName(name);
        // Only the shown size is fitted; the stored bytes are the file as read.
        const QSize shown = BookImages::fittedSize(image.size());
        format.setWidth(shown.width());
        format.setHeight(shown.height());
        m_text->textCursor().insertImage(format);
    }
    if (!failed.isEmpty() && error)
        *error = failed.join(QLatin1Char('\n'));
    // Returns false if any file was refused, but the pictures that were accepted stay inserted.
    return failed.isEmpty();
}

std::unique_ptr<BookPageEditor> makeBookPageEditor(QWidget* parent) { return std::make_unique<BookPagePlaceholder>(parent); }
