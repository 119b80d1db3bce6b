// The start-up benchmark's yardstick: the least a Qt Widgets program does to show a
// window like ours (a main window holding a list view of a hundred rows, at the main
// window's first size). It reports its first exposed window the way the program does.
#include "platform/FirstExposure.h"

#include <QApplication>
#include <QListView>
#include <QMainWindow>
#include <QStringListModel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    FirstExposure::reportWhenAsked();
    QStringList rows;
    for (int i = 1; i <= 100; ++i) rows << QStringLiteral("Movie %1").arg(i);
    QStringListModel model(rows);
    QMainWindow window;
    auto* list = new QListView;
    list->setModel(&model);
    window.setCentralWidget(list);
    window.resize(1100, 720);
    window.show();
    return app.exec();
}
