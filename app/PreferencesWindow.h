#pragma once
// The preferences window. It holds the metadata lists page for now; the other pages
// (general, subtitles, media browser) join it with their tab strip.
#include <QDialog>

class MetaDataController;

class PreferencesWindow : public QDialog {
    Q_OBJECT
public:
    explicit PreferencesWindow(QWidget* parent = nullptr);
    MetaDataController* metaDataPage() const { return mMetaPage; }

private:
    MetaDataController* mMetaPage = nullptr;
};
