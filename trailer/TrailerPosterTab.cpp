/*
 * Builds the MakePoster tab: a ZTPosterImageView that takes the spare width, and a 240-pixel tool
 * column with the kind pop-up, the stretch check box, one check box per poster search site and a
 * keyword field with its Search button. The view holds the poster's state; the tab only mirrors it
 * and pushes changes into it. The pop-up and the stretch button both go through
 * posterStyleChangeAction, which tells them apart by the sender it is given. setTrailerFolder
 * loads the folder into the view first and then copies the stored kind and stretch back into the
 * controls. A search hands the checked sites' ids and the keyword to PosterSearch and passes each
 * returned address to the replaceable opener.
 */
#include "trailer/TrailerPosterTab.h"

#include "views/ZTPlainLabel.h"

#include "trailer/PosterSearch.h"
#include "trailer/ZTPosterImageView.h"

#include "controls/PopUpButton.h"
#include "utilities/ZTFunctions.h"
#include "controls/ZTMButton.h"
#include "utilities/ZTMovieFunctions.h"
#include "controls/ZTProCheckboxButton.h"
#include "utilities/ZTWebElements.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {
// The pop-up's titles, in the order the user sees them (not the kinds' order).
const QStringList kStyleTitles = {QStringLiteral("General"), QStringLiteral("iTunes Flat"), QStringLiteral("iTunes Round"),
                                  QStringLiteral("Blu-ray"),  QStringLiteral("HD DVD"),      QStringLiteral("DVD")};
// Sites searched until the user chooses others.
const QStringList kFirstChosenSites = {QStringLiteral("IMDB"), QStringLiteral("IMPAwards")};

// Every label in the tool column is made here so they all share one light grey; only size and
// weight vary.
QLabel* label(const QString& text, QWidget* parent, int points, bool bold) {
    // Light text on the pane's dark ground.
    return ZTPlainLabel(text, parent, points, bold, QColor::fromRgbF(0.82f, 0.82f, 0.82f));
}
}  // namespace

TrailerPosterTab::TrailerPosterTab(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("trailerPosterView"));
    // setOpener replaces this default, and posterSearchAction checks the opener before each call,
    // so an empty Opener opens nothing.
    m_opener = [](const QUrl& url) { return ZTOpenWithDesktop(url); };
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 8);

    mPosterImageView = new ZTPosterImageView(this);
    mPosterImageView->setObjectName(QStringLiteral("trailerPosterImageView"));
    mPosterImageView->setMinimumSize(280, 380);
    // Stretch factor 1 gives the view all the width left over by the fixed-width tool column.
    layout->addWidget(mPosterImageView, 1);

    auto* tools = new QWidget(this);
    tools->setObjectName(QStringLiteral("trailerPosterToolView"));
    tools->setFixedWidth(240);
    auto* side = new QVBoxLayout(tools);
    side->setContentsMargins(8, 0, 0, 0);

    auto* styleRow = new QHBoxLayout;
    auto* styleLabel = label(ZTLocalizedString("PosterStyleMsg"), tools, 10, false);
    styleLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    styleRow->addWidget(styleLabel);
    mPosterStylePopupBtn = new ZTProPopUpButton(tools);
    mPosterStylePopupBtn->setObjectName(QStringLiteral("trailerPosterStylePopUp"));
    mPosterStylePopupBtn->addItemsWithTitles(kStyleTitles);
    // The lambda passes the pop-up itself as the sender so posterStyleChangeAction can tell it
    // apart from the stretch button.
    connect(mPosterStylePopupBtn, &PopUpButton::action, this, [this](PopUpButton* b) { posterStyleChangeAction(b); });
    styleRow->addWidget(mPosterStylePopupBtn, 1);
    side->addLayout(styleRow);

    mPosterStretchBtn = new ZTProCheckboxButton(tools);
    mPosterStretchBtn->setObjectName(QStringLiteral("trailerPosterStretchButton"));
    mPosterStretchBtn->setText(ZTLocalizedString("PosterStretchPicture"));
    mPosterStretchBtn->setCheckable(true);
    mPosterStretchBtn->setIsHUDMode(true);
    // clicked is not emitted by setChecked, so only a user's click reaches posterStyleChangeAction
    // from here.
    connect(mPosterStretchBtn, &QAbstractButton::clicked, this, [this] { posterStyleChangeAction(mPosterStretchBtn); });
    side->addWidget(mPosterStretchBtn);
    side->addSpacing(16);

    side->addWidget(label(ZTLocalizedString("MoviePosterSearchMsg"), tools, 11, true));
    for (const PosterSearch::Site& site : PosterSearch::sites()) {
        auto* b = new ZTProCheckboxButton(tools);
        b->setObjectName(QStringLiteral("trailerPoster%1Button").arg(site.id));
        // The site id is kept as a dynamic property; siteButton and posterSearchAction read it
        // back to match buttons to sites.
        b->setProperty("siteId", site.id);
        b->setText(site.title);
        b->setCheckable(true);
        b->setIsHUDMode(true);
        // Only sites whose id is in kFirstChosenSites start checked; all others start unchecked.
        b->setChecked(kFirstChosenSites.contains(site.id));
        m_siteButtons << b;
        side->addWidget(b);
    }
    side->addWidget(label(ZTLocalizedString("KeywordMsg"), tools, 10, false));
    auto* searchRow = new QHBoxLayout;
    mPosterKeywordField = new QLineEdit(tools);
    mPosterKeywordField->setObjectName(QStringLiteral("trailerPosterKeywordField"));
    mPosterKeywordField->setPlaceholderText(ZTLocalizedString("EnterKeyword"));
    // Return in the field and the Search button run the same search.
    connect(mPosterKeywordField, &QLineEdit::returnPressed, this, [this] { posterSearchAction(); });
    searchRow->addWidget(mPosterKeywordField, 1);
    mPosterSearchBtn = new ZTMButton(tools);
    mPosterSearchBtn->setObjectName(QStringLiteral("trailerPosterSearchButton"));
    mPosterSearchBtn->setPosition(3, false);
    mPosterSearchBtn->setTitle(ZTLocalizedString("Search"));
    connect(mPosterSearchBtn, &QAbstractButton::clicked, this, [this] { posterSearchAction(); });
    searchRow->addWidget(mPosterSearchBtn);
    side->addLayout(searchRow);
    side->addStretch(1);
    layout->addWidget(tools);

    // The view starts with the first title's kind.
    mPosterStylePopupBtn->selectItemAtIndex(0);
    // Called directly with the pop-up as the sender, so the kind branch runs and the view takes
    // the first title's kind before any folder is open.
    posterStyleChangeAction(mPosterStylePopupBtn);
}

