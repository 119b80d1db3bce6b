#pragma once
// Independent answers about movie files from the ffmpeg tools, for checking ours.
#include <QImage>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace MediaTestSupport {
// `ffprobe -show_format -show_streams` as JSON.
QJsonObject probe(const QString& path);
// Presentation times (stream time-base units) of every video packet of stream 0... as ffprobe lists them.
QList<qint64> videoPacketTimes(const QString& path);
// Frame number `n` (in presentation order) decoded by the ffmpeg tool, as an RGB image.
QImage ffmpegFrame(const QString& path, int n);
// Mean absolute difference of the RGB channels, 0..255.
double meanDifference(const QImage& a, const QImage& b);
// Runs a program and answers its standard output; empty on failure.
QByteArray run(const QString& program, const QStringList& args);
}
