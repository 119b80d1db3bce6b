#pragma once
// The controller of the main window. Until the source list and the content pane are
// built, the window is an empty frame with the program's title.
#include <QObject>

#include <memory>

class QWidget;
class ZTCodecGuide;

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
    // The codec guide, which answers ZTSHOWGUIDENOTIFICATION for the whole run.
    ZTCodecGuide* codecGuide() const { return m_codecGuide.get(); }

private:
    BrowserController();
    // Builds the main window.
    void Browser();
    QWidget* m_window = nullptr;
    std::unique_ptr<ZTCodecGuide> m_codecGuide;
    bool m_shownOnce = false;
};
