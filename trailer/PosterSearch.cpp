/*
 * Builds the web search address for a keyword on each poster site by pairing a fixed
 * path-and-query format per site with a host taken from a replaceable table. The keyword is
 * percent-encoded once and then put in place of "%@" in the format. The result is parsed strictly,
 * and addresses that fail to parse are dropped. The host table is a single shared static that
 * hosts(), setHosts() and searchUrl() all read or replace.
 */
#include "trailer/PosterSearch.h"

namespace PosterSearch {

namespace {
// Filled with the default hosts on first use. It lives until the program ends, so a table set by
// setHosts() stays in force for every later search.
Hosts& table() {
    static Hosts hosts = defaultHosts();
    return hosts;
}

// Fills a site's format in one pass: "%@" takes the (already encoded) term, "%%" gives
// one percent sign; the term itself is never looked at again.
QByteArray fill(const QString& format, const QByteArray& term) {
    const QByteArray f = format.toLatin1();
    QByteArray out;
    for (qsizetype i = 0; i < f.size(); ++i) {
        // A "%" with nothing after it, or followed by anything other than "@" or "%", is copied as
        // it stands. For example, "%%A0" becomes "%A0" and "q=%@" with term "a+b" becomes "q=a+b".
        if (f[i] == '%' && i + 1 < f.size()) {
            if (f[i + 1] == '@') {
                out += term;
                ++i;
                continue;
            }
            if (f[i + 1] == '%') {
                out += '%';
                ++i;
                continue;
            }
        }
        out += f[i];
    }
    return out;
}
}  // namespace

// Built once and shared. Its order, not the order of the ids passed in, decides the order of the
// addresses searchUrls() returns.
const QList<Site>& sites() {
    static const QList<Site> list = {
        {QStringLiteral("Amazon"), QStringLiteral("Amazon"),
         QStringLiteral("/s/ref=nb_ss?url=search-alias%%3Ddvd&field-keywords=%@&x=0&y=0")},
        {QStringLiteral("IMDB"), QStringLiteral("IMDb"), QStringLiteral("/find?s=all&q=%@")},
        {QStringLiteral("IMPAwards"), QStringLiteral("IMP Awards"),
         QStringLiteral("/googlesearch.html?cx=snbcxuw-snw-7977898960726593%%1Di4j4tb7uw6f&cof=FORID%%3A9&ie=ISO-8859-1&q=%@&sa=Search")},
        {QStringLiteral("MovieGoods"), QStringLiteral("MovieGoods"), QStringLiteral("/search/search.asp?keywords=%@&Go2=%%A0")},
        {QStringLiteral("MoviePoster"), QStringLiteral("MoviePoster"),
         QStringLiteral("/cgi-bin/mpw/search.pl?acode=7e04b9a1c3d85f26&pl=kb&title=%@")},
        {QStringLiteral("MoviePosterShop"), QStringLiteral("MoviePosterShop"),
         QStringLiteral("/movie_index.php?keywords=%@&osCsid=0b7a2c9e41f5d38a6e0c17b2f94d5a83&x=0&y=0")},
        {QStringLiteral("TheTVDB"), QStringLiteral("TheTVDB"),
         QStringLiteral("/?string=%@&searchseriesid=&tab=listseries&function=Search")},
    };
    return list;
}

// Returns a fresh copy on every call, so setHosts() can restore the defaults even after the table
// has been changed.
Hosts defaultHosts() {
    return {{QStringLiteral("Amazon"), QStringLiteral("https://www.amazon.com")},
            {QStringLiteral("IMDB"), QStringLiteral("https://www.imdb.com")},
            {QStringLiteral("IMPAwards"), QStringLiteral("http://www.impawards.com")},
            {QStringLiteral("MovieGoods"), QStringLiteral("https://www.moviegoods.com")},
            {QStringLiteral("MoviePoster"), QStringLiteral("https://www.movieposter.com")},
            {QStringLiteral("MoviePosterShop"), QStringLiteral("https://www.moviepostershop.com")},
            {QStringLiteral("TheTVDB"), QStringLiteral("https://thetvdb.com")}};
}

Hosts hosts() {
    return table();
}

void setHosts(const Hosts& hosts) {
    // An empty table would leave every site without a host, so it restores the defaults instead.
    table() = hosts.isEmpty() ? defaultHosts() : hosts;
}

// Unreserved characters pass through unchanged. For example, "Alien & Co" becomes "Alien+%26+Co".
QByteArray encodedTerm(const QString& keyword) {
    // Spaces are kept out of the encoding and written "+" afterwards; a "+" typed by
    // the user is encoded ("%2B") like every other reserved character.
    return QUrl::toPercentEncoding(keyword, " ").replace(' ', '+');
}

QUrl searchUrl(const QString& siteId, const QString& keyword) {
    QString host;
    // When an id appears more than once in the table, the last entry wins.
    for (const auto& [id, address] : table())
        if (id == siteId) host = address;
    const Site* site = nullptr;
    for (const Site& s : sites())
        if (s.id == siteId) site = &s;
    // An unknown id, or a site with no host in the table, gives an invalid QUrl.
    if (!site || host.isEmpty()) return {};
    const QUrl url = QUrl::fromEncoded(host.toUtf8() + fill(site->format, encodedTerm(keyword)), QUrl::StrictMode);
    // A host entry without a scheme, or one that does not parse strictly, yields no host here and
    // gives an invalid address rather than a relative one.
    return url.isValid() && !url.host().isEmpty() ? url : QUrl();
}

QList<QUrl> searchUrls(const QString& keyword, const QStringList& chosenIds) {
    QList<QUrl> urls;
    // Checked here because searchUrl() would otherwise build an address with an empty term.
    if (keyword.isEmpty()) return urls;
    for (const Site& s : sites()) {
        // Ids in chosenIds that name no site are ignored, and a repeated id still gives one
        // address, because the loop walks the sites rather than the chosen ids.
        if (!chosenIds.contains(s.id)) continue;
        const QUrl url = searchUrl(s.id, keyword);
        if (url.isValid()) urls << url;
    }
    return urls;
}

}  // namespace PosterSearch
