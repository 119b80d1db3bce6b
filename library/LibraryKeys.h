#pragma once
// Key names of the library property list and its node records, shared by the
// library store's sources.
#include <QString>

namespace LibraryKeys {
inline const QString Library = QStringLiteral("Library");
inline const QString MasterList = QStringLiteral("MasterList");
inline const QString Children = QStringLiteral("Children");
inline const QString Parent = QStringLiteral("Parent");
inline const QString Name = QStringLiteral("Name");
inline const QString ID = QStringLiteral("ID");
inline const QString Type = QStringLiteral("Type");
inline const QString KeyList = QStringLiteral("KeyList");
inline const QString DateModified = QStringLiteral("DateModified");
}  // namespace LibraryKeys
