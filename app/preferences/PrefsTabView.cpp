/*
 * Draws a strip of equal-width tabs, each with a background image, an icon and a localized label,
 * and shows the selected tab's page in a content widget below the strip. addTab reparents each
 * page and hides it. A press or a drag only moves the selection and the pressed look; the release
 * calls updateActiveView, which swaps the pages and resizes the whole window to the page.
 */
#include "app/preferences/PrefsTabView.h"

#include "platform/graphics/Canvas.h"
#include "platform/graphics/NamedImage.h"
#include "platform/graphics/Text.h"
#include "utilities/ZTFunctions.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

PrefsTabView::PrefsTabView(QWidget* contentView, QWidget* parent) : QWidget(parent), mContentView(contentView) {
    setFixedHeight(kTabHeight);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

int PrefsTabView::addTab(const QString& labelKey, const QString& iconName, QWidget* page) {
    // The page lives in the content view and stays hidden until updateActiveView shows it.
    page->setParent(mContentView);
    page->hide();
    mTabs.push_back({labelKey, iconName, page});
    update();
    return int(mTabs.size()) - 1;
}

QWidget* PrefsTabView::page(int index) const {
    // An index out of range answers nullptr.
    return index >= 0 && index < mTabs.size() ? mTabs[index].page.data() : nullptr;
}

QSize PrefsTabView::sizeHint() const {
    return QSize(width(), kTabHeight);
}

int PrefsTabView::tabIndexAt(double x) const {
    const double tw = tabWidth();
    if (tw <= 0 || x < 0) return -1;
    // For example, with tabs 80 wide, x = 170 gives tab 2, or -1 when there are only two tabs.
    const int index = int(std::floor(x / tw));
    return index < tabCount() ? index : -1;
}

void PrefsTabView::updateActiveView() {
    QWidget* next = page(mSelectedTab);
    // When the selected index has no page, the window is left as it is.
    if (!next) return;
    if (mShownPage && mShownPage != next) mShownPage->hide();
    QWidget* window = this->window();
    // The largest of the page's size hint, minimum size hint and minimum size, so the window never
    // squeezes a page below its minimum.
    const QSize pageSize = next->sizeHint().expandedTo(next->minimumSizeHint()).expandedTo(next->minimumSize());
    // The window takes the page's size below the strip (and below the window's own
    // title strip, when it wears one); Qt keeps a window's top-left corner when it is
    // resized, so the top edge stays where it was.
    const int top = window->contentsMargins().top();
    // For example, a 500×300 page under a 22-pixel top margin makes the window 500 wide and 322
    // plus the strip's height tall; a fixed size also keeps the user from resizing it.
    window->setFixedSize(pageSize.width(), top + pageSize.height() + kTabHeight);
    setGeometry(0, top, pageSize.width(), kTabHeight);
    mContentView->setGeometry(0, top + kTabHeight, pageSize.width(), pageSize.height());
    next->setGeometry(0, 0, pageSize.width(), pageSize.height());
    next->show();
    mShownPage = next;
    update();
    // Emitted every time a page is found, even when it was already shown.
    emit pageShown(mSelectedTab);
}

void PrefsTabView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    Canvas canvas(painter, this, false);
    const double tw = tabWidth();
    TextAttributes label;
    label.font = Fonts::boldSystem(9.0);
    label.alignment = TextAlignment::Center;
    label.lineBreak = LineBreakMode::TruncatingMiddle;
    for (int i = 0; i < tabCount(); ++i) {
        const double xi = tw * i;
        const bool selected = i == mSelectedTab;
        // Only the selected tab looks pressed, and only while the mouse is held.
        const bool pressed = selected && mIsDragging;
        const char* background = pressed ? "middle_bar_down" : selected ? "middle_bar_selected" : "middle_bar_normal";
        canvas.drawImage(NamedImage::image(QString::fromLatin1(background)), QRectF(xi, 0, tw, kTabHeight));
        canvas.drawText(textForOneLine(ZTLocalizedString(mTabs[i].labelKey)), QRectF(xi, -31, tw, kTabHeight), label);
        const Image icon = NamedImage::image(mTabs[i].iconName);
        const QPointF at(xi + int(tw - icon.size().width()) / 2, 11);
        if (pressed) {
            // The pressed tab's icon is darkened where it has pixels, not around them.
            const QSize px = icon.size().toSize();
            QImage dark(px, QImage::Format_ARGB32_Premultiplied);
            dark.fill(Qt::transparent);
            QPainter p(&dark);
            icon.draw(p, QRectF(QPointF(0, 0), icon.size()));
            p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
            p.fillRect(dark.rect(), QColor(0, 0, 0, 128));
            p.end();
            canvas.drawImage(Image(dark), at);
        } else {
            canvas.drawImage(icon, at);
        }
        if (selected) {
            const Image end = NamedImage::image(QStringLiteral("tab_bar_end"));
            // The end image is drawn at both edges of the selected tab, at whole-pixel positions.
            canvas.drawImage(end, QPointF(int(tw * i), 0));
            canvas.drawImage(end, QPointF(int(tw * i) + int(tw), 0));
        }
    }
}

void PrefsTabView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const int index = tabIndexAt(event->position().x());
    // A press outside the tabs keeps the old selection but still shows the pressed look.
    if (index >= 0) mSelectedTab = index;
    mIsDragging = true;
    update();
}

void PrefsTabView::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton) || tabCount() == 0) return;
    const double tw = tabWidth();
    if (tw <= 0) return;
    const int index = int(std::floor(event->position().x() / tw));
    // Clamped, so dragging past either end selects the first or the last tab; the page itself
    // changes only on release.
    mSelectedTab = std::clamp(index, 0, tabCount() - 1);
    mIsDragging = true;
    update();
}

void PrefsTabView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    mIsDragging = false;
    // The release always shows the selected page, even after a press outside every tab.
    updateActiveView();
    update();
}
