#pragma once
// The poster well of the trailer's MakePoster tab. The user drops (or pastes) a picture:
// a picture file, or picture data from another program. The view keeps it as the
// trailer's poster_template.png and composes the poster from it in the frame of the
// chosen kind, fitted or stretched (Poster::compose); the poster and the settings are
// written to the trailer folder after every change.
//
// Pictures are read and decoded on a worker thread, so a large one never freezes the
// window; the result comes back on the view's thread. A picture that cannot be used
// (unreadable, too large, not a picture at all) is refused with a message, and the
// poster shown stays as it was. Dropping onto a poster asks first; the question is put
// after the drop has been accepted, as a drag source may give up waiting otherwise.
#include "utilities/LatestWork.h"
#include "trailer/PosterComposer.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>

class QMimeData;

class ZTPosterImageView : public QWidget {
    Q_OBJECT
public:
    // How the view asks and tells the user: a title, a message and whether Cancel is
    // offered; true for OK.
    using Alert = std::function<bool(const QString& title, const QString& message, bool showCancel)>;

    explicit ZTPosterImageView(QWidget* parent = nullptr);
    ~ZTPosterImageView() override;

    void setAlert(Alert alert) { m_alert = std::move(alert); }

    // The trailer folder; forgets the picture and the poster of the previous one.
    void setWorkingPath(const QString& path);
    QString workingPath() const { return m_files.workingPath(); }
    // The settings and the picture of the trailer folder, as stored: nothing is written
    // while they are applied. The template is decoded in the background.
    void loadFromWorkingPath();

    // Changing the kind or the stretch mode recomposes the poster and writes it.
    void setPosterType(const QString& kind);
    QString posterType() const { return m_settings.kind; }
    void setStretchMode(bool stretch);
    bool stretchMode() const { return m_settings.stretch; }
    void setBackgroundColor(const QColor& color);
    QColor backgroundColor() const { return m_settings.background; }
    void setFiltersArray(const Value& filters) { m_settings.filters = filters; }
    Value filtersArray() const { return m_settings.filters; }
    // The picture the poster is made from (a dropped file or the template); empty when none.
    void setImagePath(const QString& path);
    QString imagePath() const { return mImagePath; }

    // The finished poster; null until a picture was placed.
    QImage image() const { return m_image; }
    // Writes poster.plist and poster.png; false with the reason when that failed.
    [[nodiscard]] bool save(QString* error);
    // Whether the last write of the poster failed (the poster shown is not the one kept).
    bool holdsUnwrittenPoster() const { return m_unwritten; }

    // Takes a picture from dropped or pasted data; false (nothing changes) when the
    // data holds no usable picture. The picture itself is read in the background.
    bool checkPasteboard(const QMimeData* data);
    // Pastes the clipboard's picture, asking first when a poster is shown.
    void paste();
    // A picture is being read.
    bool isBusy() const { return m_reader.isBusy(); }
    bool isEntered() const { return mIsEntered; }

signals:
    // A new poster is shown (a picture was placed or the kind or stretch changed).
    void posterChanged();
    // A picture was refused; the message says why.
    void pictureRefused(const QString& message);

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // What a drop or paste brought, copied out of the mime data (which does not outlive it).
    struct Request {
        QString path;     // a picture file
        QByteArray data;  // or encoded picture data
        QImage image;     // or a decoded image
        bool isEmpty() const { return path.isEmpty() && data.isEmpty() && image.isNull(); }
    };
    static Request requestFrom(const QMimeData* data);
    void takeAfterAsking(const Request& request);
    void startReading(const Request& request, bool keepAsTemplate);
    void pictureRead(const Poster::Picture& picture, const QString& path, bool placed);
    void recompose();
    void savePosterInformation();
    void setIsEntered(bool entered);
    void tell(const QString& message);

    Poster::Files m_files;
    bool m_unwritten = false;
    Poster::Settings m_settings;
    QString mImagePath;
    QImage m_picture;  // the working copy of the picture
    QImage m_image;    // the composed poster
    bool mIsEntered = false;
    LatestWork m_reader{this};
    Alert m_alert;
};
