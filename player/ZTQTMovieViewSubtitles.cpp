// The movie view's subtitles: the overlay laid over the picture, the lookup the clock
// does on every tick, and the import of a parsed subtitle file into a project's store.
#include "player/ZTQTMovieView.h"

#include "platform/media/MediaFile.h"
#include "platform/NotificationCenter.h"
#include "subtitles/SubtitleAttributes.h"
#include "subtitles/SubtitleStore.h"
#include "platform/UserDefaults.h"
#include "library/ZTItem.h"
#include "subtitles/ZTSubtitleDisplayView.h"
#include "utilities/SettingsKeys.h"
#include "utilities/ZTNotifications.h"
#include "utilities/ZTFunctions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

namespace {

const QString kStartTime = QStringLiteral("startTime");
const QString kEndTime = QStringLiteral("endTime");
const QString kContent = QStringLiteral("content");

float marginY() {
    const QString k = SettingsKey::ZTSUBTITLEMARGINY;
    return UserDefaults::standard().objectForKey(k).isNull() ? 10.0f : UserDefaults::standard().floatForKey(k);
}

}  // namespace

// ---- Text attributes --------------------------------------------------------------------

Value ZTQTMovieView::subtitleFontAttributes() { return SubtitleAttributes::fromDefaults(); }

Value ZTQTMovieView::subtitleRenderFontAttributes() { return subtitleFontAttributes().deepCopy(); }

// ---- The overlay ------------------------------------------------------------------------

ZTSubtitleDisplayView* ZTQTMovieView::subtitleDisplayView() const { return mSubtitleDisplayView; }

void ZTQTMovieView::buildSubtitleOverlay() {
    if (mSubtitleDisplayView) delete mSubtitleDisplayView.data();
    auto* overlay = new ZTSubtitleDisplayView(QRectF(5, 5, std::max(0, width() - 10), std::max(0, height() - 10)), this);
    // The picture's clicks and drags belong to the movie view.
    overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    overlay->setMargin(marginY());
    overlay->setDefaultFontSize(SubtitleAttributes::defaultFontSize());
    overlay->setMovieSize(movieNaturalSize());
    overlay->setFontAttributes(subtitleFontAttributes());
    overlay->show();
    // Above the message line, below the full-screen control panel.
    overlay->raise();
    if (mFullScreenControlView && mFullScreenControlView->parentWidget() == this) mFullScreenControlView->raise();
    mSubtitleDisplayView = overlay;
}

void ZTQTMovieView::toggleSubtitleAction(bool show) {
    if (mSubtitleDisplayView) mSubtitleDisplayView->setShowSubtitle(show);
}

void ZTQTMovieView::updateSubtitleLayer(const QString& text) {
    if (mSubtitleDisplayView) mSubtitleDisplayView->setDisplayString(text);
}

void ZTQTMovieView::subtitleDidChange() {
    if (!mSubtitleDisplayView) return;
    mSubtitleDisplayView->setMargin(marginY());
    mSubtitleDisplayView->setDefaultFontSize(SubtitleAttributes::defaultFontSize());
    mSubtitleDisplayView->setFontAttributes(subtitleFontAttributes());
    // Rescale to the overlay's size with the new font, and show it at once.
    mSubtitleDisplayView->inLiveResize();
    mSubtitleDisplayView->repaint();
}

// ---- The dictionary and its lookup ----------------------------------------------------

void ZTQTMovieView::setSubtitleDictionary(const Value& dictionary) {
    mSubtitleDictionary = dictionary.isDict() ? dictionary : Value();
    mDisplaySubtitle = mLastSyncCompleted = false;
    mCurrentPlayIndex = mCheckStartFrameIndex = mCheckEndFrameIndex = 0;
    mSectionStartValue = mSectionEndValue = 0;
    setSectionPlayMode(false);
    mSubtitleCache.clear();
    m_subtitleSpans.clear();
    if (mSubtitleDictionary.isNull()) {
        updateSubtitleLayer(QString());
        mIsLoadSubtitle = false;
        mLastFrameIndex = 0;
        return;
    }
    const QStringList keys = SubtitleStore::orderedKeys(mSubtitleDictionary);
    // An empty store has no last entry.
    mLastFrameIndex = keys.isEmpty() ? 0 : mSubtitleDictionary.value(keys.last()).value(kEndTime).toInt64();
    mIsLoadSubtitle = true;
    makeSubtitleCacheTable();
}

