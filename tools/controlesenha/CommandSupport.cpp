/*
 * Helpers every command uses: echoing and quoting input in error lines, printing JSON on one line,
 * checking operator codes and option texts into Windows-1252 bytes, reading passwords from a
 * terminal prompt or a line of input, and opening the store. Each failure becomes a UsageError
 * carrying a translated sentence, which the caller reports as one line with status kError. A Store
 * must exist before madePassword or requireOperator, since both query its data module. quoted and
 * inQuotes go through echoed, so all echoed input is escaped and cut the same way.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include "host/Consiste.h"
#include "host/Geralqel.h"
#include "service/Operations.h"
#include "service/PasswordState.h"
#include "service/TemporaryPassword.h"
#include "store/Cp1252.h"
#include "store/DataPacket.h"
#include "store/Error.h"
#include "store/Schema.h"
#include "tools/controlesenha/Commands.h"
#include "tools/controlesenha/Json.h"
#include "tools/controlesenha/Text.h"

// What the commands share: operator codes and passwords read, the store
// opened, results printed.
namespace cs::cli {
namespace {

// The tr that every text in this file goes through; the macro is given cs::cli::Tool.
struct Tr {
    CS_TOOL_TEXTS(cs::cli::Tool)
};

// The names of the functions that make texts are unqualified: the
// translation tool takes a qualified one for a class and loses the context.
using Text8 = std::string;

// The address is the data module's own, so the message names the store that was opened, with the
// command that creates the tables.
QString noTables(const QString& address) {
    return Tr::tr(
               "o banco %1 não tem as tabelas do controle de senhas; crie-as com "
               "'controlesenha init'")
        .arg(address);
}

// Names the site key file, so the user knows where a key from one of this store's terminals must
// go.
QString foreignSiteKey(const QString& keyFile) {
    return Tr::tr(
               "a chave do site deste terminal não pertence a este banco; copie a chave de "
               "um dos terminais dele para %1 (modo 0600)")
        .arg(keyFile);
}

}  // namespace

QString echoed(const QString& text) {
    constexpr qsizetype kLongest = 40;
    QString out;
    // The cut is taken on the first 40 input characters, before escaping, so the result can be
    // longer than 40: each escaped character becomes four. Example: a tab between a and b gives
    // a\x09b.
    for (const QChar c : text.left(kLongest)) {
        const char16_t u = c.unicode();
        // C0 controls, DEL and the C1 range 0x80 to 0x9f are escaped; every other character passes
        // through as it is.
        if (u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0)) {
            out += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
        } else {
            out += c;
        }
    }
    // The ellipsis is added only when the input really was longer than 40 characters.
    if (text.size() > kLongest) out += QStringLiteral("...");
    return out;
}

Text8 quoted(const QString& text) {
    return inQuotes(text).toStdString();
}

QString inQuotes(const QString& text) {
    return u'\'' + echoed(text) + u'\'';
}

void print(QTextStream& out, const QJsonValue& v) {
    // Only an object or an array is serialised; any other value prints an empty line. The compact
    // form keeps one result per line for scripts.
    const QByteArray text =
        v.isObject()  ? QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact)
        : v.isArray() ? QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact)
                      : QByteArray();
    out << QString::fromUtf8(text) << '\n';
}
// The checks run in order: Windows-1252 form, not empty, no forbidden characters, at most 12
// characters. The first one that fails is the error reported.
Text8 operatorCode(const QString& text) {
    std::string code;
    try {
        code = cp1252::fromUnicode(text);
    } catch (const store::Error&) {
        throw UsageError(Tr::tr("o código do operador tem um caractere sem forma Windows-1252"));
    }
    if (host::EmptyString(code)) throw UsageError(Tr::tr("o código do operador está vazio"));
    // Trailing spaces are dropped before the character check, so a code padded to its 12-character
    // form passes. Example: ABC followed by three spaces is checked as ABC. For an all-blank code,
    // find_last_not_of gives npos, and npos + 1 wraps to 0, which yields an empty view.
    const std::string_view used = std::string_view(code).substr(0, code.find_last_not_of(' ') + 1);
    for (const char c : used) {
        // The cast to unsigned char keeps bytes from 0x80 up out of the control test. Every byte
        // up to 32, the space included, is refused inside the code.
        if (static_cast<unsigned char>(c) <= 32 || c == '\'' || c == '"' || c == ';') {
            throw UsageError(
                Tr::tr("o código do operador %1 não pode ter espaços, aspas nem ponto e vírgula")
                    .arg(inQuotes(text)));
        }
    }
    // The result is discarded, and the code returned is the unadjusted one. Only the
    // invalid_argument counts here.
    try {
        (void)host::Ajusta(code, 12);
    } catch (const std::invalid_argument&) {
        throw UsageError(
            Tr::tr("o código do operador %1 tem mais de 12 caracteres").arg(inQuotes(text)));
    }
    return code;
}

QString requireCode(const Args& a) {
    // None and two or more positional arguments both fail with the same message.
    if (a.positional.size() != 1) throw UsageError(Tr::tr("dê exatamente um código de operador"));
    return a.positional.front();
}
namespace {

// A password's prompt and what is said when it cannot be read, each a
// whole sentence in the run's language.
struct AskedTexts {
    QString prompt;
    QString missing;
    QString noForm;
    QString tooLong;
};
// Asked::Password breaks out of the switch and takes the generic texts after it, as would any
// value outside the enum.
AskedTexts texts(Asked asked) {
    switch (asked) {
        case Asked::Password:
            break;
        case Asked::Current:
            return {Tr::tr("Senha atual: "), Tr::tr("falta a senha atual na entrada padrão"),
                    Tr::tr("a senha atual tem um caractere sem forma Windows-1252"),
                    Tr::tr("a senha atual tem mais de 1024 bytes")};
        case Asked::New:
            return {Tr::tr("Nova senha: "), Tr::tr("falta a nova senha na entrada padrão"),
                    Tr::tr("a nova senha tem um caractere sem forma Windows-1252"),
                    Tr::tr("a nova senha tem mais de 1024 bytes")};
        case Asked::Confirmation:
            return {Tr::tr("Confirme a nova senha: "),
                    Tr::tr("falta a confirmação na entrada padrão"),
                    Tr::tr("a confirmação tem um caractere sem forma Windows-1252"),
                    Tr::tr("a confirmação tem mais de 1024 bytes")};
        case Asked::Retyped:
            return {Tr::tr("Repita a nova senha: "),
                    Tr::tr("falta a nova senha, repetida, na entrada padrão"),
                    Tr::tr("a nova senha, repetida, tem um caractere sem forma Windows-1252"),
                    Tr::tr("a nova senha, repetida, tem mais de 1024 bytes")};
    }
    return {Tr::tr("Senha: "), Tr::tr("falta a senha na entrada padrão"),
            Tr::tr("a senha tem um caractere sem forma Windows-1252"),
            Tr::tr("a senha tem mais de 1024 bytes")};
}

}  // namespace

// The terminal path keeps the bytes the prompt read. The pipe path converts the line from Unicode
// to Windows-1252 itself and wipes its buffer both on success and on failure.
host::Secret readPassword(const Streams& io, Asked asked) {
    const AskedTexts t = texts(asked);
    const auto noForm = [&t] { return UsageError(t.noForm); };
    if (io.terminal != nullptr) {
        std::string typed;
        switch (io.terminal->read(t.prompt, typed)) {
            case PasswordPrompt::Result::Line:
                break;
            case PasswordPrompt::Result::End:
                throw UsageError(t.missing);
            case PasswordPrompt::Result::NoEightBitForm:
                throw noForm();
            case PasswordPrompt::Result::TooLong:
                throw UsageError(t.tooLong);
        }
        // Moved, not copied; a short one lives in the string itself, wiped here.
        host::Secret s(std::move(typed));
        host::wipe(typed);
        return s;
    }
    QString line;
    // Only a closed input with no further line is the missing-password error. An empty line is
    // read and goes on to the conversion.
    if (!io.in.readLineInto(&line)) {
        throw UsageError(t.missing);
    }
    try {
        host::Secret s(cp1252::fromUnicode(line));
        host::wipe(line);
        return s;
    } catch (const store::Error&) {
        // The line is wiped before throwing as well, so a refused password does not stay behind in
        // this buffer.
        host::wipe(line);
        throw noForm();
    }
}

// creating decides two things: whether the database may be made, and whether the schema and
// site-key checks are skipped. The checks are skipped when creating because the tables may not
// exist yet.
Store::Store(const host::HostSettings& settings, bool creating) : rdm(settings) {
    rdm.adcControleSenha.setCreateIfMissing(creating);
    if (creating) {
        // The default embedded store lives in a folder that may not exist yet.
        const QString url = cp1252::toUnicode(host::_GetStringConexQel(settings, {}));
        const store::ConnectionString cs = store::ConnectionString::parse(url);
        if (cs.backend == store::Backend::Sqlite) {
            // A folder made here is its owner's alone, whatever the umask.
            const QString folder = QFileInfo(cs.path).absolutePath();
            // Permissions are set only on a folder this call made. An existing folder keeps its
            // mode, and a failed mkpath sets nothing.
            if (!QFileInfo::exists(folder) && QDir().mkpath(folder)) {
                QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner);
            }
        }
    }
    rdm.adcControleSenha.setConnected(true);
    if (creating) return;
    // This is checked after connecting, so a store that opens but lacks the tables gives the init
    // hint.
    if (!store::hasSchema(rdm.adcControleSenha)) {
        throw UsageError(noTables(rdm.adcControleSenha.address()));
    }
    // A terminal holding another site key judges no password and writes nothing.
    try {
        service::verifySiteKey(rdm);
    } catch (const service::ForeignSiteKey& e) {
        throw UsageError(foreignSiteKey(settings.siteKeyFile()));
    }
}

// (Secret unqualified: lupdate files a text under the wrong context when its
// function's return type is qualified.)
using host::Secret;
// The demands come from judgePicture, given the policy's picture and an empty second argument.
// Only their upperCase, digits and minLength counts reach the generator.
Secret madePassword(Store& s) {
    const service::Verdict demands = service::judgePicture(service::readPolicy(s.rdm).picture, {});
    try {
        return Secret(
            service::temporaryPassword(demands.upperCase, demands.digits, demands.minLength));
    } catch (const std::invalid_argument& e) {
        throw UsageError(
            Tr::tr("a senha provisória não pode ser feita: %1").arg(QString::fromUtf8(e.what())));
    }
}

Text8 noOperator(const std::string& code) {
    // The code is converted back from Windows-1252 for the message and quoted through echoed.
    return Tr::tr("não há operador %1").arg(inQuotes(cp1252::toUnicode(code))).toStdString();
}

void requireOperator(Store& s, const std::string& code) {
    if (!service::operatorExists(s.rdm, code)) throw UsageError(noOperator(code));
}

// what names the option in the message and is read as UTF-8.
Text8 eightBit(const QString& text, const char* what) {
    try {
        return cp1252::fromUnicode(text);
    } catch (const store::Error&) {
        throw UsageError(Tr::tr("o valor de %1 tem um caractere sem forma Windows-1252")
                             .arg(QString::fromUtf8(what)));
    }
}

void printPacket(QTextStream& out, const Variant::Packet& packet) {
    // The packet is decoded and turned into JSON first, so it also comes out as one compact line.
    print(out, packetToJson(store::DataPacket::decode(packet)));
}
}  // namespace cs::cli
