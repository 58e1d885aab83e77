// The form on a touch terminal, on the offscreen platform (an 800 by 600
// screen): taps on the fields, the checklist and the notice in the strip
// between the lower buttons, long passwords, captions that fit in each
// shipped language, the busy cursor, the touch keyboard beside the form and
// the message boxes in the form's look.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include "dialog/ChecklistWidget.h"
#include "dialog/Cli_rev00015.h"
#include "dialog/logic/MsgPadrao.h"
#include "host/gpe00002/Gpe00002.h"
#include "host/ui/BlendedMessageBox.h"
#include "host/ui/Blendedshape.h"
#include "host/ui/MaskLabel.h"
#include "host/ui/MessageBoxSink.h"
#include "tests/dialog/FormWidgetFixture.h"

namespace cs::test {
namespace {

using dialog::Field;
using dialog::TChecklist;
using host::TBlendedBitBtn;

// Runs act on the modal window of class W as soon as it is up.
template <class W>
void whenModal(std::function<void(W&)> act) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        auto* w = qobject_cast<W*>(QApplication::activeModalWidget());
        if (w == nullptr) return;
        timer->stop();
        timer->deleteLater();
        act(*w);
    });
    timer->start();
}

void tap(QWidget* w, QPoint at = {}) {
    QTest::mouseClick(w, Qt::LeftButton, {}, at.isNull() ? w->rect().center() : at);
}

class FormTouch : public FormWidget {
protected:
    TChecklist* checklist() { return child<TChecklist>("chkRegras"); }
    std::vector<bool> met() {
        std::vector<bool> out;
        for (const TChecklist::Line& l : checklist()->lines()) out.push_back(l.met);
        return out;
    }
};

// A tap on a field's value, its body or its frame's edge makes it active;
// the operator's code and name stay inert; a press that ends on another
// field is no tap.
TEST_F(FormTouch, TapOnAFieldMakesItActive) {
    open();
    struct Case {
        const char* target;
        QPoint at;  // in the target; null: its centre
        Field after;
    };
    const Case cases[] = {
        {"lblNovaSenha", {}, Field::New},
        {"bldConfirmaSenha", {2, 2}, Field::Confirmation},
        {"bldFundoSenhaAtual", {300, 1}, Field::Current},
        {"lblNmOperador", {}, Field::Current},
        {"bldCdOperador", {}, Field::Current},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        QWidget* w = child(c.target);
        tap(form.get(), w->mapTo(form.get(), c.at.isNull() ? w->rect().center() : c.at));
        EXPECT_EQ(form->logic().activeField(), c.after);
        EXPECT_EQ(form->logic().keyboardField(), c.after);
    }
    EXPECT_EQ(fill("bldFundoSenhaAtual"), QColor(Qt::black));
    EXPECT_EQ(fill("bldFundoNovaSenha"), QColor(128, 128, 128));

    const QPoint onNew = child("lblNovaSenha")->geometry().center();
    const QPoint onConfirmation = child("lblConfirmaSenha")->geometry().center();
    QTest::mousePress(form.get(), Qt::LeftButton, {}, onNew);
    QTest::mouseRelease(form.get(), Qt::LeftButton, {}, onConfirmation);
    EXPECT_EQ(form->logic().activeField(), Field::Current);

    // After a refusal only the field at fault is typed again.
    tap(form.get(), onConfirmation);
    QTest::keyClicks(form.get(), QStringLiteral("abc"));
    EXPECT_EQ(form->logic().text(Field::Confirmation), "abc");
    EXPECT_EQ(form->logic().text(Field::Current), "");
}

TEST_F(FormTouch, LongPasswordShowsThatCharactersAreHidden) {
    open();
    auto* mask = child<host::TMaskLabel>("lblSenhaAtual");
    QTest::keyClicks(form.get(), QStringLiteral("abcdefgh"));
    EXPECT_EQ(mask->shownText(), mask->text()) << "a short password shows whole";
    QTest::keyClicks(form.get(), QString(52, QLatin1Char('x')));
    EXPECT_EQ(mask->text(), QString(60, QLatin1Char('*'))) << "the caption keeps every star";
    const QString shown = mask->shownText();
    EXPECT_TRUE(shown.startsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QLatin1Char('*')));
    EXPECT_LE(mask->fontMetrics().horizontalAdvance(shown), mask->contentsRect().width());
}

