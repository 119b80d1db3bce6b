#pragma once
// The window in which the subtitles of one language are printed as plain text. Two
// faces share its content area: the settings (the entries, each with a tick box that
// keeps it in or out of the printout; the summary and time-code options; the indent
// level; the print font) and the preview, a text view of exactly what will be printed.
//
// The window works on its own copies of the editor's entries: ticking, removing and
// normalising line ends never reach the editor or its store. One shared instance;
// closing the window ends it.
#include "platform/Value.h"

#include <QFont>
#include <QWidget>

#include <cstdint>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPrinter;
class QStackedWidget;
class QTableView;
class ZTMButton;
class ZTRolloverButton;
class PrintListModel;

class SubtitlePrintController : public QWidget {
    Q_OBJECT
public:
    static SubtitlePrintController* sharedController();
    static SubtitlePrintController* existingController();
    ~SubtitlePrintController() override;

    // The entries (copied), the movie title, the language, the frame rate and the
    // time scale of their time values.
    void setSubtitleArray(const Value& entries, const QString& title, const QString& language, double fps,
                          int32_t timeScale);
    void setSubtitleFont(const QFont& font);
    QFont subtitleFont() const { return mSubtitleFont; }
    Value subtitleArray() const { return mSubtitleArray; }

    void showWindow();
    void settingAction();
    // Builds the text on the next turn of the event loop and shows the preview face.
    void previewAction();
    // Builds the text now and prints it.
    void printAction();
    void cancelAction();
    void controlMarginAction(bool up);
    void indentTextDidChange();
    // Asks, then removes the selected entries from the list.
    void deleteAction();
    void changeFontAction();
    // The text as the preview shows it.
    QString parsedSubtitleToPrint();
    // Ticks or unticks an entry (the list's tick box).
    void setUse(int row, bool use);

    // The printer set-up: the print dialog by default. Tests install a function that
    // points the printer at a PDF file and answers true.
    using PrinterSetup = std::function<bool(QPrinter& printer, QWidget* parent)>;
    static void setPrinterSetup(PrinterSetup setup);
    // The question before removing entries (the shared alert by default).
    using AskFunction = std::function<bool(const QString& title, const QString& message)>;
    static void setAskFunction(AskFunction ask);

    QTableView* tableView() const { return mSubtitleTableView; }
    QPlainTextEdit* previewTextView() const { return mPreviewTextView; }
    QLineEdit* marginField() const { return mDisplayMarginField; }
    QCheckBox* summaryButton() const { return mDisplaySubtitleSummaryBtn; }
    QCheckBox* timeButton() const { return mDisplayTimeBtn; }
    ZTMButton* printButton() const { return mPrintBtn; }
    ZTMButton* previewButton() const { return mPreviewBtn; }
    ZTMButton* deleteButton() const { return mSubtitleDeleteBtn; }
    QLabel* countField() const { return mSubtitleCountField; }
    QLabel* fontField() const { return mFontField; }
    // 0 settings, 1 preview.
    int currentFace() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    SubtitlePrintController();
    void SubtitlePrintControllerNib();
    void awakeFromNib();
    void reloadList();
    void changeControlSubView(int face);
    void windowShouldClose();

    QStackedWidget* mContentView = nullptr;
    QWidget* mSettingView = nullptr;
    QCheckBox* mDisplaySubtitleSummaryBtn = nullptr;
    QCheckBox* mDisplayTimeBtn = nullptr;
    QLineEdit* mDisplayMarginField = nullptr;
    ZTRolloverButton* mDisplayMarginDecreBtn = nullptr;
    ZTRolloverButton* mDisplayMarginIncreBtn = nullptr;
    QLabel* mFontField = nullptr;
    QFont mSubtitleFont;
    Value mSubtitleArray;
    QString mSubtitleTitle;
    QString mSubtitleLang;
    double mSubtitleFPS = 0.0;
    int32_t mSubtitleTimeScale = 0;
    QTableView* mSubtitleTableView = nullptr;
    PrintListModel* m_model = nullptr;
    QLabel* mSubtitleCountField = nullptr;
    ZTMButton* mSubtitleDeleteBtn = nullptr;
    ZTMButton* mPrintBtn = nullptr;
    ZTMButton* mCancelBtn = nullptr;
    ZTMButton* mPreviewBtn = nullptr;
    QWidget* mPreviewView = nullptr;
    QPlainTextEdit* mPreviewTextView = nullptr;
    ZTMButton* mPreviewPrintBtn = nullptr;
    ZTMButton* mSettingViewBtn = nullptr;
    bool m_closing = false;
};