void ZTQTMovieView::makeSubtitleCacheTable() {
    mSubtitleCache.clear();
    m_subtitleSpans.clear();
    if (!mSubtitleDictionary.isDict()) return;
    for (const QString& key : SubtitleStore::orderedKeys(mSubtitleDictionary)) {
        const Value entry = mSubtitleDictionary.value(key);
        const Value start = entry.value(kStartTime);
        const Value end = entry.value(kEndTime);
        // Damaged entries (times that are not whole frames) are left out.
        if (!entry.isDict() || !start.isInteger() || !end.isInteger()) continue;
        m_subtitleSpans.push_back({start.toInt64(), end.toInt64(), key});
    }
    // One row per frame of the movie, no more: a cue claiming a hundred hours costs
    // what the movie's frames cost.
    const int64_t frames = totalFrame();
    if (frames <= 0 || m_subtitleSpans.empty()) return;
    mSubtitleCache.assign(size_t(frames), -1);
    // Where entries overlap the one visited later owns the frames: paint from the
    // last entry backwards, each frame once, skipping painted runs.
    std::vector<int64_t> nextFree(size_t(frames) + 1);
    std::iota(nextFree.begin(), nextFree.end(), int64_t(0));
    const auto find = [&nextFree](int64_t f) {
        int64_t root = f;
        while (nextFree[size_t(root)] != root) root = nextFree[size_t(root)];
        while (nextFree[size_t(f)] != root) {
            const int64_t next = nextFree[size_t(f)];
            nextFree[size_t(f)] = root;
            f = next;
        }
        return root;
    };
    for (size_t i = m_subtitleSpans.size(); i-- > 0;) {
        const SubtitleSpan& span = m_subtitleSpans[i];
        const int64_t first = std::max<int64_t>(0, span.start);
        const int64_t last = std::min<int64_t>(frames - 1, span.end);
        if (first > last) continue;
        for (int64_t f = find(first); f <= last; f = find(f)) {
            mSubtitleCache[size_t(f)] = int32_t(i);
            nextFree[size_t(f)] = f + 1;
        }
    }
}

void ZTQTMovieView::subtitleStep(int64_t f) {
    if (!mSubtitleDictionary.isDict() || !mIsLoadSubtitle) return;
    Value entry;
    if (f >= 0 && size_t(f) < mSubtitleCache.size() && mSubtitleCache[size_t(f)] >= 0)
        entry = mSubtitleDictionary.value(m_subtitleSpans[size_t(mSubtitleCache[size_t(f)])].key);
    else
        entry = mSubtitleDictionary.value(SubtitleStore::keyForFrame(f));
    if (entry.isDict() && entry.value(kStartTime).isInteger() && entry.value(kEndTime).isInteger()) {
        if (!mDisplaySubtitle) {
            if (f != mCurrentPlayIndex) {
                NotificationCenter::defaultCenter().postNotification(ZTNotification::UpdatePlayIndexFrame,
                                                                     Value(static_cast<long long>(f)));
                mCurrentPlayIndex = f;
            }
            mCheckStartFrameIndex = entry.value(kStartTime).toInt64();
            mDisplaySubtitle = true;
        }
        mCheckEndFrameIndex = entry.value(kEndTime).toInt64();
        updateSubtitleLayer(entry.value(kContent).toString());
        mLastSyncCompleted = false;
    } else if (!mDisplaySubtitle || f < mCheckStartFrameIndex) {
        updateSubtitleLayer(QString());
    }
    if (f >= mCheckEndFrameIndex && mDisplaySubtitle) {
        updateSubtitleLayer(QString());
        mDisplaySubtitle = false;
        mLastSyncCompleted = false;
        mCheckEndFrameIndex = 0;
    }
    if (f >= mLastFrameIndex && !mLastSyncCompleted) {
        mDisplaySubtitle = false;
        mCheckStartFrameIndex = mCheckEndFrameIndex = 0;
        mLastSyncCompleted = true;
    }
}

