// The content pane's keyword and list-cell edits, and the subtitle note of the summary.
#include "app/content/ItemsDataSource.h"

#include "library/BrowserDataSource.h"
#include "views/ImageBrowserView.h"
#include "app/content/ItemsDragDrop.h"
#include "app/content/ItemsModel.h"
#include "utilities/ZTDefaultLists.h"
#include "utilities/ZTFunctions.h"

#include <QDateTime>
#include <QFileInfo>

void ItemsDataSource::addKeywords(const QVector<int>& rows, const QStringList& keywords)
{
    if (keywords.isEmpty())
        return;
    bool changed = false;
    for (int row : rows) {
        if (row < 0 || row >= m_items.size())
            continue;
        ZTItem& item = m_items[row];  // holds the library's record: the edit is the library's
        // Records written before keywords were kept have none: they start empty. A value
        // of another type is left as it is.
        const Value stored = item.itemDict().value(QStringLiteral("Keywords"));
        if (stored.isNull())
            item.setKeywords(QString());
        else if (!stored.isString())
            continue;
        for (const QString& word : keywords)
            item.addKeyword(word);
        m_model->itemChanged(row);
        changed = true;
    }
    if (!changed)
        return;
    // Stored at once, like every edit from the pane.
    if (m_delegate)
        m_delegate->saveLibrary();
    if (m_dragDrop)
        m_dragDrop->refreshKeywordView();
}

void ItemsDataSource::updateKeywordAtIndex(int index, const QStringList& keywords)
{
    // -1 is every item; another negative index none. The selection is left as it is, so
    // an open pane stays open; the rows and the keyword list show the new keywords.
    QVector<int> rows;
    if (index == -1) {
        rows.reserve(m_items.size());
        for (int i = 0; i < m_items.size(); ++i)
            rows << i;
    } else if (index >= 0) {
        rows << index;
    }
    addKeywords(rows, keywords);
}

void ItemsDataSource::updateItems(const QVector<int>& rows, const QStringList& keywords)
{
    addKeywords(rows, keywords);
}

bool ItemsDataSource::setObjectValue(int row, int column, const QString& value)
{
    if (row < 0 || row >= m_items.size())
        return false;
    if (value.isEmpty() || value == QLatin1String(" "))
        return false;
    ZTItem& item = m_items[row];
    // Each column is compared with its own value: an unchanged description is no edit
    // either, whatever the name is.
    switch (column) {
    case ItemsModel::Name:
        if (value == item.itemName())
            return false;
        item.setItemName(value);
        break;
    case ItemsModel::Description:
        if (value == item.itemDict().value(QStringLiteral("Description")).toString())
            return false;
        item.setDescription(value);
        break;
    default:
        return false;
    }
    item.setDateModified(QDateTime::currentDateTime());
    m_model->itemChanged(row);
    if (m_delegate)
        m_delegate->saveLibrary();
    return true;
}

QString ItemsDataSource::checkSubtitleForMovie(const QString& pathWithoutExtension, const Value& record,
                                               const std::function<bool(const QString&)>& isFile)
{
    if (record.value(QStringLiteral("HasCaption")).toBool())
        return record.value(QStringLiteral("SubtitleLang")).toString();
    if (pathWithoutExtension.isEmpty())
        return QString();
    QStringList found;
    for (const QString& ext : ZTSupportedSubtitles()) {
        const QString lower = ext.toLower();
        if (!found.contains(lower) && isFile(pathWithoutExtension + QLatin1Char('.') + ext))
            found << lower;
    }
    if (found.isEmpty())
        return ZTLocalizedString("None");
    QString out;
    for (const QString& ext : found)
        out += QLatin1Char(' ') + ext;
    return out;
}
