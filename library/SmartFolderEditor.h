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
#include "Value.h"

#include <QObject>
#include <QPointer>
#include <QRect>

#include <functional>

class BrowserDataSource;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QWidget;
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

private:
    void build();
    void setDateFieldsFormat();

    BrowserDataSource& m_source;
    Value m_node;
    QPointer<QWidget> m_window;
    QWidget* m_content = nullptr;

    QLabel* mSmartSearchMsgField = nullptr;
    QComboBox* mSmartSearchOptionPopupBtn = nullptr;
    QCheckBox* mSmartUseNameBtn = nullptr;
    QComboBox* mSmartNamePopupBtn = nullptr;
    QLineEdit* mSmartNameField = nullptr;
    QCheckBox* mSmartUseKeywordBtn = nullptr;
    QComboBox* mSmartKeywordPopupBtn = nullptr;
    QLineEdit* mSmartKeywordField = nullptr;
    QCheckBox* mSmartUseDurationBtn = nullptr;
    QComboBox* mSmartDurationPopupBtn = nullptr;
    QComboBox* mSmartDurationTimePopupBtn = nullptr;
    QCheckBox* mSmartUseRatingBtn = nullptr;
    QComboBox* mSmartRatingPopupBtn = nullptr;
    QSlider* mSmartRatingSlider = nullptr;
    ZTRatingView* mSmartRatingIndicator = nullptr;
    QCheckBox* mSmartUseDateBtn = nullptr;
    QComboBox* mSmartDatePopupBtn = nullptr;
    QComboBox* mSmartDateOptionBtn = nullptr;
    QDateEdit* mSmartStartDateField = nullptr;
    QDateEdit* mSmartEndDateField = nullptr;
    QLabel* mSmartEndDateMsgField = nullptr;
    QCheckBox* mSmartUseFrameSizeBtn = nullptr;
    QComboBox* mSmartFramePopupBtn = nullptr;
    QComboBox* mSmartFrameSizePopuBtn = nullptr;
    QPushButton* mSmartCancelBtn = nullptr;
    QPushButton* mSmartOKBtn = nullptr;
};
