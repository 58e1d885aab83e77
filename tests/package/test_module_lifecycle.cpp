// The module as a host uses it: loaded with dlopen, Initialize, dialog calls,
// Finalize, unloaded; again and again in one process (run under the asan
// preset, LeakSanitizer checks that nothing of it is left behind). The
// dialog is closed by the test, through its widgets.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "host/ModuleList.h"
#include "service/TrdmControleSenha.h"
#include "tools/alterar-senha/ModuleHost.h"

namespace cs::test {
namespace {

// Runs act on the first modal window that is a widget of the given class
// name (a QMetaObject class name, or an object name), once it is up.
void whenShown(const QString& name, std::function<void(QWidget&)> act) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, name, act] {
        QWidget* w = QApplication::activeModalWidget();
        if (w == nullptr ||
            (w->objectName() != name && QLatin1String(w->metaObject()->className()) != name)) {
            return;
        }
        timer->stop();
        timer->deleteLater();
        act(*w);
    });
    timer->start();
}

// The text of one of the module's message boxes.
QString messageText(const QWidget& box) {
    const auto* text = box.findChild<QLabel*>(QStringLiteral("texto"));
    return text != nullptr ? text->text() : QString();
}

void clickExit(QWidget& form) {
    auto* exit = form.findChild<QAbstractButton*>(QStringLiteral("sbtSair"));
    ASSERT_NE(exit, nullptr);
    exit->click();
}

// The loaded module's entry in the host library's list, if it is there.
std::optional<host::LibModule> listed(const void* instance) {
    for (const host::LibModule& m : host::LoadedModules()) {
        if (m.instance == instance) return m;
    }
    return std::nullopt;
}

const void* instanceOf(void* handle) {
    Dl_info info{};
    const void* entry = dlsym(handle, CS_ENTRY_INITIALIZE);
    return entry != nullptr && dladdr(entry, &info) != 0 ? info.dli_fbase : nullptr;
}

// A demo store of our own, as the command-line tool makes it.
class ModuleLifecycle : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = new QTemporaryDir;
        ASSERT_TRUE(dir->isValid());
        qputenv("CONTROLESENHA_CONFIG_DIR", dir->filePath(QStringLiteral("config")).toUtf8());
        qputenv("CONTROLESENHA_STORE",
                (QStringLiteral("sqlite:") + dir->filePath(QStringLiteral("store.db"))).toUtf8());
        QProcess init;
        init.start(QStringLiteral(CS_CONTROLESENHA),
                   {QStringLiteral("init"), QStringLiteral("--demo")});
        ASSERT_TRUE(init.waitForFinished(60000));
        ASSERT_EQ(init.exitCode(), 0) << init.readAllStandardError().toStdString();
    }
    static void TearDownTestSuite() {
        delete dir;
        dir = nullptr;
        qunsetenv("CONTROLESENHA_CONFIG_DIR");
        qunsetenv("CONTROLESENHA_STORE");
    }
    // Portuguese unless a test asks for another language: the module picks
    // its satellite by the locale's language when it is loaded.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    static service::TrdmControleSenha* dataModule(const ModuleHost& m) {
        // The global by its C++ name: cs::service::rdmControleSenha.
        auto* global = static_cast<service::TrdmControleSenha**>(
            m.symbol("_ZN2cs7service16rdmControleSenhaE"));
        return global != nullptr ? *global : nullptr;
    }

    static QTemporaryDir* dir;
};
QTemporaryDir* ModuleLifecycle::dir = nullptr;

TEST_F(ModuleLifecycle, LoadInitializeTwoCallsFinalizeUnloadTenTimes) {
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        const void* instance = nullptr;
        {
            ModuleHost module(CS_MODULE_PATH);
            instance = instanceOf(module.handle());
            ASSERT_NE(instance, nullptr);
            const std::optional<host::LibModule> entry = listed(instance);
            ASSERT_TRUE(entry.has_value()) << "registered at load";
            EXPECT_EQ(entry->resource, instance) << "Portuguese is built in: no satellite";
            EXPECT_EQ(dataModule(module), nullptr) << "nothing created at load";

            module.initialize();
            whenShown(QStringLiteral("TfrmAlterarSenha"), clickExit);
            EXPECT_EQ(module.changePassword("DEMO"), std::optional<bool>(false));
            service::TrdmControleSenha* const rdm = dataModule(module);
            ASSERT_NE(rdm, nullptr);
            const quint64 generation = rdm->adcControleSenha.generation();
            const void* const connection = rdm->adcControleSenha.sqliteHandle();
            ASSERT_NE(connection, nullptr);

            whenShown(QStringLiteral("TfrmAlterarSenha"), clickExit);
            EXPECT_EQ(module.changePassword("DEMO"), std::optional<bool>(false));
            EXPECT_EQ(dataModule(module), rdm) << "the second call reuses the data module";
            EXPECT_EQ(rdm->adcControleSenha.generation(), generation) << "and its connection";
            EXPECT_EQ(rdm->adcControleSenha.sqliteHandle(), connection);

            module.finalize();
            EXPECT_EQ(dataModule(module), nullptr) << "Finalize frees the data module";
        }
        EXPECT_FALSE(listed(instance).has_value()) << "unload leaves the list";
        void* still = dlopen(CS_MODULE_PATH, RTLD_NOW | RTLD_NOLOAD);
        EXPECT_EQ(still, nullptr) << "the module is really unloaded";
        if (still != nullptr) dlclose(still);
    }
}

