// The movie view's full screen, keys and mouse, the movie information text and the
// frame grabs.
#include "player/ZTQTMovieView.h"

#include "platform/media/FrameGrabber.h"
#include "platform/media/MediaFile.h"
#include "platform/player/MoviePlayer.h"
#include "platform/AtomicFile.h"
#include "platform/player/DriveReading.h"
#include "platform/LazyLibraries.h"
#include "platform/NotificationCenter.h"
#include "platform/player/ScreenSaver.h"
#include "utilities/ZTFunctions.h"
#include "player/ZTInfoViewLayer.h"
#include "controls/ZTProTimeCodeView.h"
#include "utilities/ZTNotifications.h"

#include <QBuffer>
#include <QDir>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>

extern "C" {
#include <libavformat/avformat.h>
}

#include <chrono>
#include <cmath>

namespace {
// Point size of the information text while the view sits in its window; exitFullScreenAction sets
// it back to this.
constexpr qreal kWindowMessageSize = 13.0;
// Point size of the information text in full screen, set by enterFullScreenAction.
constexpr qreal kFullScreenMessageSize = 24.0;
// A grabbed picture not come by then has its drive asked whether it still answers.
constexpr std::chrono::milliseconds kPictureWait{1000};

// Encodes the image as JPEG into memory at the given quality; an empty array means encoding
// failed, which writeJpegAtomically treats as nothing to write.
QByteArray jpegBytes(const QImage& image, int quality) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPG", quality)) return QByteArray();
    return bytes;
}

// Writes the JPEG next to `path` and renames it over it, so an existing file (the
// movie's poster) is only replaced once the new one is complete.
bool writeJpegAtomically(const QImage& image, const QString& path, int quality) {
    // A failed encoding stops here, so the file at path is never touched by a save that produced
    // no bytes.
    const QByteArray bytes = jpegBytes(image, quality);
    return !bytes.isEmpty() && AtomicFile::write(path, bytes);
}

}

// Bits per second of the picture and sound tracks as the file states them; 0 when a track
// does not say (the file's whole rate counts then), -1 when the file cannot be read.
double ZTQTMovieView::statedBitRate(const QString& path) {
    // Without FFmpeg the answer is -1, the same as an unreadable file, so the caller never guesses
    // from stated rates.
    if (!LazyLibraries::ready(LazyLibraries::Set::FFmpeg)) return -1.0;
    AVFormatContext* fmt = nullptr;
    // On failure avformat_open_input frees and nulls the context, so this path has nothing to
    // close.
    if (avformat_open_input(&fmt, path.toUtf8().constData(), nullptr, nullptr) < 0) return -1.0;
    double bits = 0.0;
    // If stream info can't be found, complete is false, the loop never runs, and the result is 0,
    // which sends the caller to the whole-file rate.
    bool complete = avformat_find_stream_info(fmt, nullptr) >= 0;
    for (unsigned i = 0; complete && i < fmt->nb_streams; ++i) {
        const AVStream* st = fmt->streams[i];
        const AVMediaType type = st->codecpar->codec_type;
        if (type != AVMEDIA_TYPE_VIDEO && type != AVMEDIA_TYPE_AUDIO) continue;
        // Cover art streams are skipped, so they neither add to the sum nor mark the total
        // incomplete.
        if (st->disposition & AV_DISPOSITION_ATTACHED_PIC) continue;
        // One track without a stated rate makes the whole answer 0: video at 4,000,000 and audio
        // at 0 gives 0, not 4,000,000.
        if (st->codecpar->bit_rate <= 0) complete = false;
        bits += double(st->codecpar->bit_rate);
    }
    // Reached on every path after a successful open, including a failed stream-info read.
    avformat_close_input(&fmt);
    return complete ? bits : 0.0;
}

// ---- Full screen --------------------------------------------------------------------

