#pragma once
// One row of the trailer page's element list: the editor of one page element (header,
// title, poster, movie, storyboard, custom HTML or footer) on the strip that frames it
// on the page. The row edits the element's dictionary in place (shared with the page's
// list) as the user types or clicks, and paints its controls in the page theme's
// colours (the dark theme, 1, switches check boxes and pop-up to their HUD look).
// Fields that are empty show the movie's own texts; the dictionary only takes what
// the user types.
#include "platform/Value.h"
#include "views/ZTCollectionView.h"

#include <QPointer>

class MovieTrailerFooterView;
class MovieTrailerHeaderView;
class MovieTrailerStripView;
class MovieTrailerTemplateView;
class PopUpButton;
class ZTDescriptionBox;
class QAbstractButton;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TrailerFolder;
class ZTProCheckboxButton;
class ZTProPopUpButton;

class MovieTrailerWebItem : public CollectionItemView {
    Q_OBJECT
public:
    // `folder` gives the movie's facts and the trailer's poster; it outlives the row.
    MovieTrailerWebItem(const Value& element, const TrailerFolder* folder, QWidget* parent = nullptr);

    Value representedObject() const { return m_element; }
    // Shows the editor of the element's kind in the element's theme.
    void updateContent();
    // Paints and fills the editor for theme `t`.
    void updateStyleIndex(int t);
    // The element's part of the page; empty for an unknown kind.
    QString htmlString() const;

    QString currentType() const { return mCurrentType; }
    void setCurrentType(const QString& kind) { mCurrentType = kind; }
    void setSelected(bool selected) override;

    // The strip the editor sits on (header, body or footer strip).
    MovieTrailerStripView* templateView() const;
    // The remove button of a body element (none for the header and the footer).
    QAbstractButton* removeButton() const { return m_removeBtn; }
    // The pictures widths the storyboard's pop-up offers.
    static QList<int> thumbnailWidths();

signals:
    // The user changed the element's dictionary.
    void elementChanged(MovieTrailerWebItem* item);
    void removeRequested(MovieTrailerWebItem* item);
    // The pointer left the press point with the button down: the list starts a drag.
    void dragRequested(MovieTrailerWebItem* item);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildEditor();
    QWidget* makeHeading(const char* key, QWidget* parent);
    QLineEdit* makeField(const char* key, const char* placeholder, QWidget* parent);
    QPlainTextEdit* makeTextView(const char* key, const char* placeholder, QWidget* parent);
    ZTProCheckboxButton* makeCheckbox(const char* key, const char* title, const char* description, QWidget* parent);
    QWidget* boxed(QWidget* field);
    void controlTextDidChange(const QString& key, const QString& text);
    void changeStatusAction(QObject* sender);
    void fillFields();

    Value m_element;
    const TrailerFolder* m_folder;
    QString mCurrentType;
    bool m_filling = false;
    QPoint m_pressPos;
    bool m_pressed = false;

    MovieTrailerHeaderView* mHeaderTempalteView = nullptr;
    MovieTrailerFooterView* mFooterTempalteView = nullptr;
    MovieTrailerTemplateView* mBodyTemplateView = nullptr;
    QAbstractButton* m_removeBtn = nullptr;
    QList<QWidget*> m_boxes;
    QList<QLabel*> m_headings;
    QLabel* mMovieInforField = nullptr;
    QLabel* mPosterImageView = nullptr;
    QLabel* mStoryboardThumbnailSizeField = nullptr;
    ZTProPopUpButton* mStoryboardThumbnailSizePopupBtn = nullptr;
    ZTDescriptionBox* m_descriptionBox = nullptr;
    QHash<QString, QLineEdit*> m_fields;
    QHash<QString, QPlainTextEdit*> m_textViews;
    QHash<QString, ZTProCheckboxButton*> m_checkboxes;
};
