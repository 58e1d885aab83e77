#include "store/PrivateFile.h"

#include <sys/stat.h>

#include <QFile>

namespace cs::store {
namespace {

// The mode of path (or of the file a link names), or -1 when there is none.
int modeOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return -1;
    return static_cast<int>(st.st_mode);
}

}  // namespace

QString exposedFile(const QString& path, const QString& what) {
    const int mode = modeOf(path);
    if (mode < 0) return {};
    const bool read = (mode & S_IROTH) != 0;
    const bool written = (mode & (S_IWGRP | S_IWOTH)) != 0;
    if (!read && !written) return {};
    const QString can = read && written ? QStringLiteral("read and written")
                        : read          ? QStringLiteral("read")
                                        : QStringLiteral("written");
    return QStringLiteral(
               "%1 %2 can be %3 by other users of this machine; make it private "
               "with: chmod 600 %2")
        .arg(what, path, can);
}

QString exposedFolder(const QString& path, const QString& what) {
    const int mode = modeOf(path);
    if (mode < 0 || (mode & (S_IWGRP | S_IWOTH)) == 0) return {};
    // A shared folder such as /tmp: taking its write bits away would break
    // every other program that uses it.
    if ((mode & S_ISVTX) != 0 && (mode & S_IWOTH) != 0) {
        return QStringLiteral(
                   "%1 %2 is shared: every user of this machine may create files in "
                   "it; use a folder of its own (mkdir -m 700 FOLDER)")
            .arg(what, path);
    }
    return QStringLiteral(
               "%1 %2 can be written by other users of this machine; make it "
               "private with: chmod go-w %2")
        .arg(what, path);
}

}  // namespace cs::store
