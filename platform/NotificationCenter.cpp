/*
 * Keeps a list of observer registrations, each with a token, an owner pointer, a name and a
 * handler, and calls the matching handlers when a notification is posted. A post made off the main
 * thread is queued to the main thread through MainThread::post, and delivery itself then runs
 * synchronously there. Registrations can be removed by token, by owner, or by owner and name.
 */
#include "platform/NotificationCenter.h"

#include "platform/MainThread.h"

#include <algorithm>

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter center;
    return center;
}

int NotificationCenter::addObserver(const void* owner, const QString& name, Handler handler) {
    // Tokens start at 1 and grow by one per registration, so registering the same owner and name
    // twice makes two separate entries with different tokens.
    const int token = m_nextToken++;
    m_entries.push_back(Entry{token, owner, name, std::move(handler)});
    return token;
}

void NotificationCenter::removeObserver(int token) {
    std::erase_if(m_entries, [&](const Entry& e) { return e.token == token; });
}

void NotificationCenter::removeObserver(const void* owner) {
    std::erase_if(m_entries, [&](const Entry& e) { return e.owner == owner; });
}

void NotificationCenter::removeObserver(const void* owner, const QString& name) {
    std::erase_if(m_entries, [&](const Entry& e) { return e.owner == owner && e.name == name; });
}

void NotificationCenter::postNotification(const QString& name, const Value& object, const Value& userInfo) {
    postNotification(Notification{name, object, userInfo});
}

void NotificationCenter::postNotification(const Notification& n) {
    if (!MainThread::isMainThread()) {
        // The notification is captured by value, so the caller's copy may go away before the main
        // thread delivers it.
        MainThread::post([this, n] { deliver(n); });
        return;
    }
    deliver(n);
}

void NotificationCenter::deliver(const Notification& n) {
    // Observers may add or remove registrations while being told; deliver to the
    // registrations that existed at the post and are still registered when reached.
    std::vector<int> tokens;
    // Matching tokens are collected first, so registrations added by a handler during this
    // delivery are not called for this notification.
    for (const Entry& e : m_entries)
        if (e.name.isEmpty() || e.name == n.name) tokens.push_back(e.token);
    for (int token : tokens) {
        // The entry is looked up again by token because an earlier handler may have erased it or
        // grown the vector, which invalidates iterators.
        auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.token == token; });
        if (it == m_entries.end()) continue;
        Handler h = it->handler;  // the entry may go away while it runs
        h(n);
    }
}
