#pragma once
// The movies of the import benchmark: short H.264/AAC clips from 360p to 1080p in
// MOV, MP4 and Matroska, made once with the ffmpeg tool and kept in a cache folder
// ($MQ_BENCH_DIR, else <temp>/mq-import-bench) so later runs start at once.
#include <QString>
#include <QStringList>

namespace ImportBenchMovies {
// `count` movie files in the cache folder: a dozen distinct clips (four sizes, three
// containers), repeated under their own names until the count is reached. Empty
// when ffmpeg could not make them.
QStringList movies(int count);
// The cache folder.
QString folder();
}
