// The project pane's subtitle side: the encoding chooser, picking a subtitle file, and
// importing it into a language's store (plainly, or again with another encoding).
#include "MovieProjectViewController.h"

#include "SubtitleStore.h"
#include "ZTSubTitle.h"
#include "ZTQTMovieView.h"
#include "TextEncoding.h"
#include "UserDefaults.h"
#include "ZTFunctions.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>

namespace {
QString recordedEncoding(const ZTItem& item) {
    const QString recorded = item.itemDict().value(QStringLiteral("SubtitleEncoding")).toString();
    if (!recorded.isEmpty()) return recorded;
    const QString fallback = UserDefaults::standard().stringForKey(QStringLiteral("ZTSUBTITLEENCODING"));
    return fallback.isEmpty() ? QStringLiteral("UTF-8") : fallback;
}
}  // namespace

QComboBox* MovieProjectViewController::makeEncodingPopup(QWidget* parent, const QString& selected) {
    auto* popup = new QComboBox(parent);
    popup->setObjectName(QStringLiteral("mEncodingPopupButton"));
    for (const TextEncoding::Entry& e : TextEncoding::subtitleEncodings())
        popup->addItem(QString::fromLatin1(e.displayName), QString::fromLatin1(e.ianaName));
    // A recorded name the menu lacks selects UTF-8, never nothing.
    int index = popup->findData(selected);
    if (index < 0) index = popup->findData(QStringLiteral("UTF-8"));
    popup->setCurrentIndex(std::max(0, index));
    return popup;
}

QString MovieProjectViewController::chooseSubtitleFile(const QString& language, QString* encoding) {
    const QString message = ZTLocalizedString("ChooseSubtitleWithLang").arg(language, mMovieItem.itemName());
    const QString folder = QFileInfo(mMovieItem.moviePath()).absolutePath();
    if (m_environment.chooseSubtitleFile) return m_environment.chooseSubtitleFile(message, folder, encoding);
    QFileDialog panel(mMainView ? mMainView->window() : nullptr, message, folder,
                      QStringLiteral("*.smi *.SMI *.srt *.SRT"));
    panel.setOption(QFileDialog::DontUseNativeDialog);
    panel.setFileMode(QFileDialog::ExistingFile);
    panel.setLabelText(QFileDialog::Accept, ZTLocalizedString("Choose"));
    QComboBox* popup = nullptr;
    if (encoding) {
        // The encoding chooser below the file list.
        if (auto* grid = qobject_cast<QGridLayout*>(panel.layout())) {
            auto* label = new QLabel(ZTLocalizedString("SubtitleEncodingMsg"), &panel);
            label->setTextFormat(Qt::PlainText);
            popup = makeEncodingPopup(&panel, *encoding);
            const int row = grid->rowCount();
            grid->addWidget(label, row, 0);
            grid->addWidget(popup, row, 1);
        }
    }
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty()) return QString();
    if (encoding && popup) *encoding = popup->currentData().toString();
    return panel.selectedFiles().first();
}

bool MovieProjectViewController::requestLoadSubtitleFromFile(const QString& language, bool askFirst) {
    if (!m_hasRecord || language.isEmpty()) return false;
    if (askFirst && !alert(QStringLiteral("Alert"), ZTLocalizedString("LoadExternalSubtitle"), true)) return false;
    const QString path = chooseSubtitleFile(language, nullptr);
    if (path.isEmpty()) return false;
    hideSubtitleWindow();
    if (!importSubtitleFile(path, language, recordedEncoding(mMovieItem))) {
        alert(QStringLiteral("Alert"), ZTLocalizedString("SubtitleLoadingErr"), false);
        return false;
    }
    reopenSubtitleWindowLater();
    return true;
}

bool MovieProjectViewController::requestSubtitleEncoding(const QString& language) {
    if (!m_hasRecord || language.isEmpty()) return false;
    QString encoding = recordedEncoding(mMovieItem);
    const QString path = chooseSubtitleFile(language, &encoding);
    if (path.isEmpty()) return false;
    hideSubtitleWindow();
    if (!importSubtitleFile(path, language, encoding)) {
        if (alert(QStringLiteral("Alert"), ZTLocalizedString("SubtitleReadingErr"), false)) reopenSubtitleWindowLater();
        return false;
    }
    mMovieItem.itemDict().set(QStringLiteral("SubtitleEncoding"), Value(encoding));
    reopenSubtitleWindowLater();
    return true;
}

void MovieProjectViewController::reopenSubtitleWindowLater() {
    // The editor comes back a moment later; with the pane as context the call is dropped
    // when the pane has gone meanwhile.
    QTimer::singleShot(700, this, [this] {
        if (m_hosted.showSubtitleWindow) m_hosted.showSubtitleWindow();
    });
}

bool MovieProjectViewController::importSubtitleFile(const QString& path, const QString& language,
                                                   const QString& encoding) {
    if (!m_hasRecord || !SubtitleStore::isValidLanguage(language) || m_projectFolder.isEmpty()) return false;
    const ZTSubTitle parsed(path, encoding);
    const Value items = parsed.subTitleItems();
    if (items.size() == 0) return false;
    // The new store is written whole over the old one (atomically), so a failed write
    // keeps the old subtitles; nothing is deleted first.
    mMovieView->loadSubtitle(items.deepCopy(), false, m_projectFolder, language);
    toggleSubtitleAction(true);
    if (useLastSavedFrame()) {
        const Value last = mMovieItem.itemDict().value(QStringLiteral("LastPlayedFrame"));
        if (last.isNumber()) mMovieView->moveToPlayedFrame(last.toInt64());
    }
    // The volume sliders keep showing the movie's own volume.
    Value record = mMovieItem.itemDict();
    record.set(QStringLiteral("SubtitleLang"), Value(language));
    mMovieItem.setDateModified(QDateTime::currentDateTime());
    return true;
}
