/*
 * Builds the Cancel-able progress sheet from fixed geometry: a bold title, a status line, a
 * progress indicator and a right-aligned Cancel button inside a 420 by 134 window. setStatus()
 * keeps the full text in m_status and in the tooltip, and shows a copy cut to the label's width.
 * reset() empties the status and the bar; the constructor calls it last. Escape is served through
 * the button's key equivalent, and reject() only clicks Cancel, so the dialog never closes by
 * itself.
 */
#include "library/windows/ImportProgressSheet.h"

#include "platform/graphics/Colors.h"
#include "controls/KeyEquivalent.h"
#include "platform/graphics/Text.h"
#include "utilities/ZTFunctions.h"
#include "controls/ZTMButton.h"
#include "controls/ZTProgressIndicator.h"

#include <QKeyEvent>
#include <QLabel>

namespace {
// Each row spans the width less both margins: 420 - 2 * 20 = 380 pixels, starting at x 20.
constexpr int kWidth = 420;
constexpr int kMargin = 20;

// Only WindowText changes in the label's own palette; the other roles stay as the label had them.
void setBlack(QLabel* label) {
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, Colors::black());
    label->setPalette(pal);
}
}  // namespace

ImportProgressSheet::ImportProgressSheet(QWidget* parent)
    : QDialog(parent, Qt::Sheet | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setWindowTitle(QString());
    m_titleField = new QLabel(this);
    m_titleField->setTextFormat(Qt::PlainText);
    m_titleField->setFont(Fonts::boldSystem(12.0));
    m_titleField->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setBlack(m_titleField);
    m_titleField->setText(ZTLocalizedString("AddMovies"));
    m_titleField->setGeometry(kMargin, 16, kWidth - 2 * kMargin, 18);

    m_statusField = new QLabel(this);
    m_statusField->setTextFormat(Qt::PlainText);
    m_statusField->setFont(Fonts::system(10.0));
    m_statusField->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setBlack(m_statusField);
    m_statusField->setGeometry(kMargin, 40, kWidth - 2 * kMargin, 16);

    m_progressView = new ZTProgressIndicator(this);
    m_progressView->setGeometry(kMargin, 60, kWidth - 2 * kMargin, m_progressView->sizeHint().height());

    m_cancelButton = new ZTMButton(this);
    m_cancelButton->setPosition(3, false);
    m_cancelButton->setTitle(ZTLocalizedString("Cancel"));
    // Escape reaches this button through KeyEquivalent::perform() in keyPressEvent().
    m_cancelButton->setKeyEquivalent(QStringLiteral("\033"));
    // At least 82 wide, more if the title needs it, and right-aligned: with 82 the button starts
    // at 420 - 20 - 82 = 318.
    const int buttonWidth = std::max(82, m_cancelButton->sizeHint().width());
    m_cancelButton->setGeometry(kWidth - kMargin - buttonWidth, 94, buttonWidth, 25);
    setFixedSize(kWidth, 134);
    reset();
}

void ImportProgressSheet::setStatus(const QString& text) {
    m_status = text;
    const QFontMetrics metrics(m_statusField->font());
    // The cut uses the label's current width, so the constructor sets the geometry before reset()
    // calls this.
    m_statusField->setText(metrics.elidedText(text, Qt::ElideRight, m_statusField->width()));
    m_statusField->setToolTip(text);
}

void ImportProgressSheet::reset() {
    setStatus(QString());
    m_progressView->setCurrentIndex(0);
    m_progressView->setTotalCount(0);
    m_progressView->setMinValue(0.0);
    m_progressView->setMaxValue(100.0);
    m_progressView->setDoubleValue(0.0);
}

void ImportProgressSheet::keyPressEvent(QKeyEvent* event) {
    // Keys that no key equivalent takes go to QDialog, whose Escape handling ends in reject().
    if (!KeyEquivalent::perform(this, event)) QDialog::keyPressEvent(event);
}

void ImportProgressSheet::reject() {
    // The sheet goes away when the import ends, never on its own: a cancel asks the
    // import to stop after the file in work.
    m_cancelButton->click();
}
