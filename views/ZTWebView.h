#pragma once
// The program's one web view. It shows pages from this computer only (a page
// bundled with the program, or a file): there is no network to load from, so links
// that lead off the computer do nothing. A page that cannot be read is replaced by a
// one-line message saying which.
#include <QTextBrowser>
#include <QUrl>

class ZTWebView : public QTextBrowser {
    Q_OBJECT
public:
    // Loads the start page at once, as the view does when its window is built.
    explicit ZTWebView(QWidget* parent = nullptr);

    // The fixed page the view shows first, bundled with the program.
    static QUrl startPageUrl();
    // Whether `url` names a page on this computer ("file:" or a bundled "qrc:" page).
    static bool isLocalPage(const QUrl& url);

    // Shows the page at `url`; false (and the message in place of the page) when it is
    // not on this computer or cannot be read.
    bool loadPage(const QUrl& url);
    // The page shown now; empty while the message is shown.
    QUrl currentPage() const { return m_page; }

private:
    void followLink(const QUrl& link);
    QUrl m_page;
};
