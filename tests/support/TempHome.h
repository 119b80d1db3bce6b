#pragma once
// A fresh home folder for one test: HOME and the XDG folders point into a new
// temporary folder for the object's lifetime, the defaults store is reloaded from
// there, and everything is restored (and removed) afterwards.
#include <QString>
#include <QTemporaryDir>

#include <map>
#include <optional>
#include <string>

class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    QString path() const { return m_dir.path(); }
    // A path inside the home folder ("Documents/x" → <home>/Documents/x).
    QString file(const QString& relative) const { return m_dir.path() + QLatin1Char('/') + relative; }

private:
    QTemporaryDir m_dir;
    std::map<std::string, std::optional<std::string>> m_saved;
};