// ---- Loading and importing ------------------------------------------------------------

int64_t ZTQTMovieView::subtitleTimeValueForFrame(int64_t frame) const {
    const double rate = fps();
    if (!mMovie || rate <= 0.0 || mQTTime.scale <= 0 || frame < 0) return 0;
    const auto at = [&](int64_t f) {
        return int64_t(std::trunc(double(f) * double(mQTTime.scale) / rate + 1e-6));
    };
    const int64_t next = at(frame + 1);
    return next <= mQTTime.value ? next : std::min(at(frame), mQTTime.value);
}

void ZTQTMovieView::loadSubtitle(const Value& dictionary, bool fromDict, const QString& path, const QString& lang) {
    setSubtitlePath(path);
    setSubtitleLanguage(lang);
    if (dictionary.isNull()) return;
    if (fromDict) {
        setSubtitleDictionary(dictionary);
        return;
    }
    // Frames need the movie's frame rate: until the movie has loaded, the import waits
    // (converted now, every cue would land on frame 0 and be written so).
    if (!mIsMovieLoaded) {
        if (mMovie) m_pendingImport = PendingImport{dictionary.deepCopy(), path, lang};
        return;
    }
    importParsedSubtitles(dictionary, path, lang);
}

void ZTQTMovieView::importParsedSubtitles(const Value& parsed, const QString& path, const QString& lang) {
    // A movie without pictures has no frames to put subtitles on.
    if (!(mFps > 0.0)) return;
    int leftOut = 0;
    const Value store = SubtitleStore::storeFromParsed(
        parsed, mFps, [this](int64_t f) { return subtitleTimeValueForFrame(f); }, std::max<int64_t>(0, totalFrame() - 1),
        &leftOut);
    // Said in the log, so cues missing from the project can be traced.
    if (leftOut > 0) {
        const QString said = leftOut == 1 ? ZTLocalizedString("SubtitleCueLeftOut").arg(lang)
                                          : ZTLocalizedString("SubtitleCuesLeftOut").arg(QString::number(leftOut), lang);
        std::fprintf(stderr, "Marquetide: %s\n", qPrintable(said));
    }
    setSubtitleDictionary(store);
    QPointer<ZTQTMovieView> self(this);
    // The notification names the project folder too, so a pane takes only its own imports.
    SubtitleStore::submitWrite(path, lang, store, [lang, path](bool ok) {
        if (ok)
            NotificationCenter::defaultCenter().postNotification(ZTNotification::UpdateCaptionInfo, Value(lang),
                                                                 Value::dict({{QStringLiteral("path"), Value(path)}}));
    });
}

void ZTQTMovieView::setCurrentMovie(const ZTItem& item) {
    setCurrentMovie(item.moviePath());
    if (!mMovie) return;
    m_projectFolder = item.projectPath();
    // The movie's own language when it has a store, else the first that has one.
    const QStringList languages = SubtitleStore::languages(m_projectFolder);
    m_projectLanguage = languages.contains(item.language()) ? item.language() : languages.value(0);
    if (mIsMovieLoaded) loadProjectSubtitles();
}

void ZTQTMovieView::loadProjectSubtitles() {
    if (m_projectFolder.isEmpty() || m_projectLanguage.isEmpty()) return;
    const SubtitleStore::ReadResult store = SubtitleStore::read(m_projectFolder, m_projectLanguage);
    if (store.ok()) loadSubtitle(store.store, true, m_projectFolder, m_projectLanguage);
}
