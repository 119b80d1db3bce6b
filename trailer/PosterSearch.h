#pragma once
// Looking for a poster on the web: the keyword goes into the search address of each
// chosen poster site, and each address is opened in the desktop's browser. The program
// itself downloads nothing.
//
// The keyword is percent-encoded (a space written "+"), so "&", "#" or "%" in it stay
// part of the term. Each site's search path and query are fixed; the hosts come from a
// table that can be replaced (tests point it elsewhere).
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

namespace PosterSearch {

struct Site {
    QString id;      // the site's check box: "Amazon", "IMDB", "IMPAwards", "MovieGoods",
                     // "MoviePoster", "MoviePosterShop", "TheTVDB"
    QString title;   // shown beside its check box
    QString format;  // path and query; "%@" is the term, "%%" a percent sign
};

// The seven sites, in the order their check boxes are listed and searched.
const QList<Site>& sites();

// Scheme and host of each site by id ("https://www.imdb.com").
using Hosts = QList<QPair<QString, QString>>;
Hosts defaultHosts();
// The table in use (the default one until replaced); an empty table restores it.
Hosts hosts();
void setHosts(const Hosts& hosts);

// The term as it goes into an address: percent-encoded, spaces as "+".
QByteArray encodedTerm(const QString& keyword);
// The search address of one site for a keyword; invalid when no address can be made.
QUrl searchUrl(const QString& siteId, const QString& keyword);
// The addresses for the chosen sites (ids), in the sites' order; none for an empty keyword.
QList<QUrl> searchUrls(const QString& keyword, const QStringList& chosenIds);

}  // namespace PosterSearch
