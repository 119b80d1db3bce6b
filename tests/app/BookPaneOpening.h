#pragma once
// A movie book node's pane opened in the real main window as a user opens it: the node
// selected, its Edit button clicked once the pane shows it enabled.
#include "app/content/BookPaneHost.h"
#include "app/content/ItemsDataSource.h"
#include "book/MovieBookViewController.h"
#include "library/BrowserDataSource.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <gtest/gtest.h>

// The book's controller; nullptr, with a failed expectation, when its Edit button was not
// enabled within `ms` or no book pane opened.
inline MovieBookViewController* openBookPane(BrowserDataSource* ds, ItemsDataSource* pane, const QString& id, int ms)
{
    ds->selectItem(ds->nodeWithID(id));
    QAbstractButton* edit = nullptr;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        QWidget* w = pane->currentWorkspaceView();
        edit = w ? w->findChild<QAbstractButton*>(QStringLiteral("movieBookEditButton")) : nullptr;
        if ((edit && edit->isEnabled()) || clock.elapsed() >= ms)
            break;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_TRUE(edit && edit->isEnabled()) << "the book's Edit button";
    if (!edit || !edit->isEnabled())
        return nullptr;
    edit->click();
    auto* host = dynamic_cast<BookPaneHost*>(pane->openPane());
    EXPECT_NE(host, nullptr);
    return host ? host->controller() : nullptr;
}

// The book's alerts answered yes, their messages kept in `alerts`.
inline void keepBookAlerts(MovieBookViewController* book, QStringList* alerts)
{
    MovieBookViewController::Environment env = book->environment();
    env.alert = [alerts](const QString&, const QString& message, bool) {
        *alerts << message;
        return true;
    };
    book->setEnvironment(env);
}
