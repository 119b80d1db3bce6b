/*
 * Wires the preview strip's buttons to the rating menus, the subtitle and information overlays,
 * the poster snapshot and the adjust panel. It keeps each toggle's state and picture in step. It
 * reads the open record and the movie view through the context's callbacks each time it acts, so
 * it never holds either. Buttons are held as QPointers, and every rating menu made is remembered:
 * opening any menu marks the record's rating in all of them, closing clears the marks, and the
 * menus are deleted with this object.
 */
#include "project/ProjectPreviewTools.h"

#include "project/ProjectAdjustPanel.h"

#include "controls/Button.h"
#include "platform/graphics/NamedImage.h"
#include "platform/NotificationCenter.h"
#include "platform/StandardPaths.h"
#include "utilities/ZTFunctions.h"
#include "utilities/ZTNotifications.h"
#include "player/ZTQTMovieView.h"
#include "views/ZTToolViews.h"

#include <QFileInfo>
#include <QMenu>

#include <cmath>

namespace {
// A null button is ignored, so an optional button such as the full-screen one can be passed
// straight in.
void setImage(Button* button, const char* name) {
    if (button) button->setImage(NamedImage::image(QString::fromLatin1(name)));
}
}  // namespace

ProjectPreviewTools::ProjectPreviewTools(ProjectPreviewContext context, QObject* parent)
    : QObject(parent), m_context(std::move(context)) {}

ProjectPreviewTools::~ProjectPreviewTools() {
    // The menus have no parent, so they are deleted here; a menu already destroyed reads as null,
    // and deleting null does nothing.
    for (const QPointer<QMenu>& menu : m_ratingMenus) delete menu.data();
}

void ProjectPreviewTools::setupButtons(PlaybackToolView* strip, Button* fullScreenSubtitleButton,
                                       ProjectAdjustPanel* adjustPanel) {
    // Stored before the strip check, so the full-screen button follows the subtitle toggle even
    // without a strip.
    mFullScreenToggleSubtitleBtn = fullScreenSubtitleButton;
    if (!strip) return;
    mShowInfoBtn = strip->showInfoButton();
    mShowSubtitleBtn = strip->showSubtitleButton();
    mRatingBtn = strip->ratingButton();
    // Pictures start from each button's current state.
    setImage(mShowInfoBtn, mShowInfoBtn->state() ? "30-25_info_p" : "30-25_info");
    setImage(mShowSubtitleBtn, mShowSubtitleBtn->state() ? "30-25_subtitle_p" : "30-25_subtitle");
    setImage(mRatingBtn, "30-25_rating");
    setImage(strip->posterButton(), "30-25_poster");
    // Passes the state the button has after the click; showInfoAction then sets the state and
    // picture again.
    connect(mShowInfoBtn, &QAbstractButton::clicked, this, [this] { showInfoAction(mShowInfoBtn->state() == 1); });
    connect(mShowSubtitleBtn, &QAbstractButton::clicked, this,
            [this] { toggleSubtitleAction(mShowSubtitleBtn->state() == 1); });
    QMenu* menu = ratingMenu();
    // The menu pops up below the button's lower-left corner.
    connect(mRatingBtn, &QAbstractButton::clicked, this, [this, menu] {
        if (mRatingBtn) menu->popup(mRatingBtn->mapToGlobal(QPoint(0, mRatingBtn->height())));
    });
    connect(strip->posterButton(), &QAbstractButton::clicked, this, [this] { makeSnapshotAction(); });
    if (adjustPanel) {
        Button* adjust = strip->adjustButton();
        adjustPanel->setAdjustButton(adjust);
        // Connected in the panel's context, so the connection ends when the panel is destroyed.
        connect(adjust, &QAbstractButton::clicked, adjustPanel,
                [adjust, adjustPanel] { adjustPanel->toggleAdjustPanel(adjust->state() == 1); });
    }
}

QMenu* ProjectPreviewTools::ratingMenu() {
    auto* menu = new QMenu;
    menu->setObjectName(QStringLiteral("ratingMenu"));
    const QString star = ZTLocalizedString("StarMark");
    // Tags run from 5 down to 1, each with that many stars, then 0 for Unrated.
    for (int tag = 5; tag >= 0; --tag) {
        QAction* item = menu->addAction(tag > 0 ? star.repeated(tag) : ZTLocalizedString("Unrated"));
        item->setData(tag);
        item->setCheckable(true);
        connect(item, &QAction::triggered, this, [this, tag] { ratingAction(tag); });
    }
    // Either menu opening marks both, as one delegate serves them all.
    connect(menu, &QMenu::aboutToShow, this, &ProjectPreviewTools::menuWillOpen);
    connect(menu, &QMenu::aboutToHide, this, &ProjectPreviewTools::menuDidClose);
    m_ratingMenus.emplace_back(menu);
    return menu;
}

