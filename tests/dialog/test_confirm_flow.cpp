// The confirm flow and the form's initialisation on real stores: every
// message with its arguments, the wrong-attempt limit, and what an accepted
// change stores.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <string>

#include "dialog/logic/AlterarSenhaLogic.h"
#include "dialog/logic/View.h"
#include "host/Consiste.h"
#include "service/Encodings.h"
#include "service/Operations.h"
#include "service/PasswordState.h"
#include "store/DateTime.h"
#include "store/Error.h"
#include "store/RecordSet.h"
#include "tests/dialog/DialogTestSupport.h"
#include "tests/support/Md5Cases.h"
#include "tests/support/TestStore.h"

namespace cs::test {
namespace {

using dialog::AlterarSenhaLogic;
using dialog::Field;
using dialog::HandlerResult;
using dialog::Label;
using dialog::MemoryView;

constexpr double kNow = 45700.375;  // 2025-02-13 09:00:00

// The test expects this line after a wrong current password, at every wrong attempt, whether or
// not the attempt blocks.
const char* const kNCad = "Senha atual informada est\xE1 incorreta.";
// The test expects this error only on the attempt that reaches the wrong-attempt limit, shown
// after kNCad.
const char* const kBloqueado = "Acesso Bloqueado! Contate o administrador do sistema.";
// The test expects this line as a tmAviso when exactly one attempt remains before the limit.
const char* const kAviso =
    "Na pr\xF3xima tentativa de login com uma senha incorreta, o acesso do operador ser\xE1 "
    "bloqueado.";

// The suite runs once per store kind (see CS_BOTH_STORES at the end). StoreTest supplies store and
// rdm, and SetUp seeds ANA with password Senha123 in group S, the picture XXXXXX[M1][N1], a depth
// of 3 and a limit of 3.
class ConfirmFlow : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        // Seeding is skipped when the base set-up skipped the test or failed fatally, since no
        // usable store exists then.
        if (IsSkipped() || HasFatalFailure()) return;
        store->addGroup(1, QStringLiteral("S"));
        store->addOperator(QStringLiteral("ANA"), QStringLiteral("Ana Souza"), "Senha123", 1);
        store->setPolicy(QStringLiteral("S"), QStringLiteral("XXXXXX[M1][N1]"), 3, 3);
        real = std::make_unique<dialog::DataModuleServices>(*rdm);
        services = std::make_unique<OverridableServices>(*real);
    }

    // A new form for ANA, initialised and active.
    AlterarSenhaLogic& open(const std::string& code = "ANA") {
        // The view, messages and log are reset on every open, so a test can open several forms in
        // a loop and assert on each form's output alone.
        view = MemoryView{};
        sink.shown.clear();
        logged.clear();
        // clock++ returns the current value and then adds 1.0, so the first read gives kNow and
        // each later read is one day further on.
        dialog::AlterarSenhaDeps deps{*services, sink, {}, [this] { return clock++; }};
        deps.log = [this](std::string_view where, const std::string& detail) {
            logged.push_back(std::string(where) + ": " + detail);
        };
        form = std::make_unique<AlterarSenhaLogic>(view, std::move(deps));
        const Variant params[] = {Variant(code)};
        // paramFile stays empty unless a test sets it, as the parameter-file test does.
        form->InicializaForm(params, 0, paramFile);
        form->FormActivate();
        return *form;
    }

    HandlerResult confirm(const std::string& atual, const std::string& nova,
                          const std::string& confirma, bool viaBld = false) {
        form->setText(Field::Current, atual);
        form->setText(Field::New, nova);
        form->setText(Field::Confirmation, confirma);
        // Messages are cleared after the fields are filled but before the click, so only what the
        // click shows is compared.
        sink.shown.clear();
        // guarded turns what the handler throws into a result: in these tests refusals give Done,
        // a service::Failure from the update or the history read gives Aborted, and any other
        // exception gives Failed.
        return form->guarded([&] { viaBld ? form->bldEnterClick() : form->sbtEnterClick(); });
    }

    QString storedPassword() {
        return store
            ->scalar(QStringLiteral("SELECT CDSENHOPER FROM OPERADOR WHERE CDOPERADOR = ?"),
                     {QStringLiteral("ANA")})
            .toString();
    }
    QString status() {
        return store
            ->scalar(QStringLiteral("SELECT IDSTATUSENHA FROM OPERADOR WHERE CDOPERADOR = ?"),
                     {QStringLiteral("ANA")})
            .toString();
    }

    std::unique_ptr<dialog::DataModuleServices> real;
    std::unique_ptr<OverridableServices> services;
    MemoryView view;
    RecordingSink sink;
    std::vector<std::string> logged;  // the failures' detail for the administrator
    std::unique_ptr<AlterarSenhaLogic> form;
    QString paramFile;
    double clock = kNow;
};