void TrailerPosterTab::setTrailerFolder(const QString& path) {
    // The order matters: setWorkingPath resets the view's settings, loadFromWorkingPath fills
    // them, and only then can showStoredSettings read them back.
    mPosterKeywordField->clear();
    mPosterImageView->setWorkingPath(path);
    mPosterImageView->loadFromWorkingPath();
    showStoredSettings();
}

void TrailerPosterTab::showStoredSettings() {
    // The stretch button's signals are silenced while it is set from the view, so mirroring the
    // stored value does not loop back into the view.
    const QSignalBlocker blockStretch(mPosterStretchBtn);
    mPosterStretchBtn->setChecked(mPosterImageView->stretchMode());
    // The stored kind is matched through its human name, the same mapping posterStyleChangeAction
    // walks in reverse.
    mPosterStylePopupBtn->selectItemWithTitle(ZTPosterHumanName(mPosterImageView->posterType()));
}

bool TrailerPosterTab::save(QString* error) {
    // The view reports success without writing when no folder is open.
    return mPosterImageView->save(error);
}

void TrailerPosterTab::posterStyleChangeAction(QObject* sender) {
    if (sender == mPosterStretchBtn) {
        mPosterImageView->setStretchMode(mPosterStretchBtn->isChecked());
        return;
    }
    if (sender != mPosterStylePopupBtn) return;
    const QString title = mPosterStylePopupBtn->titleOfSelectedItem();
    // Reverse lookup: every template index is mapped to its human name, and the first name equal
    // to the selected title sets the kind; for example, choosing "DVD" sets the kind named "DVD".
    // Indices that have no kind are skipped.
    for (int i = 0; i < kZTPosterTemplateCount; ++i) {
        const std::optional<QString> kind = ZTPosterNameAtIndex(i);
        if (kind && ZTPosterHumanName(*kind) == title) {
            mPosterImageView->setPosterType(*kind);
            return;
        }
    }
    // Another title sets no kind: the poster keeps the one it has.
}

ZTProCheckboxButton* TrailerPosterTab::siteButton(const QString& id) const {
    // Linear search on the siteId property; an unknown id gives nullptr.
    for (ZTProCheckboxButton* b : m_siteButtons)
        if (b->property("siteId").toString() == id) return b;
    return nullptr;
}

void TrailerPosterTab::posterSearchAction() {
    // Ids are collected in button order, which is the order of PosterSearch::sites().
    QStringList chosen;
    for (ZTProCheckboxButton* b : m_siteButtons)
        if (b->isChecked()) chosen << b->property("siteId").toString();
    // The opener's bool result is ignored, so an address that fails to open does not stop the
    // rest.
    for (const QUrl& url : PosterSearch::searchUrls(mPosterKeywordField->text(), chosen))
        if (m_opener) m_opener(url);
}
