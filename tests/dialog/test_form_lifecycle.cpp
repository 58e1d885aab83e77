// The real form (offscreen) over the password's lifecycle: the notice of a
// password due for a change, in each language, in its line; and the idle
// time, which keys and taps start anew and which closes the form as its
// cross does, a message box or the keyboard over it first.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include "dialog/Cli_rev00015.h"
#include "dialog/logic/MsgPadrao.h"
#include "host/gpe00002/Gpe00002.h"
#include "host/ui/BlendedMessageBox.h"
#include "host/ui/Blendedshape.h"
#include "tests/dialog/FormWidgetFixture.h"

namespace cs::test {
namespace {

using dialog::Field;
using service::PasswordState;

// The class of every window shown over the form, in order.
class WindowsShown : public QObject {
public:
    explicit WindowsShown(QWidget& form) : form_(form) { qApp->installEventFilter(this); }
    ~WindowsShown() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Show && watched != &form_ && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow()) {
            classes.push_back(QLatin1String(watched->metaObject()->className()));
        }
        return false;
    }
    std::vector<QString> classes;

private:
    QWidget& form_;
};

class FormLifecycle : public FormWidget {
protected:
    void setIdleMinutes(double minutes) {
        store->exec(QStringLiteral("UPDATE PARAMSENHA SET QTMINSISINA = ?"), {minutes});
    }
    int idleClosedEvents() {
        return store
            ->scalar(QStringLiteral(
                "SELECT COUNT(*) FROM EVENTOSENHA WHERE TPEVENTO = 'idle-closed' AND "
                "CDOPERADOR = 'ANA'"))
            .toInt();
    }
};

// Each state's notice, built in and in English, shown in the line above the
// checklist and within it, with the form's font and the wide fallback.
TEST_F(FormLifecycle, NoticeOfAPasswordDueForAChange) {
    QTranslator english;
    ASSERT_TRUE(english.load(QStringLiteral(CS_SATELLITE_EN)));
    const bool dejaVu = QFontDatabase::families().contains(QStringLiteral("DejaVu Sans"));
    const auto fits = [dejaVu](const QLabel& l) {
        QFont wide = l.font();
        wide.setFamily(QStringLiteral("DejaVu Sans"));
        const int width = l.contentsRect().width();
        return QFontMetrics(l.font()).horizontalAdvance(l.text()) <= width &&
               (!dejaVu || QFontMetrics(wide).horizontalAdvance(l.text()) <= width);
    };
    struct Case {
        service::PasswordSituation situation;
        const char* portuguese;
        const char* english;
    };
    const Case cases[] = {
        {{PasswordState::Expiring, 3, 3},
         "Sua senha expira em 3 dia(s).",
         "Your password expires in 3 day(s)."},
        {{PasswordState::Expiring, 1, 3},
         "Sua senha expira em 1 dia(s).",
         "Your password expires in 1 day(s)."},
        {{PasswordState::Expired, -12, 3},
         "Sua senha expirou: cadastre uma nova.",
         "Your password has expired: choose a new one."},
        {{PasswordState::MustChange, 90, 3},
         "Senha provisória: cadastre uma nova senha.",
         "Temporary password: choose a new one."},
        {{PasswordState::Valid, 40, 3}, "", ""},
        {{PasswordState::Blocked, 40, 0},
         "Senha bloqueada: chame o administrador.",
         "Password blocked: call the administrator."},
    };
    for (QTranslator* t : {static_cast<QTranslator*>(nullptr), &english}) {
        if (t != nullptr) QCoreApplication::installTranslator(t);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(service::stateText(c.situation.state)) +
                         (t != nullptr ? " in English" : ""));
            services->passwordSituationOverride = [&c] { return c.situation; };
            open();
            auto* notice = child<QLabel>("lblAviso");
            const QString expected = QString::fromUtf8(t != nullptr ? c.english : c.portuguese);
            EXPECT_EQ(notice->text(), expected);
            EXPECT_EQ(notice->isVisible(), !expected.isEmpty());
            EXPECT_TRUE(fits(*notice)) << notice->text().toStdString();
            // A blocked operator's form takes nothing in; the exit still works.
            const bool blocked = c.situation.state == PasswordState::Blocked;
            EXPECT_EQ(child<QWidget>("sbtEnter")->isEnabled(), !blocked);
            EXPECT_EQ(child<QWidget>("bldTecladoAlfa")->isEnabled(), !blocked);
            EXPECT_TRUE(child<QWidget>("sbtSair")->isEnabled());
            form.reset();
        }
        if (t != nullptr) QCoreApplication::removeTranslator(t);
    }
}

// Keys and taps more often than the idle time keep the form open; once they
// stop it closes as its cross does, and the trail says so.
TEST_F(FormLifecycle, IdleTimeClosesTheFormAsItsCross) {
    setIdleMinutes(0.02);  // 1.2 s
    open();
    QElapsedTimer clock;
    clock.start();
    QTest::keyClicks(form.get(), QStringLiteral("Senha1"));
    for (int i = 0; i < 12; ++i) {
        QTest::qWait(200);
        if (i % 2 == 0) {
            QTest::keyClick(form.get(), Qt::Key_2);
        } else {
            QTest::mouseClick(child("bldFundoSenhaAtual"), Qt::LeftButton);
        }
        ASSERT_TRUE(form->isVisible()) << "closed after " << clock.elapsed() << " ms of use";
    }
    EXPECT_EQ(form->logic().text(Field::Current), "Senha1222222");
    clock.restart();
    QTRY_VERIFY_WITH_TIMEOUT(!form->isVisible(), 10000);
    EXPECT_GE(clock.elapsed(), 1100) << "closed before the idle time";
    EXPECT_FALSE(form->SenhaAlterada());
    EXPECT_EQ(form->logic().text(Field::Current), "");
    EXPECT_EQ(text("lblSenhaAtual"), QString());
    EXPECT_EQ(idleClosedEvents(), 1);
    EXPECT_TRUE(sink.shown.empty());
}

