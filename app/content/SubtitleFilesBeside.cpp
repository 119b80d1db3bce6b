/*
 * Keeps the drive's answer about the subtitle files beside one movie. ask starts the query. Until
 * the callback has stored that answer and set m_known, status, file and any report empty or false,
 * except for an item that has its own subtitle store.
 */
#include "app/content/SubtitleFilesBeside.h"

#include "player/PlaylistController.h"
#include "subtitles/ZTSubTitle.h"
#include "utilities/ZTFunctions.h"

void SubtitleFilesBeside::ask(const QString& moviePath, QObject* receiver, std::function<void()> answered) {
    PathPresence::ask(ZTSubTitle::filesBesideMovie(moviePath), receiver,
                      [this, answered = std::move(answered)](const QHash<QString, PathPresence::Found>& found) {
                          // The answer is stored and marked known before answered runs, so the
                          // callback already reads the new state.
                          m_found = found;
                          m_known = true;
                          answered();
                      });
}

QString SubtitleFilesBeside::status(const ZTItem& item) const {
    if (!item.hasSubtitle() && !m_known) return QString();
    return PlaylistController::subtitleStatus(item, isFileTest());
}

QString SubtitleFilesBeside::file(const QString& moviePath) const {
    if (!m_known) return QString();
    return ZTSubTitle::fileBesideMovie(moviePath, isFileTest());
}

bool SubtitleFilesBeside::any(const ZTItem& item) const {
    return m_known && item.availableSubtitleFiles(isFileTest()) != ZTLocalizedString("SubtitleNotFound");
}
