#pragma once
// A throw-away home for one benchmark run: HOME and the XDG folders point into a
// fresh temporary folder, so a benchmark never reads or writes the user's own
// library, defaults or documents. Create it first thing in main(), before anything
// asks for a standard folder or the defaults.
#include <QString>
#include <QTemporaryDir>

class BenchHome {
public:
    BenchHome();
    QString path() const { return m_dir.path(); }
    QString file(const QString& relative) const { return m_dir.path() + QLatin1Char('/') + relative; }

private:
    QTemporaryDir m_dir;
};