// Every line the form's flow writes to the notice line fits it, with its
// widest figures, built in and in English.
TEST_F(FormLifecycle, EveryNoticeOfTheFlowFitsItsLine) {
    QTranslator english;
    ASSERT_TRUE(english.load(QStringLiteral(CS_SATELLITE_EN)));
    open();
    auto* notice = child<QLabel>("lblAviso");
    const int width = notice->contentsRect().width();
    for (QTranslator* t : {static_cast<QTranslator*>(nullptr), &english}) {
        if (t != nullptr) QCoreApplication::installTranslator(t);
        for (const QString& line : dialog::msgPadraoLines()) {
            const QString key = line.section(u'|', 0, 0);
            if (key != u"Aviso_Tentativas"_qs && key != u"Aviso_Inatividade"_qs &&
                key != u"Aviso_Bloqueado"_qs && key != u"Aviso_Desativado"_qs &&
                key != u"Senha_Alterada"_qs) {
                continue;
            }
            const QString shown = line.section(u'|', 1).replace(u"%s"_qs, u"30"_qs);
            SCOPED_TRACE(shown.toStdString());
            EXPECT_LE(QFontMetrics(notice->font()).horizontalAdvance(shown), width);
        }
        if (t != nullptr) QCoreApplication::removeTranslator(t);
    }
}

// The last seconds of the idle time count down in the notice line; a key
// puts the line back as it was and the time starts anew.
TEST_F(FormLifecycle, IdleTimeCountsDownInTheNoticeLine) {
    setIdleMinutes(0.1);  // 6 s: the last 1.5 s count down
    open();
    const QString before = text("lblAviso");
    QElapsedTimer clock;
    clock.start();
    QTRY_VERIFY_WITH_TIMEOUT(text("lblAviso").startsWith(u"Sem uso: o formul\u00E1rio fecha em"_qs),
                             8000);
    EXPECT_GE(clock.elapsed(), 4000) << "counting down too early";
    EXPECT_TRUE(child<QLabel>("lblAviso")->isVisible());
    EXPECT_TRUE(form->isVisible());

    QTest::keyClick(form.get(), Qt::Key_A);
    EXPECT_EQ(text("lblAviso"), before);
    clock.restart();
    QTRY_VERIFY_WITH_TIMEOUT(!form->isVisible(), 10000);
    EXPECT_GE(clock.elapsed(), 5500) << "the key did not start the time anew";
    EXPECT_EQ(idleClosedEvents(), 1);
}

// A window over the form when the time runs out: the keyboard (cancelled,
// the field as it was) or a message box closes first, then the form, once
// the handler that opened it has returned; a handler that goes on to a
// second message sees that one closed too, and counts nothing twice.
TEST_F(FormLifecycle, IdleTimeClosesWhatIsOverTheFormFirst) {
    setIdleMinutes(0.01);  // 0.6 s
    struct Case {
        const char* what;
        bool realBoxes;
        std::function<void()> openWindow;  // returns when the handler has
        std::vector<QString> windows;      // the classes of the windows shown, in order
        int wrongAttempts;                 // the store's tally afterwards
    };
    const QString keyboard = QStringLiteral("cs::host::TouchKeyboard");
    const QString box = QStringLiteral("cs::host::TBlendedMessageBox");
    const Case cases[] = {
        {"the keyboard",
         false,
         [this] { QTest::mouseClick(child("bldTecladoAlfa"), Qt::LeftButton); },
         {keyboard},
         0},
        {"a message box",
         true,
         [this] { QTest::keyClick(form.get(), Qt::Key_Return, Qt::ControlModifier); },
         {box},
         0},
        {"a wrong password, then the warning before the block",
         true,
         [this] {
             ASSERT_EQ(services->checkCurrentPassword("ANA", "Errada1", std::nullopt).attempts, 1);
             QTest::keyClicks(form.get(), QStringLiteral("Errada2"));
             QTest::keyClick(form.get(), Qt::Key_Return, Qt::ControlModifier);
         },
         {box, box},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        realKeyboard = true;
        if (c.realBoxes) {
            form = std::make_unique<dialog::TfrmAlterarSenha>(
                dialog::FormDeps{*services, nullptr, {}, [] { return 45700.5; }, QString()});
            const Variant params[] = {Variant("ANA")};
            form->InicializaForm(params, 0);
            form->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        } else {
            open();
        }
        // Each window over the form, as it comes up.
        WindowsShown shown(*form);
        // A window left open would hold the test in its loop: closed, as a failure.
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                ADD_FAILURE() << w->metaObject()->className() << " left open over the form";
                w->close();
            }
        });
        watchdog.start(8000);
        const int before = idleClosedEvents();
        c.openWindow();
        QTRY_VERIFY_WITH_TIMEOUT(!form->isVisible(), 10000);
        EXPECT_EQ(shown.classes, c.windows);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_EQ(idleClosedEvents(), before + 1);
        EXPECT_EQ(services->wrongAttempts("ANA"), c.wrongAttempts);
        EXPECT_FALSE(form->SenhaAlterada());
        form.reset();
    }
}

}  // namespace
}  // namespace cs::test