void ZTQTMovieView::enterFullScreenAction() {
    // Needs a loaded movie; a call while already in full screen does nothing.
    if (!mMovie || !mIsMovieLoaded || m_fullScreen) return;
    QWidget* window = this->window();
    // Prefers the screen the top-level window is on, then the view's own screen, then a 1280×720
    // rectangle when no screen is known.
    QScreen* screen = window && window->windowHandle() ? window->windowHandle()->screen() : this->screen();
    const QRect screenRect = screen ? screen->geometry() : QRect(0, 0, 1280, 720);

    // The view leaves its window for one of its own; a stand-in keeps its place.
    if (window != this) {
        m_windowBeforeFullScreen = window;
        m_geometryBeforeFullScreen = geometry();
        QWidget* parent = parentWidget();
        auto* placeholder = new QWidget(parent);
        m_fullScreenPlaceholder = placeholder;
        if (parent && parent->layout() && parent->layout()->indexOf(this) >= 0) {
            // The item that held the view is handed back to us.
            delete parent->layout()->replaceWidget(this, placeholder);
        } else {
            placeholder->setGeometry(geometry());
        }
        // The old window is hidden, not closed; exitFullScreenAction shows it again.
        window->hide();
        // With no parent and Qt::Window the view becomes a top-level window; setParent leaves it
        // hidden, so showFullScreen below is what brings it up.
        setParent(nullptr, Qt::Window);
    }
    m_fullScreen = true;
    setGeometry(screenRect);
    showFullScreen();
    // Moves the new top level onto the chosen screen in case showFullScreen put it on another.
    if (screen && windowHandle()) windowHandle()->setScreen(screen);
    update();

    // Example: a 1920×1080 screen and a 400×80 panel give the point (760, 800).
    if (mFullScreenControlView) {
        const QSize panel = mFullScreenControlView->size();
        // 200 points above the bottom edge, centred.
        mfullScreenControlPoint = QPointF(screenRect.width() / 2.0 - panel.width() / 2.0,
                                          screenRect.height() - 200.0 - panel.height());
        mFullScreenControlView->move(mfullScreenControlPoint.toPoint());
        mFullScreenControlView->show();
        mFullScreenControlView->raise();
    }
    // Fills the full-screen clock, remaining time and slider with the current position so they
    // don't show old values on entry.
    setTimeString(mFullScreenTimeCodeView, formatedTime(currentTime()));
    setTimeString(mFullScreenTotalTimeCodeView, remainTime());
    if (mFullScreenSliderView) mFullScreenSliderView->setDoubleValue(double(currentTime().value));

    // Both timers are stopped again in exitFullScreenAction.
    m_mouseTimer.start();
    m_preventSleepTimer.start();
    // The inhibitor is made once and kept; exitFullScreenAction only releases it.
    if (!m_inhibitor) m_inhibitor = std::make_unique<ScreenSaverInhibitor>();
    m_inhibitor->inhibit(QStringLiteral("Playing a movie in full screen"));
    // Mouse tracking lets mouseMoveEvent run with no button held, which is how movement brings
    // back the hidden cursor and panel.
    setMouseTracking(true);
    if (mInfoView) mInfoView->setFontSize(kFullScreenMessageSize);
    // Focus on the new window so keyPressEvent receives Escape and F.
    activateWindow();
    setFocus();
    NotificationCenter::defaultCenter().postNotification(ZTNotification::UpdateFullScreen, Value(true));
}

void ZTQTMovieView::exitFullScreenAction() {
    // Outside full screen this returns at once, so a second call does nothing.
    if (!m_fullScreen) return;
    m_mouseTimer.stop();
    m_preventSleepTimer.stop();
    if (m_inhibitor) m_inhibitor->release();
    if (mFullScreenControlView) mfullScreenControlPoint = mFullScreenControlView->pos();
    // Restores the cursor if checkMouseTimer blanked it; otherwise the windowed view would keep a
    // blank cursor.
    if (m_cursorHidden) {
        unsetCursor();
        m_cursorHidden = false;
    }
    m_fullScreen = false;
    setMouseTracking(false);

    QWidget* placeholder = m_fullScreenPlaceholder;
    QWidget* window = m_windowBeforeFullScreen;
    if (placeholder) {
        QWidget* parent = placeholder->parentWidget();
        // Hidden before reparenting; setParent leaves a widget hidden, so show() below is needed.
        hide();
        setParent(parent);
        if (parent && parent->layout() && parent->layout()->indexOf(placeholder) >= 0)
            delete parent->layout()->replaceWidget(placeholder, this);
        else
            setGeometry(m_geometryBeforeFullScreen);
        delete placeholder;
        show();
    } else {
        showNormal();
    }
    if (mFullScreenControlView) mFullScreenControlView->hide();

    // The windowed field gets the time-code form, the full-screen field the plain time.
    setTimeString(mTimeCodeView, formatedTimeCode(currentTime()));
    setTimeString(mFullScreenTimeCodeView, formatedTime(currentTime()));
    if (mScrubbingSlider) mScrubbingSlider->setDoubleValue(double(currentTime().value));
    if (mInfoView) mInfoView->setFontSize(kWindowMessageSize);
    // The embedding window comes back in front and active.
    if (window) {
        window->show();
        window->raise();
        window->activateWindow();
    }
    // Cleared so a later entry from a top-level view, which saves no window, won't show this one
    // again on exit.
    m_windowBeforeFullScreen = nullptr;
    setFocus();
    update();
    NotificationCenter::defaultCenter().postNotification(ZTNotification::UpdateFullScreen, Value(false));
}

