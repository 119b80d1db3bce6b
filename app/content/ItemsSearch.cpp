/*
 * Runs the content pane's title search. Each call of searchAction matches the field's text against
 * every movie name, keeps the matching row numbers in m_searchRows, and lists their names in a
 * framed panel under the field. The panel's list rows map one to one onto m_searchRows. The panel
 * is built on the first show and thrown away by hideToolWindow, so its list and count label
 * pointers are only valid while it is shown. Choosing a listed name selects that row in the pane's
 * grid.
 */
#include "app/content/ItemsSearch.h"

#include "app/content/ItemsDataSource.h"
#include "app/content/ItemsModel.h"
#include "controls/SearchField.h"
#include "platform/graphics/Colors.h"
#include "utilities/ZTFunctions.h"
#include "views/ImageBrowserView.h"
#include "views/ZTPlainLabel.h"
#include "views/ZTProTableView.h"

#include <QFrame>
#include <QListWidget>
#include <QVBoxLayout>

void ItemsSearch::searchAction()
{
    const QString text = m_pane.m_searchField->text();
    // An empty field ends the search: the panel goes, and the selection falls back to the first
    // movie when there is one.
    if (text.isEmpty()) {
        m_searchRows.clear();
        hideToolWindow();
        if (!m_pane.m_items.isEmpty())
            m_pane.m_grid->setSelectionIndexes({0}, false);
        return;
    }
    // A literal piece of the title, any case.
    m_searchRows.clear();
    // The match is a case-insensitive substring test on the name, so "ring" finds both "The Ring"
    // and "Ringo". The rows are collected in grid order, which is also the list's order.
    for (int i = 0; i < m_pane.m_items.size(); ++i)
        if (m_pane.m_items[i].itemName().contains(text, Qt::CaseInsensitive))
            m_searchRows << i;
    showToolWindow();
    m_searchTable->clear();
    for (int row : m_searchRows)
        m_searchTable->addItem(m_pane.m_items[row].itemName());
    m_searchCountField->setText(ZTLocalizedString("SubtitleFoundCount").arg(m_searchRows.size()));
    if (!m_searchRows.isEmpty()) {
        // Every match is selected at once, and the grid scrolls to the last one. Outside thumbnail
        // mode the table is scrolled to that same row as well.
        m_pane.m_grid->setSelectionIndexes(QVector<int>(m_searchRows.begin(), m_searchRows.end()), false);
        m_pane.m_grid->scrollIndexToVisible(m_searchRows.last());
        if (!m_pane.m_thumbnailMode)
            m_pane.m_table->scrollTo(m_pane.m_model->index(m_searchRows.last(), 0));
    }
}

void ItemsSearch::showToolWindow()
{
    // The frame is built only when none exists, so the list, the label and the row connection are
    // made once per show cycle.
    if (!m_toolWindow) {
        QWidget* host = m_pane.m_searchField->window();
        m_toolWindow = new QFrame(host);
        m_toolWindow->setObjectName(QStringLiteral("searchToolWindow"));
        m_toolWindow->setFrameShape(QFrame::StyledPanel);
        m_toolWindow->setAutoFillBackground(true);
        QPalette pal = m_toolWindow->palette();
        pal.setColor(QPalette::Window, Colors::white(0.1, 0.95));
        pal.setColor(QPalette::WindowText, Qt::white);
        m_toolWindow->setPalette(pal);
        auto* col = new QVBoxLayout(m_toolWindow);
        col->setContentsMargins(6, 6, 6, 6);
        m_searchTable = new QListWidget;
        m_searchTable->setObjectName(QStringLiteral("searchTableView"));
        m_searchCountField = ZTPlainLabel(QString(), nullptr);
        m_searchCountField->setObjectName(QStringLiteral("searchCountField"));
        col->addWidget(m_searchTable);
        col->addWidget(m_searchCountField);
        QObject::connect(m_searchTable, &QListWidget::currentRowChanged, &m_pane, [this](int r) {
            // List row r stands for m_searchRows[r]. The guard drops the -1 that an emptied list
            // reports, and any row past the current results.
            if (r < 0 || r >= m_searchRows.size())
                return;
            m_pane.m_grid->setSelectionIndexes({m_searchRows[r]}, false);
            m_pane.m_grid->scrollIndexToVisible(m_searchRows[r]);
        });
        // Placed under the search field inside the window (a child, not a top-level
        // window, so window managers cannot put it elsewhere).
        const QPoint anchor = m_pane.m_searchField->mapTo(host, QPoint(m_pane.m_searchField->width(), m_pane.m_searchField->height()));
        // The anchor is the field's bottom-right corner in window coordinates. The 240-pixel panel
        // is right-aligned to it, 4 pixels below, and kept from the left edge. For example, a
        // field ending at (700, 40) puts the panel at (460, 44).
        m_toolWindow->resize(240, 220);
        m_toolWindow->move(std::max(0, anchor.x() - 240), anchor.y() + 4);
    }
    m_toolWindow->show();
    m_toolWindow->raise();
}

void ItemsSearch::hideToolWindow()
{
    if (!m_toolWindow)
        return;
    m_pane.m_searchField->clear();
    // The members are nulled before the frame is hidden and deleted later. That way the next
    // showToolWindow builds a fresh panel, and nothing reaches the list or the label, which go
    // with the frame.
    QFrame* w = m_toolWindow;
    m_toolWindow = nullptr;
    m_searchTable = nullptr;
    m_searchCountField = nullptr;
    w->hide();
    w->deleteLater();
}
