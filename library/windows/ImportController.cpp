/*
 * Shows import results in a lazily built panel. window() builds the widgets and fills them from
 * the stored results on its first call only, so setImportFileArray must come before it. Closing
 * the panel, by title bar, Escape or closeAction, reaches windowWillClose, which quits any modal
 * loop and deletes the shared controller. The OK button closes the window. The error button hands
 * the failed paths to the reveal handler and then closes. layOut stacks the title, the message and
 * the optional failure list, puts the buttons on one row and fixes the window's size to fit.
 */
#include "library/windows/ImportController.h"

#include "controls/KeyEquivalent.h"
#include "platform/graphics/Text.h"
#include "utilities/ZTFunctions.h"
#include "views/ZTAlertWindow.h"
#include "controls/ZTMButton.h"
#include "utilities/ZTMovieFunctions.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>

#include <algorithm>

namespace {
// Cleared by the destructor and by windowWillClose, so the next defaultController call after a
// close makes a fresh controller.
ImportController* g_shared = nullptr;

constexpr int kWidth = 440;
constexpr int kMargin = 20;
constexpr int kButtonHeight = 25;
constexpr int kButtonMinWidth = 82;
}  // namespace

// The result window: Return and Escape reach the buttons through their key equivalents.
class ImportResultPanel : public QWidget {
public:
    // The QPointer turns null if the controller is deleted first, so closeEvent never calls into a
    // destroyed owner.
    explicit ImportResultPanel(ImportController* owner)
        : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
          m_owner(owner) {
        // The panel survives its own close; the controller's destructor deletes it.
        setAttribute(Qt::WA_DeleteOnClose, false);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // Key equivalents go first, so Return presses the OK button (its equivalent is "\r")
        // before Escape is looked at.
        if (KeyEquivalent::perform(this, event)) return;
        if (event->key() == Qt::Key_Escape) {
            close();
            return;
        }
        QWidget::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override {
        event->accept();
        if (m_owner) m_owner->windowWillClose();
    }

private:
    QPointer<ImportController> m_owner;
};

ImportController* ImportController::defaultController() {
    if (!g_shared) g_shared = new ImportController;
    return g_shared;
}

ImportController::ImportController() = default;

ImportController::~ImportController() {
    // A controller deleted directly must not leave defaultController returning a dangling pointer.
    if (g_shared == this) g_shared = nullptr;
    delete m_window;
}

void ImportController::setImportFileArray(const Value& results, const QString& projectTitle) {
    m_importFileArray = results;
    m_projectTitle = projectTitle;
}

int ImportController::countOfSuccess(const Value& results) {
    int n = 0;
    for (size_t i = 0; i < results.size(); ++i)
        if (results.at(i).value(QStringLiteral("status")).toBool()) ++n;
    return n;
}

QWidget* ImportController::window() {
    if (!m_window) {
        ImportWindow();
        // The widgets must exist before awakeFromNib sets their text and runs layOut.
        awakeFromNib();
    }
    return m_window;
}

void ImportController::ImportWindow() {
    auto* panel = new ImportResultPanel(this);
    m_window = panel;
    ZTAlertWindow::stylePanel(panel);
    m_titleField = ZTAlertWindow::makeTitleField(panel);
    m_messageField = ZTAlertWindow::makeMessageField(panel);

    m_failureList = new QPlainTextEdit(panel);
    m_failureList->setReadOnly(true);
    m_failureList->setFont(Fonts::system(11.0));
    m_failureList->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_failureList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    m_closeButton = new ZTMButton(panel);
    m_showErrorButton = new ZTMButton(panel);
    QObject::connect(m_closeButton, &ZTMButton::clicked, this, [this] { closeAction(); });
    QObject::connect(m_showErrorButton, &ZTMButton::clicked, this, [this] { showFailedFiles(); });
}

void ImportController::awakeFromNib() {
    m_window->setWindowTitle(QString());
    m_titleField->setText(ZTLocalizedString("ImportComplete"));

    m_closeButton->setPosition(3, true);
    m_closeButton->setButtonTitle(ZTLocalizedString("OK"), true);
    m_closeButton->setKeyEquivalent(QStringLiteral("\r"));
    m_closeButton->setTag(1);

    m_showErrorButton->setPosition(3, false);
    m_showErrorButton->setTag(1);

    // A null list shows only the project title, with neither the error button nor the failure
    // list.
    if (m_importFileArray.isNull()) {
        m_messageField->setText(m_projectTitle);
        m_showErrorButton->hide();
        m_failureList->hide();
        layOut();
        return;
    }

    const int total = int(m_importFileArray.size());
    const int s = countOfSuccess(m_importFileArray);
    // For example, 5 results with 3 successes give s = 3, so the plural message is used, and f =
    // 2, so the error button takes ImportErrMMessage.
    const int f = total - s;
    if (s >= 2) {
        m_messageField->setText(ZTLocalizedString("ImportCompleteMMsg").arg(QString::number(s), m_projectTitle));
    } else if (s == 1) {
        m_messageField->setText(ZTLocalizedString("ImportCompleteSMsg").arg(QString::number(1), m_projectTitle));
    } else {
        // With no success the title changes and the message is emptied, so layOut gives it zero
        // height.
        m_titleField->setText(ZTLocalizedString("importFailedTitle"));
        m_messageField->setText(QString());
    }

    if (f > 0) {
        const QString key = f == 1 ? QStringLiteral("ImportErrSMessage") : QStringLiteral("ImportErrMMessage");
        m_showErrorButton->setButtonTitle(ZTLocalizedString(key).arg(f), true);
        m_showErrorButton->show();
        // Each failed file with what went wrong, so the user can mend or skip it.
        QStringList lines;
        for (size_t i = 0; i < m_importFileArray.size(); ++i) {
            const Value entry = m_importFileArray.at(i);
            if (entry.value(QStringLiteral("status")).toBool()) continue;
            const QString path = entry.value(QStringLiteral("path")).toString();
            const QString error = entry.value(QStringLiteral("error")).toString();
            lines << (error.isEmpty() ? path : QStringLiteral("%1 \u2014 %2").arg(path, error));
        }
        m_failureList->setPlainText(lines.join(QLatin1Char('\n')));
        m_failureList->show();
    } else {
        m_showErrorButton->hide();
        m_failureList->hide();
    }
    layOut();
}

void ImportController::layOut() {
    // 440 - 2 * 20 = 400 pixels for each text block.
    const int textWidth = kWidth - 2 * kMargin;
    int y = 18;
    const int titleHeight = m_titleField->heightForWidth(textWidth);
    m_titleField->setGeometry(kMargin, y, textWidth, titleHeight);
    y += titleHeight + 8;
    if (!m_messageField->text().isEmpty()) {
        const int h = m_messageField->heightForWidth(textWidth);
        m_messageField->setGeometry(kMargin, y, textWidth, h);
        y += h + 8;
    } else {
        m_messageField->setGeometry(kMargin, y, textWidth, 0);
    }
    if (!m_failureList->isHidden()) {
        m_failureList->setGeometry(kMargin, y, textWidth, 120);
        y += 120 + 8;
    }
    // Worked example: a 20-pixel title with an empty message and a hidden list gives y = 18 + 28 =
    // 46, then 56 here, and a window height of 56 + 25 + 16 = 97.
    y += 10;
    const int closeWidth = std::max(kButtonMinWidth, m_closeButton->sizeHint().width());
    m_closeButton->setGeometry(kWidth - kMargin - closeWidth, y, closeWidth, kButtonHeight);
    const int errorWidth = std::max(kButtonMinWidth, m_showErrorButton->sizeHint().width());
    // The error button is placed even when hidden; it shares the row with the close button.
    m_showErrorButton->setGeometry(kMargin, y, errorWidth, kButtonHeight);
    m_window->setFixedSize(kWidth, y + kButtonHeight + 16);
}

void ImportController::showWindow() {
    QWidget* w = window();
    const QWidget* over = QApplication::activeWindow();
    const QScreen* screen = QGuiApplication::primaryScreen();
    // The window centres over the active window, else over the primary screen's free area; with
    // neither, it stays where it is.
    const QRect area = over ? over->frameGeometry() : (screen ? screen->availableGeometry() : QRect());
    if (area.isValid()) w->move(area.center() - QPoint(w->width() / 2, w->height() / 2));
    w->show();
    w->raise();
    w->activateWindow();
}

void ImportController::runModalWindow() {
    QWidget* w = window();
    w->setWindowModality(Qt::ApplicationModal);
    showWindow();
    // Without this guard the loop would run with no visible window to close it.
    if (!w->isVisible()) return;
    QEventLoop loop;
    m_modalLoop = &loop;
    loop.exec(QEventLoop::DialogExec);
    // Cleared so that later closes never quit a loop that has already returned.
    m_modalLoop = nullptr;
}

void ImportController::closeAction() {
    if (m_modalLoop) m_modalLoop->quit();
    if (m_window) m_window->close();
}

void ImportController::showFailedFiles() {
    QStringList failed;
    for (size_t i = 0; i < m_importFileArray.size(); ++i) {
        const Value entry = m_importFileArray.at(i);
        if (!entry.value(QStringLiteral("status")).toBool()) failed << entry.value(QStringLiteral("path")).toString();
    }
    // With no handler set, the paths go to RevealSelectedItemsInFinder.
    if (m_reveal) m_reveal(failed);
    else RevealSelectedItemsInFinder(failed);
    closeAction();
}

void ImportController::windowWillClose() {
    if (m_modalLoop) m_modalLoop->quit();
    // Only the shared instance deletes itself; a controller made by its own constructor stays with
    // whoever made it. deleteLater is used because this runs inside the panel's closeEvent, and
    // the destructor deletes the panel.
    if (g_shared == this) {
        g_shared = nullptr;
        deleteLater();
    }
}
