#pragma once
// A one-line text of the preference pages: headings, labels and values, each with its
// own size, weight, alignment and truncation (a long folder path keeps its end in
// view). The text is always drawn as plain text.
#include "platform/graphics/Text.h"

#include <QWidget>

class PrefsTextField : public QWidget {
    Q_OBJECT
public:
    explicit PrefsTextField(QWidget* parent = nullptr);

    void setStringValue(const QString& text);
    QString stringValue() const { return mText; }
    const TextAttributes& attributes() const { return mAttributes; }
    void setAttributes(const TextAttributes& attributes);
    // What is drawn: the text shortened to the field's width as its line-break mode says.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString mText;
    TextAttributes mAttributes;
};

// The pages' one way of styling a field: the string in the system font of `size`
// (bold or not), truncated and aligned as asked, in the text colour of the window.
void assignAttributeToTextField(PrefsTextField* field, const QString& string, double size, bool bold,
                                LineBreakMode lineBreak, TextAlignment alignment);
