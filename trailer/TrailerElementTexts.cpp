/*
 * Picks the text each field of a trailer page element shows. shownText() prefers the element's own
 * string under a key and falls back to movieText(), which maps six keys to the item's fields. The
 * release date is written in the current locale's long format. informationLine() fills a localized
 * pattern with the run time, file size and format.
 */
#include "TrailerElementTexts.h"

#include "ZTFunctions.h"

#include <QLocale>

namespace TrailerElementTexts {

QString informationLine(const ZTItem& item) {
    // The five arguments fill the localized pattern's placeholders in the order given.
    return ZTLocalizedString("TrailerInformationLine")
        .arg(ZTLocalizedString("RunTime"), item.durationAsString(), item.fileSizeAsLocalizedString(),
             ZTLocalizedString("FormatMsg"), item.format());
}

QString releaseText(const ZTItem& item) {
    const QDateTime date = item.releasedDate();
    // An invalid date gives an empty text rather than a formatted placeholder.
    return date.isValid() ? QLocale().toString(date.date(), QLocale::LongFormat) : QString();
}

QString movieText(const QString& key, const ZTItem& item) {
    if (key == QLatin1String("release")) return releaseText(item);
    if (key == QLatin1String("copyright")) return item.copyright();
    if (key == QLatin1String("synopsis")) return item.synopsis();
    if (key == QLatin1String("genre")) return item.genre();
    if (key == QLatin1String("director")) return item.director();
    if (key == QLatin1String("cast")) return item.cast();
    return QString();
}

QString shownText(const Value& element, const QString& key, const ZTItem& item) {
    const QString own = element[key].toString();
    // Only an own text that is empty falls back; any other text, even whitespace, is shown as it
    // is.
    return own.isEmpty() ? movieText(key, item) : own;
}

}  // namespace TrailerElementTexts