void ProjectPreviewTools::ratingAction(int tag) {
    // Only a dictionary record gets the Rating, but the notification is posted with the tag even
    // without a record.
    Value record = m_context.record ? m_context.record() : Value();
    if (record.isDict()) record.set(QStringLiteral("Rating"), Value::integer(tag));
    NotificationCenter::defaultCenter().postNotification(ZTNotification::UpdateRating,
                                                         Value::integer(tag));
}

int ProjectPreviewTools::markedRating(const Value& record) {
    const Value rating = record.value(QStringLiteral("Rating"));
    if (!rating.isNumber()) return 0;
    // Rounds half up: 3.5 gives 4 and 2.4 gives 2. A missing or non-numeric Rating counts as 0,
    // which marks Unrated.
    return int(std::floor(rating.toDouble() + 0.5));
}

void ProjectPreviewTools::menuWillOpen() {
    const int r = markedRating(m_context.record ? m_context.record() : Value());
    for (const QPointer<QMenu>& menu : m_ratingMenus) {
        if (!menu) continue;
        // Only the item whose tag equals the rounded rating is checked, so a rating outside 0 to 5
        // checks none.
        for (QAction* item : menu->actions()) item->setChecked(item->data().toInt() == r);
    }
}

void ProjectPreviewTools::menuDidClose() {
    for (const QPointer<QMenu>& menu : m_ratingMenus) {
        if (!menu) continue;
        // Clears every menu, including those not shown.
        for (QAction* item : menu->actions()) item->setChecked(false);
    }
}

void ProjectPreviewTools::toggleSubtitleAction(bool on) {
    // Sets both the strip button and the full-screen button, so both show the same state whichever
    // one was clicked.
    if (mShowSubtitleBtn) mShowSubtitleBtn->setState(on ? 1 : 0);
    setImage(mShowSubtitleBtn, on ? "30-25_subtitle_p" : "30-25_subtitle");
    if (mFullScreenToggleSubtitleBtn) mFullScreenToggleSubtitleBtn->setState(on ? 1 : 0);
    setImage(mFullScreenToggleSubtitleBtn, on ? "blk_remote_subtitle_p" : "blk_remote_subtitle");
    // With no movie view, only the buttons change.
    if (ZTQTMovieView* view = m_context.movieView ? m_context.movieView() : nullptr) view->toggleSubtitleAction(on);
}

void ProjectPreviewTools::showInfoAction(bool on) {
    if (mShowInfoBtn) mShowInfoBtn->setState(on ? 1 : 0);
    setImage(mShowInfoBtn, on ? "30-25_info_p" : "30-25_info");
    if (ZTQTMovieView* view = m_context.movieView ? m_context.movieView() : nullptr) view->showMovieInfo(on);
}

void ProjectPreviewTools::turnOffInfoButton() {
    // Does nothing unless the overlay is on, so the movie view is told only of a real change.
    if (!mShowInfoBtn || mShowInfoBtn->state() != 1) return;
    showInfoAction(false);
}

bool ProjectPreviewTools::makeSnapshotAction() {
    const Value record = m_context.record ? m_context.record() : Value();
    ZTQTMovieView* view = m_context.movieView ? m_context.movieView() : nullptr;
    // A snapshot needs both a dictionary record and a movie view.
    if (!record.isDict() || !view) return false;
    const QString path = StandardPaths::expandTilde(record.value(QStringLiteral("ThumbPath")).toString());
    // An empty ThumbPath gives nowhere to write the poster.
    if (path.isEmpty()) return false;
    // The view replaces the file and announces the new poster itself, once its picture
    // is decoded off the GUI thread (the movie's drive may have fallen asleep).
    const QString movie = view->moviePath();
    // The movie path and the alert are copied into the callback, so it can name the movie even if
    // the view changes before the callback runs.
    return view->makeSnapshot(path, {}, [alert = m_context.alert, movie] {
        if (alert) alert(ZTLocalizedString("MovieDriveSilentErr").arg(QFileInfo(movie).fileName()));
    });
}
