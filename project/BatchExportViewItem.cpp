/*
 * The queue's rows: each row reads its entry once to pick its icon, name and movie, asks the
 * movie's size on a worker, and afterwards changes only when a BatchExportCellStatus or
 * BatchExportCellLock notification names its entry. The fields keep their whole text but draw it
 * cut to their width. Removing goes through the handler the owner sets, which may delete the row,
 * and a click makes this row the only selected one among its sibling rows.
 */
#include "project/BatchExportViewItem.h"

#include "project/BatchExportController.h"
#include "platform/graphics/NamedImage.h"
#include "platform/PathPresence.h"
#include "platform/Plist.h"
#include "platform/StandardPaths.h"
#include "utilities/ZTFunctions.h"
#include "utilities/ZTMovieFunctions.h"
#include "controls/ZTProgressIndicator.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

#include <algorithm>

// The field's text stays whole; only the drawn copy is cut to the contents' width, so the tooltip
// and callers of text() still see all of it.
QString BatchExportField::shownText() const {
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

// Draws in place of QLabel's own painting, on one line with the label's alignment and foreground
// colour, so the cut text is what shows.
void BatchExportField::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    painter.setFont(font());
    painter.drawText(contentsRect(), int(alignment()) | Qt::TextSingleLine, shownText());
}

namespace {
// The Ignored horizontal policy lets a long name shrink to the 10-pixel minimum instead of
// widening the row.
BatchExportField* makeField(QWidget* parent, const QColor& color, qreal pointSize) {
    auto* label = new BatchExportField(parent);
    // Names of files are shown as they are, never as markup.
    label->setTextFormat(Qt::PlainText);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    QFont font = label->font();
    font.setPointSizeF(pointSize);
    label->setFont(font);
    label->setMinimumWidth(10);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}
}  // namespace

// Layout: the icon spans the three grid rows in column 0; name and size share row 0, the bar row 1
// and the remaining time row 2; the remove button spans column 3; only column 1 stretches.
BatchExportViewItem::BatchExportViewItem(const QString& entry, QWidget* parent) : QWidget(parent), m_entry(entry) {
    setObjectName(QStringLiteral("BatchExportViewItem"));
    setFixedHeight(58);
    mImageView = new QLabel(this);
    mImageView->setFixedSize(40, 40);
    mFileName = makeField(this, Qt::white, 11);
    mFileSize = makeField(this, QColor(190, 190, 190), 9);
    mFileSize->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);  // "1.2 GB" always shows whole
    mRemainTimeField = makeField(this, QColor(190, 190, 190), 9);
    mProgressIndicator = new ZTBLKProgressIndicator(this);
    mProgressIndicator->setFixedHeight(14);
    mProgressIndicator->setMinValue(0);
    mProgressIndicator->setMaxValue(100);
    mProgressIndicator->setDoubleValue(0);
    mCancelBtn = new QToolButton(this);
    mCancelBtn->setObjectName(QStringLiteral("RemoveJobButton"));
    mCancelBtn->setText(QStringLiteral("\u2715"));
    mCancelBtn->setAutoRaise(true);
    mCancelBtn->setToolTip(ZTLocalizedString("RemoveJob"));
    connect(mCancelBtn, &QToolButton::clicked, this, [this] { removeItemAction(); });

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(8, 4, 6, 4);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(1);
    grid->addWidget(mImageView, 0, 0, 3, 1, Qt::AlignVCenter);
    grid->addWidget(mFileName, 0, 1);
    grid->addWidget(mFileSize, 0, 2, Qt::AlignRight);
    grid->addWidget(mProgressIndicator, 1, 1, 1, 2);
    grid->addWidget(mRemainTimeField, 2, 1, 1, 2);
    grid->addWidget(mCancelBtn, 0, 3, 3, 1, Qt::AlignVCenter);
    grid->setColumnStretch(1, 1);

    // Both observers are registered with this row as owner, so the destructor's removeObserver
    // drops them before the row is gone.
    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.addObserver(this, QStringLiteral("BatchExportCellLock"), [this](const Notification& n) { lockCancel(n); });
    center.addObserver(this, QStringLiteral("BatchExportCellStatus"), [this](const Notification& n) { updateCurrentStatus(n); });
    setupValues();
}

BatchExportViewItem::~BatchExportViewItem() { NotificationCenter::defaultCenter().removeObserver(this); }

