// controlesenha change: one confirmation of the form's flow from standard
// input, messages on standard output, the exit status telling the outcome.
#include <gtest/gtest.h>

#include <QTextStream>

#include "tests/support/TestStore.h"
#include "tools/controlesenha/Cli.h"

namespace cs::test {
namespace {

// Drives `cli::run` with "change" and an operator code, feeding the current, new and confirming
// passwords as lines of standard input and capturing standard output and error into strings. Each
// test starts from a fresh SQLite store holding one operator, ANA, whose password is Senha123. The
// tests check three things: the exit status (kOk, kRefused or kError), the exact Portuguese
// messages, and the enciphered password left in the store. A refusal is a rule of the form's flow,
// while an error is input the command cannot act on.
struct Outcome {
    int status;
    QString out, err;
};

class CliChange : public ::testing::Test {
protected:
    void SetUp() override {
        store = std::make_unique<TestStore>(StoreKind::Sqlite);
        // Group 1 carries the policy: password control on, the pattern, history depth 3 and a
        // limit of 3 wrong attempts.
        store->addGroup(1, QStringLiteral("S"));
        store->addOperator(QStringLiteral("ANA"), QStringLiteral("Ana Souza"), "Senha123", 1);
        store->setPolicy(QStringLiteral("S"), QStringLiteral("XXXXXX[M1][N1]"), 3, 3);
    }

    Outcome change(const QString& input, const QString& code = QStringLiteral("ANA")) {
        QString inText = input, outText, errText;
        QTextStream in(&inText), out(&outText), err(&errText);
        const int status = cli::run({QStringLiteral("change"), code}, store->settings(),
                                    {in, out, err, nullptr, false, QStringLiteral("pt")});
        // QTextStream buffers its writes, so without these flushes the strings could still be
        // short of what the command wrote.
        out.flush();
        err.flush();
        return {status, outText, errText};
    }
    // The query has no WHERE because the fixture holds a single operator, so the row read is
    // ANA's.
    QString stored() {
        return store->scalar(QStringLiteral("SELECT CDSENHOPER FROM OPERADOR")).toString();
    }

