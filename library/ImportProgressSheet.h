#pragma once
// The sheet shown while movies are imported: a title, a status line naming the file
// just handled with its number of the total, a progress bar that labels itself with
// the percentage and "n of total", and a Cancel button (Escape).
#include <QDialog>
#include <QString>

class QLabel;
class QProgressBar;
class ZTMButton;

class ImportProgressSheet : public QDialog {
public:
    explicit ImportProgressSheet(QWidget* parent = nullptr);

    QLabel* titleField() const { return m_titleField; }
    QLabel* statusField() const { return m_statusField; }
    ZTMButton* cancelButton() const { return m_cancelButton; }

    // Empty status line, bar at 0 of a 0..100 range, no numbers.
    void reset();

    // The status line, shown black, 10 pt, cut at the tail when too long.
    void setStatus(const QString& text);
    QString status() const { return m_status; }

    // The bar: its range, value and the two numbers of its label.
    void setMinValue(double v);
    void setMaxValue(double v);
    void setDoubleValue(double v);
    void setCurrentIndex(int index);
    void setTotalCount(int count);
    double doubleValue() const { return m_value; }
    int currentIndex() const { return m_currentIndex; }
    int totalCount() const { return m_totalCount; }
    // "42% (3 of 7)", or "42%" while the total is below 1.
    QString progressLabel() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;  // Escape and the window's close go through Cancel

private:
    void redisplay();

    QLabel* m_titleField = nullptr;
    QLabel* m_statusField = nullptr;
    QProgressBar* m_progressView = nullptr;
    ZTMButton* m_cancelButton = nullptr;
    QString m_status;
    double m_min = 0.0, m_max = 100.0, m_value = 0.0;
    int m_currentIndex = 0, m_totalCount = 0;
};
