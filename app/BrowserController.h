#pragma once
// The controller of the main window. Until the source list and the content pane are
// built, the window is an empty frame with the program's title.
#include <QObject>

class QWidget;

class BrowserController : public QObject {
    Q_OBJECT
public:
    static BrowserController* defaultController();
    ~BrowserController() override;

    // The window, made on first request.
    QWidget* window();
    void showWindow();
    // Whether an import of movie files is running.
    bool isImporting() const { return false; }

private:
    BrowserController() = default;
    // Builds the main window.
    void Browser();
    QWidget* m_window = nullptr;
};
