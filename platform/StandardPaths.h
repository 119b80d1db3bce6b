#pragma once
// The user's standard folders, read from the environment on every call so that a
// changed HOME or XDG variable (as in tests) takes effect at once.
#include <QString>

namespace StandardPaths {
QString home();               // $HOME
QString appSupportFolder();   // $XDG_DATA_HOME/Marquetide (default ~/.local/share/Marquetide)
QString configFolder();       // $XDG_CONFIG_HOME/Marquetide (default ~/.config/Marquetide)
QString documentsFolder();    // XDG documents folder (default ~/Documents)
QString moviesFolder();       // XDG videos folder (default ~/Videos)
QString picturesFolder();     // XDG pictures folder (default ~/Pictures)
QString desktopFolder();      // XDG desktop folder (default ~/Desktop)
// "~/x" for paths inside the home folder, the path unchanged otherwise.
QString abbreviateWithTilde(const QString& path);
// The inverse: "~" and "~/x" become absolute; anything else is returned unchanged.
QString expandTilde(const QString& path);
}
