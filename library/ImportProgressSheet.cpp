/*
 * Builds the import sheet's widgets at fixed positions and keeps the bar's range, value and counts
 * as plain numbers. Every setter stores its number and calls redisplay, which recomputes both the
 * bar position and its label from those fields. The status text is kept whole in m_status, while
 * the label shows a shortened copy.
 */
#include "ImportProgressSheet.h"

#include "Colors.h"
#include "KeyEquivalent.h"
#include "Text.h"
#include "ZTFunctions.h"
#include "ZTMButton.h"

#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>

#include <cmath>

namespace {
constexpr int kWidth = 420;
constexpr int kMargin = 20;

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
    // The rows sit at fixed heights (16, 40, 62, 94) inside a fixed 420 by 134 sheet, so moving or
    // enlarging one row means shifting the later rows and the fixed height with it.
    m_titleField->setGeometry(kMargin, 16, kWidth - 2 * kMargin, 18);

    m_statusField = new QLabel(this);
    m_statusField->setTextFormat(Qt::PlainText);
    m_statusField->setFont(Fonts::system(10.0));
    m_statusField->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setBlack(m_statusField);
    m_statusField->setGeometry(kMargin, 40, kWidth - 2 * kMargin, 16);

    m_progressView = new QProgressBar(this);
    // A range of 1000 steps rather than 100 lets the bar move in tenths of a percent; redisplay
    // scales its 0..1 fraction onto this range.
    m_progressView->setRange(0, 1000);
    m_progressView->setTextVisible(true);
    m_progressView->setAlignment(Qt::AlignCenter);
    m_progressView->setGeometry(kMargin, 62, kWidth - 2 * kMargin, 20);

    m_cancelButton = new ZTMButton(this);
    m_cancelButton->setPosition(3, false);
    m_cancelButton->setTitle(ZTLocalizedString("Cancel"));
    m_cancelButton->setKeyEquivalent(QStringLiteral("\033"));
    // The button is at least 82 wide, grows to fit its title, and is placed against the right
    // margin.
    const int buttonWidth = std::max(82, m_cancelButton->sizeHint().width());
    m_cancelButton->setGeometry(kWidth - kMargin - buttonWidth, 94, buttonWidth, 25);
    setFixedSize(kWidth, 134);
    redisplay();
}

void ImportProgressSheet::setStatus(const QString& text) {
    m_status = text;
    const QFontMetrics metrics(m_statusField->font());
    // The text is shortened against the field's current width, so the field needs its geometry
    // before any status is set; the tool tip keeps the whole text.
    m_statusField->setText(metrics.elidedText(text, Qt::ElideRight, m_statusField->width()));
    m_statusField->setToolTip(text);
}

void ImportProgressSheet::reset() {
    setStatus(QString());
    m_currentIndex = 0;
    m_totalCount = 0;
    m_min = 0.0;
    m_max = 100.0;
    m_value = 0.0;
    redisplay();
}

void ImportProgressSheet::setMinValue(double v) { m_min = v; redisplay(); }
void ImportProgressSheet::setMaxValue(double v) { m_max = v; redisplay(); }
void ImportProgressSheet::setDoubleValue(double v) { m_value = v; redisplay(); }
void ImportProgressSheet::setCurrentIndex(int index) { m_currentIndex = index; redisplay(); }
void ImportProgressSheet::setTotalCount(int count) { m_totalCount = count; redisplay(); }

QString ImportProgressSheet::progressLabel() const {
    const double span = m_max - m_min;
    // For example, min 0, max 200 and value 50 give 25 and the label "25%"; an empty or reversed
    // range shows "0%". This value is not clamped, unlike the bar's.
    const double percent = span > 0 ? (m_value - m_min) * 100.0 / span : 0.0;
    const QString p = QString::number(percent, 'f', 0) + QLatin1Char('%');
    if (m_totalCount < 1) return p;
    return QStringLiteral("%1 (%2 of %3)").arg(p).arg(m_currentIndex).arg(m_totalCount);
}

void ImportProgressSheet::redisplay() {
    const double span = m_max - m_min;
    // Clamping to 0..1 pins the bar at an end for a value outside the range; min 0, max 200 and
    // value 50 set 250 of 1000.
    const double fraction = span > 0 ? std::clamp((m_value - m_min) / span, 0.0, 1.0) : 0.0;
    m_progressView->setValue(int(std::lround(fraction * 1000)));
    m_progressView->setFormat(progressLabel());
}

void ImportProgressSheet::keyPressEvent(QKeyEvent* event) {
    if (!KeyEquivalent::perform(this, event)) QDialog::keyPressEvent(event);
}

void ImportProgressSheet::reject() {
    // The sheet goes away when the import ends, never on its own: a cancel asks the
    // import to stop after the file in work.
    m_cancelButton->click();
}
