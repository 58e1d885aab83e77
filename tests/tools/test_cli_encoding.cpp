// The tool over the store's encoding and web digest, on every way of
// reaching a store: encoding show and set, the web digest of the policy, the
// report of what the store holds, input errors, and the migration of a
// store made before the encodings' tables.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include "tests/support/CliRun.h"
#include "tests/support/TestStore.h"

namespace cs::test {
namespace {

class CliEncodingTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        store->addGroup(1, QStringLiteral("S"));
        store->addOperator(QStringLiteral("ANA"), QStringLiteral("Ana"), "Senha123", 1);
        store->setPolicy(QStringLiteral("S"), QStringLiteral("XXXXXX[M1][N1]"), 3.0, 3.0);
    }
    Result run(const QStringList& args, const QString& input = {}) {
        return cli(args, store->settings(), input);
    }
    QStringList choices() {
        QStringList all;
        for (const char* table : {"ESQUEMASENHA", "CONFIGSENHA", "EVENTOSENHA"}) {
            for (const QVariantList& row :
                 store->rows(QStringLiteral("SELECT * FROM ") + QLatin1String(table))) {
                QStringList cells;
                for (const QVariant& v : row) cells << v.toString();
                all << cells.join(u'|');
            }
        }
        return all;
    }
    QString stored() {
        return store->scalar(u"SELECT CDSENHOPER FROM OPERADOR WHERE CDOPERADOR = 'ANA'"_qs)
            .toString();
    }
};

// show, set argon2id (a new version, then the same cost again: nothing
// written), a change under it, set hmac (the version stays known).
TEST_P(CliEncodingTest, ShowSetAndReport) {
    QJsonObject o = json(run({u"encoding"_qs, u"show"_qs}));
    EXPECT_EQ(o.value(u"current"_qs).toObject(), (QJsonObject{{u"scheme"_qs, u"hmac"_qs}}));
    EXPECT_EQ(o.value(u"known"_qs).toArray(), QJsonArray{});
    EXPECT_EQ(o.value(u"webDigest"_qs).toString(), u"md5"_qs);

    const QStringList set = {u"encoding"_qs, u"set"_qs,    u"argon2id"_qs, u"--memory"_qs,
                             u"1024"_qs,     u"--time"_qs, u"1"_qs};
    o = json(run(set));
    const QJsonObject v1{{u"scheme"_qs, u"argon2id"_qs},
                         {u"version"_qs, 1},
                         {u"memoryKiB"_qs, 1024},
                         {u"time"_qs, 1},
                         {u"parallelism"_qs, 1}};
    EXPECT_EQ(o.value(u"current"_qs).toObject(), v1);
    EXPECT_TRUE(o.value(u"changed"_qs).toBool());
    EXPECT_TRUE(o.value(u"millisecondsPerEncoding"_qs).isDouble());
    const QStringList once = choices();
    o = json(run(set));
    EXPECT_FALSE(o.value(u"changed"_qs).toBool());
    EXPECT_EQ(choices(), once) << "the same choice again writes nothing";

    const Result changed = run({u"change"_qs, u"ANA"_qs}, u"Senha123\nNova1234\nNova1234\n"_qs);
    EXPECT_EQ(changed.status, 0) << changed.err.toStdString();
    EXPECT_TRUE(stored().startsWith(u"$A1"));

    o = json(run({u"encoding"_qs, u"set"_qs, u"hmac"_qs}));
    EXPECT_EQ(o.value(u"current"_qs).toObject(), (QJsonObject{{u"scheme"_qs, u"hmac"_qs}}));
    EXPECT_EQ(o.value(u"known"_qs).toArray(), QJsonArray{v1});

    o = json(run({u"digests"_qs}));
    QJsonObject argon = v1;
    argon.insert(u"count"_qs, 1);
    EXPECT_EQ(o.value(u"operators"_qs).toArray(), QJsonArray{argon});
    EXPECT_EQ(o.value(u"history"_qs).toArray(),
              (QJsonArray{QJsonObject{{u"scheme"_qs, u"hmac"_qs}, {u"count"_qs, 1}}}));
    EXPECT_EQ(o.value(u"webDigests"_qs).toObject(),
              (QJsonObject{{u"md5"_qs, 1}, {u"argon2id"_qs, 0}, {u"none"_qs, 0}}));

    // The policy's web digest, shown by encoding show and used by the next change.
    json(run({u"policy"_qs, u"set"_qs, u"--web-digest"_qs, u"argon2id"_qs}));
    EXPECT_EQ(json(run({u"encoding"_qs})).value(u"webDigest"_qs).toString(), u"argon2id"_qs);
    ASSERT_EQ(run({u"change"_qs, u"ANA"_qs}, u"Nova1234\nOutra123\nOutra123\n"_qs).status, 0);
    EXPECT_EQ(json(run({u"digests"_qs})).value(u"webDigests"_qs).toObject(),
              (QJsonObject{{u"md5"_qs, 0}, {u"argon2id"_qs, 1}, {u"none"_qs, 0}}));
}

// Each bad input is one line, and nothing is written.
TEST_P(CliEncodingTest, InputIsCheckedBeforeAnythingIsWritten) {
    const QStringList before = choices();
    const struct {
        QStringList args;
        const char* says;
    } cases[] = {
        {{u"set"_qs, u"argon2id"_qs, u"--memory"_qs, u"512"_qs}, "from 1024 to 4194304"},
        {{u"set"_qs, u"argon2id"_qs, u"--memory"_qs, u"64MiB"_qs}, "--memory takes a whole number"},
        {{u"set"_qs, u"argon2id"_qs, u"--time"_qs, u"0"_qs}, "--time takes a whole number from 1"},
        {{u"set"_qs, u"argon2id"_qs, u"--time"_qs, u"101"_qs}, "to 100"},
        {{u"set"_qs, u"argon2id"_qs, u"--time"_qs, u"-1"_qs}, "--time"},
        {{u"set"_qs, u"hmac"_qs, u"--time"_qs, u"2"_qs}, "takes no cost"},
        {{u"set"_qs, u"sha1"_qs}, "argon2id or hmac"},
        {{u"set"_qs}, "argon2id or hmac"},
        {{u"drop"_qs}, "use show or set"},
        {{u"show"_qs, u"extra"_qs}, "takes nothing more"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        expectOneLineError(run(QStringList{u"encoding"_qs} + c.args), c.says);
    }
    expectOneLineError(run({u"digests"_qs, u"ANA"_qs}), "takes no argument");
    EXPECT_EQ(choices(), before);
}

// A store made before the encodings' tables is refused until init adds
// them; its passwords stay as they were.
TEST_P(CliEncodingTest, InitAddsTheEncodingsTables) {
    for (const char* table : {"ESQUEMASENHA", "CONFIGSENHA", "SENHAWEB"}) {
        store->exec(QStringLiteral("DROP TABLE ") + QLatin1String(table));
    }
    const QString before = stored();
    expectOneLineError(run({u"encoding"_qs}), "bring it up to date with 'controlesenha init'");
    EXPECT_EQ(json(run({u"init"_qs})).value(u"schema"_qs).toString(), u"updated"_qs);
    EXPECT_EQ(json(run({u"encoding"_qs})).value(u"webDigest"_qs).toString(), u"md5"_qs);
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(run({u"change"_qs, u"ANA"_qs}, u"Senha123\nNova1234\nNova1234\n"_qs).status, 0);
}

CS_BOTH_STORES(CliEncodingTest);

}  // namespace
}  // namespace cs::test