// An entry ending in ".mkv" is the movie itself; anything else is read as a job list whose
// tilde-expanded "source" names the movie, and a "ForWeb" key gives it the web icon. A list that
// cannot be read, or is not a dictionary, leaves the name empty, keeps the QuickTimeX icon and
// asks no size.
void BatchExportViewItem::setupValues() {
    QString name, movie;
    m_iconName = QStringLiteral("QuickTimeX");
    if (BatchExportController::checkValidFiles(m_entry)) {
        name = QFileInfo(m_entry).fileName();
        movie = m_entry;
        m_iconName = QStringLiteral("qt_mkv");
    } else {
        const Plist::ReadResult read = Plist::readFile(m_entry);
        if (read.ok() && read.value.isDict()) {
            movie = StandardPaths::expandTilde(read.value.value(QStringLiteral("source")).toString());
            name = QFileInfo(movie).fileName();
            if (read.value.contains(QStringLiteral("ForWeb"))) m_iconName = QStringLiteral("qt_web");
        }
    }
    mFileName->setText(name);
    mImageView->setPixmap(QPixmap::fromImage(NamedImage::image(m_iconName).toImage(QSize(40, 40))));
    if (movie.isEmpty()) return;
    // The movie's size is asked on a worker: it may lie on a drive that stopped answering
    // (a sleeping NAS), and the row must not hold the window. Until then, and for a drive
    // that does not answer, the size is not known.
    mFileSize->setText(QStringLiteral("N/A"));
    // The answer is bound to this row as context; a movie not found or with a negative size keeps
    // "N/A", and sizeAnswered is emitted in either case.
    PathPresence::ask({movie}, this, [this, movie](const QHash<QString, PathPresence::Found>& found) {
        const PathPresence::Found f = found.value(movie);
        if (f.exists && f.size >= 0) mFileSize->setText(ZTFormattedFileSizeWithBytes(double(f.size)));
        emit sizeAnswered();
    });
}

// Only a dictionary whose "fileName" equals this entry counts; every other notification is
// ignored.
bool BatchExportViewItem::isMine(const Notification& n) const {
    return n.object.isDict() && n.object.value(QStringLiteral("fileName")).toString() == m_entry;
}

void BatchExportViewItem::lockCancel(const Notification& n) {
    if (!isMine(n)) return;
    mCancelBtn->setEnabled(n.object.value(QStringLiteral("isEnable")).toBool());
}

// A name ending in "plist" loses only its last suffix: "Film.mov.plist" gives "Film.mov", while
// "Film.mkv" stays as it is.
QString BatchExportViewItem::jobName() const {
    const QString file = QFileInfo(m_entry).fileName();
    if (file.endsWith(QLatin1String("plist"))) return QFileInfo(file).completeBaseName();
    return file;
}

// The name line: a message shorter than two characters shows the plain name, a whole-job step of a
// job list shows the message alone, and anything else shows both, e.g. message "Step" for
// "Film.mov.plist" gives Step "Film.mov".
void BatchExportViewItem::updateCurrentStatus(const Notification& n) {
    if (!isMine(n)) return;
    const QString msg = n.object.value(QStringLiteral("msg")).toString();
    const double value = n.object.value(QStringLiteral("value")).toDouble();
    const QString name = jobName();
    const bool jobList = QFileInfo(m_entry).fileName().endsWith(QLatin1String("plist"));
    // The steps that concern the whole job stand alone; the others name the movie.
    const bool alone = jobList && (msg == ZTLocalizedString("RenderSub") || msg == ZTLocalizedString("UpdateChapter") ||
                                   msg == ZTLocalizedString("UpdateMeta"));
    if (msg.size() < 2) mFileName->setText(name);
    else if (alone) mFileName->setText(msg);
    else mFileName->setText(QStringLiteral("%1 \"%2\"").arg(msg, name));

    // A reason outranks the remaining time; a missing "remainTime" clears the line, and one
    // shorter than two characters leaves the previous line in place.
    const QString reason = n.object.value(QStringLiteral("reason")).toString();
    // Why the job failed, whole in the tip when the line is too narrow for it.
    mRemainTimeField->setToolTip(reason);
    if (!reason.isEmpty()) {
        mRemainTimeField->setText(reason);
    } else if (!n.object.contains(QStringLiteral("remainTime"))) {
        mRemainTimeField->clear();
    } else {
        const QString remain = n.object.value(QStringLiteral("remainTime")).toString();
        if (remain.size() >= 2) {
            const QString line = ZTLocalizedString("Exporting").arg(remain);
            if (line != mRemainTimeField->text()) mRemainTimeField->setText(line);
        }
    }
    // Values above 100 show as a full bar.
    mProgressIndicator->setDoubleValue(std::min(value, 100.0));
}

// The bar is reset and the row selected before the handler runs, because the handler may delete
// the row and nothing may touch it afterwards.
void BatchExportViewItem::removeItemAction() {
    mProgressIndicator->setDoubleValue(0);
    setSelected(true);
    if (m_onRemove) m_onRemove(m_entry);  // may delete this row
}

// Repaints only when the selection actually changes.
void BatchExportViewItem::setSelected(bool selected) {
    if (m_selected == selected) return;
    m_selected = selected;
    update();
}

void BatchExportViewItem::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Plain background: a double click here must not reach the playlist.
    p.fillRect(rect(), m_selected ? QColor(56, 84, 128) : QColor(34, 34, 34));
    p.setPen(QColor(20, 20, 20));
    p.drawLine(0, height() - 1, width(), height() - 1);
}

// Selects this row and deselects every other row that is a direct child of the same parent, then
// passes the press on.
void BatchExportViewItem::mousePressEvent(QMouseEvent* event) {
    if (auto* list = parentWidget())
        for (auto* row : list->findChildren<BatchExportViewItem*>(QString(), Qt::FindDirectChildrenOnly))
            row->setSelected(row == this);
    QWidget::mousePressEvent(event);
}
