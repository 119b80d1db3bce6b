#pragma once
// A plain page editor: a text view over the page document with no formatting tools.
// It reads and writes page packages, keeps the pictures it is given under their own
// names and bytes, and takes picture files dropped on it.
#include "BookPageEditor.h"

#include <QMap>
#include <QTextEdit>

class BookPagePlaceholder : public BookPageEditor {
    Q_OBJECT
public:
    explicit BookPagePlaceholder(QWidget* parent = nullptr);

    QWidget* toolStrip() override { return nullptr; }
    bool loadPage(const QString& package, QString* error) override;
    bool savePage(const QString& package, QString* error) override;
    bool isModified() const override;
    void clearPage() override;
    QTextDocument* document() const override;
    bool insertImageFiles(const QStringList& paths, QString* error) override;
    QTextEdit* textView() const { return m_text; }

private:
    QTextEdit* m_text = nullptr;
    QMap<QString, QByteArray> m_attachments;  // pictures added since the page was read
};
