#pragma once
// Local notifications: a name, an object and observers, delivered synchronously on
// the main thread. A post from a worker thread is queued to the main thread.

#include "platform/Value.h"

#include <QString>

#include <functional>
#include <vector>

struct Notification {
    QString name;
    Value object;
    Value userInfo;
};

class NotificationCenter {
public:
    using Handler = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    // Registers `handler` for `name` (an empty name observes every notification).
    // `owner` identifies the observer for removal; returns a token for removeObserver(token).
    int addObserver(const void* owner, const QString& name, Handler handler);
    void removeObserver(int token);
    void removeObserver(const void* owner);                      // every registration of owner
    void removeObserver(const void* owner, const QString& name);  // owner's registrations for name

    void postNotification(const QString& name, const Value& object = Value(), const Value& userInfo = Value());
    void postNotification(const Notification& n);

    size_t observerCount() const { return m_entries.size(); }

private:
    struct Entry {
        int token;
        const void* owner;
        QString name;
        Handler handler;
    };
    void deliver(const Notification& n);
    std::vector<Entry> m_entries;
    int m_nextToken = 1;
};
