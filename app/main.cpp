#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Marquetide"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Marquetide"));
    window.resize(1024, 700);
    window.show();
    return app.exec();
}