// The strip between the lower buttons: the notice line on top, the
// checklist under it; neither touches the other, the buttons or the rows.
TEST_F(FormTouch, NoticeAndChecklistShareTheStripWithoutOverlap) {
    // A valid password: the form opens with no notice.
    services->passwordSituationOverride = [] { return service::PasswordSituation{}; };
    open();
    QWidget* notice = child("lblAviso");
    QWidget* list = checklist();
    const QRect strip(85, 224, 453 - 85, 292 - 224);
    for (QWidget* w : {notice, list}) {
        EXPECT_TRUE(strip.contains(w->geometry())) << w->objectName().toStdString();
        for (const char* other : {"sbtSair", "sbtEnter", "bldFundoConfirmaSenha", "Label2"}) {
            EXPECT_FALSE(w->geometry().intersects(child(other)->geometry())) << other;
        }
    }
    EXPECT_FALSE(notice->geometry().intersects(list->geometry()));
    EXPECT_FALSE(notice->isVisible());
    form->logic().showNotice("Sua senha expira em 3 dia(s).");
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(text("lblAviso"), QStringLiteral("Sua senha expira em 3 dia(s)."));
    form->logic().showNotice("");
    EXPECT_FALSE(notice->isVisible());
}

// While the new password and its confirmation are typed the checklist shows
// each rule with a tick or a cross, drawn; it follows every key.
TEST_F(FormTouch, ChecklistFollowsTheNewPassword) {
    open();
    QTest::keyClicks(form.get(), QStringLiteral("Senha123"));
    EXPECT_FALSE(checklist()->isVisible());
    QTest::keyClick(form.get(), Qt::Key_Return);
    ASSERT_TRUE(checklist()->isVisible());
    EXPECT_EQ(met(), (std::vector<bool>{false, false, false, false, false}))
        << "no tick while the new password is empty";
    QTest::keyClicks(form.get(), QStringLiteral("Nova12"));
    EXPECT_EQ(met(), (std::vector<bool>{true, true, true, true, false}));

    // The marks are drawn: a green tick for a rule met, a red cross for one not.
    const QImage shot = checklist()->grab().toImage();
    auto colourIn = [&shot](const QRect& r, auto test) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            for (int x = r.left(); x < r.left() + 12 && x <= r.right(); ++x) {
                if (test(shot.pixelColor(x, y))) return true;
            }
        }
        return false;
    };
    const auto green = [](const QColor& c) { return c.green() > 120 && c.red() < 80; };
    const auto red = [](const QColor& c) { return c.red() > 200 && c.green() < 120; };
    EXPECT_TRUE(colourIn(checklist()->cell(0), green));
    EXPECT_FALSE(colourIn(checklist()->cell(0), red));
    EXPECT_TRUE(colourIn(checklist()->cell(4), red)) << "the confirmation does not match yet";

    QTest::keyClick(form.get(), Qt::Key_Return);
    QTest::keyClicks(form.get(), QStringLiteral("Nova12"));
    EXPECT_TRUE(met().back());
    QTest::keyClick(form.get(), Qt::Key_Return);
    EXPECT_TRUE(checklist()->isVisible()) << "kept back on the current password";
    // Its text is readable on a touch screen: at least 13 pixels.
    EXPECT_GE(checklist()->font().pixelSize(), 13);
}

TEST_F(FormTouch, NoChecklistWhenControlIsOffForTheOperator) {
    store->exec(QStringLiteral("UPDATE GRUPOPER SET IDUTCTRSENOP = 'N'"));
    open();
    tap(form.get(), child("lblNovaSenha")->geometry().center());
    QTest::keyClicks(form.get(), QStringLiteral("abc"));
    EXPECT_FALSE(checklist()->isVisible());
}

