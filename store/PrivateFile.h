#pragma once

#include <QString>

#include "store/StoreExport.h"

// Files that hold what other users of the machine must not read or change
// (the SQLite store, the site key) and the folders that hold them (the
// store's, the configuration folder): whoever may write a folder may put a
// file of their own in place of ours.
namespace cs::store {

// What is wrong with a private file's mode, as one line that names the file
// (called `what`, e.g. "store file") and the command that fixes it; empty
// when only its owner may write it and only its owner and group may read
// it, or when it does not exist.
[[nodiscard]] CS_STORE_EXPORT QString exposedFile(const QString& path, const QString& what);
// The same for a folder: empty when only its owner may create, remove or
// rename files in it, or when it does not exist.
[[nodiscard]] CS_STORE_EXPORT QString exposedFolder(const QString& path, const QString& what);

}  // namespace cs::store
