// The tool for people: help for every command, the man page and completion
// that name them all, the picture refused at policy set, the verdict and the
// policy in words, tables at a terminal without a stored value, and one
// language per run of the real program.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "tests/support/CliRun.h"
#include "tests/support/PtyProgram.h"
#include "tests/support/TestStore.h"
#include "tools/controlesenha/Cli.h"

namespace cs::test {
namespace {

// Seats at a terminal in Portuguese and in English; the {false, ...} seats elsewhere stand for
// runs whose output is not a terminal.
const Seat kTerminalPt{true, "pt"};
const Seat kTerminalEn{true, "en"};

// Reads a whole file as UTF-8; a file that cannot be opened fails the test and yields empty text.
QString readAll(const char* path) {
    QFile f(QString::fromUtf8(path));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path;
    return QString::fromUtf8(f.readAll());
}

// ---- help, version, man page, completion: no store needed ----

Result help(const QStringList& args, Seat seat = {false, "pt"}) {
    // The settings point at directories that do not exist, so each page must come out without a
    // store or configuration; the default seat is not a terminal and speaks Portuguese.
    return cli(args, host::HostSettings::at(u"/nonexistent/config"_qs, u"/nonexistent/data"_qs), {},
               seat);
}

// Every name commandNames returns must have a page headed by the full command and holding a blank
// line, so it is more than a usage line.
TEST(CliHelp, EveryCommandHasItsPageWhereverHelpIsAsked) {
    for (const QString& name : cli::commandNames()) {
        SCOPED_TRACE(name.toStdString());
        const Result page = help({u"help"_qs, name});
        EXPECT_EQ(page.status, 0) << page.err.toStdString();
        EXPECT_TRUE(page.out.contains(u"controlesenha "_qs + name)) << page.out.toStdString();
        // More than the usage line: what the command does.
        EXPECT_TRUE(page.out.contains(u"\n\n"_qs)) << page.out.toStdString();
        // The page asked for as name --help, as -h after an argument, or behind the global --json
        // must be the identical text.
        for (const QStringList& args :
             {QStringList{name, u"--help"_qs}, QStringList{name, u"ALGUM"_qs, u"-h"_qs},
              QStringList{u"--json"_qs, name, u"--help"_qs}}) {
            const Result r = help(args);
            EXPECT_EQ(r.status, 0) << r.err.toStdString();
            EXPECT_EQ(r.out, page.out) << args.join(u' ').toStdString();
        }
        // English under English, the placeholders too.
        const Result english = help({u"help"_qs, name}, {false, "en"});
        EXPECT_TRUE(english.out.startsWith(u"usage:\n"_qs)) << english.out.toStdString();
        // The escaped text is the Portuguese placeholder, which an English page must not carry.
        EXPECT_FALSE(english.out.contains(u"C\u00D3DIGO"_qs)) << english.out.toStdString();
    }
}

TEST(CliHelp, OverviewVersionAndUnknownCommand) {
    const Result overview = help({u"--help"_qs});
    EXPECT_EQ(overview.status, 0);
    // Each command must appear indented by two spaces and followed by a space, so a name found
    // only inside a longer one does not count.
    for (const QString& name : cli::commandNames()) {
        EXPECT_TRUE(overview.out.contains(u"  "_qs + name + u' ')) << name.toStdString();
    }
    EXPECT_TRUE(overview.out.contains(u"--json"_qs));
    // -h and a bare help give the same overview as --help.
    EXPECT_EQ(help({u"-h"_qs}).out, overview.out);
    EXPECT_EQ(help({u"help"_qs}).out, overview.out);
    // --version prints the program name and the project version on one line.
    EXPECT_EQ(help({u"--version"_qs}).out, u"controlesenha " CS_PROJECT_VERSION "\n"_qs);
    // Help for an unknown command is a one-line error that names it.
    expectOneLineError(help({u"help"_qs, u"xyz"_qs}, {false, "en"}), "unknown command 'xyz'");
}

// The installed man page and completion are made or kept beside the help:
// a command missing from either is a page that has drifted.
TEST(CliHelp, ManPageAndCompletionNameEveryCommand) {
    // CS_MAN_PAGE and CS_COMPLETION hold the paths of the installed files.
    const QString man = readAll(CS_MAN_PAGE);
    const QString completion = readAll(CS_COMPLETION);
    ASSERT_TRUE(man.startsWith(u".TH CONTROLESENHA 1"_qs));
    for (const QString& name : cli::commandNames()) {
        QString roffName = name;
        // roff treats "\-" as a minus sign and the page writes command names that way, so hyphens
        // are escaped before searching for the .SS line.
        roffName.replace(u'-', u"\\-"_qs);
        EXPECT_TRUE(man.contains(u"\n.SS "_qs + roffName + u'\n')) << name.toStdString();
        // Word boundaries keep a command from being found only inside a longer name.
        EXPECT_TRUE(completion.contains(QRegularExpression(u"\\b"_qs + name + u"\\b"_qs)))
            << name.toStdString();
    }
    // The man page carries a worked example picture.
    EXPECT_TRUE(man.contains(u"XXXXXXXX[M1][N1]"_qs));
}

// ---- commands on both stores ----

class CliPeopleTest : public StoreTest {
protected:
    // Group 1 is flagged S and group 2 N; ANA is in group 1, BIA in group 2, CAIO in group 0,
    // which no group has. The history text is a marker that must never be shown, and the policy's
    // last two values come back as depth 3 and attempts 3.
    void SetUp() override {
        StoreTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        store->addGroup(1, QStringLiteral("S"));
        store->addGroup(2, QStringLiteral("N"));
        store->addOperator(QStringLiteral("ANA"), QStringLiteral("Ana Souza"), "Senha123", 1);
        store->addOperator(QStringLiteral("BIA"), QStringLiteral("Bia"), "Bia12345", 2);
        store->addOperator(QStringLiteral("CAIO"), QStringLiteral("Caio"), "Caio1234", 0);
        store->addHistory(QStringLiteral("ANA"), QStringLiteral("2024-01-01 09:00:00.000"),
                          QStringLiteral("HISTORICOCODIFICADO"));
        store->setPolicy(QStringLiteral("S"), QStringLiteral("XXXXXX[M1][N1]"), 3.0, 3.0);
    }
    // Passes the input and seat through with this store's settings.
    Result run(const QStringList& args, const QString& input = {}, Seat seat = {}) {
        return cli(args, store->settings(), input, seat);
    }
    // --json goes before the command; any standard error text fails the check, and output that is
    // not a JSON object yields an empty object.
    QJsonObject jsonOf(const QStringList& args, const QString& input = {}) {
        const Result r = run(QStringList{u"--json"_qs} + args, input);
        EXPECT_EQ(r.err, QString());
        return QJsonDocument::fromJson(r.out.toUtf8()).object();
    }
    QString stored(const char* code) {
        return store
            ->scalar(u"SELECT CDSENHOPER FROM OPERADOR WHERE CDOPERADOR = ?"_qs,
                     {QString::fromLatin1(code)})
            .toString();
    }
    // value(0) gives an empty list when PARAMSENHA has no row.
    QVariantList policyRow() {
        return store->rows(u"SELECT CDPICTSENHA, NRALTSENHREP FROM PARAMSENHA"_qs).value(0);
    }
};

// A picture that does not read as its writer meant is refused in one line
// saying what is wrong, and nothing is written; a well-formed one is set.
TEST_P(CliPeopleTest, PolicySetRefusesAPictureThatIsNotWellFormed) {
    // Each malformed picture goes through both policy set and param-file, and both must refuse it
    // with the same fragment; for example XXX[N5] asks for 5 digits in a length of 3.
    struct Case {
        const char* picture;
        const char* says;
    };
    const Case cases[] = {
        {"8", "not as the number 8"},
        {"", "the picture is empty"},
        {"[M1]XXXXXXXX", "starts with a tag"},
        {"XXXXXXXX[m1][n1]", "is written in capitals"},
        {"XXXXXXXX[M1,N1]", "one count per tag"},
        {"XXXXXXXX[M1[N1]]", "a tag inside another"},
        {"XXXXXXXX[X2]", "there is no tag [X2]"},
        {"XXX[N5]", "more characters than the length, 3"},
    };
    const QVariantList before = policyRow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        const QString picture = QString::fromUtf8(c.picture);
        expectOneLineError(
            run({u"policy"_qs, u"set"_qs, u"--depth"_qs, u"7"_qs, u"--picture"_qs, picture}),
            c.says);
        expectOneLineError(run({u"param-file"_qs, u"--branch"_qs, u"001"_qs, u"--schema"_qs,
                                u"QEL"_qs, u"--picture"_qs, picture}),
                           c.says);
    }
    // After all sixteen refusals, eight pictures through two commands, the policy row is what it
    // was.
    EXPECT_EQ(policyRow(), before);
    // In Portuguese, the same fault in the run's language.
    const Result pt = run({u"policy"_qs, u"set"_qs, u"--picture"_qs, u"8"_qs}, {}, {false, "pt"});
    EXPECT_TRUE(pt.err.contains(u"um X por caractere"_qs)) << pt.err.toStdString();

