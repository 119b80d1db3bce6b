#pragma once
// One row of the export queue: the kind's icon, the name (or the step being done),
// the size of the movie to convert, an image-drawn progress bar, the remaining time
// and a remove button. A row hears the queue only through BatchExportCellStatus and
// BatchExportCellLock, and only those whose "fileName" is its own entry.
#include "platform/NotificationCenter.h"

#include <QLabel>
#include <QString>
#include <QWidget>

#include <functional>

class QToolButton;
class ZTBLKProgressIndicator;

// A one-line plain-text field of a row. text() keeps the whole text; a text wider
// than the field is drawn cut at its end with an ellipsis, never mid-word without one.
class BatchExportField : public QLabel {
public:
    explicit BatchExportField(QWidget* parent) : QLabel(parent) {}
    // What the field draws at its present width.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class BatchExportViewItem : public QWidget {
    Q_OBJECT
public:
    // `entry` is the queue entry: a job list path or a Matroska movie path.
    explicit BatchExportViewItem(const QString& entry, QWidget* parent = nullptr);
    ~BatchExportViewItem() override;

    QString representedObject() const { return m_entry; }
    // Called with the entry when the remove button is pressed.
    void setRemoveHandler(std::function<void(const QString&)> handler) { m_onRemove = std::move(handler); }

    void setupValues();
    void removeItemAction();
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

    BatchExportField* nameField() const { return mFileName; }
    BatchExportField* sizeField() const { return mFileSize; }
    BatchExportField* remainTimeField() const { return mRemainTimeField; }
    ZTBLKProgressIndicator* progressIndicator() const { return mProgressIndicator; }
    QToolButton* cancelButton() const { return mCancelBtn; }
    QString iconName() const { return m_iconName; }

signals:
    // The movie's drive answered for its size (or did not in time): the size shows.
    void sizeAnswered();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void updateCurrentStatus(const Notification& n);
    void lockCancel(const Notification& n);
    bool isMine(const Notification& n) const;
    // The name shown when no step is: the job list's name, or the movie's.
    QString jobName() const;

    QString m_entry;
    QString m_iconName;
    bool m_selected = false;
    std::function<void(const QString&)> m_onRemove;
    QLabel* mImageView = nullptr;
    BatchExportField* mFileName = nullptr;
    BatchExportField* mFileSize = nullptr;
    ZTBLKProgressIndicator* mProgressIndicator = nullptr;
    QToolButton* mCancelBtn = nullptr;
    BatchExportField* mRemainTimeField = nullptr;
};
