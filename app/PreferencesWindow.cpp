/*
 * Builds the preferences dialog: a bold heading above the metadata page, which takes all spare
 * height (stretch 1), at 520 by 380.
 */
#include "PreferencesWindow.h"

#include "MetaDataController.h"
#include "ZTFunctions.h"

#include <QLabel>
#include <QVBoxLayout>

PreferencesWindow::PreferencesWindow(QWidget* parent) : QDialog(parent) {
    setWindowTitle(ZTLocalizedString("Preferences"));
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(ZTLocalizedString("Meta"), this);
    // Plain text, so the localised heading is never read as markup.
    title->setTextFormat(Qt::PlainText);
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    layout->addWidget(title);
    mMetaPage = new MetaDataController(this);
    layout->addWidget(mMetaPage, 1);
    resize(520, 380);
}
