// Where the host library finds the connection string.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <optional>
#include <stdexcept>

#include "host/Criptografa.h"
#include "host/Geralqel.h"
#include "host/HostError.h"
#include "host/HostSettings.h"
#include "tests/support/QtPrinters.h"

namespace cs::test {
namespace {

using host::HostSettings;

// Each test gets a fresh temporary directory holding a "config" and a "data" folder.
// HostSettings::at is pointed at those two, so the cases build their own configuration file and
// data path.
class GetStringConexQel : public ::testing::Test {
protected:
    QString config() const { return dir.filePath(QStringLiteral("config")); }
    QString data() const { return dir.filePath(QStringLiteral("data")); }
    // This is the store expected when no usable url is found: "sqlite:" joined to the data folder
    // path. For example, a data folder "/tmp/x/data" gives "sqlite:/tmp/x/data/controlesenha.db".
    std::string defaultStore() const {
        return "sqlite:" + data().toStdString() + "/controlesenha.db";
    }
    // mkpath comes first because the config folder does not exist in a fresh temporary directory.
    // Truncate lets a shorter text fully replace a longer earlier one. The ASSERT only leaves this
    // helper; the calling test goes on.
    void writeConfig(const QByteArray& text) {
        QDir().mkpath(config());
        QFile f(config() + QStringLiteral("/controlesenha.conf"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    QTemporaryDir dir;
};

// The order is checked case by case: an override beats the file's [store] url, which beats the
// default. The cases also show that section and key names match in any case, blanks around them
// are dropped, and an empty url counts as none.
TEST_F(GetStringConexQel, OverrideThenFileThenDefault) {
    const struct {
        const char* what;
        std::optional<QString> override;
        const char* file;  // nullptr: no configuration file
        std::string expected;
    } cases[] = {
        {"override wins", QStringLiteral("sqlite:/o.db"), "[store]\nurl=postgresql://u@h/db\n",
         "sqlite:/o.db"},
        {"override without a file", QStringLiteral("sqlite:/o.db"), nullptr, "sqlite:/o.db"},
        {"file", std::nullopt, "[store]\nurl=postgresql://u@h/db\n", "postgresql://u@h/db"},
        {"file with blanks, comments and other sections", std::nullopt,
         "# terminal 12\n; loja 3\n\n[dialog]\nurl = sqlite:/not/this.db\n\n  [Store]  \n"
         "  URL =  sqlite:/dados/senhas.db  \n",
         "sqlite:/dados/senhas.db"},
        // Characters INI readers take for list separators or comments stay in the value.
        {"password with , ; #", std::nullopt, "[store]\nurl=postgresql://u:a,b;c#d@h/db\n",
         "postgresql://u:a,b;c#d@h/db"},
        {"quoted value", std::nullopt, "[store]\nurl=\"postgresql://u:a,b@h/db\"\n",
         "postgresql://u:a,b@h/db"},
        {"Windows line ends", std::nullopt, "[store]\r\nurl=sqlite:/w.db\r\n", "sqlite:/w.db"},
        {"8-bit path", std::nullopt, "[store]\nurl=sqlite:/dados/configura\xC3\xA7\xC3\xA3o.db\n",
         "sqlite:/dados/configura\xE7\xE3o.db"},
        {"no store section", std::nullopt, "[dialog]\nlimit=3\n", defaultStore()},
        {"empty url", std::nullopt, "[store]\nurl=\n", defaultStore()},
        {"empty file", std::nullopt, "", defaultStore()},
        {"no file", std::nullopt, nullptr, defaultStore()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The file is removed before every case so that a file from the previous case cannot leak
        // into the "no file" cases.
        QFile::remove(config() + QStringLiteral("/controlesenha.conf"));
        if (c.file != nullptr) writeConfig(c.file);
        HostSettings s = HostSettings::at(config(), data());
        // withStore returns a settings value, which is assigned back; s itself is not changed in
        // place.
        if (c.override) s = s.withStore(*c.override);
        EXPECT_EQ(host::_GetStringConexQel(s, {}), c.expected);
    }
}

// The settings are built once, before any file exists. The second result shows that the file's
// contents are not cached between calls on the same settings.
TEST_F(GetStringConexQel, FileIsReadAnewAtEveryCall) {
    const HostSettings s = HostSettings::at(config(), data());
    writeConfig("[store]\nurl=sqlite:/first.db\n");
    EXPECT_EQ(host::_GetStringConexQel(s, {}), "sqlite:/first.db");
    writeConfig("[store]\nurl=sqlite:/second.db\n");
    EXPECT_EQ(host::_GetStringConexQel(s, {}), "sqlite:/second.db");
}

// Each broken text holds "Segredo1". The message must point at the place (a line number or a code
// point) without repeating the line's content.
TEST_F(GetStringConexQel, BrokenFileIsAnErrorThatDoesNotQuoteIt) {
    const struct {
        const char* what;
        QByteArray text;
        const char* says;
    } cases[] = {
        {"a line without =", "[store]\npostgresql://u:Segredo1@h/db\n", "line 2"},
        {"a value without a key", "[store]\n=postgresql://u:Segredo1@h/db\n", "line 2"},
        {"no Windows-1252 form", "[store]\nurl=sqlite:/\xE4\xB8\xAD.db\n", "U+4E2D"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeConfig(c.text);
        try {
            (void)host::_GetStringConexQel(HostSettings::at(config(), data()), {});
            // Reaching this line means the broken text was parsed without a throw, so the case is
            // marked failed.
            ADD_FAILURE() << "accepted";
        } catch (const std::exception& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(c.says), std::string::npos) << what;
            EXPECT_EQ(what.find("Segredo"), std::string::npos) << what;
        }
    }
    // A folder where the file should be cannot be read.
    QFile::remove(config() + QStringLiteral("/controlesenha.conf"));
    // A directory with the file's name makes the path exist but not readable as a file. Only this
    // case requires HostError rather than any std::exception.
    QDir().mkpath(config() + QStringLiteral("/controlesenha.conf"));
    EXPECT_THROW((void)host::_GetStringConexQel(HostSettings::at(config(), data()), {}),
                 host::HostError);
}

// The host side reads the environment once; the variables name the store and the folders.
// A configuration folder others may write could get a configuration or a
// site key of theirs: reading either refuses it, saying how to fix it. Its
// mode is looked at, not tried, so this holds for root too.
TEST_F(GetStringConexQel, ConfigurationFolderOthersMayWriteIsRefused) {
    // The key file gets 64 bytes and owner-only permissions, so any refusal below comes from the
    // folder's mode alone.
    writeConfig("[store]\nurl = sqlite:/srv/loja.db\n");
    QFile key(config() + QStringLiteral("/site.key"));
    ASSERT_TRUE(key.open(QIODevice::WriteOnly));
    key.write(QByteArray(64, 'a'));
    key.close();
    ASSERT_TRUE(key.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    const HostSettings settings = HostSettings::at(config(), data());
    const struct {
        mode_t mode;
        std::string says;  // empty: read
    } cases[] = {
        {0700, {}},
        {0755, {}},
        {0750, {}},
        {0777, "the configuration folder " + config().toStdString() +
                   " can be written by other users of this machine; make it private with: "
                   "chmod go-w " +
                   config().toStdString()},
        {0770, "chmod go-w " + config().toStdString()},
        {01777, "use a folder of its own"},
    };
    // Modes 0755 and 0750 are accepted, so only write permission for group or others counts. Mode
    // 0770 is refused for group write. Sticky 01777 gets different advice from plain 0777.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // The real folder's mode is changed here; the chmod back to 0700 after the loop leaves the
        // temporary directory removable.
        ASSERT_EQ(::chmod(QFile::encodeName(config()).constData(), c.mode), 0);
        // Both the connection-string reader and SiteKey::load run under every mode, and both must
        // give the same verdict.
        const std::function<void()> readers[] = {
            [&] { EXPECT_EQ(host::_GetStringConexQel(settings, {}), "sqlite:/srv/loja.db"); },
            [&] { (void)host::SiteKey::load(settings.siteKeyFile()); },
        };
        for (const auto& read : readers) {
            try {
                read();
                // No throw happened here, so the case must be one that expects a read.
                EXPECT_TRUE(c.says.empty()) << "read";
            } catch (const std::runtime_error& e) {
                EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
                // A throw happened here, so the case must be one that expects a refusal.
                EXPECT_FALSE(c.says.empty()) << e.what();
            }
        }
    }
    ::chmod(QFile::encodeName(config()).constData(), 0700);
}

TEST_F(GetStringConexQel, EnvironmentNamesTheStoreAndTheFolders) {
    const char* names[] = {"CONTROLESENHA_STORE", "CONTROLESENHA_CONFIG_DIR", "XDG_CONFIG_HOME",
                           "XDG_DATA_HOME"};
    // Whether each variable was set is saved too, so restore can unset the ones that were absent
    // instead of setting them to empty.
    std::vector<std::pair<const char*, std::optional<QByteArray>>> saved;
    for (const char* n : names) {
        saved.emplace_back(n,
                           qEnvironmentVariableIsSet(n) ? std::optional(qgetenv(n)) : std::nullopt);
    }
    const auto restore = [&] {
        for (const auto& [n, v] : saved) v ? qputenv(n, *v) : qunsetenv(n);
    };
    const QByteArray xdgConfig = dir.filePath(QStringLiteral("xdg-config")).toUtf8();
    const QByteArray xdgData = dir.filePath(QStringLiteral("xdg-data")).toUtf8();
    // Pointing XDG into the temporary directory keeps the user's real configuration out of the
    // test.
    qputenv("XDG_CONFIG_HOME", xdgConfig);
    qputenv("XDG_DATA_HOME", xdgData);

    qunsetenv("CONTROLESENHA_STORE");
    qunsetenv("CONTROLESENHA_CONFIG_DIR");
    // With neither CONTROLESENHA variable set, both folders come from XDG with a "controlesenha"
    // subfolder. The default store then lands under XDG_DATA_HOME.
    HostSettings s = HostSettings::fromEnvironment();
    EXPECT_FALSE(s.storeOverride().has_value());
    EXPECT_EQ(s.configFile(), QString::fromUtf8(xdgConfig + "/controlesenha/controlesenha.conf"));
    EXPECT_EQ(s.siteKeyFile(), QString::fromUtf8(xdgConfig + "/controlesenha/site.key"));
    EXPECT_EQ(host::_GetStringConexQel(s, {}),
              "sqlite:" + xdgData.toStdString() + "/controlesenha/controlesenha.db");

    // CONTROLESENHA_CONFIG_DIR replaces the configuration folder itself, with no "controlesenha"
    // subfolder: the key sits directly in it.
    qputenv("CONTROLESENHA_CONFIG_DIR", config().toUtf8());
    writeConfig("[store]\nurl=sqlite:/from/file.db\n");
    s = HostSettings::fromEnvironment();
    EXPECT_EQ(s.siteKeyFile(), config() + QStringLiteral("/site.key"));
    EXPECT_EQ(host::_GetStringConexQel(s, {}), "sqlite:/from/file.db");

    // fromEnvironment is called again after each change because a settings value keeps what it
    // read when built.
    qputenv("CONTROLESENHA_STORE", "sqlite:/from/env.db");
    EXPECT_EQ(host::_GetStringConexQel(HostSettings::fromEnvironment(), {}), "sqlite:/from/env.db");
    qputenv("CONTROLESENHA_STORE", "   ");  // blank: not set
    EXPECT_EQ(host::_GetStringConexQel(HostSettings::fromEnvironment(), {}),
              "sqlite:/from/file.db");
    restore();
}

// The forms' scale from the terminal's configuration: a factor in range, or
// the automatic choice for anything else, with a line saying why.
TEST_F(GetStringConexQel, FormScaleComesFromTheScreenSection) {
    // Each case gives the file text, the expected scale, and whether one line of explanation must
    // reach stderr.
    const struct {
        const char* file;  // nullptr: no configuration file
        std::optional<double> expected;
        bool reported;
    } cases[] = {
        {nullptr, std::nullopt, false},
        {"[store]\nurl=sqlite:/s.db\n", std::nullopt, false},
        {"[Screen]\nScale = 1.5\n", 1.5, false},
        {"[screen]\nscale=auto\n", std::nullopt, false},
        {"[screen]\nscale=0.5\n[store]\nurl=sqlite:/s.db\n", 0.5, false},
        {"[screen]\nscale=big\n", std::nullopt, true},
        {"[screen]\nscale=9\n", std::nullopt, true},
        {"[screen]\nscale=1,5\n", std::nullopt, true},
        {"[screen]\nnot a setting\n", std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file != nullptr ? c.file : "(no file)");
        QFile::remove(config() + QStringLiteral("/controlesenha.conf"));
        if (c.file != nullptr) writeConfig(c.file);
        // Capturing starts before the call and is collected right after, so only this call's
        // output is judged.
        testing::internal::CaptureStderr();
        const std::optional<double> got =
            host::configuredFormScale(HostSettings::at(config(), data()));
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(!said.empty(), c.reported) << said;
        if (c.reported) {
            // Exactly one newline means the report is a single line, e.g. for "scale=1,5", where a
            // comma is not taken as a decimal point.
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        }
    }
}

}  // namespace
}  // namespace cs::test
