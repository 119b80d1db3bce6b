#pragma once
// Imports a list of movie files several at a time and hands the results over one by
// one, in the order of the list: the library sees the same order, the same progress
// and the same cancel points as with one file at a time, only sooner.
#include "library/ImportMovie.h"

#include <QStringList>

#include <functional>

namespace ImportQueue {

// Called on the thread that runs the queue, once per file in list order; answering
// false stops the queue (a cancel): no further file is delivered.
using Deliver = std::function<bool(ImportMovie::Result&& result, int index)>;

// One worker per core, as QThread::idealThreadCount() counts them.
int defaultWorkerCount();

// Imports `paths` into `target` with up to `workers` files in work at once (0: the
// default) and blocks until every file is delivered or the queue is stopped. Files
// finished ahead of a stop are discarded (ImportMovie::discard), so a cancelled import
// leaves nothing behind that the library does not know of. Answers the number of
// results delivered.
int run(const QStringList& paths, const ImportMovie::Target& target, int workers, const Deliver& deliver);

}  // namespace ImportQueue