// true hides the panel, false shows it and raises it to the top; opacity is reset to fully opaque
// and the slider's tooltip is dismissed either way.
void ZTQTMovieView::hideFullScreenControl(bool hide) {
    if (mFullScreenSliderView) mFullScreenSliderView->hideTooltip();
    if (!mFullScreenControlView) return;
    mFullScreenControlView->setWindowOpacity(1.0);
    mFullScreenControlView->setVisible(!hide);
    if (!hide) mFullScreenControlView->raise();
}

void ZTQTMovieView::restartMouseTimer() { m_mouseTimer.start(); }

// Hides cursor and panel unless outside full screen, a button is still down in the view, or the
// slider knob is held, so nothing vanishes under a pressed pointer.
void ZTQTMovieView::checkMouseTimer() {
    if (!m_fullScreen || mFullScreenControlClicked) return;
    if (mFullScreenSliderView && mFullScreenSliderView->dontUpdateKnobPositionWhileMouseIsDown()) return;
    // Hidden until the mouse moves again.
    setCursor(Qt::BlankCursor);
    m_cursorHidden = true;
    hideFullScreenControl(true);
}

// Outside full screen a tick does nothing, so one arriving after exit has no effect.
void ZTQTMovieView::checkSleepTimer() {
    if (m_fullScreen) ScreenSaverInhibitor::simulateUserActivity();
}

// ---- Keys ------------------------------------------------------------------------------

