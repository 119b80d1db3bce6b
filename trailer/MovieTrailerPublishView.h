#pragma once
// The Publish tab of the trailer pane: the page's elements, one editor row each, in
// page order over the theme's background; a menu adds an element above the footer, a
// row's remove button (or Delete) removes the selected ones after asking, rows are
// rearranged by dragging them, and the theme menu restyles the whole page. Preview and
// Publish hand over to the page writer. Every change is written to the trailer folder
// at once.
#include <QWidget>

#include <functional>

class MovieTrailerWebItem;
class QMenu;
class QMimeData;
class TrailerFolder;
class ZTCollectionView;
class ZTMButton;

class MovieTrailerPublishView : public QWidget {
    Q_OBJECT
public:
    struct Environment {
        // Asks (or tells) the user; true for OK.
        std::function<bool(const QString& message, bool showCancel)> alert;
        // The page file could not be written.
        std::function<void(const QString& detail)> fileError;
    };

    MovieTrailerPublishView(TrailerFolder* folder, Environment environment, QWidget* parent = nullptr);

    // Shows the folder's elements again (a new item, or a list changed elsewhere).
    void reload();

    // Add menu tags: 0 title, 1 poster, 2 movie, 3 storyboard, 4 custom.
    void addWebElementAction(int tag);
    // Asks, then removes the selected elements (never the header or the footer).
    void removeWebElementAction();
    // Theme t for the page and every element; the rows redraw.
    void updateThemeAtIndex(int t);

    // Drag and drop of rows: what a drag of the selected rows carries (null when only
    // the header or footer is selected), where a drop at a point of the list lands,
    // and the drop itself (false when refused).
    QMimeData* dragMimeData() const;
    int dropIndexAt(const QPoint& viewportPoint) const;
    bool acceptDrop(const QMimeData* data, int index);

    ZTCollectionView* collectionView() const { return mPublishCollectionView; }
    QList<MovieTrailerWebItem*> items() const;
    QMenu* themeMenu() const { return mPublishThemeMenu; }
    QMenu* elementMenu() const { return mPublishElementMenu; }
    // The name of the background image of the list ("bg<theme>").
    QString backgroundImageName() const { return m_backgroundName; }

signals:
    void previewRequested();
    void publishRequested();

private:
    friend class WebElementListView;
    void save();
    void selectRows(const QVector<int>& rows);
    void startDrag();
    void showDropMarker(int index);
    void applyBackground();

    TrailerFolder* m_folder;
    Environment m_env;
    ZTCollectionView* mPublishCollectionView = nullptr;
    QMenu* mPublishThemeMenu = nullptr;
    QMenu* mPublishElementMenu = nullptr;
    ZTMButton* mPublishChooseThemeBtn = nullptr;
    ZTMButton* mPublishAddElementBtn = nullptr;
    ZTMButton* mPublishPreviewBtn = nullptr;
    ZTMButton* mPublishActionBtn = nullptr;
    QWidget* m_dropMarker = nullptr;
    QString m_backgroundName;
};
