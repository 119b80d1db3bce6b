#pragma once
// The small windows of the application controller: the update window (release notes
// and the new version, Download / Remind me later), the about window, and the
// floating conversion panel that shows either the batch-export queue or the drop
// area for Matroska files.
#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class Animation;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedLayout;

class ZTUpdateWindow : public QDialog {
    Q_OBJECT
public:
    explicit ZTUpdateWindow(QWidget* parent = nullptr);
    // The remote version (plain text, one substitution) and the release notes (plain).
    void setContents(const QString& remoteVersion, const QString& releaseNotes);
    QLabel* versionField() const { return m_versionField; }
    QPlainTextEdit* releaseNotesView() const { return m_notes; }
    QPushButton* downloadButton() const { return m_download; }
    QPushButton* laterButton() const { return m_later; }

private:
    QLabel* m_versionField = nullptr;
    QPlainTextEdit* m_notes = nullptr;
    QPushButton* m_download = nullptr;
    QPushButton* m_later = nullptr;
};

class ZTAboutWindow : public QDialog {
    Q_OBJECT
public:
    ZTAboutWindow(const QString& version, const QString& build, QWidget* parent = nullptr);
};

// The conversion panel: a floating window over the main window. Its two views are
// set by whoever builds them (the export queue and the drop area); until then plain
// stand-ins show what the panel will hold.
class ConversionPanel : public QWidget {
    Q_OBJECT
public:
    explicit ConversionPanel(QWidget* parent = nullptr);
    ~ConversionPanel() override;
    // The window the panel floats over and is centred on.
    void setHostWindow(QWidget* host);

    enum class Mode { None, BatchExport, Drag };
    Mode mode() const { return m_mode; }

    // The views the panel shows; the panel takes them (replacing the stand-ins).
    void setBatchExportView(QWidget* view);
    void setDragView(QWidget* view);
    QWidget* batchExportView() const { return m_batchView; }
    QWidget* dragView() const { return m_dragView; }

    // Switches to a view: title, size (the top edge stays where it is), resize limits.
    void changeToBatchExportView();
    void changeToDragView();
    // Shows the panel faded in from 0, centred over the main window.
    void fadeIn();
    // Fades out and then hides; the close button does the same.
    void fadeOut();
    bool isFading() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void setView(QWidget* view);
    void resizeKeepingTop(const QSize& size);
    Mode m_mode = Mode::None;
    QStackedLayout* m_stack = nullptr;
    QPointer<QWidget> m_batchView;
    QPointer<QWidget> m_dragView;
    std::unique_ptr<Animation> m_fade;
    bool m_closingByFade = false;
    QPointer<QWidget> m_host;
};