// Every refusal: the fields, what the store holds -> the one message shown.
TEST_P(ConfirmFlow, RefusalsShowTheirCatalogueMessage) {
    // Velha123 is put in the history under the current encoding, so the two "used before" cases
    // are judged as repeats.
    store->addHistory(QStringLiteral("ANA"), QStringLiteral("2024-01-01 10:00:00.000"),
                      QString::fromLatin1(testCrypto().CriptoPlus("Velha123")));
    struct Case {
        const char* what;
        std::string atual, nova, confirma;
        double depth;
        std::string text;
    };
    const Case cases[] = {
        {"all empty", "", "", "", 3, "Opera\xE7\xE3o bloqueada. Senha deve ser informada."},
        {"wrong current", "Senha124", "Nova1234", "Nova1234", 3, kNCad},
        // Nothing typed is no attempt, and an empty password is never stored.
        {"current empty, new typed", "", "Nova1234", "", 3,
         "Opera\xE7\xE3o bloqueada. Senha deve ser informada."},
        {"new password empty", "Senha123", "", "", 3,
         "Opera\xE7\xE3o bloqueada. Senha deve ser informada."},
        {"current only in another case", "senha123", "Nova1234", "Nova1234", 3, kNCad},
        {"confirmation differs in case", "Senha123", "Nova1234", "nova1234", 3,
         "Confirma\xE7\xE3o da senha n\xE3o coincide, digite novamente."},
        {"too short", "Senha123", "Ab1", "Ab1", 3, "A senha deve ter no m\xEDnimo 6 d\xEDgitos."},
        {"no capital", "Senha123", "abcdef1", "abcdef1", 3,
         "A nova senha deve conter no minimo 6 caracter(es) sendo 1 letra(s) mai\xFAscula(s) e "
         "1 n\xFAmero(s)."},
        {"used before, depth 3", "Senha123", "Velha123", "Velha123", 3,
         "A nova senha n\xE3o pode ser igual \xE0s 3 senhas anteriores."},
        {"used before, depth 1", "Senha123", "Velha123", "Velha123", 1,
         "A nova senha n\xE3o pode ser igual a \xFAltima senha."},
    };
    // Every case runs through both confirm buttons, and a fresh form is opened each time.
    for (const bool viaBld : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (viaBld ? " (bldEnterClick)" : ""));
            // The limit is set to 0 because such a limit never blocks (see the limit cases below),
            // so the wrong-current cases cannot close the form part way through the loop.
            store->setPolicy(QStringLiteral("S"), QStringLiteral("XXXXXX[M1][N1]"), c.depth, 0);
            open();
            // A refusal is an ordinary outcome of the handler and returns Done; it is not an
            // abort.
            EXPECT_EQ(confirm(c.atual, c.nova, c.confirma, viaBld), HandlerResult::Done);
            ASSERT_EQ(sink.shown.size(), 1u);
            EXPECT_EQ(sink.shown[0], (Shown{c.text, host::tmErro, QString()}));
            EXPECT_EQ(view.closed, 0);
            EXPECT_FALSE(form->passwordChanged());
            EXPECT_EQ(form->text(Field::Current), c.atual) << "the flow changes no typed text";
        }
    }
    // Across all 20 runs the update was never called, and the store still holds the encoding of
    // Senha123.
    EXPECT_EQ(services->changePasswordCalls, 0);
    EXPECT_EQ(storedPassword(), QString::fromLatin1(testCrypto().CriptoPlus("Senha123")));
}

// Verdicts the store cannot be made to give: depths as doubles, no status.
TEST_P(ConfirmFlow, VerdictSlotsFillThePlaceholders) {
    using service::VerdictStatus;
    struct Case {
        service::Verdict verdict;
        std::vector<std::string> texts;
    };
    // From these cases: Composition {1, 2, 8} fills the message with a length of 8, 1 capital and
    // 2 digits; TooShort takes its length from the third number; a depth of 3.0 picks the plural
    // history line and 1.0 the single one; Undecided shows nothing at all.
    const Case cases[] = {
        {{VerdictStatus::Repeated, 0, 0, 0, 3.0},
         {"A nova senha n\xE3o pode ser igual \xE0s 3 senhas anteriores."}},
        {{VerdictStatus::Repeated, 0, 0, 0, 1.0},
         {"A nova senha n\xE3o pode ser igual a \xFAltima senha."}},
        {{VerdictStatus::Composition, 1, 2, 8, 0},
         {"A nova senha deve conter no minimo 8 caracter(es) sendo 1 letra(s) mai\xFAscula(s) e "
          "2 n\xFAmero(s)."}},
        {{VerdictStatus::TooShort, 0, 0, 10, 0}, {"A senha deve ter no m\xEDnimo 10 d\xEDgitos."}},
        {{VerdictStatus::Undecided, 0, 0, 0, 0}, {}},
    };
    for (const Case& c : cases) {
        services->judgePasswordOverride = [&c] { return c.verdict; };
        open();
        EXPECT_EQ(confirm("Senha123", "Nova1234", "Nova1234"), HandlerResult::Done);
        EXPECT_EQ(sink.texts(), c.texts);
        EXPECT_EQ(view.closed, 0);
    }
    EXPECT_EQ(services->changePasswordCalls, 0);
    // The policy is asked with the operator's code, never one read off the screen.
    ASSERT_FALSE(services->policyCodes.empty());
    // The code is compared after trimming, so blanks around the code do not affect the check.
    EXPECT_EQ(host::Trim(services->policyCodes.back()), "ANA");
}

