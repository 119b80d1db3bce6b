/*
 * Builds a menu-embedded picker of eight roll-over buttons for label values −1 to 6. Each button
 * is stored at index label + 1 in m_buttons and named by kColours at the same index. A click runs
 * assignLabelAction, which sets the label through setLabel and closes the open menus. setLabel
 * resets every button with setDefaultStatus, gives the chosen one its selected image and posts
 * LabelUpdate. The buttons' messages arrive as tool-tip changes on this view, which event() turns
 * into the quoted colour name under the row.
 */
#include "library/windows/ZTLabelView.h"

#include "platform/graphics/NamedImage.h"
#include "platform/NotificationCenter.h"
#include "utilities/ZTFunctions.h"
#include "controls/ZTRolloverButton.h"
#include "utilities/ZTNotifications.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace {
const char* const kColours[8] = {"None", "Red", "Orange", "Yellow", "Green", "Blue", "Purple", "Gray"};
}

QString ZTLabelView::imageName(int label, bool selected) {
    // Out-of-range labels fall back to index 0: label 2 gives index 3 and "18x18_Label_Yellow"
    // ("…YellowSelected" when selected), while label 9 gives "18x18_Label_None".
    const int i = label >= -1 && label <= 6 ? label + 1 : 0;
    return QStringLiteral("18x18_Label_%1%2").arg(QLatin1String(kColours[i]), selected ? QStringLiteral("Selected") : QString());
}

ZTLabelView::ZTLabelView(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 2, 12, 2);
    column->setSpacing(2);
    m_title = new QLabel(ZTLocalizedString(QStringLiteral("Label")), this);
    m_title->setTextFormat(Qt::PlainText);
    column->addWidget(m_title);
    auto* row = new QHBoxLayout;
    row->setSpacing(2);
    for (int label = -1; label <= 6; ++label) {
        auto* b = new ZTRolloverButton(this);
        b->setFixedSize(18, 18);
        b->setTag(label);
        // The parent view receives the button's message as a tool tip, which event() intercepts.
        b->setParentView(this);
        // The none button names nothing; the others their colour.
        b->setMessage(label < 0 ? QString() : ZTLocalizedString(QLatin1String(kColours[label + 1])));
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QAbstractButton::clicked, this, [this, label] { assignLabelAction(label); });
        m_buttons[static_cast<size_t>(label + 1)] = b;
        row->addWidget(b);
    }
    row->addStretch();
    column->addLayout(row);
    m_nameField = new QLabel(this);
    m_nameField->setTextFormat(Qt::PlainText);
    // Reserves one line of height so the layout does not jump when a name appears.
    m_nameField->setMinimumHeight(m_nameField->fontMetrics().height());
    column->addWidget(m_nameField);
    setDefaultStatus();
}

ZTRolloverButton* ZTLabelView::button(int label) const {
    return label >= -1 && label <= 6 ? m_buttons[static_cast<size_t>(label + 1)] : nullptr;
}

QWidgetAction* ZTLabelView::makeMenuAction(QObject* parent) {
    auto* action = new QWidgetAction(parent);
    action->setDefaultWidget(this);
    return action;
}

void ZTLabelView::setDefaultStatus() {
    for (int label = -1; label <= 6; ++label) {
        ZTRolloverButton* b = button(label);
        b->setNormalImage(NamedImage::image(imageName(label, false)));
        b->setRolloverImage(NamedImage::image(imageName(label, true)));
        // The roll-over and pressed states show the selected image; only the normal state is
        // plain.
        b->setAlternateImage(NamedImage::image(imageName(label, true)));
    }
}

void ZTLabelView::setLabel(int label) {
    setDefaultStatus();
    m_label = label;
    // Label −1 and out-of-range values leave every button plain, yet are still stored and posted
    // as given.
    if (label >= 0 && label <= 6) {
        const Image selected = NamedImage::image(imageName(label, true));
        button(label)->setNormalImage(selected);
        button(label)->setRolloverImage(selected);
        button(label)->setAlternateImage(selected);
    }
    NotificationCenter::defaultCenter().postNotification(ZTNotification::LabelUpdate, Value(label));
    update();
}

void ZTLabelView::assignLabelAction(int tag) {
    setLabel(tag);
    // The whole chain of open menus closes, as after choosing any menu item.
    while (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
        // Stops if closing did not change the active popup, which would otherwise loop forever.
        if (QApplication::activePopupWidget() == popup) break;
    }
    // Also closes menus among the ancestors, which may not be the active popup.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* menu = qobject_cast<QMenu*>(w)) menu->close();
    // Cleared so the picker shows no stale name when the menu opens again.
    showColorName(QString());
}

void ZTLabelView::showColorName(const QString& text) {
    m_nameField->setText(text.isEmpty() ? QString() : QStringLiteral("\"%1\"").arg(text));
}

QString ZTLabelView::colorName() const { return m_nameField->text(); }

bool ZTLabelView::event(QEvent* e) {
    // The roll-over buttons lend their message to this view as its tool tip; here it
    // names the colour in the picker's own field instead of a floating tip.
    if (e->type() == QEvent::ToolTipChange && !m_takingToolTip) {
        // Clearing the tool tip raises another ToolTipChange; the flag lets that one pass to
        // QWidget so this does not recurse, and returning true keeps the floating tip from
        // showing.
        m_takingToolTip = true;
        const QString text = toolTip();
        setToolTip(QString());
        showColorName(text);
        m_takingToolTip = false;
        return true;
    }
    return QWidget::event(e);
}
