// How the tool prints for people and for scripts, and in which language.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdlib>

#include "store/DataPacket.h"
#include "tools/controlesenha/Commands.h"
#include "tools/controlesenha/Output.h"
#include "tools/controlesenha/Text.h"

namespace cs::cli {
namespace {

// The listing of three operators, one with an accented name and none with a
// last change.
Listing operators() {
    // Each column pairs a key, used for JSON, with a heading, used for the table. JOAO's 12
    // attempts and null date test alignment and the "-" for a missing value.
    return {{{QStringLiteral("operator"), QStringLiteral("Operador")},
             {QStringLiteral("name"), QStringLiteral("Nome")},
             {QStringLiteral("attempts_left"), QStringLiteral("Tentativas")},
             {QStringLiteral("changed"), QStringLiteral("Alterada")}},
            {{QStringLiteral("ANA"), QStringLiteral("Ana"), 3,
              QDateTime(QDate(2026, 3, 1), QTime(14, 5))},
             {QStringLiteral("JOAO"), QStringLiteral("Jo\u00E3o Gon\u00E7alves"), 12, QVariant()}}};
}

// All three streams write into strings, out and err into the same one, so anything show writes is
// captured. The language scope holds only for this call.
QString printed(OutputMode mode, Language language, const Listing& listing,
                const Variant::Packet* packet = nullptr) {
    const LanguageScope inLanguage(language);
    QString text;
    QString input;
    QTextStream in(&input), out(&text), err(&text);
    const host::HostSettings settings = host::HostSettings::fromEnvironment();
    Context ctx{settings, {in, out, err}, {}, mode, language};
    show(ctx, listing, packet);
    // QTextStream buffers its writes, so it must be flushed before its string holds the text.
    out.flush();
    return text;
}

// Five lines: heading, rule, two rows, and an empty one after the final newline. Each column is as
// wide as its widest cell with two spaces between, and the last column is not padded.
TEST(Output, TableColumnsLineUpByWhatTheEyeSees) {
    const QStringList lines =
        printed(OutputMode::Table, Language::Portuguese, operators()).split(u'\n');
    ASSERT_EQ(lines.size(), 5) << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("Operador  Nome            Tentativas  Alterada"));
    EXPECT_EQ(lines[1], QStringLiteral("--------  --------------  ----------  ----------------"));
    // Numbers to the right; the accented name as wide as it looks; none as "-".
    EXPECT_EQ(lines[2], QStringLiteral("ANA       Ana                      3  01/03/2026 14:05"));
    // The name's 14 visible characters set the Nome column to 14; 12 is right-aligned under
    // Tentativas; the missing date prints as "-".
    EXPECT_EQ(lines[3], QStringLiteral("JOAO      Jo\u00E3o Gon\u00E7alves          12  -"));
}

// The run's language decides both the date format and the marker for an empty listing.
TEST(Output, TableDatesAndEmptyListsAreInTheRunsLanguage) {
    const QString english = printed(OutputMode::Table, Language::English, operators());
    EXPECT_TRUE(english.contains(QStringLiteral("2026-03-01 14:05"))) << english.toStdString();
    Listing none = operators();
    none.rows.clear();
    EXPECT_TRUE(printed(OutputMode::Table, Language::Portuguese, none).endsWith(u"(nenhum)\n"));
    EXPECT_TRUE(printed(OutputMode::Table, Language::English, none).endsWith(u"(none)\n"));
}

// JSON rows are objects keyed by column key. The count stays a number, the date carries its UTC
// offset and parses back to the same instant, and a missing value is null.
TEST(Output, JsonHasNamedKeysTypedValuesAndDatesWithTheirOffset) {
    const QJsonArray rows =
        QJsonDocument::fromJson(
            printed(OutputMode::Json, Language::Portuguese, operators()).toUtf8())
            .array();
    ASSERT_EQ(rows.size(), 2);
    const QJsonObject ana = rows[0].toObject();
    EXPECT_EQ(ana.value(u"operator"_qs).toString(), u"ANA"_qs);
    EXPECT_EQ(ana.value(u"attempts_left"_qs).toInt(), 3);
    const QDateTime changed =
        QDateTime::fromString(ana.value(u"changed"_qs).toString(), Qt::ISODate);
    EXPECT_EQ(changed, QDateTime(QDate(2026, 3, 1), QTime(14, 5)));
    EXPECT_TRUE(rows[1].toObject().value(u"changed"_qs).isNull());
}

// In Script mode the named-key array is the fallback; an encoded DataPacket, even an empty one,
// replaces it.
TEST(Output, APipeGetsThePacketWhereTheCommandHasOne) {
    // Without a packet a script gets the named keys; with one, the packet.
    EXPECT_TRUE(printed(OutputMode::Script, Language::Portuguese, operators()).startsWith(u"[{"));
    const Variant::Packet none = store::DataPacket{}.encode();
    const QString packet = printed(OutputMode::Script, Language::Portuguese, operators(), &none);
    EXPECT_TRUE(packet.startsWith(u"{\"fields\":[]")) << packet.toStdString();
}

// The first of LC_ALL, LC_MESSAGES and LANG that is set and non-empty decides. Only an English
// locale gives English; none set, or C.UTF-8, gives Portuguese.
TEST(Language, TheFirstLocaleVariableSetDecides) {
    struct Case {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        Language expected;
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, Language::Portuguese},
        {nullptr, nullptr, "en_US.UTF-8", Language::English},
        {nullptr, nullptr, "C.UTF-8", Language::Portuguese},
        {nullptr, "pt_BR.UTF-8", "en_US.UTF-8", Language::Portuguese},
        {"en_GB.UTF-8", "pt_BR.UTF-8", nullptr, Language::English},
        {"", nullptr, "en_US.UTF-8", Language::English},
    };
    for (const Case& c : cases) {
        // A null value unsets the variable and any other value overwrites it, so each case starts
        // from exactly its three settings. The process environment is left as the last case set
        // it.
        const auto set = [](const char* name, const char* value) {
            if (value == nullptr) {
                unsetenv(name);
            } else {
                setenv(name, value, 1);
            }
        };
        set("LC_ALL", c.lcAll);
        set("LC_MESSAGES", c.lcMessages);
        set("LANG", c.lang);
        EXPECT_EQ(languageFromEnvironment(), c.expected)
            << (c.lcAll ? c.lcAll : "-") << ' ' << (c.lcMessages ? c.lcMessages : "-") << ' '
            << (c.lang ? c.lang : "-");
    }
}

}  // namespace
}  // namespace cs::cli
