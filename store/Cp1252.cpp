#include "store/Cp1252.h"

#include <array>
#include <cstring>
#include <optional>

#include "store/Error.h"

namespace cs::cp1252 {
namespace {

// Unicode code points of bytes 0x80 to 0x9F; the rest of the code page is Latin-1.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

std::optional<char> toByte(char16_t c) noexcept {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    for (std::size_t i = 0; i < kHigh.size(); ++i) {
        if (kHigh[i] == c) return static_cast<char>(0x80 + i);
    }
    return std::nullopt;
}

}  // namespace

std::string fromUnicode(QStringView text) {
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (auto b = toByte(c)) {
            out.push_back(*b);
            continue;
        }
        char32_t point = c;
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() &&
            QChar::isLowSurrogate(text[i + 1].unicode())) {
            point = QChar::surrogateToUcs4(c, text[i + 1].unicode());
        }
        throw store::Error(
            store::Error::Kind::Encoding,
            QStringLiteral("character U+%1 has no Windows-1252 form")
                .arg(QString::number(point, 16).toUpper().rightJustified(4, QLatin1Char('0'))));
    }
    return out;
}

QString toUnicode(std::string_view bytes) {
    QString out(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* p = out.data();
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        *p++ = QChar(b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : char16_t(b));
    }
    return out;
}

namespace {

bool ascii(std::string_view s) noexcept {
    for (const char c : s) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

}  // namespace

std::string fromUtf8(std::string_view utf8) {
    // Most store text is ASCII, the same in both forms.
    if (ascii(utf8)) return std::string(utf8);
    return fromUnicode(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

std::string toUtf8(std::string_view bytes) {
    if (ascii(bytes)) return std::string(bytes);
    return toUnicode(bytes).toStdString();
}

bool fromUtf8Into(std::string_view utf8, std::string& out) noexcept {
    const auto fail = [&out] {
        if (out.capacity() > 0) explicit_bzero(out.data(), out.capacity());
        out.clear();
        return false;
    };
    try {
        out.clear();
        out.reserve(utf8.size());
    } catch (...) {
        return false;
    }
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // Every character with an 8-bit form is at most three bytes long.
        const std::size_t length = lead < 0x80             ? 1
                                   : (lead & 0xE0) == 0xC0 ? 2
                                   : (lead & 0xF0) == 0xE0 ? 3
                                                           : 0;
        if (length == 0 || i + length > utf8.size()) return fail();
        char32_t point = length == 1 ? lead : length == 2 ? (lead & 0x1F) : (lead & 0x0F);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            if ((next & 0xC0) != 0x80) return fail();
            point = (point << 6) | (next & 0x3F);
        }
        // Over-long forms and surrogates are not UTF-8.
        if ((length == 2 && point < 0x80) || (length == 3 && point < 0x800) ||
            (point >= 0xD800 && point <= 0xDFFF)) {
            return fail();
        }
        const std::optional<char> byte = toByte(static_cast<char16_t>(point));
        if (!byte) return fail();
        out.push_back(*byte);  // within the reserved length: no new buffer
        i += length;
    }
    return true;
}

bool representable(QStringView text) noexcept {
    for (const QChar c : text) {
        if (!toByte(c.unicode())) return false;
    }
    return true;
}

}  // namespace cs::cp1252