// The hour-glass only while a confirmation runs (and while the form loads,
// see the entry's tests); an arrow while a message waits for the operator.
TEST_F(FormTouch, BusyCursorOnlyWhileConfirming) {
    open();
    auto cursor = [] {
        return QGuiApplication::overrideCursor() != nullptr
                   ? QGuiApplication::overrideCursor()->shape()
                   : Qt::ArrowCursor;
    };
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    std::optional<Qt::CursorShape> inVerdict, inMessage;
    services->judgePasswordOverride = [&] {
        inVerdict = cursor();
        return service::Verdict{service::VerdictStatus::TooShort, 1, 1, 6, 0};
    };
    sink.onShow = [&] { inMessage = cursor(); };
    form->logic().setText(Field::Current, "Senha123");
    form->logic().setText(Field::New, "a");
    form->logic().setText(Field::Confirmation, "a");
    QTest::keyClick(form.get(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(inVerdict, Qt::WaitCursor);
    EXPECT_EQ(inMessage, Qt::ArrowCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// Every caption fits its label, built in and in each shipped translation,
// with the fonts the form asks for and with the wide fallback a terminal
// without them has; so do the checklist's lines and the keyboard's field
// names.
TEST_F(FormTouch, CaptionsFitTheirLabelsInEachLanguage) {
    QTranslator english;
    ASSERT_TRUE(english.load(QStringLiteral(CS_SATELLITE_EN)));
    const bool dejaVu = QFontDatabase::families().contains(QStringLiteral("DejaVu Sans"));
    auto fits = [dejaVu](const QFont& font, const QString& text, int width) {
        if (QFontMetrics(font).horizontalAdvance(text) > width) return false;
        if (!dejaVu) return true;
        QFont wide = font;
        wide.setFamily(QStringLiteral("DejaVu Sans"));
        return QFontMetrics(wide).horizontalAdvance(text) <= width;
    };
    for (QTranslator* t : {static_cast<QTranslator*>(nullptr), &english}) {
        SCOPED_TRACE(t != nullptr ? "English" : "built in");
        if (t != nullptr) QCoreApplication::installTranslator(t);
        open();
        for (QLabel* l : form->findChildren<QLabel*>()) {
            if (l->text().isEmpty()) continue;
            EXPECT_TRUE(fits(l->font(), l->text(), l->contentsRect().width()))
                << l->objectName().toStdString() << ": " << l->text().toStdString();
        }
        const int cell = checklist()->textRect(0).width();
        for (const QString& line : dialog::checklistLines()) {
            const QString shown = line.section(QLatin1Char('|'), 1)
                                      .replace(QStringLiteral("%s"), QStringLiteral("10"));
            EXPECT_TRUE(fits(checklist()->font(), shown, cell)) << shown.toStdString();
        }
        // The keyboard's and the boxes' own texts are the translators' too.
        EXPECT_EQ(host::TouchKeyboard(QString()).windowTitle(),
                  t != nullptr ? QStringLiteral("Keyboard") : QStringLiteral("Teclado"));
        QString boxTitle;
        whenModal<host::TBlendedMessageBox>([&boxTitle](host::TBlendedMessageBox& box) {
            boxTitle = box.title();
            box.accept();
        });
        host::MessageBoxSink boxes;
        boxes.show(QStringLiteral("x"), host::tmErro, QString());
        EXPECT_EQ(boxTitle, t != nullptr ? QStringLiteral("Change Password")
                                         : QStringLiteral("Alterar Senha"));
        for (const host::KeyboardSize size :
             {host::KeyboardSize::Large, host::KeyboardSize::Compact}) {
            host::TouchKeyboard kbd(QString(), nullptr, size);
            auto* campo = kbd.findChild<QLabel*>(QStringLiteral("campo"));
            ASSERT_NE(campo, nullptr);
            for (const char* caption : {"Label4", "Label3", "Label2"}) {
                kbd.setFieldName(text(caption));
                EXPECT_TRUE(fits(campo->font(), text(caption), campo->contentsRect().width()))
                    << text(caption).toStdString();
            }
        }
        form.reset();
        if (t != nullptr) QCoreApplication::removeTranslator(t);
    }
}

// Activation on the platform comes as an event of its own.
bool becomesActive(QWidget* w) {
    return QTest::qWaitFor([w] { return QApplication::activeWindow() == w; }, 2000);
}

// ---- the touch keyboard ----

// Where the keyboard opens for a centred form: on the screen, clear of the
// form (which moves up when the screen has no room beside or below it), with
// large keys where they fit.
TEST(KeyboardPlacement, BesideOrBelowTheFormNeverOffScreen) {
    struct Case {
        QSize screen;
        host::KeyboardSize size;
        bool formMoves;
        bool clear;  // keyboard and form do not overlap
    };
    const Case cases[] = {
        {{1024, 768}, host::KeyboardSize::Large, true, true},
        {{800, 600}, host::KeyboardSize::Compact, true, true},
        {{1280, 720}, host::KeyboardSize::Large, true, true},
        {{1920, 1080}, host::KeyboardSize::Large, false, true},
        {{1366, 768}, host::KeyboardSize::Large, true, true},
        {{640, 480}, host::KeyboardSize::Compact, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.screen.width()) + "x" + std::to_string(c.screen.height()));
        const QRect screen(QPoint(0, 0), c.screen);
        QRect form(QPoint(), QSize(537, 296));
        form.moveCenter(screen.center());
        const host::KeyboardPlacement p = host::placeKeyboard(screen, form);
        EXPECT_EQ(p.size, c.size);
        EXPECT_EQ(p.keyboard.size(), host::keyboardSize(c.size));
        EXPECT_TRUE(screen.contains(p.keyboard));
        const QRect moved(p.formTopLeft, form.size());
        EXPECT_TRUE(screen.contains(moved));
        EXPECT_EQ(moved != form, c.formMoves);
        EXPECT_EQ(!p.keyboard.intersects(moved), c.clear);
    }
    // A form off in a corner keeps its place when the keyboard fits beside it.
    const host::KeyboardPlacement corner =
        host::placeKeyboard(QRect(0, 0, 1920, 1080), QRect(0, 0, 537, 296));
    EXPECT_EQ(corner.formTopLeft, QPoint(0, 0));
    EXPECT_EQ(corner.keyboard.top(), 296 + 6);
}

// On a denser screen the keys grow so that none is under 9 mm; the
// keyboard's layout keeps its proportions.
TEST(KeyboardPlacement, KeysStayNineMillimetresOnDenseScreens) {
    for (const double dpi : {72.0, 96.0, 120.0, 141.0, 200.0, 300.0}) {
        SCOPED_TRACE(dpi);
        const double k = host::keyScale(dpi);
        EXPECT_GE(k, 1.0);
        for (const host::KeyboardSize size :
             {host::KeyboardSize::Large, host::KeyboardSize::Compact}) {
            host::TouchKeyboard kbd(QString(), nullptr, size, k);
            EXPECT_EQ(kbd.size(), host::keyboardSize(size, k));
            for (const char* key : {"teclaA", "teclaApagar", "teclaShift", "teclaOK"}) {
                const QWidget* w = kbd.findChild<QWidget*>(QLatin1String(key));
                ASSERT_NE(w, nullptr) << key;
                EXPECT_GE(std::min(w->width(), w->height()), 9.0 / 25.4 * dpi - 0.5) << key;
            }
        }
    }
    EXPECT_EQ(host::keyScale(96.0), 1.0);
    EXPECT_EQ(host::keyboardSize(host::KeyboardSize::Large, 1.5),
              host::keyboardSize(host::KeyboardSize::Large) * 1.5);
}

// The real keyboard from the form: it names the field, holds its text, opens
// clear of the form on this 800 by 600 screen, lets the checklist follow it,
// and gives the form back its place and the keyboard focus when it closes.
TEST_F(FormTouch, KeyboardOpensBesideTheFormHoldingTheField) {
    realKeyboard = true;
    open();
    QTest::keyClicks(form.get(), QStringLiteral("Senha123"));
    QTest::keyClick(form.get(), Qt::Key_Return);
    QTest::keyClicks(form.get(), QStringLiteral("Nov"));
    const QPoint home = form->pos();
    QRect keyboardAt, formAt;
    QString held, campo;
    std::vector<bool> lengthMet;
    whenModal<host::TouchKeyboard>([&](host::TouchKeyboard& kbd) {
        held = kbd.text();
        campo = kbd.findChild<QLabel*>(QStringLiteral("campo"))->text();
        keyboardAt = kbd.frameGeometry();
        formAt = form->frameGeometry();
        lengthMet.push_back(met().front());
        for (const char* k : {"A", "1", "2"}) {
            tap(kbd.findChild<TBlendedBitBtn*>(QLatin1String("tecla") + QLatin1String(k)));
        }
        lengthMet.push_back(met().front());
        tap(kbd.findChild<TBlendedBitBtn*>(QStringLiteral("teclaCancelar")));
    });
    tap(child("bldTecladoAlfa"));
    EXPECT_EQ(held, QStringLiteral("Nov"));
    EXPECT_EQ(campo, QStringLiteral("Nova Senha"));
    const QRect screen = form->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(keyboardAt));
    EXPECT_FALSE(keyboardAt.intersects(formAt));
    EXPECT_EQ(lengthMet, (std::vector<bool>{false, true})) << "the checklist follows the keyboard";
    // Cancelled: everything as it was.
    EXPECT_EQ(form->logic().text(Field::New), "Nov");
    EXPECT_EQ(form->logic().activeField(), Field::New);
    EXPECT_FALSE(met().front());
    EXPECT_EQ(form->pos(), home);
    EXPECT_TRUE(becomesActive(form.get()));

    whenModal<host::TouchKeyboard>([&](host::TouchKeyboard& kbd) {
        tap(kbd.findChild<TBlendedBitBtn*>(QStringLiteral("teclaShift")));
        for (const char* k : {"A", "1", "2"}) {
            tap(kbd.findChild<TBlendedBitBtn*>(QLatin1String("tecla") + QLatin1String(k)));
        }
        tap(kbd.findChild<TBlendedBitBtn*>(QStringLiteral("teclaOK")));
    });
    tap(child("bldTecladoAlfa"));
    EXPECT_EQ(form->logic().text(Field::New), "NovA12");
    EXPECT_EQ(form->logic().activeField(), Field::Confirmation);
    EXPECT_TRUE(becomesActive(form.get()));
}

// ---- the message boxes ----

TEST(BlendedMessageBox, LooksLikeTheFormAndClosesByKeyOrTap) {
    using Kind = host::TBlendedMessageBox::Kind;
    QWidget owner;
    owner.setGeometry(100, 100, 537, 296);
    owner.show();
    struct Case {
        const char* what;
        std::function<void(host::TBlendedMessageBox&)> close;
    };
    const Case cases[] = {
        {"Enter", [](host::TBlendedMessageBox& b) { QTest::keyClick(&b, Qt::Key_Return); }},
        {"Esc", [](host::TBlendedMessageBox& b) { QTest::keyClick(&b, Qt::Key_Escape); }},
        {"OK",
         [](host::TBlendedMessageBox& b) {
             tap(b.findChild<TBlendedBitBtn*>(QStringLiteral("sbtOK")));
         }},
        {"a tap on the text",
         [](host::TBlendedMessageBox& b) { tap(b.findChild<QLabel*>(QStringLiteral("texto"))); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host::TBlendedMessageBox box(Kind::Warning, QStringLiteral("DEMO"),
                                     QStringLiteral("Na próxima tentativa..."), &owner);
        bool closedByOther = false;
        QTimer::singleShot(0, [&] {
            // A release that began elsewhere (a second tap on the form) is no tap.
            QTest::mouseRelease(&box, Qt::LeftButton, {}, box.rect().center());
            closedByOther = !box.isVisible();
            auto* ok = box.findChild<TBlendedBitBtn*>(QStringLiteral("sbtOK"));
            EXPECT_GE(ok->width(), 70);
            EXPECT_GE(ok->height(), 46);
            EXPECT_EQ(box.frameGeometry().center(), owner.frameGeometry().center());
            const QImage shot = box.grab().toImage();
            EXPECT_EQ(shot.pixelColor(0, 0), QColor(204, 91, 44));
            EXPECT_EQ(shot.pixelColor(3, 3), QColor(Qt::white));
            EXPECT_FALSE(box.findChild<QLabel*>(QStringLiteral("figura"))->pixmap().isNull())
                << "the kind's picture is drawn";
            c.close(box);
        });
        EXPECT_EQ(box.exec(), QDialog::Accepted);
        EXPECT_FALSE(closedByOther);
    }
    EXPECT_EQ(host::TBlendedMessageBox::pictureOf(Kind::Error),
              QStringLiteral(":/pictures/error.svg"));
    EXPECT_NE(host::TBlendedMessageBox::pictureOf(Kind::Warning),
              host::TBlendedMessageBox::pictureOf(Kind::Information));
}

// The form's own boxes: the keyboard focus is the form's again afterwards.
TEST_F(FormTouch, FocusComesBackAfterAMessage) {
    form = std::make_unique<dialog::TfrmAlterarSenha>(
        dialog::FormDeps{*services, nullptr, {}, [] { return 45700.5; }, QString()});
    const Variant params[] = {Variant("ANA")};
    form->InicializaForm(params, 0);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QString shown;
    whenModal<host::TBlendedMessageBox>([&](host::TBlendedMessageBox& box) {
        shown = box.text();
        QTest::keyClick(&box, Qt::Key_Return);
    });
    QTest::keyClick(form.get(), Qt::Key_Return, Qt::ControlModifier);  // all empty: a message
    EXPECT_EQ(shown, QStringLiteral("Operação bloqueada. Senha deve ser informada."));
    EXPECT_TRUE(becomesActive(form.get()));
}

}  // namespace
}  // namespace cs::test
