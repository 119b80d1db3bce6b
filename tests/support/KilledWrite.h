#pragma once
// What a real atomic write leaves behind when its process is killed before the rename:
// the write runs in a child process that kills itself with the data half written.
#include <QString>

// The path of the temporary file the killed write of `target` left (empty when the
// child was not killed or left nothing). For a link, it lies beside the file the link
// leads to.
QString leftoverOfKilledWrite(const QString& target);
