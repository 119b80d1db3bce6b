/*
 * A flat, one-column table model that holds no data of its own: the row count and each cell's
 * value come from the two functions given to the constructor, so the owner keeps the data and the
 * model only reads it. After changing that data the owner calls reset, so every attached view
 * re-queries the rows.
 */
#pragma once
// Small pieces of the editor's window: the one list model its three tables share
// (entries, search results, language names), each filled by two functions.
#include <QAbstractTableModel>

#include <functional>

class SubtitleListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    SubtitleListModel(std::function<int()> count, std::function<QVariant(int row, int role)> data, QObject* parent)
        : QAbstractTableModel(parent), m_count(std::move(count)), m_data(std::move(data)) {}
    void reset() {
        beginResetModel();
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : m_count(); }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : 1; }
    QVariant data(const QModelIndex& index, int role) const override {
        // The count is read again on each call, so a row past the current count gets an empty
        // value.
        if (!index.isValid() || index.row() >= m_count()) return {};
        return m_data(index.row(), role);
    }
    void setHeader(const QString& header) { m_header = header; }
    QVariant headerData(int, Qt::Orientation o, int role) const override {
        return o == Qt::Horizontal && role == Qt::DisplayRole ? QVariant(m_header) : QVariant();
    }

private:
    std::function<int()> m_count;
    std::function<QVariant(int, int)> m_data;
    QString m_header;
};
