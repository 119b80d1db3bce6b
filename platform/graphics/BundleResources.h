#pragma once
// Files of the program found by name and type (a page template, a texture), as the
// code that opens, copies or compares them expects: a real file path, since other
// programs and plain file functions cannot read the resources compiled into the
// program. Resources are written once to a cache folder and found there afterwards.
#include <QString>

namespace BundleResources {
// The path of the resource "<name>.<type>" (templates, images, strings); empty
// when the program has none of that name and type.
QString pathForResource(const QString& name, const QString& type);
// Where resources are written out ($XDG_CACHE_HOME/Marquetide/Resources).
QString cacheFolder();
}
