#pragma once
// The page face's editor as the book pane sees it: a text view that reads and writes
// one page package (rtfd/<ID>.rtfd), says whether the user changed the page since it
// was read or written, and takes picture files at its cursor (imported pictures and
// frames dragged out of the movie grabber). Its formatting tools come with it as one
// strip the pane places in its page tool strip.
//
// The pane never sees the concrete editor: it asks makeBookPageEditor() for one.
#include <QStringList>
#include <QWidget>

#include <memory>

class QTextDocument;

class BookPageEditor : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // The formatting tools (owned by the editor); may be null when there are none.
    virtual QWidget* toolStrip() = 0;
    // Empties the editor, resets the typing attributes and reads the page package.
    virtual bool loadPage(const QString& package, QString* error) = 0;
    // Writes the page package atomically; the page counts as unchanged afterwards.
    virtual bool savePage(const QString& package, QString* error) = 0;
    // Whether the page changed since it was read or written.
    virtual bool isModified() const = 0;
    virtual void clearPage() = 0;
    virtual QTextDocument* document() const = 0;
    // Inserts the pictures at the cursor; files that are not readable pictures, or are
    // too large, are left out and named in `error`.
    virtual bool insertImageFiles(const QStringList& paths, QString* error) = 0;

signals:
    void contentsChanged();
    // The word counter's text for the page as it now stands.
    void wordCountChanged(const QString& text);
    // The tool strip's movie-frames button: the pane opens the movie grabber.
    void movieToolRequested();
    // A picture dropped or pasted on the page was refused; the pane tells the user.
    void errorOccurred(const QString& message);
};

std::unique_ptr<BookPageEditor> makeBookPageEditor(QWidget* parent = nullptr);
