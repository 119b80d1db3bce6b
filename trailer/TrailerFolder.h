#pragma once
// The trailer folder of one library item and the lists kept in it: the shots of the
// edit movie (Shots/shots.plist and one thumbnail per shot), the scenes (Scenes/
// scenes.plist and one thumbnail per scene) and the page (Web/web.plist).
//
// The edit movie is no file: it is the shot list, played and exported as a
// composition of spans of the item's movie. Every change is written at once, so a
// crash loses nothing and the thumbnails never run ahead of the lists. A list file
// that cannot be read is set aside as "<file>.unreadable" (and the user told), so a
// later save never writes an empty list over what the user had. Once the item leaves
// its trailer node (the folder is removed), nothing is written any more.
#include "platform/media/MovieComposition.h"
#include "trailer/TrailerItems.h"
#include "platform/Value.h"
#include "library/ZTItem.h"

#include <QImage>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>

class TrailerFolder {
public:
    static constexpr int kShotThumbWidth = 139;
    static constexpr int kSceneThumbWidth = 200;

    explicit TrailerFolder(const ZTItem& item = ZTItem());

    ZTItem item() const { return m_item; }
    // The facts of the item's movie that times and thumbnails are made with.
    void setMovieFacts(int32_t timeScale, double fps, const QSizeF& naturalSize);
    int32_t timeScale() const { return m_scale; }
    double fps() const { return m_fps; }
    QSizeF naturalSize() const { return m_natural; }
    // "HH:MM:SS:FF" of a time value of the movie; "00:00:00:00" for 0 or less.
    QString timeCode(int64_t value) const;

    // Reads the three lists (a missing file gives an empty list, or the default page).
    void load();
    // What went wrong while loading, as sentences for the user; cleared by the call.
    QStringList takeProblems();

    QList<TrailerItem>& shots() { return m_shots; }
    const QList<TrailerItem>& shots() const { return m_shots; }
    QList<SceneItem>& scenes() { return m_scenes; }
    const QList<SceneItem>& scenes() const { return m_scenes; }
    Value elements() const { return m_elements; }
    int themeIndex() const { return m_theme; }
    // The page's element list and theme, written at once (false with `error` when the
    // page file could not be written; the new values are kept either way).
    bool setElements(const Value& elements, QString* error = nullptr);
    bool setThemeIndex(int theme, QString* error = nullptr);

    // The folder still belongs to a trailer: the item is in a trailer node and its
    // Trailer folder exists. Saving does nothing (and succeeds) otherwise.
    bool canSave() const;
    bool saveTrailerShots(QString* error = nullptr);
    bool saveTrailerScenes(QString* error = nullptr);
    bool saveTrailerWebData(QString* error = nullptr);
    // All three; the first error is reported.
    bool saveTrailerInformation(QString* error = nullptr);
    // Whether a list's last write failed, so the list in memory holds changes its file lacks.
    bool holdsUnwrittenLists() const { return m_unwritten != 0; }

    QString shotThumbPath(int64_t start, int64_t end) const;
    QString sceneThumbPath(int64_t start) const;

    // Shots. A shot equal in start (or start time code) to one in the list is refused.
    enum class AddResult { Added, Duplicate, FileError };
    AddResult addShot(int64_t in, int64_t out, const QImage& frame, QString* error = nullptr);
    // Removes the shots at the rows with their thumbnails; the edit movie is rebuilt once.
    bool removeShots(const QVector<int>& rows, QString* error = nullptr);
    // Gives each shot its place in the edit movie ("shotStart" = the sum of the lengths
    // before it) and writes the shot list.
    bool generateReferenceMovie(QString* error = nullptr);
    // The edit movie: the shots as spans of the item's movie, in list order.
    MovieComposition composition() const;

    // Scenes. A scene at a time (or time code) already in the list is refused.
    AddResult addScene(int64_t time, const QImage& frame, QString* error = nullptr);
    bool removeScenes(const QVector<int>& rows, QString* error = nullptr);
    // Deletes every thumbnail of the scenes folder (the list file stays).
    void removeSceneThumbnails();
    // Replaces the scene list by records found by detection, sorted by start.
    bool loadSceneData(const QList<Value>& records, QString* error = nullptr);
    // A scene thumbnail from a frame: 200 pixels wide, height by the movie's aspect.
    QImage sceneThumbnail(const QImage& frame) const;
    QImage shotThumbnail(const QImage& frame) const;

    // Moves a file that cannot be read out of the way ("<file>.unreadable"), so nothing is
    // ever saved over it unread; answers the sentence that tells the user.
    static QString setAsideUnreadable(const QString& path, const QString& why);

    // The page built for a trailer without one: header, title, poster, movie,
    // storyboard and footer in theme 0.
    Value defaultPage() const;

private:
    bool writeList(const QString& folder, const QString& file, const QString& key, const Value& list, QString* error);
    Value readList(const QString& path, const QString& key);
    void setAside(const QString& path, const QString& why);
    static bool writePng(const QString& path, const QImage& image, QString* error);

    ZTItem m_item;
    int32_t m_scale = 600;
    double m_fps = 0.0;
    QSizeF m_natural;
    QList<TrailerItem> m_shots;
    QList<SceneItem> m_scenes;
    Value m_elements = Value::array();
    int m_theme = 0;
    // The lists whose last write failed, one bit each (kShotsList, kScenesList, kPageList).
    unsigned m_unwritten = 0;
    // Notes whether `list` was written; answers `written`.
    bool noteWritten(unsigned list, bool written);
    bool writePage(QString* error);
    QStringList m_problems;
};
