// MarquetideHelper <job.plist | movie.mkv> <dest.mov>: converts one job and ends.
// Its notifications go to standard output, one line each; a ZTREEL_HELPERQUIT line
// on standard input ends it. It also ends when the program that started it ends.
#include "converter/ConversionProtocol.h"
#include "converter/MarquetideHelperAppDelegate.h"

#include <QFile>
#include <QGuiApplication>
#include <QStringList>

#include <atomic>

namespace {
std::atomic_bool* g_quit = nullptr;
void terminateRequested() {
    if (g_quit) g_quit->store(true);
}
}  // namespace

int main(int argc, char** argv) {
    // The arguments as given, before Qt looks for options of its own among them.
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QFile::decodeName(argv[i]);
    // No windows: subtitles are drawn into images only.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);

    MarquetideHelperAppDelegate delegate(arguments, ConversionProtocol::standardOutputPost());
    g_quit = &delegate.quitFlag();
    ConversionProtocol::endWithParent(terminateRequested);
    ConversionProtocol::QuitListener listener([&delegate] { delegate.quitAction(); });
    const int status = MarquetideHelperAppDelegate::exitStatus(delegate.run());
    g_quit = nullptr;
    return status;
}