    // Tags in the other order are well formed, and the picture is stored exactly as given.
    const Result ok = run({u"policy"_qs, u"set"_qs, u"--picture"_qs, u"XXXXXXXX[N1][M2]"_qs});
    EXPECT_EQ(ok.status, 0) << ok.err.toStdString();
    EXPECT_EQ(policyRow().value(0).toString(), u"XXXXXXXX[N1][M2]"_qs);
}

// check says which rule failed: at a terminal in words (the refusal on its
// one line), for scripts the verdict's values by name.
TEST_P(CliPeopleTest, CheckSaysWhichRuleFailed) {
    // Status 0 is accepted and 1 refused; each row also holds the sentence expected at a
    // Portuguese and at an English terminal.
    struct Case {
        const char* code;
        const char* password;
        int status;
        const char* rule;  // --json's "rule"; null when accepted
        const char* portuguese;
        const char* english;
    };
    // Against picture XXXXXX[M1][N1]: "Ab1" has 3 characters against 6, "abcdef12" has no capital,
    // "Abcdefgh" no digit, and "Senha123" is ANA's current password, counted among the last 3.
    // BIA's group is N, so "a" passes with control off.
    const Case cases[] = {
        {"ANA", "Ab1", 1, "length", "menos que o m\u00ednimo de 6 caracteres",
         "shorter than the minimum of 6 characters"},
        {"ANA", "abcdef12", 1, "capitals", "pelo menos 1 letra(s) mai\u00fascula(s)",
         "at least 1 capital letter(s)"},
        {"ANA", "Abcdefgh", 1, "digits", "pelo menos 1 d\u00edgito(s)", "at least 1 digit(s)"},
        {"ANA", "Senha123", 1, "history", "uma das 3 \u00faltimas senhas",
         "one of the operator's last 3 passwords"},
        {"ANA", "Nova1234", 0, nullptr, "Senha aceita pela pol\u00edtica.",
         "Password accepted by the policy."},
        {"BIA", "a", 0, nullptr, "controle de senha est\u00e1 desligado",
         "password control is off"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + c.password);
        const QStringList args{u"check"_qs, QString::fromLatin1(c.code)};
        const QString input = QString::fromLatin1(c.password) + u'\n';
        // At each terminal seat an acceptance prints its sentence as the one output line, a
        // refusal prints the one error line, and the other stream stays empty.
        for (const auto& [seat, words] :
             {std::pair{kTerminalPt, c.portuguese}, std::pair{kTerminalEn, c.english}}) {
            const Result r = run(args, input, seat);
            EXPECT_EQ(r.status, c.status);
            // Accepted: the sentence is the output; refused: the one error line.
            const QString& shown = c.status == 0 ? r.out : r.err;
            EXPECT_TRUE(shown.contains(QString::fromUtf8(words))) << shown.toStdString();
            EXPECT_EQ(shown.count(u'\n'), 1) << shown.toStdString();
            EXPECT_EQ((c.status == 0 ? r.err : r.out), QString());
        }
        const Result r = run(QStringList{u"--json"_qs} + args, input);
        EXPECT_EQ(r.status, c.status);
        const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
        // QJsonObject::keys returns keys sorted, so this pins exactly six keys, rule included even
        // when it is null.
        EXPECT_EQ(o.keys(), (QStringList{u"capitals"_qs, u"depth"_qs, u"digits"_qs, u"length"_qs,
                                         u"rule"_qs, u"status"_qs}));
        EXPECT_EQ(o.value(u"rule"_qs),
                  c.rule ? QJsonValue(QString::fromLatin1(c.rule)) : QJsonValue(QJsonValue::Null));
    }
    // The whole object for a repeat: what the picture asks for, the depth, and the rule that
    // failed.
    const QJsonObject o = jsonOf({u"check"_qs, u"ANA"_qs}, u"Senha123\n"_qs);
    EXPECT_EQ(o, (QJsonObject{{u"status"_qs, u"ERRO_REPETE"_qs},
                              {u"capitals"_qs, 1},
                              {u"digits"_qs, 1},
                              {u"length"_qs, 6},
                              {u"depth"_qs, 3},
                              {u"rule"_qs, u"history"_qs}}));
}

// policy explain: control on or off and why, then what is asked, from the
// policy and the operator's main group.
TEST_P(CliPeopleTest, PolicyExplainSaysWhatIsAskedAndWhy) {
    // ANA's group 1 is flagged S, so control is on and the picture's rules are listed with the
    // depth and the attempts.
    const QJsonObject ana = jsonOf({u"policy"_qs, u"explain"_qs, u"ANA"_qs});
    EXPECT_EQ(ana.value(u"control"_qs), QJsonValue(true));
    EXPECT_EQ(ana.value(u"controlReason"_qs), QJsonValue(u"on"_qs));
    EXPECT_EQ(ana.value(u"minLength"_qs), QJsonValue(6));
    EXPECT_EQ(ana.value(u"capitals"_qs), QJsonValue(1));
    EXPECT_EQ(ana.value(u"digits"_qs), QJsonValue(1));
    EXPECT_EQ(ana.value(u"depth"_qs), QJsonValue(3));
    EXPECT_EQ(ana.value(u"attempts"_qs), QJsonValue(3));
    EXPECT_TRUE(ana.contains(u"expiryDays"_qs));

    struct Case {
        QStringList args;
        const char* reason;
        bool control;
    };
    // BIA's main group is off, CAIO has none, and with no operator the reason is by-main-group
    // with control true.
    const Case cases[] = {
        {{u"BIA"_qs}, "main-group-off", false},
        {{u"CAIO"_qs}, "no-main-group", false},
        {{}, "by-main-group", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        const QJsonObject o = jsonOf(QStringList{u"policy"_qs, u"explain"_qs} + c.args);
        EXPECT_EQ(o.value(u"controlReason"_qs), QJsonValue(QString::fromLatin1(c.reason)));
        EXPECT_EQ(o.value(u"control"_qs), QJsonValue(c.control));
        // Off: the rules on a new password are not listed as if they held.
        EXPECT_EQ(o.contains(u"minLength"_qs), c.control);
    }

    // At a terminal the same reasons and figures come out as sentences in the seat's language.
    const Result pt = run({u"policy"_qs, u"explain"_qs, u"CAIO"_qs}, {}, kTerminalPt);
    EXPECT_TRUE(pt.out.contains(u"ele n\u00e3o tem grupo principal"_qs)) << pt.out.toStdString();
    EXPECT_TRUE(pt.out.contains(u"Bloqueio depois de 3 tentativas erradas."_qs));
    const Result en = run({u"policy"_qs, u"explain"_qs, u"ANA"_qs}, {}, kTerminalEn);
    EXPECT_TRUE(en.out.contains(u"Minimum length: 6 characters."_qs)) << en.out.toStdString();
    EXPECT_TRUE(en.out.contains(u"History: none of the last 3 passwords"_qs));

    // Setting the policy's first value to N gives ANA reason policy-off even though its group is
    // on.
    store->setPolicy(QStringLiteral("N"), QStringLiteral("XXXXXX[M1][N1]"), 3.0, 3.0);
    EXPECT_EQ(jsonOf({u"policy"_qs, u"explain"_qs, u"ANA"_qs}).value(u"controlReason"_qs),
              QJsonValue(u"policy-off"_qs));
    // An unknown operator is a one-line error.
    expectOneLineError(run({u"policy"_qs, u"explain"_qs, u"NINGUEM"_qs}), "no operator");
}

// At a terminal: headings in the run's language, local dates, and never a
// stored password, an encoding or a digest; --json: the same with named keys.
TEST_P(CliPeopleTest, TablesAtATerminalAndNamedJson) {
    // Resetting ANA and blocking BIA first gives history a reset row, a blocked operator, and a
    // block event for the audit.
    ASSERT_EQ(run({u"reset"_qs, u"ANA"_qs}, u"Outra9876\n"_qs).status, 0);
    ASSERT_EQ(run({u"block"_qs, u"BIA"_qs}).status, 0);
    // The stored forms after the reset and the block, and the history marker: none may appear in
    // any table or JSON.
    const QStringList secrets{stored("ANA"), stored("BIA"), u"HISTORICOCODIFICADO"_qs};
    struct Case {
        QStringList args;
        QStringList portuguese;
        QStringList english;
    };
    // Each command with words expected in Portuguese and in English; history shows the same time
    // day first in Portuguese and year first in English.
    const std::vector<Case> cases = {
        {{u"lookup"_qs, u"ANA"_qs, u"--branch"_qs, u"001"_qs},
         {u"Operador:"_qs, u"Nome:"_qs, u"Ana Souza"_qs, u"\u00daltima troca:"_qs},
         {u"Operator:"_qs, u"Name:"_qs, u"Last change:"_qs}},
        {{u"history"_qs, u"ANA"_qs},
         {u"Trocada em"_qs, u"01/01/2024 09:00"_qs, u"redefini\u00e7\u00e3o"_qs},
         {u"Replaced on"_qs, u"2024-01-01 09:00"_qs, u"reset"_qs}},
        {{u"status"_qs, u"BIA"_qs},
         {u"Situa\u00e7\u00e3o da senha:"_qs, u"bloqueada"_qs},
         {u"Password state:"_qs, u"blocked"_qs}},
        {{u"blocked"_qs}, {u"Operador"_qs, u"BIA"_qs}, {u"Operator"_qs, u"BIA"_qs}},
        {{u"expiring"_qs, u"--within"_qs, u"3650"_qs},
         {u"Dias at\u00e9 vencer"_qs},
         {u"Days left"_qs}},
        {{u"audit"_qs}, {u"Evento"_qs, u"bloqueio"_qs}, {u"Event"_qs, u"block"_qs}},
        {{u"policy"_qs},
         {u"Formato da senha:"_qs, u"XXXXXX[M1][N1]"_qs},
         {u"Password picture:"_qs}},
        {{u"digests"_qs},
         {u"Codifica\u00e7\u00e3o"_qs, u"operadores"_qs},
         {u"Encoding"_qs, u"operators"_qs}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        for (const auto& [seat, words] :
             {std::pair{kTerminalPt, c.portuguese}, std::pair{kTerminalEn, c.english}}) {
            const Result r = run(c.args, {}, seat);
            EXPECT_EQ(r.status, 0) << r.err.toStdString();
            for (const QString& w : words) EXPECT_TRUE(r.out.contains(w)) << r.out.toStdString();
            for (const QString& s : secrets) EXPECT_FALSE(r.out.contains(s)) << s.toStdString();
            // A brace in terminal output would mean JSON was printed instead of a table.
            EXPECT_FALSE(r.out.contains(u'{')) << "no JSON at a terminal";
        }
        const Result j = run(QStringList{u"--json"_qs} + c.args);
        EXPECT_EQ(j.status, 0);
        // Under --json the output must parse, whether as an array or an object.
        EXPECT_FALSE(QJsonDocument::fromJson(j.out.toUtf8()).isNull()) << j.out.toStdString();
        for (const QString& s : secrets) EXPECT_FALSE(j.out.contains(s)) << s.toStdString();
    }
    const QJsonObject ana = jsonOf({u"lookup"_qs, u"ANA"_qs, u"--branch"_qs, u"001"_qs});
    EXPECT_EQ(ana.value(u"operator"_qs), QJsonValue(u"ANA"_qs));
    EXPECT_EQ(ana.value(u"name"_qs), QJsonValue(u"Ana Souza"_qs));
    EXPECT_EQ(ana.value(u"branchPermitted"_qs), QJsonValue(true));
    const QJsonArray history =
        QJsonDocument::fromJson(run({u"--json"_qs, u"history"_qs, u"ANA"_qs}).out.toUtf8()).array();
    // Two history entries, the seeded row and the reset, with the reset first.
    ASSERT_EQ(history.size(), 2);
    EXPECT_EQ(history[0].toObject().value(u"kind"_qs), QJsonValue(u"reset"_qs));
    // --packet keeps the data packet for those that read it.
    EXPECT_TRUE(
        run({u"--packet"_qs, u"history"_qs, u"ANA"_qs}).out.contains(u"HISTORICOCODIFICADO"_qs));
}

CS_BOTH_STORES(CliPeopleTest);

// A service failure is the run's sentence for its reason, then the store's
// own detail.
TEST(CliFailure, ReasonInTheRunsLanguage) {
    // A store address that cannot be reached, so opening fails before the policy command runs.
    const QStringList args{u"--store"_qs, u"postgresql://caixa@127.0.0.1:1/senhas"_qs,
                           u"policy"_qs};
    const host::HostSettings settings =
        host::HostSettings::at(u"/nonexistent/config"_qs, u"/nonexistent/data"_qs);
    // The same failure at a Portuguese and at an English seat, each line starting with the program
    // name.
    expectOneLineError(cli(args, settings, {}, {false, "pt"}),
                       "controlesenha: o banco n\u00e3o p\u00f4de ser aberto");
    expectOneLineError(cli(args, settings), "controlesenha: the store could not be reached");
}

// ---- the real program ----

class CliProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A SQLite store seeded like CliPeopleTest, but with ANA alone.
        store = std::make_unique<TestStore>(StoreKind::Sqlite);
        store->addGroup(1, QStringLiteral("S"));
        store->addOperator(QStringLiteral("ANA"), QStringLiteral("Ana"), "Senha123", 1);
        store->addHistory(QStringLiteral("ANA"), QStringLiteral("2024-01-01 09:00:00.000"),
                          QStringLiteral("HISTORICOCODIFICADO"));
        store->setPolicy(QStringLiteral("S"), QStringLiteral("XXXXXX[M1][N1]"), 3, 3);
    }
    // The run's environment holds just these four variables, so only LANG chooses the language and
    // nothing from the caller's locale leaks in.
    QStringList environment(const char* lang) const {
        return {u"CONTROLESENHA_STORE="_qs + store->url(),
                u"CONTROLESENHA_CONFIG_DIR="_qs + store->settings().configDir(),
                u"LANG="_qs + QLatin1String(lang), u"PATH=/usr/bin:/bin"_qs};
    }
    std::unique_ptr<TestStore> store;
};

// At a pseudo-terminal the real program prints tables, never a stored value.
TEST_F(CliProgramTest, TablesAtAPseudoTerminal) {
    // ANA's stored form, which must never reach the screen.
    const QString encoded =
        store->scalar(u"SELECT CDSENHOPER FROM OPERADOR WHERE CDOPERADOR = 'ANA'"_qs).toString();
    {
        // Under the C locale the headings come out in Portuguese.
        Terminal t({u"lookup"_qs, u"ANA"_qs, u"--branch"_qs, u"001"_qs}, environment("C"));
        EXPECT_EQ(t.finish(), 0) << t.screen().toStdString();
        EXPECT_TRUE(t.screen().contains(u"Operador:"_qs)) << t.screen().toStdString();
        EXPECT_TRUE(t.screen().contains(u"Permitido na filial: sim"_qs));
        EXPECT_FALSE(t.screen().contains(encoded));
    }
    {
        // Under English the history heading and the year-first time appear, but never the marker.
        Terminal t({u"history"_qs, u"ANA"_qs}, environment("en_US.UTF-8"));
        EXPECT_EQ(t.finish(), 0) << t.screen().toStdString();
        EXPECT_TRUE(t.screen().contains(u"Replaced on"_qs)) << t.screen().toStdString();
        EXPECT_TRUE(t.screen().contains(u"2024-01-01 09:00"_qs));
        EXPECT_FALSE(t.screen().contains(u"HISTORICOCODIFICADO"_qs));
    }
}

// One language per run: under an English locale no Portuguese message, under
// a Portuguese one or C no English one; errors and refusals alike.
TEST_F(CliProgramTest, OneLanguagePerRun) {
    // Each run ends in some message, an error, a refusal or an explanation; "ab\n" is fed to all
    // of them so commands that read a password get a short one.
    const QStringList runs[] = {
        {u"lookup"_qs, u"NINGUEM"_qs},
        {u"policy"_qs, u"set"_qs, u"--picture"_qs, u"8"_qs},
        {u"policy"_qs, u"set"_qs, u"--depth"_qs, u"-1"_qs},
        {u"xyz"_qs},
        {u"audit"_qs, u"--limit"_qs, u"0"_qs},
        {u"check"_qs},
        {u"check"_qs, u"ANA"_qs},
        {u"reset"_qs, u"ANA"_qs},
        {u"policy"_qs, u"explain"_qs, u"ANA"_qs},
    };
    // Words only one of the languages uses in the tool's messages.
    const QRegularExpression portuguese(
        u"\\b(n\u00e3o|operador|senha|banco|op\u00e7\u00e3o|formato|comando|pelo menos|nada)\\b"_qs,
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpression english(
        u"\\b(there|operator|password|store|option|picture|command|at least|nothing|not)\\b"_qs,
        QRegularExpression::CaseInsensitiveOption);
    // Under en_US the output must be English only; under pt_BR and C, Portuguese only.
    for (const char* lang : {"en_US.UTF-8", "pt_BR.UTF-8", "C"}) {
        const bool inEnglish = QByteArray(lang).startsWith("en");
        for (const QStringList& args : runs) {
            SCOPED_TRACE(args.join(u' ').toStdString() + " " + lang);
            QProcess p;
            QProcessEnvironment env;
            for (const QString& e : environment(lang)) {
                // Each "NAME=value" entry is split at its first '=' into name and value.
                env.insert(e.section(u'=', 0, 0), e.section(u'=', 1));
            }
            p.setProcessEnvironment(env);
            p.start(QStringLiteral(CS_CONTROLESENHA), args);
            p.write("ab\n");
            p.closeWriteChannel();
            ASSERT_TRUE(p.waitForFinished(30000));
            // The stored address is the user's own text; what the tool says is the rest.
            QString said = QString::fromUtf8(p.readAllStandardError() + p.readAllStandardOutput());
            // What the user typed comes back quoted; options and JSON's keys
            // are the same words in every language.
            said.remove(QRegularExpression(u"'[^']*'|\"\\w+\":|--[\\w-]+"_qs));
            // Something must be left after the removal, or the check below would pass on empty
            // text.
            EXPECT_FALSE(said.trimmed().isEmpty());
            // The word list of the language the run must not use; any match fails and is shown
            // with the text it was found in.
            const QRegularExpressionMatch other = (inEnglish ? portuguese : english).match(said);
            EXPECT_FALSE(other.hasMatch())
                << other.captured().toStdString() << " in " << said.toStdString();
        }
    }
}

}  // namespace
}  // namespace cs::test
