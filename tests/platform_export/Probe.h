#pragma once
// Independent checks of written movies with the ffprobe and ffmpeg tools.
#include <QByteArray>
#include <QJsonObject>
#include <QSize>
#include <QString>
#include <QStringList>

namespace Probe {
// ffprobe's JSON of the format, streams and chapters; empty when ffprobe fails.
QJsonObject movie(const QString& path);
// Streams of one type ("video", "audio", "subtitle", "data").
int streamCount(const QJsonObject& probe, const QString& type);
QJsonObject firstStream(const QJsonObject& probe, const QString& type);
double duration(const QJsonObject& probe);
QString tag(const QJsonObject& probe, const QString& key);
// The luma of the frame shown at `seconds`, at `size`, one byte per pixel.
QByteArray grayFrame(const QString& path, double seconds, QSize size);
// What the ffmpeg tool writes to its standard output with these arguments (for
// "-f rawvideo -" or "-f s16le -"); empty when it fails.
QByteArray ffmpegOutput(const QStringList& arguments);
// Mean absolute difference of two grey images inside the rows [top, bottom).
double difference(const QByteArray& a, const QByteArray& b, QSize size, int top, int bottom);
}
