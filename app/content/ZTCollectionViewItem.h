#pragma once
// One row of the multiple-selection encoding list: a movie's name, which subtitles it
// has, and pop-ups for the language and the text encoding of the subtitle file that
// lies beside it. Choosing an encoding test-reads that file; when nothing can be read
// the detected character set is named to the user and the choice is undone, else
// the encoding is stored with the movie.
#include "views/ZTCollectionView.h"
#include "library/ZTItem.h"
#include "app/content/SubtitleFilesBeside.h"

#include <QString>

#include <functional>

class QComboBox;
class QLabel;

// The row's background: a light grey fill while selected.
class ZTCollectionBGView : public QWidget {
public:
    explicit ZTCollectionBGView(QWidget* parent = nullptr) : QWidget(parent) {}
    void setSelected(bool selected);
    bool isSelected() const { return mIsSelected; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool mIsSelected = false;
};

class ZTCollectionViewItem : public CollectionItemView {
public:
    explicit ZTCollectionViewItem(const ZTItem& item, QWidget* parent = nullptr);

    const ZTItem& representedObject() const { return m_item; }
    void setupAllValues();
    QString summary() const;
    QString name() const { return m_item.name(); }
    // The 37 subtitle encodings as (display name, IANA name), in menu order.
    static std::vector<std::pair<QString, QString>> textEncodingMenu();
    // Works out on a worker the encoding `file` reads in (ZTSubTitle::proposedEncoding with
    // the record's `recorded` one) and hands it to `done` on `receiver`'s thread, unless the
    // receiver went meanwhile or the file gave nothing. The file may be one of hundreds, on
    // a drive that is slow to read.
    static void proposeEncodingLater(QObject* receiver, const QString& file, const QString& recorded,
                                     std::function<void(const QString& iana)> done);
    void changeLanguageAction();
    // The encoding item at `index` was chosen.
    void changeEncodingAction(int index);
    void setSelected(bool selected) override;

    QLabel* fileNameField() const { return mFileNameField; }
    QLabel* subtitleField() const { return mSubtitleField; }
    QComboBox* languagePopup() const { return mLanguagePopupBtn; }
    QComboBox* encodingPopup() const { return mEncodingPopupBtn; }
    ZTCollectionBGView* backgroundView() const { return mBgView; }

    // How the row tells the user something (title, message); the shared alert
    // window unless replaced (tests).
    using AlertFunction = std::function<void(const QString& title, const QString& message)>;
    static void setAlertFunction(AlertFunction alert);

private:
    void CollectionViewItem();
    void awakeFromNib();
    void selectCurrentEncoding();
    // Works out, off the main thread, the encoding the subtitle file reads in, and shows
    // it once known (ZTSubTitle::proposedEncoding).
    void proposeEncoding();
    static void runAlert(const QString& message);

    QLabel* mFileNameField = nullptr;
    QLabel* mSubtitleMsgField = nullptr;
    QLabel* mSubtitleField = nullptr;
    QLabel* mLanguageMsgField = nullptr;
    QComboBox* mLanguagePopupBtn = nullptr;
    QLabel* mEncodingMsgField = nullptr;
    QComboBox* mEncodingPopupBtn = nullptr;
    ZTCollectionBGView* mBgView = nullptr;
    ZTItem m_item;
    // The encoding the pop-up proposes (an IANA name); empty until known, then shown
    // in place of the recorded one.
    QString m_proposed;
    bool m_updating = false;
    // Asked of the movie's drive once, as the row is made (unless the movie has a store).
    SubtitleFilesBeside m_beside;
};