// A unit's entries keep the run-time's count, however they are called: the
// service unit frees the data module only at the finalisation that
// balances its last initialisation.
TEST_F(ModuleLifecycle, UnitEntriesCountTheirInitialisations) {
    ModuleHost module(CS_MODULE_PATH);
    using Entry = void (*)();
    const auto srvInitialization =
        reinterpret_cast<Entry>(module.symbol("Srv_rev00015.Initialization"));
    const auto srvFinalization =
        reinterpret_cast<Entry>(module.symbol("Srv_rev00015.Finalization"));
    ASSERT_NE(srvInitialization, nullptr);
    ASSERT_NE(srvFinalization, nullptr);

    module.initialize();
    srvInitialization();  // a second hold on the service unit
    whenShown(QStringLiteral("TfrmAlterarSenha"), clickExit);
    ASSERT_EQ(module.changePassword("DEMO"), std::optional<bool>(false));
    ASSERT_NE(dataModule(module), nullptr);
    module.finalize();
    EXPECT_NE(dataModule(module), nullptr) << "Finalize released one hold of two";
    srvFinalization();
    EXPECT_EQ(dataModule(module), nullptr) << "the last finalisation frees the data module";
    srvFinalization();  // unbalanced: nothing
    EXPECT_EQ(dataModule(module), nullptr);
}

TEST_F(ModuleLifecycle, MalformedOperatorCodeIsShownAndResultUntouched) {
    ModuleHost module(CS_MODULE_PATH);
    module.initialize();
    CsVariant params[1]{};
    params[0].type = 99;  // no such type
    QString shown;
    whenShown(QStringLiteral("TBlendedMessageBox"), [&shown](QWidget& box) {
        shown = messageText(box);
        static_cast<QDialog&>(box).accept();
    });
    testing::internal::CaptureStderr();
    EXPECT_EQ(module.changePassword(params, 0), std::nullopt);
    const std::string logged = testing::internal::GetCapturedStderr();
    // The operator reads the catalogue's line; the host's log the detail.
    EXPECT_EQ(shown,
              QStringLiteral("O controle de senhas falhou. Avise o administrador do sistema."));
    EXPECT_NE(logged.find("tipo desconhecido (99)"), std::string::npos) << logged;
    module.finalize();
}

// What the dialog shows: its captions, and the catalogue message for a
// wrong current password.
struct Shown {
    QString caption;
    QString message;
};

Shown openAndTypeAWrongPassword(const QString& modulePath) {
    Shown shown;
    ModuleHost module(modulePath.toStdString());
    module.initialize();
    whenShown(QStringLiteral("TfrmAlterarSenha"), [&shown](QWidget& form) {
        shown.caption = form.findChild<QLabel*>(QStringLiteral("Label3"))->text();
        whenShown(QStringLiteral("TBlendedMessageBox"), [&shown](QWidget& box) {
            shown.message = messageText(box);
            static_cast<QDialog&>(box).accept();
        });
        QTest::keyClicks(&form, QStringLiteral("errada"));
        QTest::keyClick(&form, Qt::Key_Return, Qt::ControlModifier);
        clickExit(form);
    });
    EXPECT_EQ(module.changePassword("DEMO"), std::optional<bool>(false));
    module.finalize();
    return shown;
}

