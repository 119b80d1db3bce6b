#pragma once
// The floating keyword window: every keyword of the library, Finder-sorted, filtered by
// a search text, added, renamed in place, deleted, and dragged onto movies.
//
// Keywords live in the library's KeywordsList (each mapped to itself); the movies'
// "Keywords" are comma-separated, so names holding "," or line breaks, and empty names,
// are refused. Uniqueness is judged against the whole store (not the filtered list), and
// a rename that had to be made unique carries the stored name to the movies.
#include "platform/Value.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class BrowserDataSource;
class QPushButton;
class QStandardItemModel;
class ZTHUDAlterTableView;
class ZTHUDSearchField;

class KeywordController : public QWidget {
    Q_OBJECT
public:
    // The shared window over `library`, made on first use; none after it was closed.
    static KeywordController* sharedController(BrowserDataSource* library);
    static KeywordController* existingController();
    static void releaseSharedController();

    // Shows the window (fading in when hidden), or closes it when it is showing.
    void toggle();
    void showWindow();
    // Saves the frame, fades out and lets the shared window go.
    void performClose();

    QStringList keywordArray() const { return mKeywordArray; }
    void updateKeywordLists();

    void addKeywordAction();
    void deleteKeywordAction();
    void searchAction();
    // The table's edit commit; answers false (and tells the user) when refused.
    bool renameKeyword(int row, const QString& newName);

    // The refusal alert; tests answer it themselves.
    static std::function<void(const QString& message)>& alertHook();

    ZTHUDAlterTableView* tableView() const { return mKeywordTableView; }
    ZTHUDSearchField* searchField() const { return mSearchField; }
    QPushButton* deleteButton() const { return mKeywordDeleteBtn; }

    // The first of base, "base (1)", ... not in `names`.
    static QString generateUniqueNameInArray(const QStringList& names, const QString& base);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    explicit KeywordController(BrowserDataSource* library);
    ~KeywordController() override;
    void KeywordNib();
    QStringList storeKeywords() const;
    void setKeywordArray(const QStringList& list);
    void selectKeyword(const QString& name, bool edit);
    void refuse(const QString& message);

    BrowserDataSource* mLibrary;
    ZTHUDSearchField* mSearchField = nullptr;
    ZTHUDAlterTableView* mKeywordTableView = nullptr;
    QStandardItemModel* mModel = nullptr;
    QPushButton* mKeywordAddBtn = nullptr;
    QPushButton* mKeywordDeleteBtn = nullptr;
    QStringList mKeywordArray;
    bool mReloading = false;
};
