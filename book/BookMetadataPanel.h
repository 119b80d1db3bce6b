#include "utilities/SettingsKeys.h"
#pragma once
// The book's cover and metadata panel: a floating panel with two tabs. The cover tab
// holds the drop well for the cover picture and a line telling the picture's size; a
// drop writes cover.png (761 x 1000, the picture fitted and centred on a transparent
// ground). The metadata tab holds one field per metadata key. Closing the panel
// stores the fields in metadata.plist (created again when it went missing) and the
// panel's place under ZTBOOKMETAWINDOWFRAME.
#include <QWidget>

#include <functional>

class BookFolder;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QStackedWidget;
class ZTProHeaderTabButton;
class ZTScaleImageView;

class BookMetadataPanel : public QWidget {
    Q_OBJECT
public:
    // `tell` shows a failure to the user.
    BookMetadataPanel(QWidget* parent, std::function<void(const QString&)> tell);

    // The book whose metadata and cover the panel edits; the fields are filled from it.
    void setBook(BookFolder* book);
    // Shows the panel (at its stored place, else at the top right of the screen) on
    // its cover tab; when it is already shown it only takes its place again.
    // `pane`: the book pane it serves, which a first place keeps clear of.
    void openPanel(QWidget* pane = nullptr);
    enum Tab { CoverTab, MetadataTab };
    void exchangeMetaViewAction(Tab tab);
    Tab currentTab() const;
    // The fields into the book's metadata and metadata.plist; false when writing failed
    // (the user was told).
    bool saveBookMetaData();
    // Whether the shown fields say other than the book's metadata (edits the panel has not
    // given the book yet). Reads no file.
    bool holdsUnwrittenFields() const;
    // Closes the panel the way the user does (fields and place stored).
    void closePanel();

    // The cover well's callback after a drop: writes cover.png.
    void imageDidChanged();
    void updateCoverImageData();

    ZTScaleImageView* coverWell() const { return mBookCoverImageView; }
    QLabel* coverInfoField() const { return mBookCoverImageInfoField; }
    QLineEdit* titleField() const { return mBookMetadataTitleField; }
    QLineEdit* authorField() const { return mBookMetadataAuthorField; }
    QLineEdit* publisherField() const { return mBookMetadataPublisherField; }
    QLineEdit* copyrightField() const { return mBookMetadatacopyrightField; }
    QDateEdit* dateField() const { return mBookMetadataPublishDatePicker; }
    QLineEdit* genreField() const { return mBookMetadataGenreField; }
    QPlainTextEdit* commentsField() const { return mBookMetadataCommentsField; }
    ZTProHeaderTabButton* coverTabButton() const { return mBookCoverTabBtn; }
    ZTProHeaderTabButton* metaTabButton() const { return mBookMetaTabBtn; }

    static constexpr const char* kFrameKey = SettingsKey::ZTBOOKMETAWINDOWFRAME;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void updateMetaInfoData();

    BookFolder* m_book = nullptr;
    std::function<void(const QString&)> m_tell;
    QStackedWidget* mBookMetaContentView = nullptr;
    ZTProHeaderTabButton* mBookCoverTabBtn = nullptr;
    ZTProHeaderTabButton* mBookMetaTabBtn = nullptr;
    QWidget* mBookMetaCoverView = nullptr;
    ZTScaleImageView* mBookCoverImageView = nullptr;
    QLabel* mBookCoverImageInfoField = nullptr;
    QWidget* mBookMetadataView = nullptr;
    QLineEdit* mBookMetadataTitleField = nullptr;
    QLineEdit* mBookMetadataAuthorField = nullptr;
    QLineEdit* mBookMetadataPublisherField = nullptr;
    QLineEdit* mBookMetadatacopyrightField = nullptr;
    QDateEdit* mBookMetadataPublishDatePicker = nullptr;
    QLineEdit* mBookMetadataGenreField = nullptr;
    QPlainTextEdit* mBookMetadataCommentsField = nullptr;
};
