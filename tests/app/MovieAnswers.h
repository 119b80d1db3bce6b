#pragma once
// Whether the movies shown are there is asked off the main thread: a test waits until
// every shown movie has its answer and the views made from the answers are up.
#include "app/content/ItemsDataSource.h"
#include "app/content/ItemsModel.h"

#include <QApplication>
#include <QTest>

inline bool waitForMovieAnswers(const ItemsDataSource* pane)
{
    const bool answered = QTest::qWaitFor([pane] {
        for (int r = 0; r < pane->model()->rowCount(); ++r)
            if (pane->model()->moviePresence(r) == ItemsModel::Presence::Unknown)
                return false;
        return true;
    }, 20000);
    QApplication::processEvents();
    return answered;
}
