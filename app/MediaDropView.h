#pragma once
// The drop area for files to convert as start-up sees it, until the area itself is
// built: it keeps its delegate and its dark drawing mode, and holds no files.
#include <QStringList>

class MediaDropView;

class MediaDropDelegate {
public:
    virtual ~MediaDropDelegate() = default;
    // Files were dropped on the view.
    virtual void didDraggedItem(MediaDropView*) {}
};

class MediaDropView {
public:
    // Kept, not owned.
    void setDelegate(MediaDropDelegate* delegate) { m_delegate = delegate; }
    MediaDropDelegate* delegate() const { return m_delegate; }
    void setHUDMode(bool hud) { m_hudMode = hud; }
    bool isHUDMode() const { return m_hudMode; }
    QStringList draggedFiles() const { return {}; }
    void cleanUpItems() {}

private:
    MediaDropDelegate* m_delegate = nullptr;
    bool m_hudMode = false;
};
