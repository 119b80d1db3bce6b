#pragma once
// The sheet shown while movies are imported: a title, a status line naming the file
// just handled with its number of the total, a progress bar that labels itself with
// the percentage and "n of total", and a Cancel button (Escape).
#include <QDialog>
#include <QString>

class QLabel;
class ZTMButton;
class ZTProgressIndicator;

class ImportProgressSheet : public QDialog {
public:
    explicit ImportProgressSheet(QWidget* parent = nullptr);

    QLabel* titleField() const { return m_titleField; }
    QLabel* statusField() const { return m_statusField; }
    ZTProgressIndicator* progressView() const { return m_progressView; }
    ZTMButton* cancelButton() const { return m_cancelButton; }

    // Empty status line, bar at 0 of a 0..100 range, no numbers.
    void reset();

    // The status line, shown black, 10 pt, cut at the tail when too long.
    void setStatus(const QString& text);
    QString status() const { return m_status; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;  // Escape and the window's close go through Cancel

private:
    QLabel* m_titleField = nullptr;
    QLabel* m_statusField = nullptr;
    ZTProgressIndicator* m_progressView = nullptr;
    ZTMButton* m_cancelButton = nullptr;
    QString m_status;
};