// The limit comes from the policy row: limit, attempts -> what each shows,
// and the attempt that blocks (0: none).
TEST_P(ConfirmFlow, WrongAttemptsWarnThenBlockAtTheLimit) {
    struct Case {
        QVariant limit;
        int attempts;
        int blockedAt;
    };
    // Limits 3, 2 and 1 block exactly at the limit. A limit of 0, the fraction 2.5, a negative
    // limit and a null never block.
    const Case cases[] = {
        {3, 3, 3}, {2, 2, 2}, {1, 1, 1}, {0, 5, 0}, {2.5, 5, 0}, {-1, 4, 0}, {QVariant(), 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("limit " + c.limit.toString().toStdString());
        // Unblocked, which also starts the count of wrong attempts anew.
        ASSERT_TRUE(service::unblockOperator(*rdm, "ANA", service::Actor::thisTerminal()));
        // Each case installs its own limit, while the unblock above clears the block and the count
        // left by the previous case.
        store->setPolicy(QStringLiteral("S"), QStringLiteral("XXXXXX[M1][N1]"), 3, c.limit);
        open();
        EXPECT_EQ(form->attemptLimit(), c.limit.toDouble());
        for (int n = 1; n <= c.attempts; ++n) {
            SCOPED_TRACE("attempt " + std::to_string(n));
            EXPECT_EQ(confirm("errada", "Nova1234", "Outra123"), HandlerResult::Done);
            EXPECT_EQ(form->wrongAttempts(), n);
            std::vector<Shown> expected{{kNCad, host::tmErro, QString()}};
            // The warning comes only when limit minus attempts is exactly 1. With limit 3 that is
            // attempt 2; with limit 2 it is attempt 1; limit 1 never warns; and 2.5 gives 1.5,
            // then 0.5, so it never warns either.
            const bool warn = c.limit.isValid() && c.limit.toDouble() - n == 1.0;
            const bool blocked = n == c.blockedAt;
            if (warn) expected.push_back({kAviso, host::tmAviso, QString()});
            // The attempt that blocks says so before the form closes.
            if (blocked) expected.push_back({kBloqueado, host::tmErro, QString()});
            EXPECT_EQ(sink.shown, expected);
            // The attempts left, in the notice line, wherever a limit blocks.
            if (c.blockedAt > 0 && !blocked) {
                // With limit 3, attempt 1 shows "Restam 2" and attempt 2 shows "Restam 1"; the
                // blocking attempt is excluded from this check.
                EXPECT_EQ(view.notice, "Restam " + std::to_string(c.blockedAt - n) +
                                           " tentativa(s) antes do bloqueio.");
            }
            // A limit that never blocks promises no count.
            if (c.blockedAt == 0) {
                EXPECT_EQ(view.notice.find("Restam"), std::string::npos);
            }
            EXPECT_EQ(view.closed, blocked ? 1 : 0);
            EXPECT_EQ(status(), blocked ? QStringLiteral("I") : QStringLiteral("A"));
        }
        EXPECT_FALSE(form->passwordChanged());
    }
}

TEST_P(ConfirmFlow, AcceptanceStoresEncodingsDigestAndHistory) {
    open();
    // All history rows are counted, not just ANA's, which gives the same number here because ANA
    // is the only operator.
    const int before = store->scalar(QStringLiteral("SELECT COUNT(*) FROM CONTROLSENHA")).toInt();
    // The new password holds a non-ASCII 8-bit byte and a trailing blank. The literal is split so
    // the digits after \xC7 are not read as more hex digits of that escape.
    EXPECT_EQ(confirm("Senha123",
                      "Nova\xC7"
                      "1234 ",
                      "Nova\xC7"
                      "1234 "),
              HandlerResult::Done);
    // gtest evaluates the streamed message only when the check fails, so front() is never called
    // on an empty vector.
    EXPECT_TRUE(sink.shown.empty()) << sink.shown.front();
    EXPECT_TRUE(form->passwordChanged());
    EXPECT_EQ(view.closed, 1);

    const host::Criptografa crypto = testCrypto();
    const std::string nova =
        "Nova\xC7"
        "1234 ";
    const auto op = store->rows(QStringLiteral(
        "SELECT CDSENHOPER, CDSENHAOPERWEB, IDSTATUSENHA FROM OPERADOR WHERE CDOPERADOR = 'ANA'"));
    ASSERT_EQ(op.size(), 1);
    // The stored password is CriptoPlus over the 8-bit string, read back as Latin-1 so each byte
    // maps to one character.
    EXPECT_EQ(op[0][0].toString(), QString::fromLatin1(crypto.CriptoPlus(nova)));
    // The web digest is over the 8-bit bytes, blank included.
    EXPECT_EQ(op[0][1].toString(), QString::fromLatin1(host::md5Hex(nova)));
    // An MD5 digest in hex is always 32 characters.
    EXPECT_EQ(op[0][1].toString().size(), 32);
    EXPECT_EQ(op[0][2].toString(), QStringLiteral("A"));

    const auto hist = store->rows(QStringLiteral(
        "SELECT CDSENHALT FROM CONTROLSENHA WHERE CDOPERADOR = 'ANA' ORDER BY DTALTSENHA DESC"));
    // The change adds exactly one history row, and the newest row holds the password that was
    // replaced, not the new one.
    ASSERT_EQ(hist.size(), before + 1);
    EXPECT_EQ(hist[0][0].toString(), QString::fromLatin1(crypto.CriptoPlus("Senha123")));

    // The new password now opens the form's check; the old one no longer does.
    open();
    // With the current password wrong and the new fields empty, kNCad is what appears, so a typed
    // current password is checked before the new fields are checked for emptiness.
    EXPECT_EQ(confirm("Senha123", "", ""), HandlerResult::Done);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{kNCad});
    // The history the confirmation read, newest first.
    ASSERT_EQ(form->history().recordCount(), before + 1);
    EXPECT_EQ(form->history().asString(u"CDSENHALT"), crypto.CriptoPlus("Senha123"));
}

// However long the history, a confirmation has the store hand over the rows
// the depth compares, not the history; an older repeat is no repeat.
TEST_P(ConfirmFlow, ConfirmationReadsTheHistoryOnlyToTheDepth) {
    const host::Criptografa crypto = testCrypto();
    // This repeat of Nova1234 is older than all 100 rows added below, so with a depth of 3 it lies
    // out of reach and the change is accepted.
    store->addHistory(QStringLiteral("ANA"), QStringLiteral("2022-01-01 08:00:00.000"),
                      QString::fromLatin1(crypto.CriptoPlus("Nova1234")));
    const int rows = 100;
    for (int i = 0; i < rows; ++i) {
        // i / 60 picks day 1 or 2 and i % 60 the minute: i = 75 gives day 02, minute 15. Every row
        // is newer than the repeat above.
        store->addHistory(QStringLiteral("ANA"),
                          QStringLiteral("2023-01-%1 08:%2:00.000")
                              .arg(1 + i / 60, 2, 10, QLatin1Char('0'))
                              .arg(i % 60, 2, 10, QLatin1Char('0')),
                          QString::fromLatin1(crypto.CriptoPlus("Velha" + std::to_string(i))));
    }
    open();
    // rowsReceived counts the rows the history adapter has fetched, so the difference measures
    // what one confirmation pulled from the store.
    const std::uint64_t before = rdm->adcControleSenha.rowsReceived();
    EXPECT_EQ(confirm("Senha123", "Nova1234", "Nova1234"), HandlerResult::Done);
    EXPECT_TRUE(form->passwordChanged());
    // Fewer than 30 of the 101 rows cross over, and the form keeps exactly the 3 rows of the
    // depth.
    EXPECT_LT(rdm->adcControleSenha.rowsReceived() - before, 30u);
    EXPECT_EQ(form->history().recordCount(), 3);
}

