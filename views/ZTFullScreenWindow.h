#pragma once
// A plain window that becomes the active window and takes the keyboard even when it
// is made without a frame (as a full-screen surface is).
#include <QWidget>

class ZTFullScreenWindow : public QWidget {
    Q_OBJECT
public:
    explicit ZTFullScreenWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    bool canBecomeKeyWindow() const { return true; }
};
