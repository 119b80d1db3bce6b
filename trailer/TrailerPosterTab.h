#pragma once
// The trailer pane's MakePoster tab: the poster well (ZTPosterImageView) with the
// poster's kind pop-up and stretch button, and the search of poster sites on the web
// for a keyword (Search or Return), each chosen site's search page opened in the
// desktop's browser.
#include <QUrl>
#include <QWidget>

#include <functional>

class QLineEdit;
class ZTMButton;
class ZTPosterImageView;
class ZTProCheckboxButton;
class ZTProPopUpButton;

class TrailerPosterTab : public QWidget {
    Q_OBJECT
public:
    // Opens an address in the desktop's browser; tests give one that opens nothing.
    using Opener = std::function<bool(const QUrl& url)>;

    explicit TrailerPosterTab(QWidget* parent = nullptr);

    // Opens the trailer folder's poster: the stored kind and stretch mode, and the
    // picture kept there; the keyword is emptied.
    void setTrailerFolder(const QString& path);
    // Writes the poster's settings and the poster (nothing when no folder is open).
    [[nodiscard]] bool save(QString* error);

    void setOpener(Opener opener) { m_opener = std::move(opener); }

    // The pop-up or the stretch button changed: the poster follows.
    void posterStyleChangeAction(QObject* sender);
    // Opens the search page of every chosen site for the keyword.
    void posterSearchAction();

    ZTPosterImageView* posterView() const { return mPosterImageView; }
    ZTProPopUpButton* stylePopUp() const { return mPosterStylePopupBtn; }
    ZTProCheckboxButton* stretchButton() const { return mPosterStretchBtn; }
    QLineEdit* keywordField() const { return mPosterKeywordField; }
    // The check box of a site by its id (PosterSearch::sites()).
    ZTProCheckboxButton* siteButton(const QString& id) const;

private:
    void showStoredSettings();

    ZTPosterImageView* mPosterImageView = nullptr;
    ZTProPopUpButton* mPosterStylePopupBtn = nullptr;
    ZTProCheckboxButton* mPosterStretchBtn = nullptr;
    QList<ZTProCheckboxButton*> m_siteButtons;
    QLineEdit* mPosterKeywordField = nullptr;
    ZTMButton* mPosterSearchBtn = nullptr;
    Opener m_opener;
};