TEST_P(ConfirmFlow, ChangeSummaryMasksBothPasswords) {
    open();
    form->setText(Field::Current, "Senha123");
    form->setText(Field::New, "Nova1234");
    // The summary reads code-mask-mask- followed by the time; "ANA-********-********-" is 3 + 1 +
    // 8 + 1 + 8 + 1 = 22 characters, which is why the time starts at offset 22.
    const std::string summary = form->changeSummary(kNow);
    EXPECT_EQ(summary.rfind("ANA-********-********-", 0), 0u) << summary;
    EXPECT_EQ(summary.find("Senha123"), std::string::npos);
    EXPECT_EQ(summary.find("Nova1234"), std::string::npos);
    const QLocale l = QLocale::system();
    const QDateTime at = datetime::toQDateTime(kNow);
    // The time part is kNow's short date and long time in the system locale, compared after cp1252
    // decoding.
    EXPECT_EQ(cp1252::toUnicode(summary.substr(22)),
              l.toString(at.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                  l.toString(at.time(), QLocale::LongFormat));
}

// A failure of the update is shown as the catalogue's line for the store,
// its detail (where, and the store's text, no context) logged, and aborts the
// flow: the form never reports a change that did not happen.
TEST_P(ConfirmFlow, UpdateFailureIsShownAndNothingIsReportedChanged) {
    // StatementRefused is one of the reasons that map to the store kind, so the operator sees
    // kStoreFailure rather than the system line.
    services->changePasswordOverride = []() -> service::ChangeResult {
        throw service::Failure(service::FailureReason::StatementRefused,
                               "ORA-00054: resource busy");
    };
    open();
    EXPECT_EQ(confirm("Senha123", "Nova1234", "Nova1234"), HandlerResult::Aborted);
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].text, kStoreFailure);
    EXPECT_EQ(sink.shown[0].kind, host::tmErro);
    ASSERT_EQ(logged.size(), 1u);
    // The log gets only where the failure happened and the failure's own text, never the typed
    // passwords.
    EXPECT_EQ(logged[0], "setSenhaOperador: ORA-00054: resource busy");
    EXPECT_EQ(logged[0].find("Nova1234"), std::string::npos);
    EXPECT_FALSE(form->passwordChanged());
    EXPECT_EQ(view.closed, 0);
}

TEST_P(ConfirmFlow, FailureInsideTheFlowIsShownAndTheFormStaysOpen) {
    // A std::runtime_error is not a service::Failure, so the handler ends Failed and shows the
    // system line.
    services->judgePasswordOverride = []() -> service::Verdict {
        throw std::runtime_error("no such table: PARAMSENHA");
    };
    open();
    // A wrong current password is refused before the policy is asked, so the throwing override is
    // not reached and the attempt is counted.
    EXPECT_EQ(confirm("errada", "", ""), HandlerResult::Done);
    EXPECT_EQ(form->wrongAttempts(), 1);
    EXPECT_EQ(confirm("Senha123", "Nova1234", "Nova1234"), HandlerResult::Failed);
    // The operator reads the catalogue's line; the administrator the detail.
    EXPECT_EQ(sink.shown, (std::vector<Shown>{{kSystemFailure, host::tmErro, {}}}));
    EXPECT_EQ(logged, std::vector<std::string>{"handler: no such table: PARAMSENHA"});
    EXPECT_EQ(form->wrongAttempts(), 1) << "what was counted stays counted";
    EXPECT_EQ(view.closed, 0);
    EXPECT_FALSE(form->passwordChanged());
}

TEST_P(ConfirmFlow, HistoryIsReadAtEveryConfirmation) {
    open();
    (void)confirm("", "", "");
    (void)confirm("", "", "");
    // Each confirmation reads the history, even one refused for empty fields, and empty fields
    // count no wrong attempt.
    EXPECT_EQ(services->passwordHistoryCalls, 2);
    EXPECT_EQ(form->wrongAttempts(), 0);
    services->passwordHistoryOverride = []() -> Variant::Packet {
        throw service::Failure("connection lost");
    };
    // A history read that fails aborts the flow before the update could run.
    EXPECT_EQ(confirm("Senha123", "Nova1234", "Nova1234"), HandlerResult::Aborted);
    EXPECT_EQ(services->changePasswordCalls, 0);
}

// ---- initialisation ----

TEST_P(ConfirmFlow, InitialisationShowsTheOperatorAndClearsTheFields) {
    open();
    EXPECT_EQ(form->operatorCode(), "ANA");
    EXPECT_EQ(host::Trim(view.caption(Label::CdOperador)), "ANA");
    EXPECT_EQ(view.caption(Label::NmOperador), "Ana Souza");
    // With no parameter file given, branch and schema are empty.
    EXPECT_EQ(form->branch(), "");
    EXPECT_EQ(form->schema(), "");
    EXPECT_EQ(form->attemptLimit(), 3.0);
    EXPECT_TRUE(sink.shown.empty());
}

