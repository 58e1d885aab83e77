// Makes the common-password table the service assembles (layout in
// service/BlocklistTable.h) from the plain-text lists of data/blocklist:
//     make_blocklist OUT PASSWORDS [WORDS...]
// Every line of PASSWORDS is kept; of the word lists, words of 4 characters
// or more (the length rule judges shorter ones). Entries are lower-cased; one
// without a Windows-1252 form is left out, as no terminal types it.
#include <QFile>
#include <QSaveFile>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "service/BlocklistTable.h"

namespace {

namespace bl = cs::service::blocklist;

// The entry as the lookup sees it: lower-cased Windows-1252 bytes; empty
// when a character has no such form (Latin-1 is Windows-1252 outside
// 0x80-0x9F, which lower-case letters never need).
std::string entryOf(const QString& line) {
    const QString lowered = line.trimmed().toLower();
    std::string out;
    out.reserve(static_cast<std::size_t>(lowered.size()));
    for (const QChar c : lowered) {
        const char16_t u = c.unicode();
        if (u >= 0x100 || (u >= 0x80 && u < 0xA0)) return {};
        out.push_back(static_cast<char>(bl::lower(static_cast<unsigned char>(u))));
    }
    return out;
}

bool readList(const char* path, qsizetype minLength, std::vector<std::uint64_t>& hashes) {
    QFile f(QString::fromLocal8Bit(path));
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "make_blocklist: cannot read %s\n", path);
        return false;
    }
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw);
        if (line.trimmed().size() < std::max<qsizetype>(minLength, 1)) continue;
        const std::string entry = entryOf(line);
        if (!entry.empty()) hashes.push_back(bl::hash(entry));
    }
    return true;
}

void put(QByteArray& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.append(static_cast<char>((v >> (8 * i)) & 0xFF));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: make_blocklist OUT PASSWORDS [WORDS...]\n");
        return 2;
    }
    std::vector<std::uint64_t> hashes;
    for (int i = 2; i < argc; ++i) {
        if (!readList(argv[i], i == 2 ? 1 : 4, hashes)) return 1;
    }
    // Sorted by bucket, then by the kept bits; entries alike in both are one.
    const auto key = [](std::uint64_t h) {
        return (static_cast<std::uint64_t>(bl::bucketOf(h)) << 32) | bl::residueOf(h);
    };
    std::sort(hashes.begin(), hashes.end(),
              [&](std::uint64_t a, std::uint64_t b) { return key(a) < key(b); });
    hashes.erase(std::unique(hashes.begin(), hashes.end(),
                             [&](std::uint64_t a, std::uint64_t b) { return key(a) == key(b); }),
                 hashes.end());

    QByteArray out;
    put(out, bl::kMagic);
    put(out, static_cast<std::uint32_t>(hashes.size()));
    std::size_t next = 0;
    for (std::uint32_t b = 0; b <= bl::kBuckets; ++b) {
        while (next < hashes.size() && bl::bucketOf(hashes[next]) < b) ++next;
        put(out, static_cast<std::uint32_t>(next));
    }
    for (const std::uint64_t h : hashes) put(out, bl::residueOf(h));

    QSaveFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.commit()) {
        std::fprintf(stderr, "make_blocklist: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
