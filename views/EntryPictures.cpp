/*
 * Keeps each label paired with the path it should show, paints it at once from what the thumbnail
 * cache holds, and gathers the missing pictures into one deferred request. show records the pair
 * and calls put, then queues ask, which hands the cache every label still without its picture. The
 * cache's imageReady signal sends put back over the labels showing that path.
 */
#include "views/EntryPictures.h"

#include "utilities/ZTImageExtension.h"
#include "views/ZTTransitionImageView.h"

#include <QLabel>
#include <QMetaObject>

#include <algorithm>

namespace {
// Dynamic property on each label: put writes it, while show, ask and showsPicture read it.
const char kShowsPicture[] = "showsPicture";

// The side asked of the cache is the label's larger dimension, at least 1, so a 0×0 label still
// makes a valid request.
int sideOf(const QLabel* label)
{
    return std::max({1, label->width(), label->height()});
}
}  // namespace

EntryPictures::EntryPictures(QObject* parent) : QObject(parent), m_cache(new ThumbnailCache(this))
{
    m_cache->setDecoder(&ZTTransitionImageView::thumbnailPicture);
    connect(m_cache, &ThumbnailCache::imageReady, this, [this](const QString& path) {
        // Labels destroyed since their show hold a null QPointer and are skipped; several labels
        // may share one path, and each of them is repainted.
        for (const auto& [label, shown] : m_labels)
            if (label && shown == path)
                put(label, path);
    });
}

void EntryPictures::show(QLabel* label, const QString& path)
{
    // Drops this label's older entry and every entry whose label is gone, so the list holds at
    // most one path per label and a late imageReady never repaints a label with a path it no
    // longer shows.
    m_labels.erase(std::remove_if(m_labels.begin(), m_labels.end(),
                                  [label](const auto& l) { return !l.first || l.first == label; }),
                   m_labels.end());
    m_labels.emplace_back(label, path);
    put(label, path);
    // No read is queued for a picture already shown, for an empty path (the fallback is final), or
    // while an ask is pending, since that ask gathers every waiting label, this one included.
    if (label->property(kShowsPicture).toBool() || path.isEmpty() || m_askQueued)
        return;
    m_askQueued = true;
    // Queued so all show calls made in one pass of the event loop end in a single setWanted.
    QMetaObject::invokeMethod(this, [this] { ask(); }, Qt::QueuedConnection);
}

bool EntryPictures::showsPicture(const QLabel* label)
{
    return label && label->property(kShowsPicture).toBool();
}

void EntryPictures::put(QLabel* label, const QString& path)
{
    // Only what the cache holds: never a file-system call here.
    const QImage held = path.isEmpty() ? QImage() : m_cache->image(path, 0, sideOf(label)).image;
    label->setProperty(kShowsPicture, !held.isNull());
    const QImage shown = held.isNull() ? ZTImageExtension::fallbackImage() : held;
    label->setPixmap(QPixmap::fromImage(shown.scaled(label->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void EntryPictures::ask()
{
    // Every label still waiting, not only the last pass's: the cache's queue is replaced
    // by each request.
    m_askQueued = false;
    QVector<ThumbnailCache::Request> wanted;
    for (const auto& [label, path] : m_labels)
        if (label && !path.isEmpty() && !label->property(kShowsPicture).toBool())
            wanted.push_back({path, 0, sideOf(label)});
    m_cache->setWanted(wanted);
}