TEST_P(ConfirmFlow, NumberCodeAndUnknownOperator) {
    store->addOperator(QStringLiteral("42"), QStringLiteral("Quarenta e Dois"), "Senha123", 1);
    // The form is built by hand so a number, not a string, can be passed as the parameter; its
    // clock always returns kNow.
    form = std::make_unique<AlterarSenhaLogic>(
        view, dialog::AlterarSenhaDeps{*services, sink, {}, [] { return kNow; }});
    const Variant number[] = {Variant(42)};
    form->InicializaForm(number, 0, {});
    EXPECT_EQ(form->operatorCode(), "42");
    EXPECT_EQ(view.caption(Label::NmOperador), "Quarenta e Dois");

    // No form for a code that names no one: told at once, and nothing recorded.
    const auto events = [&] {
        return store->scalar(QStringLiteral("SELECT COUNT(*) FROM EVENTOSENHA")).toInt();
    };
    const int before = events();
    // An unknown code shows one error and throws SilentAbort, and the event count taken before is
    // unchanged.
    EXPECT_THROW(open("NINGUEM"), host::SilentAbort);
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].text, "Operador NINGUEM n\xE3o cadastrado.");
    EXPECT_EQ(sink.shown[0].kind, host::tmErro);
    EXPECT_EQ(events(), before);
}

TEST_P(ConfirmFlow, ParameterFileGivesBranchSchemaAndPicture) {
    QTemporaryDir dir;
    // The file lives inside the temporary directory, which is removed when dir leaves scope at the
    // end of the test.
    paramFile = dir.filePath(QStringLiteral("PARAMETROSQEL.CDS"));
    store::RecordSet rs;
    rs.createDataSet({{QStringLiteral("CDFILIAL"), store::FieldType::String, 20},
                      {QStringLiteral("IDESQUEMA"), store::FieldType::String, 20},
                      {QStringLiteral("CDPICTSENHA"), store::FieldType::String, 20}});
    rs.append();
    rs.setField(u"CDFILIAL", Variant("001"));
    rs.setField(u"IDESQUEMA", Variant("LOJA"));
    rs.setField(u"CDPICTSENHA", Variant("XXXX"));
    rs.post();
    // The file is saved before open(), because InicializaForm reads it during initialisation.
    rs.saveToFile(paramFile);
    open();
    EXPECT_EQ(form->branch(), "001");
    EXPECT_EQ(form->schema(), "LOJA");
    EXPECT_EQ(form->localPicture(), "XXXX");
    // Messages carry the schema in their title.
    (void)confirm("", "", "");
    ASSERT_EQ(sink.shown.size(), 1u);
    // The schema read from the file, LOJA, becomes the message title.
    EXPECT_EQ(sink.shown[0].title, QStringLiteral("LOJA"));

    // A file without one of the three fields is a failure of the initialisation.
    store::RecordSet partial;
    partial.createDataSet({{QStringLiteral("CDFILIAL"), store::FieldType::String, 20}});
    partial.append();
    partial.post();
    partial.saveToFile(paramFile);
    // The open is expected to throw a store::Error of the RecordSet kind that names the missing
    // field; if it returns instead, the test fails.
    try {
        open();
        ADD_FAILURE() << "a parameter file without IDESQUEMA was taken";
    } catch (const store::Error& e) {
        EXPECT_EQ(e.kind(), store::Error::Kind::RecordSet);
        EXPECT_NE(std::string(e.what()).find("no field IDESQUEMA"), std::string::npos) << e.what();
    }
}

TEST_P(ConfirmFlow, LookupFailureIsShownOnceAndAbortsTheInitialisation) {
    // StoreUnreachable maps to the store kind, and the log names getValOperador as where the
    // failure happened.
    services->operatorRecordOverride = []() -> Variant::Packet {
        throw service::Failure(service::FailureReason::StoreUnreachable, "store unreachable");
    };
    EXPECT_THROW(open(), host::SilentAbort);
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].text, kStoreFailure);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0], "getValOperador: store unreachable");
}

// The operator is told the store's line only for what the store did; a
// configuration, a site key or an encoding this terminal lacks is the
// system's, for the administrator to mend.
TEST(FailureKinds, ByReason) {
    using dialog::FailureKind;
    using service::FailureReason;
    // Reasons that come from the store itself map to Store; configuration, site key, encoding and
    // unexpected reasons map to System.
    const std::pair<FailureReason, FailureKind> cases[] = {
        {FailureReason::StoreUnreachable, FailureKind::Store},
        {FailureReason::StatementRefused, FailureKind::Store},
        {FailureReason::StoreData, FailureKind::Store},
        {FailureReason::CommitUnknown, FailureKind::Store},
        {FailureReason::NotOurStore, FailureKind::Store},
        {FailureReason::ForeignSiteKey, FailureKind::System},
        {FailureReason::SiteKeyUnusable, FailureKind::System},
        {FailureReason::Configuration, FailureKind::System},
        {FailureReason::EncodingUnavailable, FailureKind::System},
        {FailureReason::Unexpected, FailureKind::System},
    };
    for (const auto& [reason, kind] : cases) {
        // The reason is printed as an int, so a failing case can be identified.
        EXPECT_EQ(dialog::kindOf(service::Failure(reason, "x")), kind) << static_cast<int>(reason);
    }
}