    std::unique_ptr<TestStore> store;
};

TEST_F(CliChange, OutcomesAndMessages) {
    struct Case {
        const char* input;
        int status;
        const char* out;  // UTF-8
    };
    // All cases run in order on one store. Each refusal leaves Senha123 in place, so the last case
    // can still change it. Its input has no final newline, which shows the last line is read
    // without one.
    const Case cases[] = {
        {"\n\n\n", cli::kRefused, "Operação bloqueada. Senha deve ser informada.\n"},
        {"errada\nNova1234\nNova1234\n", cli::kRefused, "Senha atual informada está incorreta.\n"},
        {"Senha123\nNova1234\nnova1234\n", cli::kRefused,
         "Confirmação da senha não coincide, digite novamente.\n"},
        {"Senha123\nAb1\nAb1\n", cli::kRefused, "A senha deve ter no mínimo 6 dígitos.\n"},
        {"Senha123\nNova1234\nNova1234", cli::kOk, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        const Outcome o = change(QString::fromUtf8(c.input));
        EXPECT_EQ(o.status, c.status) << o.err.toStdString();
        EXPECT_EQ(o.out, QString::fromUtf8(c.out));
    }
    // Only the last case changed anything. The one wrong current password before it stayed under
    // the limit of 3.
    EXPECT_EQ(stored(), QString::fromLatin1(testCrypto().CriptoPlus("Nova1234")));
}

// Nothing typed is no attempt, and an empty password is never stored, even
// with password control off.
TEST_F(CliChange, EmptyPasswordsAreNeitherCountedNorStored) {
    // Control is off and the limit is 1. If an empty line counted as a wrong attempt, the first
    // case would block ANA (status I).
    store->setPolicy(QStringLiteral("N"), QStringLiteral("XXXXXX[M1][N1]"), 3, 1);
    const QString refusal = QStringLiteral("Operação bloqueada. Senha deve ser informada.\n");
    for (const char* input : {"\nNova1234\nNova1234\n", "Senha123\n\n\n"}) {
        SCOPED_TRACE(input);
        const Outcome o = change(QString::fromUtf8(input));
        EXPECT_EQ(o.status, cli::kRefused) << o.err.toStdString();
        EXPECT_EQ(o.out, refusal);
    }
    EXPECT_EQ(stored(), QString::fromLatin1(testCrypto().CriptoPlus("Senha123")));
    EXPECT_EQ(store->scalar(QStringLiteral("SELECT COUNT(*) FROM EVENTOSENHA")).toInt(), 0);
    EXPECT_EQ(store->scalar(QStringLiteral("SELECT IDSTATUSENHA FROM OPERADOR")).toString(),
              QStringLiteral("A"));
}

TEST_F(CliChange, BlanksAreKept) {
    // The "\r\n" after the current password is taken as a line end, so it still matches Senha123.
    // The spaces around the new password are stored as typed.
    EXPECT_EQ(change(QStringLiteral("Senha123\r\n Nova1234 \n Nova1234 \n")).status, cli::kOk);
    EXPECT_EQ(stored(), QString::fromLatin1(testCrypto().CriptoPlus(" Nova1234 ")));
}

TEST_F(CliChange, BlockingAtTheLimitIsARefusal) {
    // With a limit of 1, a single wrong current password blocks the operator. The refusal then
    // carries both messages.
    store->setPolicy(QStringLiteral("S"), QStringLiteral("XXXXXX[M1][N1]"), 3, 1);
    const Outcome o = change(QStringLiteral("errada\n\n\n"));
    EXPECT_EQ(o.status, cli::kRefused);
    const QString blocked =
        QStringLiteral("Acesso Bloqueado! Contate o administrador do sistema.\n");
    EXPECT_EQ(o.out, QStringLiteral("Senha atual informada está incorreta.\n") + blocked);
    EXPECT_NE(o.err.indexOf(QStringLiteral("bloqueada")), -1);
    EXPECT_EQ(store->scalar(QStringLiteral("SELECT IDSTATUSENHA FROM OPERADOR")).toString(),
              QStringLiteral("I"));
    // Blocked already: the change is refused at once, whatever is typed.
    const Outcome again = change(QStringLiteral("Senha123\nNova1234\nNova1234\n"));
    // The operator is blocked, so the check comes before any typed line is judged, even a correct
    // one.
    EXPECT_EQ(again.status, cli::kRefused);
    EXPECT_EQ(again.out, QStringLiteral("Senha bloqueada: chame o administrador.\n"));
    EXPECT_NE(again.err.indexOf(QStringLiteral("bloqueada")), -1);
}

TEST_F(CliChange, ErrorsExitWithTwo) {
    struct Case {
        const char* what;
        QString input, code;
    };
    // "Ł" is used because it has no single-byte form.
    const Case cases[] = {
        {"unknown operator", QStringLiteral("a\nb\nc\n"), QStringLiteral("NINGUEM")},
        {"missing lines", QStringLiteral("Senha123\n"), QStringLiteral("ANA")},
        {"character without an 8-bit form", QStringLiteral("Senha123\nNova\u0141\nNova\u0141\n"),
         QStringLiteral("ANA")},
        {"code too long", QStringLiteral("a\nb\nc\n"), QStringLiteral("ABCDEFGHIJKLMN")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome o = change(c.input, c.code);
        EXPECT_EQ(o.status, cli::kError);
        EXPECT_FALSE(o.err.isEmpty());
        // An error message must never echo a typed password.
        EXPECT_EQ(o.err.indexOf(QStringLiteral("Nova")), -1) << "no password in an error";
    }
    EXPECT_EQ(stored(), QString::fromLatin1(testCrypto().CriptoPlus("Senha123")));
}

}  // namespace
}  // namespace cs::test
