/*
 * Builds an escaped "file:" URI from a local path and opens it read-only, as immutable or reading
 * its WAL through readonly_shm. The handle comes back even on failure, so its message stays
 * readable.
 */
#include "store/SqliteFile.h"

#include <QFile>
#include <cctype>
#include <cstring>

namespace cs::store::sqlite {

QByteArray fileUri(const QString& path) {
    QByteArray uri = "file:";
    for (const char c : QFile::encodeName(path)) {
        const auto b = static_cast<unsigned char>(c);
        // Only ASCII letters, digits and "/-._~" pass as they are; every other byte of the encoded
        // name becomes lowercase %xx, so a space becomes "%20".
        if (std::isalnum(b) != 0 || std::strchr("/-._~", c) != nullptr) {
            uri += c;
        } else {
            uri += '%';
            uri += QByteArray::number(b, 16).rightJustified(2, '0');
        }
    }
    return uri;
}

DatabaseHandle openReadOnly(const QString& path, bool withWal, int& rc) {
    QByteArray uri = fileUri(path);
    uri += withWal ? "?mode=ro&readonly_shm=1" : "?mode=ro&immutable=1";
    sqlite3* raw = nullptr;
    rc = sqlite3_open_v2(uri.constData(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    DatabaseHandle db(raw);
    if (rc == SQLITE_OK) {
        // Only a handle that opened gets these: no checkpoint on close, and waits of up to ten
        // seconds on a locked file.
        sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_busy_timeout(raw, 10000);
    }
    return db;
}

}  // namespace cs::store::sqlite
