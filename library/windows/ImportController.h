#pragma once
// The import result window: how many movies went into which project and, when files
// failed, a button that shows them in the file manager and a list of what went wrong
// with each.
//
// Whoever shows it gives it the results first:
//
//     ImportController* c = ImportController::defaultController();
//     c->setImportFileArray(results, projectName);   // {"status", "path", "error"} each
//     c->showWindow();
#include "platform/Value.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QEventLoop;
class QLabel;
class QPlainTextEdit;
class QWidget;
class ZTMButton;

class ImportController : public QObject {
    Q_OBJECT
public:
    // The shared controller, made on first use and dropped when its window closes.
    static ImportController* defaultController();
    ImportController();
    ~ImportController() override;

    // Keeps the results and the project's name; call it before the window loads. A
    // null list shows the project's name alone.
    void setImportFileArray(const Value& results, const QString& projectTitle);
    Value importFileArray() const { return m_importFileArray; }
    QString projectTitle() const { return m_projectTitle; }
    // Results whose "status" is YES.
    static int countOfSuccess(const Value& results);

    QWidget* window();
    void showWindow();
    // Shows the window as a modal panel and returns when it closes.
    void runModalWindow();

    void closeAction();
    // Shows the failed files in the file manager, then closes the window.
    void showFailedFiles();
    // Where showFailedFiles sends the paths; the default is RevealSelectedItemsInFinder.
    void setRevealHandler(std::function<void(const QStringList&)> reveal) { m_reveal = std::move(reveal); }

    QLabel* titleField() const { return m_titleField; }
    QLabel* messageField() const { return m_messageField; }
    ZTMButton* closeButton() const { return m_closeButton; }
    ZTMButton* showErrorButton() const { return m_showErrorButton; }
    QPlainTextEdit* failureList() const { return m_failureList; }

private:
    friend class ImportResultPanel;
    void ImportWindow();
    void awakeFromNib();
    void layOut();
    void windowWillClose();

    QWidget* m_window = nullptr;
    QLabel* m_titleField = nullptr;
    QLabel* m_messageField = nullptr;
    ZTMButton* m_closeButton = nullptr;
    ZTMButton* m_showErrorButton = nullptr;
    QPlainTextEdit* m_failureList = nullptr;
    QString m_projectTitle;
    Value m_importFileArray = Value::array();
    std::function<void(const QStringList&)> m_reveal;
    QEventLoop* m_modalLoop = nullptr;
};
