#pragma once
// The smart-folder editor: a pop-over attached to a smart folder's row in the source
// list with the join (all/any) and six criteria (name, keyword, duration, rating,
// date, frame width), each switched on by its check box. OK stores the criteria in
// the node's Filters and replaces its KeyList with the movies they choose; Cancel
// (or Escape) changes nothing.
//
// The node is noted when the editor opens, and OK applies to that node only while it
// is still a smart folder of the library: whatever is selected meanwhile (an import
// finishing reselects its own node) is never overwritten.
#include "platform/Value.h"

#include <QObject>
#include <QPointer>
#include <QRect>

#include <functional>

class BrowserDataSource;
class PopUpButton;
class QAbstractButton;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QWidget;
class ZTHUDCheckButton;
class ZTProPopUpButton;
class ZTRatingView;

class SmartFolderEditor : public QObject {
    Q_OBJECT
public:
    explicit SmartFolderEditor(BrowserDataSource& source, QObject* parent = nullptr);
    ~SmartFolderEditor() override;

    // The view the pop-over points into (the source list) and the row of a node in it.
    std::function<QWidget*()> anchorView;
    std::function<QRect(const Value& node)> rowRect;
    // Selects the node again after the editor closed, which shows its new movies.
    std::function<void(const Value& node)> reselect;

    // Opens the editor for a smart folder; nothing when another editor is open or the
    // node is not a smart folder of the library.
    void open(const Value& node);
    bool isOpen() const;
    Value editedNode() const { return m_node; }
    // The pop-over window while it is open (the editor's controls live in it).
    QWidget* window() const;

    void initializeSmartValues();
    void readSmartFolderAction(const Value& filters);
    void controlSmartComponentAction(QObject* sender);
    // Query and Condition of the criteria switched on.
    Value makeQueryCondition() const;
    // OK (true) or Cancel (false).
    void closeSmartFolderAction(bool ok);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    bool hasControls() const { return m_content != nullptr; }
    void setDateFieldsFormat();
    // "minute" beside a duration of 1, "minutes" beside any other.
    void updateMinutesUnit();

    BrowserDataSource& m_source;
    Value m_node;
    QPointer<QWidget> m_window;  // the pop-over while the editor is open
    // The controls (made anew for each opening); they go with the pop-over, also when it
    // is closed some other way than by OK or Cancel.
    QPointer<QWidget> m_content;

    QLabel* mSmartSearchMsgField = nullptr;
    ZTProPopUpButton* mSmartSearchOptionPopupBtn = nullptr;
    ZTHUDCheckButton* mSmartUseNameBtn = nullptr;
    ZTProPopUpButton* mSmartNamePopupBtn = nullptr;
    QLineEdit* mSmartNameField = nullptr;
    ZTHUDCheckButton* mSmartUseKeywordBtn = nullptr;
    ZTProPopUpButton* mSmartKeywordPopupBtn = nullptr;
    QLineEdit* mSmartKeywordField = nullptr;
    ZTHUDCheckButton* mSmartUseDurationBtn = nullptr;
    ZTProPopUpButton* mSmartDurationPopupBtn = nullptr;
    ZTProPopUpButton* mSmartDurationTimePopupBtn = nullptr;
    ZTHUDCheckButton* mSmartUseRatingBtn = nullptr;
    ZTProPopUpButton* mSmartRatingPopupBtn = nullptr;
    QSlider* mSmartRatingSlider = nullptr;
    ZTRatingView* mSmartRatingIndicator = nullptr;
    ZTHUDCheckButton* mSmartUseDateBtn = nullptr;
    ZTProPopUpButton* mSmartDatePopupBtn = nullptr;
    ZTProPopUpButton* mSmartDateOptionBtn = nullptr;
    QDateEdit* mSmartStartDateField = nullptr;
    QDateEdit* mSmartEndDateField = nullptr;
    QLabel* mSmartEndDateMsgField = nullptr;
    ZTHUDCheckButton* mSmartUseFrameSizeBtn = nullptr;
    ZTProPopUpButton* mSmartFramePopupBtn = nullptr;
    ZTProPopUpButton* mSmartFrameSizePopuBtn = nullptr;
    QPushButton* mSmartCancelBtn = nullptr;
    QPushButton* mSmartOKBtn = nullptr;
};
