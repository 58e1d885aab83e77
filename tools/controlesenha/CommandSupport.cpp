#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include "host/Consiste.h"
#include "host/Geralqel.h"
#include "service/PasswordState.h"
#include "store/Cp1252.h"
#include "store/DataPacket.h"
#include "store/Error.h"
#include "store/Schema.h"
#include "tools/controlesenha/Commands.h"
#include "tools/controlesenha/Json.h"

// What the commands share: operator codes and passwords read, the store
// opened, results printed.
namespace cs::cli {

QString echoed(const QString& text) {
    constexpr qsizetype kLongest = 40;
    QString out;
    for (const QChar c : text.left(kLongest)) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0)) {
            out += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
        } else {
            out += c;
        }
    }
    if (text.size() > kLongest) out += QStringLiteral("...");
    return out;
}

std::string quoted(const QString& text) {
    return "'" + echoed(text).toStdString() + "'";
}

void print(QTextStream& out, const QJsonValue& v) {
    const QByteArray text =
        v.isObject()  ? QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact)
        : v.isArray() ? QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact)
                      : QByteArray();
    out << QString::fromUtf8(text) << '\n';
}
std::string operatorCode(const QString& text) {
    std::string code;
    try {
        code = cp1252::fromUnicode(text);
    } catch (const store::Error&) {
        throw UsageError("the operator code has a character without a Windows-1252 form");
    }
    if (host::EmptyString(code)) throw UsageError("the operator code is empty");
    const std::string_view used = std::string_view(code).substr(0, code.find_last_not_of(' ') + 1);
    for (const char c : used) {
        if (static_cast<unsigned char>(c) <= 32 || c == '\'' || c == '"' || c == ';') {
            throw UsageError("the operator code " + quoted(text) +
                             " may not hold blanks, quotes or semicolons");
        }
    }
    try {
        (void)host::Ajusta(code, 12);
    } catch (const std::invalid_argument&) {
        throw UsageError("the operator code " + quoted(text) + " is longer than 12 characters");
    }
    return code;
}

QString requireCode(const Args& a) {
    if (a.positional.size() != 1) throw UsageError("give exactly one operator code");
    return a.positional.front();
}
namespace {

// What the prompt and an error call it: Portuguese prompts, English ones
// with an English locale; the tool's errors are English.
struct AskedTexts {
    const char* what;
    const char* portuguese;
    const char* english;
};
AskedTexts texts(Asked asked) {
    switch (asked) {
        case Asked::Password:
            return {"password", "Senha: ", "Password: "};
        case Asked::Current:
            return {"current password", "Senha atual: ", "Current password: "};
        case Asked::New:
            return {"new password", "Nova senha: ", "New password: "};
        case Asked::Confirmation:
            return {"confirmation", "Confirme a nova senha: ", "Confirm the new password: "};
        case Asked::Retyped:
            return {"new password, typed again",
                    "Repita a nova senha: ", "Retype the new password: "};
    }
    return {"password", "", ""};
}

}  // namespace

host::Secret readPassword(const Streams& io, Asked asked) {
    const AskedTexts t = texts(asked);
    const auto noForm = [&t] {
        return UsageError(std::string("the ") + t.what +
                          " has a character that has no Windows-1252 form");
    };
    if (io.terminal != nullptr) {
        const bool english = QLocale().language() == QLocale::English;
        std::string typed;
        switch (io.terminal->read(QString::fromUtf8(english ? t.english : t.portuguese), typed)) {
            case PasswordPrompt::Result::Line:
                break;
            case PasswordPrompt::Result::End:
                throw UsageError(std::string("no ") + t.what + " on standard input");
            case PasswordPrompt::Result::NoEightBitForm:
                throw noForm();
            case PasswordPrompt::Result::TooLong:
                throw UsageError(std::string("the ") + t.what + " is longer than 1024 bytes");
        }
        // Moved, not copied; a short one lives in the string itself, wiped here.
        host::Secret s(std::move(typed));
        host::wipe(typed);
        return s;
    }
    QString line;
    if (!io.in.readLineInto(&line)) {
        throw UsageError(std::string("no ") + t.what + " on standard input");
    }
    try {
        host::Secret s(cp1252::fromUnicode(line));
        host::wipe(line);
        return s;
    } catch (const store::Error&) {
        host::wipe(line);
        throw noForm();
    }
}

Store::Store(const host::HostSettings& settings, bool creating) : rdm(settings) {
    rdm.adcControleSenha.setCreateIfMissing(creating);
    if (creating) {
        // The default embedded store lives in a folder that may not exist yet.
        const QString url = cp1252::toUnicode(host::_GetStringConexQel(settings, {}));
        const store::ConnectionString cs = store::ConnectionString::parse(url);
        if (cs.backend == store::Backend::Sqlite) {
            // A folder made here is its owner's alone, whatever the umask.
            const QString folder = QFileInfo(cs.path).absolutePath();
            if (!QFileInfo::exists(folder) && QDir().mkpath(folder)) {
                QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner);
            }
        }
    }
    rdm.adcControleSenha.setConnected(true);
    if (creating) return;
    if (!store::hasSchema(rdm.adcControleSenha)) {
        throw UsageError("the store " + rdm.adcControleSenha.address().toStdString() +
                         " has no password-control tables; create them with "
                         "'controlesenha init'");
    }
    // A terminal holding another site key judges no password and writes nothing.
    try {
        service::verifySiteKey(rdm);
    } catch (const service::ForeignSiteKey& e) {
        throw UsageError(std::string(e.what()) + "; copy the site key of one of its terminals to " +
                         settings.siteKeyFile().toStdString() + " (mode 0600)");
    }
}

std::string noOperator(const std::string& code) {
    return "there is no operator " + quoted(cp1252::toUnicode(code));
}

void requireOperator(Store& s, const std::string& code) {
    if (!service::operatorExists(s.rdm, code)) throw UsageError(noOperator(code));
}

std::string eightBit(const QString& text, const char* what) {
    try {
        return cp1252::fromUnicode(text);
    } catch (const store::Error&) {
        throw UsageError(std::string(what) + " has a character without a Windows-1252 form");
    }
}

void printPacket(QTextStream& out, const Variant::Packet& packet) {
    print(out, packetToJson(store::DataPacket::decode(packet)));
}
}  // namespace cs::cli