void ZTQTMovieView::keyPressEvent(QKeyEvent* event) {
    // Command is the Control key here, Option is Alt and Control is the Meta key.
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // Shift is masked out, so Shift+Left still counts as no modifier.
    const bool none = mods == Qt::NoModifier;
    const bool commandOnly = mods == Qt::ControlModifier;
    const int key = event->key();
    const bool fs = m_fullScreen;

    // Escape acts only in full screen; in the window it falls through to QWidget.
    if (key == Qt::Key_Escape && fs) {
        exitFullScreenAction();
    } else if (key == Qt::Key_Left && none && fs) {
        jumpToPrevFrameAction();
    } else if (key == Qt::Key_Right && none && fs) {
        jumpToNextFrameAction();
    } else if (key == Qt::Key_Left && commandOnly && fs) {
        stepBackwardAction();
    } else if (key == Qt::Key_Right && commandOnly && fs) {
        stepForwardAction();
    } else if (key == Qt::Key_Up && commandOnly && fs) {
        if (mDelegate) mDelegate->volumeUpDidUpdate(this);
    } else if (key == Qt::Key_Down && commandOnly && fs) {
        if (mDelegate) mDelegate->volumeDownDidUpdate(this);
    } else if (key == Qt::Key_F) {
        if (fs) exitFullScreenAction();
        else enterFullScreenAction();
    } else {
        // Unhandled keys go to the base class, which ignores them so they can reach a parent
        // widget; return skips the accept below.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

// ---- Mouse ------------------------------------------------------------------------------

void ZTQTMovieView::mouseDownAt(const QPointF& p, bool doubleClick) {
    // In full screen every press marks the panel as clicked, which keeps checkMouseTimer from
    // hiding it, and records the point; a press inside the panel also saves its frame for
    // dragging.
    if (m_fullScreen) {
        mFullScreenControlClicked = true;
        mFullscreenControlDrawPoint = p;
        if (mFullScreenControlView && mFullScreenControlView->geometry().contains(p.toPoint())) {
            mFullScreenFrameWhenClick = mFullScreenControlView->geometry();
            mFullScreenMouseInBound = true;
        } else {
            mFullScreenMouseInBound = false;
        }
        // A click anywhere brings a hidden panel back.
        if (mFullScreenControlView && mFullScreenControlView->isHidden()) hideFullScreenControl(false);
        // A double click toggles full screen through the delegate in both modes; the press before
        // it has already run the steps above.
        if (doubleClick && mDelegate) mDelegate->toggleFullScreenMode(this);
        return;
    }
    if (doubleClick && mDelegate) mDelegate->toggleFullScreenMode(this);
}

void ZTQTMovieView::mousePressEvent(QMouseEvent* event) {
    // Focus on click so keyboard shortcuts reach this view.
    setFocus(Qt::MouseFocusReason);
    mouseDownAt(event->position(), false);
    // In full screen presses are consumed; in a window they go to the base class and can
    // propagate.
    if (m_fullScreen) event->accept();
    else QWidget::mousePressEvent(event);
}

void ZTQTMovieView::mouseDoubleClickEvent(QMouseEvent* event) {
    mouseDownAt(event->position(), true);
    if (m_fullScreen) event->accept();
    else QWidget::mouseDoubleClickEvent(event);
}

void ZTQTMovieView::mouseMoveEvent(QMouseEvent* event) {
    // A held button means a drag, and the panel follows only if the press began inside it.
    // Example: press at (800, 820) on a panel at (760, 800), move to (900, 830): delta (100, 10),
    // panel moves to (860, 810).
    if (event->buttons() != Qt::NoButton) {
        if (m_fullScreen && mFullScreenMouseInBound && mFullScreenControlView) {
            const QPointF delta = event->position() - mFullscreenControlDrawPoint;
            mFullScreenControlView->move((mFullScreenFrameWhenClick.topLeft() + delta).toPoint());
        }
    } else if (m_fullScreen) {
        if (m_cursorHidden) {
            unsetCursor();
            m_cursorHidden = false;
        }
        hideFullScreenControl(false);
        // The panel stays its full time after the last movement, not until the next
        // tick of a timer that may be about to fire.
        restartMouseTimer();
    }
    QWidget::mouseMoveEvent(event);
}

void ZTQTMovieView::mouseReleaseEvent(QMouseEvent* event) {
    // Reset on every release, in either mode, ending any panel drag and letting the idle hide work
    // again.
    mFullScreenControlClicked = false;
    mFullscreenControlDrawPoint = QPointF();
    mFullScreenFrameWhenClick = QRectF();
    QWidget::mouseReleaseEvent(event);
}

// ---- Movie information ------------------------------------------------------------------

namespace {
// One line of text for the picture tracks and one for the sound tracks.
struct TrackFormats {
    QString video, audio;
};

// Summaries of picture and sound tracks are joined, each followed by a space; picture keeps text
// up to the first comma, sound its first two comma parts joined by a space, so "AAC,Stereo,48 kHz"
// gives "AAC Stereo".
TrackFormats trackFormats(const MediaFile& media) {
    QString videoText, audioText;
    for (const MediaTrack& t : media.tracks()) {
        if (t.formatSummary.isEmpty()) continue;
        // Track kinds are four-letter codes; any kind other than "vide" or "soun" is ignored.
        if (t.mediaType == QLatin1String("vide")) videoText += t.formatSummary + QLatin1Char(' ');
        else if (t.mediaType == QLatin1String("soun")) audioText += t.formatSummary + QLatin1Char(' ');
    }
    TrackFormats f;
    // With no comma the whole joined text, trailing space included, is kept; with no picture
    // tracks the result is empty.
    f.video = videoText.section(QLatin1Char(','), 0, 0);
    const QStringList parts = audioText.split(QLatin1Char(','));
    f.audio = parts.size() >= 2 ? parts[0] + QLatin1Char(' ') + parts[1] : parts.value(0);
    return f;
}
}

// Parsed again on each call; empty when no media file is open.
QString ZTQTMovieView::videoInfo() const { return m_media ? trackFormats(*m_media).video : QString(); }
QString ZTQTMovieView::audioInfo() const { return m_media ? trackFormats(*m_media).audio : QString(); }

// "N/A" without a media file, otherwise the size formatted by ZTFormattedFileSizeWithBytes.
QString ZTQTMovieView::dataSize() const {
    if (!m_media) return QStringLiteral("N/A");
    return ZTFormattedFileSizeWithBytes(double(m_media->dataSize()));
}

QString ZTQTMovieView::dataRate() const {
    if (!m_media) return QStringLiteral("N/A");
    // mQTTime gives the duration when its scale is positive (54000 / 600 = 90 s); otherwise the
    // media file's own duration is used.
    const double seconds = mQTTime.scale > 0 ? double(mQTTime.value) / mQTTime.scale : m_media->duration().seconds();
    // Read off the GUI thread with the movie's facts.
    const double bits = m_statedBits > 0.0   ? m_statedBits
                        : m_statedBits < 0.0 ? -1.0
                        : seconds > 0.0      ? double(m_media->dataSize()) * 8.0 / seconds
                                             : -1.0;
    if (bits < 0.0) return QStringLiteral("N/A");
    return ZTBitRateInMovie(bits);
}

// Hiding writes a single space rather than empty text.
void ZTQTMovieView::showMovieInfo(bool show) {
    if (!mInfoView) return;
    if (!show) {
        mInfoView->updateString(QStringLiteral(" "));
        return;
    }
    // The natural size is truncated to whole pixels for the text.
    const QSizeF natural = movieNaturalSize();
    // Put together piece by piece: a format with the pieces substituted one after the
    // other would read a "%1" inside a track's name as a place to fill.
    const QString text = QLatin1Char('\n') + ZTLocalizedString("FPSLabel") + QString::number(currentFps(), 'f', 2) +
                         QStringLiteral(", ") + ZTLocalizedString("VideoInfo") + videoInfo() + QStringLiteral(", ") +
                         ZTLocalizedString("AudioInfo") + audioInfo() + QLatin1Char('\n') +
                         ZTLocalizedString("DataSize") + dataSize() + QStringLiteral(", ") +
                         ZTLocalizedString("DataSize") + dataRate() + QStringLiteral(", ") +
                         ZTLocalizedString("NormalSize") + QString::number(int(natural.width())) +
                         QStringLiteral(" x ") + QString::number(int(natural.height()));
    // Two lines: frame rate and track formats, then size, data rate and natural size.
    mInfoView->updateString(text);
}

// ---- Frame grabs -------------------------------------------------------------------------

bool ZTQTMovieView::currentFrameImageThen(std::function<void(const QImage&)> then, std::function<void()> driveSilent) {
    // Returns false with no movie, no path or a grab already running, and then neither callback is
    // ever called; only one grab runs at a time.
    if (!mMovie || m_path.isEmpty() || m_grabbing) return false;
    // Each request gets a serial number, and the callbacks act only if it is still the latest.
    const quint64 asked = ++m_grabAsked;
    m_grabbing = true;
    // Decoded afresh at the logical time, so the grab is the frame of that time even
    // while the picture on screen is still on its way. The worker owns its grabber: a
    // drive that stopped answering keeps it, not this thread.
    const QString path = m_path;
    // Path and time are copied so the worker never reads the view's members.
    const auto time = currentTime();
    // The first lambda produces the image, the second receives it, and the third runs instead if
    // the drive doesn't answer within kPictureWait.
    DriveReading::readOrTellSilent<QImage>(
        this, path,
        [path, time] {
            FrameGrabber grabber(path);
            // An unreadable file yields a null image, which the snapshot callbacks count as not
            // written.
            return grabber.isValid() ? grabber.imageAt(time) : QImage();
        },
        [this, asked, then = std::move(then)](QImage image) {
            if (asked != m_grabAsked) return;  // the movie changed meanwhile
            m_grabbing = false;
            if (then) then(image);
        },
        [this, asked, driveSilent = std::move(driveSilent)] {
            if (asked != m_grabAsked) return;
            m_grabbing = false;
            if (driveSilent) driveSilent();
        },
        kPictureWait);
    // true means a grab started; its outcome comes later through then or driveSilent.
    return true;
}

bool ZTQTMovieView::makeSnapshot(const QString& path, std::function<void(bool)> done,
                                 std::function<void()> driveSilent) {
    if (!mMovie || path.isEmpty()) return false;
    // Quality 90 for the poster, and a successful write posts UpdatePosterImage; done gets false
    // for a null image or a failed write, and is never called when this returns false.
    return currentFrameImageThen(
        [path, done = std::move(done)](const QImage& image) {
            const bool written = !image.isNull() && writeJpegAtomically(image, path, 90);
            if (written) NotificationCenter::defaultCenter().postNotification(ZTNotification::UpdatePosterImage);
            if (done) done(written);
        },
        std::move(driveSilent));
}

bool ZTQTMovieView::makeChapterShot(const QString& folder, std::function<void(bool)> done,
                                    std::function<void()> driveSilent) {
    if (!mMovie || folder.isEmpty()) return false;
    // Named by the current time's raw value, so value 54000 gives "54000.jpg"; a second shot at
    // the same time replaces that file.
    const QString path = QDir(folder).filePath(QStringLiteral("%1.jpg").arg(currentTime().value));
    return currentFrameImageThen(
        [path, done = std::move(done)](const QImage& image) {
            // Quality 80, and unlike the poster no notification is posted.
            const bool written = !image.isNull() && writeJpegAtomically(image, path, 80);
            if (done) done(written);
        },
        std::move(driveSilent));
}
