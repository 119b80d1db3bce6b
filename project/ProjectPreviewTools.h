#pragma once
// The preview tab's tools of the project pane: the star rating (a menu on the
// preview strip's rating button and another in the more-tools menu, the current
// rating marked while one is open), the subtitle and movie-information overlays on
// and off, and "set poster", which makes the current picture the movie's poster.
#include "platform/Value.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

class Button;
class PlaybackToolView;
class ProjectAdjustPanel;
class QMenu;
class ZTQTMovieView;

struct ProjectPreviewContext {
    std::function<Value()> record;             // the open movie record (null when none)
    std::function<ZTQTMovieView*()> movieView;  // the pane's movie view
    std::function<void(const QString& message)> alert;  // tells the user (when given)
};

class ProjectPreviewTools : public QObject {
    Q_OBJECT
public:
    explicit ProjectPreviewTools(ProjectPreviewContext context, QObject* parent = nullptr);
    ~ProjectPreviewTools() override;

    // The preview strip's five buttons: pictures and actions (the rating button opens
    // a rating menu; the adjust button toggles `adjustPanel` when given). The full-screen
    // subtitle button's picture follows the subtitle toggle when given.
    void setupButtons(PlaybackToolView* strip, Button* fullScreenSubtitleButton = nullptr,
                      ProjectAdjustPanel* adjustPanel = nullptr);

    // A new rating menu: "StarMark" five times down to once (tags 5..1), then
    // "Unrated" (0). It lives as long as these tools.
    QMenu* ratingMenu();
    // Stores the rating in the record and tells the library (ZTUpdateRating).
    void ratingAction(int tag);
    // Every rating menu made so far (the strip's first).
    const std::vector<QPointer<QMenu>>& ratingMenus() const { return m_ratingMenus; }
    // Marks the record's rating (rounded) in every rating menu / clears every mark.
    void menuWillOpen();
    void menuDidClose();
    // The rounded rating the menus mark: int(rating + 0.5).
    static int markedRating(const Value& record);

    void toggleSubtitleAction(bool on);
    void showInfoAction(bool on);
    // Before a transport action: the information overlay goes off.
    void turnOffInfoButton();
    // The current picture as the record's poster (ZTUpdatePosterImage follows once it is
    // written); false when nothing was started.
    bool makeSnapshotAction();

private:
    ProjectPreviewContext m_context;
    QPointer<Button> mShowSubtitleBtn, mShowInfoBtn, mRatingBtn, mFullScreenToggleSubtitleBtn;
    std::vector<QPointer<QMenu>> m_ratingMenus;
};
