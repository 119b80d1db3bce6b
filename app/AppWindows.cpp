/*
 * Builds the program's update and about dialogs and the conversion panel. The panel is a tool
 * window whose stacked layout holds two views, batch export and the Matroska drop area, and shows
 * the one for its current mode at that mode's size. Callers swap real views in for the placeholder
 * ones. The panel fades in centred on its host window. Its close button only starts a fade-out,
 * and the fade's end performs the real close and posts UpdateKeyWindow.
 */
#include "app/AppWindows.h"

#include "platform/graphics/Animation.h"
#include "platform/NotificationCenter.h"
#include "utilities/ZTFunctions.h"
#include "utilities/ZTNotifications.h"
#include "views/ZTWindowFrame.h"
#include "views/ZTPlainLabel.h"

#include <QCloseEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QWindow>

namespace {
// The fades of the conversion panel.
constexpr double kPanelFadeSeconds = 0.25;

// A placeholder page: a centred, word-wrapped label in a new parentless widget, which the stacked
// layout takes over once added.
QWidget* standIn(const QString& text) {
    auto* w = new QWidget;
    auto* layout = new QVBoxLayout(w);
    QLabel* l = ZTPlainLabel(text, nullptr);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    layout->addWidget(l);
    return w;
}
}

// Download accepts and Remind Me Later rejects, so exec() returning Accepted means Download was
// chosen; as the default button, Download also answers Enter.
ZTUpdateWindow::ZTUpdateWindow(QWidget* parent) : QDialog(parent) {
    setWindowTitle(ZTLocalizedString("NewVersionAvailable"));
    auto* layout = new QVBoxLayout(this);
    m_versionField = ZTPlainLabel(QString(), nullptr);
    QFont f = m_versionField->font();
    f.setPointSizeF(10.0);
    f.setBold(false);
    m_versionField->setFont(f);
    m_versionField->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(m_versionField);
    m_notes = new QPlainTextEdit;
    m_notes->setReadOnly(true);
    layout->addWidget(m_notes, 1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    m_later = new QPushButton(ZTLocalizedString("RemindMeLater"));
    m_download = new QPushButton(ZTLocalizedString("Download"));
    m_download->setDefault(true);
    row->addWidget(m_later);
    row->addWidget(m_download);
    layout->addLayout(row);
    resize(460, 320);
    connect(m_download, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_later, &QPushButton::clicked, this, &QDialog::reject);
}

void ZTUpdateWindow::setContents(const QString& remoteVersion, const QString& releaseNotes) {
    const QString line = ZTLocalizedString("DownloadNewVersion").arg(remoteVersion);
    // Tail-truncated to the field, as a long string from the server must not widen the window.
    m_versionField->setText(m_versionField->fontMetrics().elidedText(line, Qt::ElideRight, 420));
    m_versionField->setToolTip(QString());
    m_notes->setPlainText(releaseNotes);
}

ZTAboutWindow::ZTAboutWindow(const QString& version, const QString& build, QWidget* parent) : QDialog(parent) {
    setWindowTitle(ZTLocalizedString("AboutMarquetide"));
    auto* layout = new QVBoxLayout(this);
    QLabel* name = ZTPlainLabel(ZTLocalizedString("AppName"), nullptr);
    QFont f = name->font();
    f.setPointSizeF(18);
    f.setBold(true);
    name->setFont(f);
    name->setAlignment(Qt::AlignCenter);
    layout->addWidget(name);
    QLabel* v = ZTPlainLabel(ZTLocalizedString("AboutVersion").arg(version, build), nullptr);
    v->setAlignment(Qt::AlignCenter);
    v->setObjectName(QStringLiteral("versionLabel"));
    layout->addWidget(v);
    QLabel* blurb = ZTPlainLabel(ZTLocalizedString("AboutText"), nullptr);
    blurb->setWordWrap(true);
    blurb->setAlignment(Qt::AlignCenter);
    layout->addWidget(blurb);
    auto* ok = new QPushButton(ZTLocalizedString("OK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    // The dialog's size is fixed at its size hint, but never smaller than 320×200: a hint of
    // 280×240 gives 320×240.
    setFixedSize(sizeHint().expandedTo(QSize(320, 200)));
}

// Both placeholder views are installed here, so the stack holds a page for each mode before any
// real view is set.
ConversionPanel::ConversionPanel(QWidget* parent) : QWidget(parent, Qt::Tool) {
    setObjectName(QStringLiteral("ConversionPanel"));
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    setBatchExportView(standIn(ZTLocalizedString("BatchExportEmpty")));
    setDragView(standIn(ZTLocalizedString("MKVDropHere")));
    ZTWindowFrame::install(this, ZTWindowFrame::PanelStyle);
}

ConversionPanel::~ConversionPanel() = default;

void ConversionPanel::setHostWindow(QWidget* host) {
    m_host = host;
    // Kept above the main window by the desktop, as a panel of it.
    winId();
    if (host && windowHandle() && host->window()->windowHandle())
        windowHandle()->setTransientParent(host->window()->windowHandle());
}

void ConversionPanel::setBatchExportView(QWidget* view) {
    // A null view leaves the current one in place. The new view is added before the old one is
    // removed, so the stack never runs empty. deleteLater lets the old view finish any event it is
    // handling.
    if (!view) return;
    QWidget* old = m_batchView;
    m_batchView = view;
    m_stack->addWidget(view);
    if (m_mode == Mode::BatchExport) m_stack->setCurrentWidget(view);
    if (old) {
        m_stack->removeWidget(old);
        old->deleteLater();
    }
}

void ConversionPanel::setDragView(QWidget* view) {
    if (!view) return;
    QWidget* old = m_dragView;
    m_dragView = view;
    m_stack->addWidget(view);
    if (m_mode == Mode::Drag) m_stack->setCurrentWidget(view);
    if (old) {
        m_stack->removeWidget(old);
        old->deleteLater();
    }
}

void ConversionPanel::resizeKeepingTop(const QSize& size) {
    // Qt's y already runs downwards: keeping the top edge is keeping y.
    const QRect g = geometry();
    setGeometry(QRect(g.topLeft(), size));
}

// Each switch applies the mode's size limits before resizing, so the resize lands within them. The
// batch view then starts at its smallest size, 302×380, and can grow to 1024×1024.
void ConversionPanel::changeToBatchExportView() {
    m_mode = Mode::BatchExport;
    setWindowTitle(ZTLocalizedString("BatchExport"));
    setMinimumSize(302, 380);
    setMaximumSize(1024, 1024);
    resizeKeepingTop(QSize(302, 380));
    m_stack->setCurrentWidget(m_batchView);
}

void ConversionPanel::changeToDragView() {
    m_mode = Mode::Drag;
    setWindowTitle(ZTLocalizedString("MKVConverter"));
    // Equal minimum and maximum sizes fix the drop view at 204×200.
    setMinimumSize(204, 200);
    setMaximumSize(204, 200);
    resizeKeepingTop(QSize(204, 200));
    m_stack->setCurrentWidget(m_dragView);
}

void ConversionPanel::fadeIn() {
    // Any fade still held is dropped first. The opacity is set to zero before show() so the panel
    // appears only through the fade.
    m_fade.reset();
    setWindowOpacity(0.0);
    // Centred on the host's window, or on the parent's when no host is set: a 204×200 panel over a
    // host centred at (600, 400) moves to (498, 300).
    if (QWidget* p = m_host ? m_host.data() : parentWidget()) {
        const QRect host = p->window()->geometry();
        move(host.center() - QPoint(width() / 2, height() / 2));
    }
    show();
    raise();
    activateWindow();
    m_fade = std::make_unique<Animation>(kPanelFadeSeconds);
    QPointer<ConversionPanel> self(this);
    m_fade->setProgressHandler([self](double t) {
        // The QPointer makes the handler do nothing once the panel has been deleted.
        if (self) self->setWindowOpacity(t);
    });
    m_fade->start();
}

void ConversionPanel::fadeOut() {
    setWindowOpacity(1.0);
    m_fade = std::make_unique<Animation>(kPanelFadeSeconds);
    QPointer<ConversionPanel> self(this);
    m_fade->setProgressHandler([self](double t) {
        if (self) self->setWindowOpacity(1.0 - t);
    });
    m_fade->setFinishedHandler([self] {
        if (!self) return;
        // The flag is raised only around this close(), so closeEvent accepts it instead of
        // starting another fade. Full opacity is restored afterwards for the panel's next showing.
        self->m_closingByFade = true;
        self->close();
        self->m_closingByFade = false;
        self->setWindowOpacity(1.0);
    });
    m_fade->start();
}

bool ConversionPanel::isFading() const {
    // True only while a fade animation exists and is still running.
    return m_fade && m_fade->isAnimating();
}

void ConversionPanel::closeEvent(QCloseEvent* event) {
    if (m_closingByFade) {
        event->accept();
        // The main window takes the keyboard back once the panel is gone.
        NotificationCenter::defaultCenter().postNotification(ZTNotification::UpdateKeyWindow);
        return;
    }
    // The close button fades the panel out; the fade's end closes it.
    event->ignore();
    // A close request during a fade, in either direction, starts nothing new, so repeated clicks
    // do not restart the fade.
    if (!isFading()) fadeOut();
}
