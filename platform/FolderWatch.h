#pragma once
// Folders watched for changes in their entries without the caller's thread ever touching
// them. Adding a watch looks the folder up, and on a drive that stopped answering (a NAS
// that fell asleep a moment after it answered) the lookup waits for minutes or for ever:
// the watches are added, and their changes read, on a thread of the watch's own, which
// is counted as a worker of the quit. The watch's owner never waits for that thread; a
// thread held by a silent drive is left to end when the drive answers, or with the process.
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>

class FolderWatch : public QObject {
    Q_OBJECT
public:
    explicit FolderWatch(QObject* parent = nullptr);
    ~FolderWatch() override;
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // Watches `folder` from now on (once its thread has looked it up); again: nothing.
    void addPath(const QString& folder);
    // The folders handed to addPath.
    const QSet<QString>& directories() const { return m_added; }

signals:
    // An entry of `folder` was made, removed, renamed or changed; on the owner's thread.
    void directoryChanged(const QString& folder);

private:
    struct State;
    std::shared_ptr<State> m_state;
    QSet<QString> m_added;
};
