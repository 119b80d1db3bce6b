#pragma once
// Labels and multi-line text areas in the HUD and standard looks: the one-line HUD
// label that joins the first two lines of its text, the centred label over a
// background image with an embossing shadow, the field on a light plate, the
// embossed text, and the two multi-line text views.
#include "platform/graphics/NamedImage.h"
#include "controls/TextField.h"

#include <QTextEdit>

// Shows at most two lines of its text, joined by a blank, in white 9-point type.
class ZTProHUDTextFieldCell : public TextFieldCell {
public:
    QColor textColor() const override { return Qt::white; }
    QFont font() const override { return Fonts::system(9.0); }
    QRectF textRect(const QRectF& frame, const TextField& field) const override;
    bool drawInteriorWithFrame(Canvas& canvas, const QRectF& frame, const TextField& field) const override;
    static QString shownText(const QString& text);
};

class ZTHightlightTextCell : public TextFieldCell {
public:
    void setImage(const Image& image) { mBackgroundImage = image; }
    Image image() const { return mBackgroundImage; }
    void setTextColor(const QColor& c) { m_textColor = c; }
    QColor textColor() const override { return m_textColor; }
    QRectF textRect(const QRectF& frame, const TextField& field) const override;
    void drawWithFrame(Canvas& canvas, const QRectF& frame, const TextField& field) const override;
    bool drawInteriorWithFrame(Canvas& canvas, const QRectF& frame, const TextField& field) const override;
    FieldEditorColors fieldEditorColors() const override;

private:
    Image mBackgroundImage;
    QColor m_textColor = Qt::black;
};

class ZTProCustomTextFieldCell : public TextFieldCell {
public:
    void drawWithFrame(Canvas& canvas, const QRectF& frame, const TextField& field) const override;
};

// Text drawn twice: black one point lower, then near-black over it.
class ZTEmbossedTextField : public QWidget {
    Q_OBJECT
public:
    explicit ZTEmbossedTextField(QWidget* parent = nullptr);
    void setStringValue(const QString& text);
    QString stringValue() const { return m_text; }
    void setAlignment(TextAlignment alignment);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    TextAlignment m_alignment = TextAlignment::Left;
};

class ZTProHUDTextView : public QTextEdit {
    Q_OBJECT
public:
    explicit ZTProHUDTextView(QWidget* parent = nullptr);
    void commonInit();
};

class ZTProStdTextView : public QTextEdit {
    Q_OBJECT
public:
    explicit ZTProStdTextView(QWidget* parent = nullptr);
    void commonInit();
};

// The table cell forms: the HUD two-line label for list columns.
class HUDLabelCellDelegate : public TextCellDelegate {
    Q_OBJECT
public:
    using TextCellDelegate::TextCellDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
