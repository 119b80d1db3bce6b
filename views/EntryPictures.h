#pragma once
// The small pictures beside the entries of a list (a movie's thumbnail in a playlist's
// rows), read off the main thread as the slideshow reads its pictures: the picture of
// the file, else a frame of it. A label shows the program's no-picture image until its
// picture is there, and for good when it cannot be read or its drive does not answer.
#include "views/ThumbnailCache.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <utility>
#include <vector>

class QLabel;

class EntryPictures : public QObject {
public:
    explicit EntryPictures(QObject* parent = nullptr);

    // Shows the picture of `path` in `label`, fitted into the label's size: at once when it
    // is held, else once it has been read (the labels shown in one pass are asked together).
    void show(QLabel* label, const QString& path);
    // Whether `label` shows the file's picture (not the no-picture image).
    static bool showsPicture(const QLabel* label);

private:
    void put(QLabel* label, const QString& path);
    void ask();

    ThumbnailCache* m_cache;
    std::vector<std::pair<QPointer<QLabel>, QString>> m_labels;
    bool m_askQueued = false;
};