// Whatever is caught, the operator reads one catalogue line and the log one
// detail: the store's line only when the store itself failed.
TEST(FailureKinds, CaughtExceptions) {
    using store::Error;
    const Error connection(Error::Kind::Connection, QStringLiteral("gone"));
    const Error statement(Error::Kind::Statement, QStringLiteral("refused"));
    const Error recordSet(Error::Kind::RecordSet, QStringLiteral("no field IDESQUEMA"));
    const Error packet(Error::Kind::Packet, QStringLiteral("truncated"));
    const std::runtime_error plain("broken");
    const service::Failure unreachable(service::FailureReason::StoreUnreachable, "down");
    const service::Failure configuration(service::FailureReason::Configuration, "conf");
    // Connection and Statement errors count as the store's failures, while RecordSet and Packet
    // errors count as the system's. A null pointer is logged as "unknown failure" and shown the
    // system line.
    const struct {
        const std::exception* caught;
        const char* shown;
    } cases[] = {
        {&connection, kStoreFailure},     {&statement, kStoreFailure},
        {&recordSet, kSystemFailure},     {&packet, kSystemFailure},
        {&plain, kSystemFailure},         {&unreachable, kStoreFailure},
        {&configuration, kSystemFailure}, {nullptr, kSystemFailure},
    };
    for (const auto& c : cases) {
        RecordingSink sink;
        std::vector<std::string> logged;
        // The arguments are the sink, a logging callback, the caught exception or null, where the
        // failure happened, and the title.
        dialog::reportFailure(
            sink,
            [&logged](std::string_view where, const std::string& detail) {
                logged.push_back(std::string(where) + ": " + detail);
            },
            c.caught, "handler", "LOJA");
        SCOPED_TRACE(c.caught != nullptr ? c.caught->what() : "unknown");
        ASSERT_EQ(sink.shown.size(), 1u);
        EXPECT_EQ(sink.shown[0].text, c.shown);
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_EQ(logged[0], std::string("handler: ") +
                                 (c.caught != nullptr ? c.caught->what() : "unknown failure"));
    }
}

// The web digest of the form: RFC 1321's values, over the bytes as held.
TEST(FormDigest, Md5OverTheEightBitBytes) {
    // md5Cases supplies input and digest pairs from the MD5 specification.
    for (const Md5Case& c : md5Cases()) {
        EXPECT_EQ(AlterarSenhaLogic::MD5(c.input), c.digest) << c.input;
    }
    // Blanks are part of the digest input; the input is not trimmed.
    EXPECT_NE(AlterarSenhaLogic::MD5(" a "), AlterarSenhaLogic::MD5("a"));
}

// The checklist is the verdict's own rules: for every password, the first
// rule it shows unmet is the verdict's refusal, and all met is acceptance.
TEST_P(ConfirmFlow, ChecklistAgreesWithTheVerdict) {
    store->addHistory(QStringLiteral("ANA"), QStringLiteral("2024-02-01 10:00:00.000"),
                      QString::fromLatin1(testCrypto().CriptoPlus("Velha123")));
    // This history row is encoded with the legacy key, so the history line must also recognise
    // older encodings, and Legado12 is then judged a repeat.
    store->addHistory(
        QStringLiteral("ANA"), QStringLiteral("2024-01-01 10:00:00.000"),
        QString::fromLatin1(testCrypto().Cripto("Legado12", host::Criptografa::kLegacyKey)));
    open();
    // Clicking the new-password field lets setText fill view.checklist; on a blocked form the same
    // click leaves it empty.
    form->campoClick(Field::New);
    // The lines in order: length, capitals, digits, history, confirmation.
    const service::VerdictStatus byLine[] = {
        service::VerdictStatus::TooShort, service::VerdictStatus::Composition,
        service::VerdictStatus::Composition, service::VerdictStatus::Repeated};
    // The passwords mix blank padding, case, an 8-bit byte, and repeats under both encodings.
    const std::string passwords[] = {"",
                                     "a",
                                     "abcdef",
                                     "ABCDEF",
                                     "Abcdef",
                                     "abcde1",
                                     "Abcde1",
                                     "  Ab1  ",
                                     "Abcd 1  ",
                                     "Velha123",
                                     "Legado12",
                                     "Nova1234",
                                     "\xC7"
                                     "bcde1",
                                     " Velha123"};
    for (const std::string& p : passwords) {
        SCOPED_TRACE("'" + p + "'");
        form->setText(Field::New, p);
        ASSERT_EQ(view.checklist.size(), 5u);
        service::VerdictStatus shown = service::VerdictStatus::Accepted;
        // Only the first four lines map to verdict states; the confirmation line is not part of
        // judgePassword's verdict.
        for (std::size_t i = 0; i < std::size(byLine); ++i) {
            if (!view.checklist[i].met) {
                shown = byLine[i];
                break;
            }
        }
        // The checklist's first unmet line must match the verdict the service reaches on its own.
        EXPECT_EQ(shown, service::judgePassword(*rdm, "ANA", p).status);
    }
}

