// Prints the subtitle style a job list of the program carries (the keyed archive of
// the text attributes made from the user's subtitle preferences, here the first
// values every user starts with) as the job list's <data> element, base64, so
// bench/converter_bench.sh writes a job that burns its subtitles in as the program's would.
#include "app/AppController.h"
#include "bench/support/BenchHome.h"
#include "subtitles/SubtitleAttributes.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    BenchHome home;  // the first-start defaults, never the user's
    QGuiApplication app(argc, argv);
    AppController::initialize();
    const QByteArray archive = SubtitleAttributes::archive(SubtitleAttributes::fromDefaults());
    if (archive.isEmpty()) return 1;
    std::printf("<data>%s</data>\n", archive.toBase64().constData());
    return 0;
}
