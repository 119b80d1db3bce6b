#pragma once
// The inspector for several movies at once: each field has a check box, and only the
// ticked fields are applied, each with the same value to every selected movie. The
// window never touches a record itself: OK collects the ticked values into one
// dictionary and posts it (ZTUpdateSelectedItems); the content pane applies it to its
// selection. Boxes tick themselves while the user types; the online lookup fills the
// fields and ticks their boxes.
//
// One shared instance, created on first use and dropped when its window closes.
#include "platform/Value.h"

#include <QDialog>
#include <QHash>

#include <functional>

class ZTProCheckboxButton;
class QLineEdit;
class QPlainTextEdit;
class PopUpButton;
class ZTMButton;
class ZTScaleImageView;

class MultipleInfoInspector : public QDialog {
    Q_OBJECT
public:
    static MultipleInfoInspector* sharedController();
    // The open inspector, or null.
    static MultipleInfoInspector* existingController();
    ~MultipleInfoInspector() override;

    // Opens the window (application-modal). `shared`: the pop-ups' values every selected
    // movie has in common, by result key; each shows its value, the others "-------".
    void showInspector(const Value& shared = Value());
    // The studio, genre, content rating and video kind that all the records hold alike
    // (and not empty), by result key.
    static Value sharedPopUpValues(const QList<Value>& records);

    // Fills the fields from an online lookup result and ticks their boxes.
    void readMetadataInDict(const Value& dict);

    // OK (tag 1) posts the ticked values; Cancel (tag 0) posts nothing. Both close.
    void saveAction(int tag);
    // The lookup sheet over the inspector.
    void searchItemAction();

    // What OK would post now: the ticked fields with a usable value (the artwork is
    // written to Temp only by OK itself, so it is absent here).
    Value tickedValues() const;

    // Text that is not empty and holds only the digits 0-9.
    static bool checkSignedNumber(const QString& text);

    // The lookup sheet's run; tests replace it and hand back a result.
    static std::function<Value()>& lookupHook();

    // Controls by result key ("studio", "year", "synopsis", "artwork", ...).
    ZTProCheckboxButton* checkBox(const QString& key) const { return mChecks.value(key); }
    PopUpButton* popUp(const QString& key) const { return mPopUps.value(key); }
    QLineEdit* field(const QString& key) const { return mFields.value(key); }
    QPlainTextEdit* synopsisView() const { return mSynopsisTextView; }
    ZTScaleImageView* imageView() const { return mImageView; }
    ZTMButton* button(const QString& name) const;  // "OK", "Cancel", "Lookup"
    // The result keys in the order of the rows.
    static const QStringList& resultKeys();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    MultipleInfoInspector();
    void MultipleInfoInspectorNib();
    void fillPopUps();
    void fillGenrePopUp(const QString& select);
    void updateFieldValue(QLineEdit* field, ZTProCheckboxButton* box);
    void yearDidChange();
    void imageDidChanged();

    QHash<QString, ZTProCheckboxButton*> mChecks;
    QHash<QString, PopUpButton*> mPopUps;
    QHash<QString, QLineEdit*> mFields;
    QPlainTextEdit* mSynopsisTextView = nullptr;
    ZTScaleImageView* mImageView = nullptr;
    ZTMButton* mOKButton = nullptr;
    ZTMButton* mCancelButton = nullptr;
    ZTMButton* mGetMetaButton = nullptr;
    bool mFilteringYear = false;
};