// With the run limits and the common-password check on, their lines stand
// between the picture's and the history's, and agree with the verdict as the
// others do; a refusal's message is the rule's own.
TEST_P(ConfirmFlow, RulesBeyondThePictureLinesAndMessages) {
    // A REGRASENHA row with IDLISTACOMUM 'S' turns the common-password check on.
    store->exec(
        QStringLiteral("INSERT INTO REGRASENHA (IDREGRASENHA, IDLISTACOMUM) VALUES (1, 'S')"));
    // NRMAXREPETE = 2 refuses three equal characters in a row, as in "Xqbbb7", and NRMAXSEQUEN = 3
    // refuses a run of four, as in "1234" in "Xq1234".
    store->exec(QStringLiteral("UPDATE REGRASENHA SET NRMAXREPETE = 2, NRMAXSEQUEN = 3"));
    // A word added to the common list; "LojaXpto1" is refused by it despite the different case.
    store->exec(QStringLiteral("INSERT INTO PALAVRASENHA (DSPALAVRA) VALUES ('lojaxpto')"));
    store->addHistory(QStringLiteral("ANA"), QStringLiteral("2024-02-01 10:00:00.000"),
                      QString::fromLatin1(testCrypto().CriptoPlus("Zorqup12")));
    open();
    form->campoClick(Field::New);
    struct Case {
        std::string password;
        service::RuleCode rule;
    };
    // "abcdef" is also a sequence, but the capitals line comes earlier, so FewCapitals is the rule
    // reported.
    const Case cases[] = {
        {"abcdef", service::RuleCode::FewCapitals}, {"Senha2024", service::RuleCode::Common},
        {"PASSWORD1", service::RuleCode::Common},   {"XSouza77", service::RuleCode::Common},
        {"LojaXpto1", service::RuleCode::Common},   {"Zorqup12", service::RuleCode::Repeated},
        {"Xqbbb7", service::RuleCode::LongRun},     {"Xq1234", service::RuleCode::LongSequence},
        {"Xq7vbnz1", service::RuleCode::Met},
    };
    // The lines in order: length, capitals, digits, runs, sequences, common,
    // history, confirmation.
    const service::RuleCode byLine[] = {
        service::RuleCode::TooShort, service::RuleCode::FewCapitals,  service::RuleCode::FewDigits,
        service::RuleCode::LongRun,  service::RuleCode::LongSequence, service::RuleCode::Common,
        service::RuleCode::Repeated};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password);
        form->setText(Field::New, c.password);
        // There are eight lines: seven rules plus the confirmation.
        ASSERT_EQ(view.checklist.size(), 8u);
        service::RuleCode shown = service::RuleCode::Met;
        for (std::size_t i = 0; i < std::size(byLine); ++i) {
            if (!view.checklist[i].met) {
                shown = byLine[i];
                break;
            }
        }
        EXPECT_EQ(shown, c.rule);
        EXPECT_EQ(service::judgePassword(*rdm, "ANA", c.password).rule, c.rule);
    }
    EXPECT_EQ(confirm("Senha123", "Senha2024", "Senha2024"), HandlerResult::Done);
    ASSERT_EQ(sink.shown.size(), 1u);
    // Each message is matched by a fragment, since it is the rule's own text.
    EXPECT_NE(sink.shown[0].text.find("comum demais"), std::string::npos) << sink.shown[0].text;
    EXPECT_EQ(confirm("Senha123", "Xq1234", "Xq1234"), HandlerResult::Done);
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_NE(sink.shown[0].text.find("de mais de 3 caracteres"), std::string::npos)
        << sink.shown[0].text;
    // Neither refusal changed the stored password.
    EXPECT_EQ(storedPassword(), QString::fromLatin1(testCrypto().CriptoPlus("Senha123")));
}

// The history the checklist compares with is the one read last: a password
// stored elsewhere after it counts from the next confirmation on, and typing
// never reads the store.
TEST_P(ConfirmFlow, ChecklistComparesWithTheHistoryOfTheLastConfirmation) {
    open();
    form->campoClick(Field::New);
    form->setText(Field::New, "Nova1234");
    ASSERT_EQ(view.checklist.size(), 5u);
    EXPECT_TRUE(view.checklist[3].met);
    const int reads = services->passwordHistoryCalls;
    store->addHistory(QStringLiteral("ANA"), QStringLiteral("2024-03-01 10:00:00.000"),
                      QString::fromLatin1(testCrypto().CriptoPlus("Nova1234")));
    // Keys typed into the form do not touch the store, even though a new history row now exists
    // there.
    for (char c : std::string("5678")) form->FormKeyPress(c);
    form->setText(Field::New, "Nova1234");
    EXPECT_TRUE(view.checklist[3].met);
    EXPECT_EQ(services->passwordHistoryCalls, reads) << "no store read per key";

    form->setText(Field::Current, "Senha123");
    form->setText(Field::Confirmation, "outra");
    // Even a confirmation that is refused rereads the history, which updates what the checklist
    // compares with.
    form->sbtEnterClick();  // refused: the confirmation differs
    EXPECT_EQ(services->passwordHistoryCalls, reads + 1);
    EXPECT_FALSE(view.checklist[3].met) << "the new history row counts now";
}

// Under a costed encoding the checklist never compares with the history
// (each comparison would hold the key for tens of milliseconds): its line is
// left out, and the verdict at confirmation judges it, under every scheme.
TEST_P(ConfirmFlow, CostedEncodingLeavesTheHistoryToTheConfirmation) {
    // Setting an Argon2 cost returns encoding version 1; from then on, stored passwords begin with
    // "$A1".
    ASSERT_EQ(service::setEncoding(*rdm, host::Argon2Cost{1024, 1, 1}, {}).version, 1);
    open();
    form->campoClick(Field::New);
    form->setText(Field::New, "Senha123");
    form->setText(Field::Confirmation, "Senha123");
    // The history line is dropped, leaving four lines.
    ASSERT_EQ(view.checklist.size(), 4u) << "length, capitals, digits, confirmation";
    EXPECT_TRUE(view.checklist.back().met);

    EXPECT_EQ(confirm("Senha123", "Senha123", "Senha123"), HandlerResult::Done);
    // Reusing the current password passes the checklist but is refused by the verdict at
    // confirmation.
    EXPECT_FALSE(form->passwordChanged()) << "the password in use, refused at confirmation";
    EXPECT_EQ(confirm("Senha123", "Nova1234", "Nova1234"), HandlerResult::Done);
    EXPECT_TRUE(form->passwordChanged());
    EXPECT_TRUE(storedPassword().startsWith(u"$A1"));
}

