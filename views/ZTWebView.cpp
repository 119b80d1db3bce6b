#include "views/ZTWebView.h"

#include "utilities/ZTFunctions.h"

#include <QDir>
#include <QFileInfo>
#include <QtDebug>

namespace {
// The file behind a local page address ("" for any other address).
QString pagePath(const QUrl& url) {
    if (url.isLocalFile()) return url.toLocalFile();
    if (url.scheme() == QLatin1String("qrc")) return QLatin1Char(':') + url.path();
    return {};
}
}

ZTWebView::ZTWebView(QWidget* parent) : QTextBrowser(parent) {
    setObjectName(QStringLiteral("ZTWebView"));
    // Links are followed here, one page at a time, and never handed to other programs.
    setOpenExternalLinks(false);
    setOpenLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &ZTWebView::followLink);
    qInfo("awakeFromNib in WebView");
    loadPage(startPageUrl());
}

QUrl ZTWebView::startPageUrl() { return QUrl(QStringLiteral("qrc:/templates/start_page.html")); }

bool ZTWebView::isLocalPage(const QUrl& url) { return url.isValid() && !pagePath(url).isEmpty(); }

bool ZTWebView::loadPage(const QUrl& url) {
    const QString path = pagePath(url);
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile() || !info.isReadable()) {
        m_page = QUrl();
        // The address is the user's or a file's text: shown as it stands.
        const QString name = url.isLocalFile() ? QDir::toNativeSeparators(url.toLocalFile()) : url.toDisplayString();
        setPlainText(ZTLocalizedString("WebPageMissingMsg").arg(name));
        return false;
    }
    m_page = url;
    setSource(url, QTextDocument::HtmlResource);
    return true;
}

void ZTWebView::followLink(const QUrl& link) {
    const QUrl target = m_page.isValid() ? m_page.resolved(link) : link;
    if (!isLocalPage(target)) return;
    // A link within the page only scrolls.
    if (target.adjusted(QUrl::RemoveFragment) == m_page.adjusted(QUrl::RemoveFragment) && target.hasFragment()) {
        scrollToAnchor(target.fragment());
        return;
    }
    loadPage(target);
}