// The English satellite beside the module gives English; without it the
// built-in Portuguese stays, in the same English locale.
TEST_F(ModuleLifecycle, SatelliteTranslationBesideTheModule) {
    QTemporaryDir withSatellite, without;
    const QString module = QStringLiteral(CS_MODULE_PATH);
    const QString name = QFileInfo(module).fileName();
    ASSERT_TRUE(QFile::copy(module, withSatellite.filePath(name)));
    ASSERT_TRUE(QFile::copy(module + QStringLiteral(".en.qm"),
                            withSatellite.filePath(name + QStringLiteral(".en.qm"))));
    ASSERT_TRUE(QFile::copy(module, without.filePath(name)));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    const Shown english = openAndTypeAWrongPassword(withSatellite.filePath(name));
    EXPECT_EQ(english.caption, QStringLiteral("New Password"));
    EXPECT_EQ(english.message, QStringLiteral("The current password given is wrong."));
    // The wrong password stays counted in the store: start the count anew,
    // so that the next one is not the warning's.
    QProcess unblock;
    unblock.start(QStringLiteral(CS_CONTROLESENHA),
                  {QStringLiteral("unblock"), QStringLiteral("DEMO")});
    ASSERT_TRUE(unblock.waitForFinished(60000));
    ASSERT_EQ(unblock.exitCode(), 0) << unblock.readAllStandardError().toStdString();

    const Shown portuguese = openAndTypeAWrongPassword(without.filePath(name));
    EXPECT_EQ(portuguese.caption, QStringLiteral("Nova Senha"));
    EXPECT_EQ(portuguese.message, QStringLiteral("Senha atual informada está incorreta."));
}

// The password situation through the C entry, as a host asks it at log-in:
// the demo store's states, codes of no one, and failures as their text.
TEST_F(ModuleLifecycle, PasswordSituationThroughTheCEntry) {
    ModuleHost module(CS_MODULE_PATH);
    module.initialize();
    struct Case {
        const char* code;
        std::int32_t state;
        std::int32_t daysLeft;
    };
    const Case cases[] = {
        {"DEMO", CS_PS_EXPIRING, 3},
        {"CAIXA2", CS_PS_MUST_CHANGE, 90},
        {"GERENTE", CS_PS_VALID, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const ModuleHost::Situation s = module.passwordSituation(c.code);
        ASSERT_EQ(s.result, CS_SITUATION_OK) << s.failure;
        EXPECT_EQ(s.situation.state, c.state);
        EXPECT_EQ(s.situation.hasDaysLeft, 1);
        EXPECT_EQ(s.situation.daysLeft, c.daysLeft);
        EXPECT_EQ(s.situation.hasAttemptsLeft, 1);
        EXPECT_EQ(s.situation.attemptsLeft, 3);
    }
    // Disabled by the administrator: the entry says so, whatever else holds.
    const auto tool = [](const char* verb) {
        QProcess p;
        p.start(QStringLiteral(CS_CONTROLESENHA),
                {QStringLiteral("operator"), QLatin1String(verb), QStringLiteral("GERENTE")});
        ASSERT_TRUE(p.waitForFinished(60000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    };
    tool("disable");
    EXPECT_EQ(module.passwordSituation("GERENTE").situation.state, CS_PS_DISABLED);
    tool("enable");
    EXPECT_EQ(module.passwordSituation("GERENTE").situation.state, CS_PS_VALID);

    EXPECT_EQ(module.passwordSituation("NINGUEM").result, CS_SITUATION_NO_OPERATOR);
    CsVariant number{};
    number.type = CS_VT_INTEGER;
    number.value.integer = 42;
    EXPECT_EQ(module.passwordSituation(number).result, CS_SITUATION_NO_OPERATOR);

    // Malformed arguments and a short buffer: the text, cut and terminated.
    CsVariant unknown{};
    unknown.type = 99;
    ModuleHost::Situation s = module.passwordSituation(unknown);
    EXPECT_EQ(s.result, CS_SITUATION_FAILURE);
    EXPECT_EQ(s.failure, "O par\xe2metro 0 tem um tipo desconhecido (99).") << "Windows-1252";
    const auto entry =
        reinterpret_cast<CsGetSituacaoSenhaFn>(module.symbol(CS_ENTRY_GET_SITUACAO_SENHA));
    char shortBuffer[6] = {'x', 'x', 'x', 'x', 'x', 'x'};
    CsPasswordSituation out{};
    EXPECT_EQ(entry(nullptr, &out, shortBuffer, sizeof shortBuffer), CS_SITUATION_FAILURE);
    EXPECT_STREQ(shortBuffer,
                 "O c\xf3"
                 "d");
    EXPECT_EQ(entry(&number, nullptr, nullptr, 0), CS_SITUATION_FAILURE);

    // A store that cannot be reached: its failure text, as the service gives it.
    module.finalize();
    const QByteArray store = qgetenv("CONTROLESENHA_STORE");
    qputenv("CONTROLESENHA_STORE", QByteArrayLiteral("sqlite:/nonexistent/store.db"));
    module.initialize();
    s = module.passwordSituation("DEMO");
    qputenv("CONTROLESENHA_STORE", store);
    EXPECT_EQ(s.result, CS_SITUATION_FAILURE);
    EXPECT_NE(s.failure.find("/nonexistent/store.db does not exist"), std::string::npos)
        << s.failure;
    module.finalize();
}

}  // namespace
}  // namespace cs::test