// The form opens with why a change is asked for: the days left of an
// expiring password, an expired one, a temporary one after a reset, a first
// access; nothing for the others.
TEST_P(ConfirmFlow, NoticeOfAPasswordDueForAChange) {
    // Passwords expire after 90 days, and the warning starts 5 days before.
    store->exec(QStringLiteral("UPDATE PARAMSENHA SET NRDIASEXPSEN = 90, NRDIASAVISO = 5"));
    const double now = service::storeNow(*rdm, service::Actor::thisTerminal());
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::string notice;
    };
    // 87.5 days ago leaves 2.5 days, shown as 3; 89.9 days leaves 0.1, shown as 1; 10 days leaves
    // 80, which is outside the 5-day warning, so nothing is shown.
    const auto changed = [&](double daysAgo) {
        return [=, this] {
            store->exec(QStringLiteral("UPDATE OPERADOR SET DTULTATUSENH = ?"),
                        {datetime::toStoreText(now - daysAgo)});
        };
    };
    // The cases build on one another, since no case restores the store; the disabled case
    // therefore runs with the operator still blocked.
    const std::vector<Case> cases = {
        {"valid", changed(10), ""},
        {"expiring", changed(87.5), "Sua senha expira em 3 dia(s)."},
        {"the last day", changed(89.9), "Sua senha expira em 1 dia(s)."},
        {"expired", changed(91), "Sua senha expirou: cadastre uma nova."},
        {"reset",
         [&] {
             ASSERT_TRUE(
                 service::resetPassword(*rdm, "ANA", "Senha123", service::Actor::thisTerminal()));
         },
         "Senha provis\xF3ria: cadastre uma nova senha."},
        {"never changed",
         [&] { store->exec(QStringLiteral("UPDATE OPERADOR SET DTULTATUSENH = NULL")); },
         "Primeiro acesso: cadastre uma nova senha."},
        {"blocked: told at once",
         [&] { store->exec(u"UPDATE OPERADOR SET IDSTATUSENHA = 'I'"_qs); },
         "Senha bloqueada: chame o administrador."},
        // Disabled by the administrator, blocked or not: told so instead.
        {"disabled: told at once",
         [&] {
             store->exec(
                 u"INSERT INTO OPERDESATIVADO (CDOPERADOR, DTDESATIVACAO) "
                 u"VALUES ('ANA', '2024-01-02 10:20:30.000')"_qs);
         },
         "Operador desativado: chame o administrador."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        open();
        EXPECT_EQ(view.notice, c.notice);
        EXPECT_TRUE(sink.shown.empty());
        // Entry stays enabled except in the two cases whose names end in "told at once".
        EXPECT_EQ(view.entryEnabled, !std::string(c.what).ends_with("told at once"));
    }
    // A blocked operator's form marks no field, and takes no key, no tap
    // and no confirmation.
    const std::array<dialog::Rgb, 3> unmarked{dialog::clGray, dialog::clGray, dialog::clGray};
    // After the loop the form belongs to the disabled, blocked operator, and all three fields keep
    // the unmarked colour.
    EXPECT_EQ(view.fills, unmarked);
    // Return, Escape, Return: none of these keys reaches a handler on this form.
    for (std::uint16_t k : {dialog::vk::Return, dialog::vk::Escape, dialog::vk::Return}) {
        form->FormKeyDown(k, {});
    }
    form->campoClick(Field::New);
    EXPECT_EQ(view.fills, unmarked);
    EXPECT_TRUE(view.checklist.empty());
    char key = 'a';
    form->FormKeyPress(key);
    EXPECT_EQ(form->text(Field::Current), "");
    form->setText(Field::Current, "Senha123");
    form->sbtEnterClick();
    EXPECT_TRUE(sink.shown.empty());
    EXPECT_EQ(view.closed, 0);
    // The unknown code throws before a notice is set, and open() has already reset the view, so
    // the notice is empty.
    EXPECT_THROW(open("NINGUEM"), host::SilentAbort);
    EXPECT_EQ(view.notice, "");
}

// The idle close: the fields wiped, not changed, closed, and the trail says
// so; a store that has gone does not keep the form open or show anything.
TEST_P(ConfirmFlow, IdleCloseWipesClosesAndRecords) {
    // An idle limit of half a minute.
    store->exec(QStringLiteral("UPDATE PARAMSENHA SET QTMINSISINA = 0.5"));
    AlterarSenhaLogic& f = open();
    EXPECT_EQ(f.idleMinutes(), 0.5);
    f.setText(Field::Current, "Senha123");
    f.setText(Field::New, "Nova1234");
    ASSERT_EQ(f.guarded([&] { f.idleClose(); }), HandlerResult::Done);
    EXPECT_EQ(view.closed, 1);
    EXPECT_FALSE(f.passwordChanged());
    EXPECT_EQ(f.text(Field::Current), "");
    EXPECT_EQ(f.text(Field::New), "");
    EXPECT_EQ(view.caption(Label::NovaSenha), "");
    // Exactly one event row is expected, recording the idle close.
    EXPECT_EQ(store->scalar(u"SELECT TPEVENTO FROM EVENTOSENHA"_qs).toString(), u"idle-closed"_qs);
    EXPECT_EQ(storedPassword(), QString::fromLatin1(testCrypto().CriptoPlus("Senha123")));

    // With the record failing, the form still closes and shows nothing.
    services->recordIdleCloseFails = true;
    AlterarSenhaLogic& g = open();
    EXPECT_EQ(g.guarded([&] { g.idleClose(); }), HandlerResult::Done);
    // open() reset the view, so closed counts only this form.
    EXPECT_EQ(view.closed, 1);
    EXPECT_TRUE(sink.shown.empty());

    // A null, zero or negative limit leaves no idle limit at all.
    for (const QVariant& minutes : {QVariant(), QVariant(0), QVariant(-2)}) {
        store->exec(QStringLiteral("UPDATE PARAMSENHA SET QTMINSISINA = ?"), {minutes});
        EXPECT_EQ(open().idleMinutes(), std::nullopt) << minutes.toString().toStdString();
    }
}

// Instantiates the suite for both store kinds.
CS_BOTH_STORES(ConfirmFlow);

}  // namespace
}  // namespace cs::test
