// The real form on the offscreen platform: its layout, keys typed with
// QTest into the form found by name, Qt's own dialog habits kept out, the
// activation rule, the entry, the touch keyboard and the rounded controls.
// Message boxes are answered through the injected message sink.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QStyleHints>
#include <QSvgRenderer>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <cmath>
#include <map>

#include "dialog/Cli_rev00015.h"
#include "host/gpe00002/Gpe00002.h"
#include "host/ui/BlendedMessageBox.h"
#include "host/ui/Blendedshape.h"
#include "host/ui/MessageBoxSink.h"
#include "service/TrdmControleSenha.h"
#include "tests/dialog/DialogTestSupport.h"
#include "tests/dialog/FormWidgetFixture.h"
#include "tests/support/TestStore.h"

namespace cs::test {
namespace {

using dialog::TfrmAlterarSenha;
using host::TBlendedBitBtn;
using host::TBlendedShape;

// The expected text of the wrong-password message, kept as single bytes: \xE1 is one byte, and the
// message-box test below shows these same bytes displayed with an accented a. It is compared with
// sink.texts(), which yields std::string.
const char* const kNCad = "Senha atual informada est\xE1 incorreta.";

TEST_F(FormWidget, LayoutFollowsTheFormDefinition) {
    // open() comes from the fixture; the checks below read the form it left in `form`, at the
    // design scale.
    open();
    EXPECT_EQ(form->objectName(), QStringLiteral("TfrmAlterarSenha"));
    EXPECT_EQ(form->size(), QSize(537, 296));
    EXPECT_TRUE(form->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Alterar Senha"));
    // One row per widget. A failing row names its widget through the streamed g.name, so a single
    // failure does not hide the others.
    struct Geometry {
        const char* name;
        QRect rect;
    };
    const Geometry geometry[] = {
        {"Shape1", {0, 0, 537, 296}},
        {"bldFundoOperador", {142, 44, 307, 34}},
        {"bldCdOperador", {143, 46, 304, 30}},
        {"lblCdOperador", {150, 49, 284, 24}},
        {"bldFundoNome", {142, 79, 307, 34}},
        {"lblNmOperador", {150, 84, 284, 24}},
        {"bldFundoSenhaAtual", {142, 115, 307, 34}},
        {"bldSenhaAtu", {143, 117, 304, 30}},
        {"lblSenhaAtual", {150, 120, 284, 24}},
        {"bldFundoNovaSenha", {142, 151, 307, 34}},
        {"lblNovaSenha", {150, 155, 284, 24}},
        {"bldFundoConfirmaSenha", {142, 187, 307, 34}},
        {"bldConfirmaSenha", {143, 189, 304, 30}},
        {"lblConfirmaSenha", {150, 192, 284, 24}},
        {"sbtSair", {9, 234, 70, 46}},
        {"sbtEnter", {459, 234, 70, 46}},
        {"bldTecladoAlfa", {459, 43, 70, 46}},
    };
    // child() looks each name up on the form. The rectangles are design pixels, so they hold only
    // at the default scale.
    for (const Geometry& g : geometry) EXPECT_EQ(child(g.name)->geometry(), g.rect) << g.name;
    struct Caption {
        const char* name;
        const char* text;
        int top;
    };
    // The top of each caption is checked on its own, because captions are not in the geometry
    // table.
    const Caption captions[] = {{"Label1", "Alterar Senha", 9}, {"Label6", "Operador", 53},
                                {"Label5", "Nome", 87},         {"Label4", "Senha Atual", 122},
                                {"Label3", "Nova Senha", 159},  {"Label2", "Confirmar Senha", 196}};
    for (const Caption& c : captions) {
        // fromUtf8 keeps the comparison right if a caption ever carries an accented letter.
        EXPECT_EQ(text(c.name), QString::fromUtf8(c.text));
        EXPECT_EQ(child(c.name)->y(), c.top) << c.name;
    }
    EXPECT_EQ(child<TBlendedBitBtn>("sbtSair")->fillColor(), QColor(238, 62, 17));
    EXPECT_EQ(child<TBlendedBitBtn>("sbtEnter")->fillColor(), QColor(34, 221, 100));
    EXPECT_EQ(child<TBlendedBitBtn>("bldTecladoAlfa")->fillColor(), QColor(128, 128, 128));
    EXPECT_EQ(child<TBlendedBitBtn>("sbtEnter")->picture(), QStringLiteral(":/pictures/check.svg"));
    // The tags number the three password labels in field order: current 1, new 2, confirmation 3.
    EXPECT_EQ(child("lblSenhaAtual")->property("tag").toInt(), 1);
    EXPECT_EQ(child("lblNovaSenha")->property("tag").toInt(), 2);
    EXPECT_EQ(child("lblConfirmaSenha")->property("tag").toInt(), 3);
    // Shown: the operator, empty fields, field 1 marked.
    EXPECT_EQ(text("lblCdOperador").trimmed(), QStringLiteral("ANA"));
    EXPECT_EQ(text("lblNmOperador"), QStringLiteral("Ana Souza"));
    // The active field's body is filled black and the others grey (128, 128, 128), so the fill
    // tells which field is taking keys.
    EXPECT_EQ(fill("bldFundoSenhaAtual"), QColor(Qt::black));
    EXPECT_EQ(fill("bldFundoNovaSenha"), QColor(128, 128, 128));
}

// A form drawn at another scale keeps the design's proportions: every edge
// where the design has it times the factor, character heights and pictures
// in step, and a tap still finds the field under it.
TEST_F(FormWidget, ScaledFormKeepsTheDesignsProportions) {
    // What the design scale drew for one widget: its rectangle, its font's pixel size and its
    // picture size, if it has one.
    struct Drawn {
        QRect rect;
        int pixels;
        QSize picture;
    };
    // Keyed by object name. Only direct children are recorded, so widgets nested inside another
    // are not checked at the other scales.
    std::map<QString, Drawn> design;
    open();
    for (QWidget* w : form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        design[w->objectName()] = {w->geometry(), w->font().pixelSize(),
                                   w->property("pictureSize").toSize()};
    }
    // Kept before reset() below destroys the design-scale form.
    const QSize designSize = form->size();
    form.reset();
    // Rounds to the nearest pixel, with halves going away from zero. For example 537 × 0.75 =
    // 402.75 gives 403, and 142 × 0.75 = 106.5 gives 107.
    const auto edge = [](int v, double k) { return static_cast<int>(std::lround(v * k)); };
    for (const double k : {0.75, 1.25, 2.0}) {
        SCOPED_TRACE(k);
        // The fixture's open() reads `scale` when it builds the next form.
        scale = k;
        open();
        EXPECT_EQ(form->size(), QSize(edge(designSize.width(), k), edge(designSize.height(), k)));
        for (const auto& [name, was] : design) {
            const QWidget* w = child(name.toLatin1().constData());
            const QRect r = was.rect;
            // Both far edges are scaled and rounded, then 1 is taken off because QRect's right and
            // bottom are inclusive. Widgets that meet in the design therefore still meet. For
            // example bldFundoOperador at 0.75: left 107, right edge 449 × 0.75 = 336.75 → 337, so
            // right() = 336.
            EXPECT_EQ(w->geometry(), QRect(QPoint(edge(r.left(), k), edge(r.top(), k)),
                                           QPoint(edge(r.left() + r.width(), k) - 1,
                                                  edge(r.top() + r.height(), k) - 1)))
                << qPrintable(name);
            // pixelSize() gives -1 for a font set in points, so only pixel-sized fonts are
            // checked.
            if (was.pixels > 0) {
                EXPECT_EQ(w->font().pixelSize(), edge(was.pixels, k)) << qPrintable(name);
            }
            // A widget without the property gives an invalid QSize, so only pictured widgets are
            // checked.
            if (was.picture.isValid()) {
                EXPECT_EQ(w->property("pictureSize").toSize(),
                          QSize(edge(was.picture.width(), k), edge(was.picture.height(), k)))
                    << qPrintable(name);
            }
        }
        // A tap in the middle of the new password's body makes it the field typed in.
        QTest::mouseClick(form.get(), Qt::LeftButton, {},
                          child("bldFundoNovaSenha")->geometry().center());
        // The click lands on the centre of the scaled body. The field turning black shows the hit
        // test uses scaled geometry.
        EXPECT_EQ(fill("bldFundoNovaSenha"), QColor(Qt::black));
        {
            // The form's message boxes come at its scale.
            host::TBlendedMessageBox box(host::TBlendedMessageBox::Kind::Error, QStringLiteral("t"),
                                         QStringLiteral("x"), form.get());
            // The box is 440 wide at the design scale, so 330 at 0.75, 550 at 1.25 and 880 at 2.0.
            EXPECT_EQ(box.width(), edge(440, k));
        }
        // Destroyed here so that the next factor's open() builds a new form at its own scale.
        form.reset();
    }
}

TEST_F(FormWidget, TypingTheThreeFieldsChangesThePassword) {
    open();
    // Keys go to the form itself, not to a child. Each character shows as one asterisk: 8 typed, 8
    // shown.
    QTest::keyClicks(form.get(), QStringLiteral("Senha123"));
    EXPECT_EQ(text("lblSenhaAtual"), QStringLiteral("********"));
    // A plain Return moves to the next field. It does not submit.
    QTest::keyClick(form.get(), Qt::Key_Return);
    EXPECT_EQ(fill("bldFundoNovaSenha"), QColor(Qt::black));
    EXPECT_EQ(fill("bldFundoSenhaAtual"), QColor(128, 128, 128));
    // Nine characters, then Backspace removes the last one: the field holds "Nova1234", and 8
    // asterisks are shown.
    QTest::keyClicks(form.get(), QStringLiteral("Nova12345"));
    QTest::keyClick(form.get(), Qt::Key_Backspace);
    EXPECT_EQ(text("lblNovaSenha"), QStringLiteral("********"));
    QTest::keyClick(form.get(), Qt::Key_Enter);  // the keypad's Enter moves alike
    QTest::keyClicks(form.get(), QStringLiteral("Nova1234"));
    EXPECT_TRUE(form->isVisible());
    // Ctrl+Return submits. The form is still visible right before, which shows that plain Return
    // never submits.
    QTest::keyClick(form.get(), Qt::Key_Return, Qt::ControlModifier);
    // gtest evaluates the streamed front() only when the check fails, that is when shown is
    // non-empty, so front() is never called on an empty vector.
    EXPECT_TRUE(sink.shown.empty()) << sink.shown.front();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(form->SenhaAlterada());
    // The store holds the encrypted password, compared here as Latin-1 bytes from the test's
    // crypto.
    EXPECT_EQ(storedPassword(), QString::fromLatin1(testCrypto().CriptoPlus("Nova1234")));
}

// Esc, Enter, Tab, Alt+F4, the window manager's close request and reject()
// act only as the form's key handlers say: nothing closes it.
TEST_F(FormWidget, QtDialogHabitsDoNotAct) {
    open();
    // Esc moves back one field, wrapping from the current password to the confirmation.
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->logic().activeField(), dialog::Field::Confirmation);
    // Return on the confirmation wraps forward to the current password.
    QTest::keyClick(form.get(), Qt::Key_Return);
    EXPECT_EQ(form->logic().activeField(), dialog::Field::Current);
    QTest::keyClick(form.get(), Qt::Key_F4, Qt::AltModifier);
    QTest::keyClick(form.get(), Qt::Key_Tab);
    QTest::keyClick(form.get(), Qt::Key_T, Qt::AltModifier | Qt::ShiftModifier);
    // close() returns false because the form ignores the close event.
    EXPECT_FALSE(form->close());
    form->reject();
    // Events are processed so that anything reject() posted has run before visibility is checked.
    QApplication::processEvents();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->logic().activeField(), dialog::Field::Current);
    EXPECT_EQ(form->logic().text(dialog::Field::Current), "");
    EXPECT_TRUE(sink.shown.empty());
}

TEST_F(FormWidget, KeyboardButtonAndAltTFillTheNextField) {
    open();
    // The fixture's keyboard returns keyboardText. The handler puts that text in the active field
    // and then moves on to the next field.
    keyboardText = QStringLiteral("Senha123");
    QTest::mouseClick(child<TBlendedBitBtn>("bldTecladoAlfa"), Qt::LeftButton);
    EXPECT_EQ(text("lblSenhaAtual"), QStringLiteral("********"));
    EXPECT_EQ(fill("bldFundoNovaSenha"), QColor(Qt::black));
    keyboardText = QStringLiteral("Nova1234");
    // Alt+T opens the same keyboard as the button. The value returned fills the new password.
    QTest::keyClick(form.get(), Qt::Key_T, Qt::AltModifier);
    EXPECT_EQ(form->logic().text(dialog::Field::New), "Nova1234");
    EXPECT_EQ(form->logic().text(dialog::Field::Current), "Senha123") << "Alt+T types no 't'";
    EXPECT_EQ(fill("bldFundoConfirmaSenha"), QColor(Qt::black));
}

TEST_F(FormWidget, FailureInAHandlerIsShownAndTheFormStaysOpen) {
    open();
    // Makes the fixture's keyboard throw. The handler catches the exception and reports the system
    // failure through the sink, instead of letting it escape the event loop.
    keyboardThrows = true;
    QTest::mouseClick(child<TBlendedBitBtn>("bldTecladoAlfa"), Qt::LeftButton);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{kSystemFailure});
    // The password check now throws, so the second click reaches the same catch path and the sink
    // gets a second system-failure text.
    services->judgePasswordOverride = []() -> service::Verdict {
        throw std::runtime_error("gone");
    };
    // The fields are filled through the logic directly, which skips typing.
    form->logic().setText(dialog::Field::Current, "Senha123");
    form->logic().setText(dialog::Field::New, "Nova1234");
    form->logic().setText(dialog::Field::Confirmation, "Nova1234");
    QTest::mouseClick(child<TBlendedBitBtn>("sbtEnter"), Qt::LeftButton);
    EXPECT_EQ(sink.texts(), (std::vector<std::string>{kSystemFailure, kSystemFailure}));
    EXPECT_TRUE(form->isVisible());
}

TEST_F(FormWidget, ExitButtonClosesUnchanged) {
    open();
    QTest::keyClicks(form.get(), QStringLiteral("abc"));
    // Exit clears every field, the operator code included, and reports no change.
    QTest::mouseClick(child<TBlendedBitBtn>("sbtSair"), Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->SenhaAlterada());
    EXPECT_EQ(text("lblCdOperador"), QString());
    EXPECT_EQ(text("lblSenhaAtual"), QString());
}

// The form's own message boxes do not count as leaving it. Coming back from
// another window resets the fields' indices; the count of wrong passwords is
// the store's and stays, so the limit still blocks (3 here).
TEST_F(FormWidget, ActivationResetsOnlyAfterAnotherWindow) {
    open();
    QWidget other;
    other.resize(100, 100);
    // The message box: a real window of the form's, shown and closed.
    sink.onShow = [this] {
        QWidget box(form.get(), Qt::Dialog);
        box.show();
        box.activateWindow();
        QApplication::processEvents();
        QEvent deactivate(QEvent::WindowDeactivate);
        QApplication::sendEvent(form.get(), &deactivate);
    };
    // The form is made the active window first, so that the later activations have a starting
    // state.
    form->activateWindow();
    QApplication::processEvents();
    QTest::keyClicks(form.get(), QStringLiteral("errada"));
    // A wrong current password is submitted. The sink shows the message, and onShow runs the box
    // sequence above.
    QTest::keyClick(form.get(), Qt::Key_Return, Qt::ControlModifier);
    // The form is reactivated after its own box. The New field left active after the failure is
    // kept, because the deactivation came from the form's own window.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(form.get(), &activate);
    QApplication::processEvents();
    EXPECT_EQ(sink.texts(), std::vector<std::string>{kNCad});
    EXPECT_EQ(form->logic().wrongAttempts(), 1);
    EXPECT_EQ(form->logic().activeField(), dialog::Field::New);

    // Another window of the application, then back.
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(form.get(), &deactivate);
    QApplication::sendEvent(form.get(), &activate);
    EXPECT_EQ(form->logic().wrongAttempts(), 1);
    EXPECT_EQ(form->logic().activeField(), dialog::Field::Current);
    EXPECT_EQ(form->logic().text(dialog::Field::Current), "errada") << "typed passwords stay";

    // Two more, with another window between them: blocked at the third.
    for (int attempt = 2; attempt <= 3; ++attempt) {
        QApplication::sendEvent(form.get(), &deactivate);
        QApplication::sendEvent(form.get(), &activate);
        // Cleared so that each attempt's message is looked at alone.
        sink.shown.clear();
        QTest::keyClick(form.get(), Qt::Key_Return, Qt::ControlModifier);
        EXPECT_EQ(form->logic().wrongAttempts(), attempt);
    }
    EXPECT_FALSE(form->isVisible());
    // At the limit the operator's status column in the store is set to "I".
    EXPECT_EQ(store->scalar(QStringLiteral("SELECT IDSTATUSENHA FROM OPERADOR")).toString(),
              QStringLiteral("I"));
}

// The count lives in the store: a form opened again goes on from it.
TEST_F(FormWidget, WrongAttemptsCountAcrossFormRuns) {
    // Each run builds a new form. The count it starts from, 0, 1 and then 2, comes from the store
    // and not from the form.
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE(run);
        open();
        EXPECT_EQ(form->logic().wrongAttempts(), run - 1);
        form->logic().setText(dialog::Field::Current, "errada");
        // The slot is called directly, without a mouse click.
        form->sbtEnterClick();
        EXPECT_EQ(form->logic().wrongAttempts(), run);
        // The form stays open for runs 1 and 2 and is closed at the third failure.
        EXPECT_EQ(form->isVisible(), run < 3) << "blocked at the limit";
        form.reset();
    }
}

TEST_F(FormWidget, KeyboardWindowDoesNotResetTheFieldMove) {
    open();
    keyboardText = QStringLiteral("Senha123");
    services->policyOverride = nullptr;
    // The keyboard, a window of the form's: the form is deactivated while it
    // is up and activated again when it closes.
    auto deps2 = deps();
    deps2.teclado = [this](const QString&, bool, bool, int) {
        QEvent deactivate(QEvent::WindowDeactivate);
        QApplication::sendEvent(form.get(), &deactivate);
        return keyboardText;
    };
    // Replaces the fixture's form. The unique_ptr destroys the previous one.
    form = std::make_unique<TfrmAlterarSenha>(deps2);
    const Variant params[] = {Variant("ANA")};
    form->InicializaForm(params, 0);
    form->show();
    QApplication::processEvents();
    QTest::mouseClick(child<TBlendedBitBtn>("bldTecladoAlfa"), Qt::LeftButton);
    // The activation that comes when the keyboard closes must keep the move to New that the
    // keyboard handler made.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(form.get(), &activate);
    EXPECT_EQ(form->logic().activeField(), dialog::Field::New);
    EXPECT_EQ(form->logic().text(dialog::Field::Current), "Senha123");
}

// The captions and the catalogue go through the installed Qt translators.
TEST_F(FormWidget, CaptionsAndMessagesAreTranslated) {
    // Translates only two strings. An empty return tells Qt there is no translation, so every
    // other text keeps its source.
    class English final : public QTranslator {
    public:
        // The context is "TfrmAlterarSenha" for the form's captions and "msgPadrao" for the
        // message catalogue.
        QString translate(const char* context, const char* source, const char*,
                          int) const override {
            const QString c = QLatin1String(context), s = QString::fromUtf8(source);
            if (c == QLatin1String("TfrmAlterarSenha") && s == QLatin1String("Nova Senha"))
                return QStringLiteral("New password");
            if (c == QLatin1String("msgPadrao") && s.startsWith(QLatin1String("Senha atual")))
                return QStringLiteral("The current password is wrong.");
            return {};
        }
    } english;
    // Installed before open(), because the captions are translated when the form is built.
    QCoreApplication::installTranslator(&english);
    open();
    EXPECT_EQ(text("Label3"), QStringLiteral("New password"));
    // Not in the translator, so it keeps its source text.
    EXPECT_EQ(text("Label4"), QStringLiteral("Senha Atual"));
    form->logic().setText(dialog::Field::Current, "errada");
    form->sbtEnterClick();
    // Removed before the checks, so that no later test sees English. The sink already holds the
    // translated text.
    QCoreApplication::removeTranslator(&english);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"The current password is wrong."});
}

// ---- the entry ----

class Entry : public FormWidget {
protected:
    // The entry's environment: the fixture's services and sink, a fixed clock value so that runs
    // repeat, and no parameter file.
    dialog::EntryEnvironment env() {
        dialog::EntryEnvironment e;
        e.services = services.get();
        e.sink = &sink;
        e.clock = [] { return 45700.5; };
        e.paramFile = QString();
        return e;
    }
    // Runs the entry for code; during the modal run, act on the form.
    Variant run(const Variant& code, std::function<void(TfrmAlterarSenha&)> act,
                Variant result = Variant("untouched")) {
        // The zero-delay timer runs only once CriaAlterarSenha's modal loop processes events. At
        // that point the form exists, and the override cursor is recorded as it is while the form
        // waits.
        QTimer::singleShot(0, [act, this] {
            cursorDuringRun = QGuiApplication::overrideCursor() != nullptr
                                  ? QGuiApplication::overrideCursor()->shape()
                                  : Qt::ArrowCursor;
            // A failed ASSERT inside the lambda returns only from the lambda. The modal run then
            // goes on and the test fails.
            ASSERT_NE(dialog::frmAlterarSenha, nullptr);
            act(*dialog::frmAlterarSenha);
        });
        const Variant params[] = {code};
        // `result` is passed by reference. Its "untouched" default shows whether the entry wrote
        // to it.
        dialog::CriaAlterarSenha(params, 0, result, env());
        // After the run the module-wide form pointer is cleared and no override cursor is left.
        EXPECT_EQ(dialog::frmAlterarSenha, nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        return result;
    }
    Qt::CursorShape cursorDuringRun = Qt::ArrowCursor;
};

TEST_F(Entry, ExitGivesFalseChangeGivesTrue) {
    const Variant off = run(Variant("ANA"), [](TfrmAlterarSenha& f) {
        QTest::mouseClick(f.findChild<TBlendedBitBtn*>(QStringLiteral("sbtSair")), Qt::LeftButton);
    });
    // Exit reports false.
    EXPECT_EQ(off, Variant(false));
    EXPECT_EQ(cursorDuringRun, Qt::ArrowCursor) << "no hour-glass while the form waits";

    const Variant on = run(Variant("ANA"), [](TfrmAlterarSenha& f) {
        QTest::keyClicks(&f, QStringLiteral("Senha123"));
        QTest::keyClick(&f, Qt::Key_Return);
        QTest::keyClicks(&f, QStringLiteral("Nova1234"));
        QTest::keyClick(&f, Qt::Key_Return);
        QTest::keyClicks(&f, QStringLiteral("Nova1234"));
        QTest::mouseClick(f.findChild<TBlendedBitBtn*>(QStringLiteral("sbtEnter")), Qt::LeftButton);
    });
    // A full change ends in true, and the store holds the new password encrypted.
    EXPECT_EQ(on, Variant(true));
    EXPECT_EQ(storedPassword(), QString::fromLatin1(testCrypto().CriptoPlus("Nova1234")));
}

TEST_F(Entry, FailuresAreShownOnceAndLeaveTheResult) {
    struct Case {
        const char* what;
        std::function<Variant::Packet()> lookup;
        std::string shown;
    };
    // Each case replaces the operator lookup. In every case the entry must show exactly one error
    // and leave the result alone.
    const Case cases[] = {
        {"a failure of the store",
         []() -> Variant::Packet {
             // A store failure is shown with the store-failure text and not the generic one.
             throw service::Failure(service::FailureReason::StoreUnreachable,
                                    "ORA-12541: no listener");
         },
         kStoreFailure},
        {"a failure raised", []() -> Variant::Packet { throw std::runtime_error("store down"); },
         kSystemFailure},
        {"not a data packet", [] { return Variant::Packet{QByteArrayLiteral("42")}; }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sink.shown.clear();
        services->operatorRecordOverride = c.lookup;
        Variant result("untouched");
        const Variant params[] = {Variant("ANA")};
        dialog::CriaAlterarSenha(params, 0, result, env());
        EXPECT_EQ(result, Variant("untouched"));
        ASSERT_EQ(sink.shown.size(), 1u);
        // An empty expected text skips only the text check. The count and the kind are still
        // checked.
        if (!c.shown.empty()) {
            EXPECT_EQ(sink.shown[0].text, c.shown);
        }
        EXPECT_EQ(sink.shown[0].kind, host::tmErro);
        EXPECT_EQ(dialog::frmAlterarSenha, nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
    // Without element 0 nothing is looked up.
    sink.shown.clear();
    Variant result("untouched");
    // No parameters at all: nothing is looked up, but one message is still shown.
    dialog::CriaAlterarSenha(nullptr, -1, result, env());
    EXPECT_EQ(result, Variant("untouched"));
    EXPECT_EQ(sink.shown.size(), 1u);
}

// The real entry on the module-wide data module: created on the first call
// with the host's settings, reused by the next; an unreachable store is shown.
TEST_F(Entry, ModuleWideDataModuleIsCreatedOnceAndReused) {
    // The module-wide data module must not exist yet, or the first call would not create it.
    ASSERT_EQ(service::rdmControleSenha, nullptr);
    // The data module finds its settings and store through these variables, pointed at the
    // fixture's store.
    qputenv("CONTROLESENHA_CONFIG_DIR", store->settings().configDir().toUtf8());
    qputenv("CONTROLESENHA_STORE", store->url().toUtf8());
    dialog::EntryEnvironment e = env();
    // With no services given, the entry uses the module-wide data module and creates it if it is
    // null.
    e.services = nullptr;
    const Variant params[] = {Variant("ANA")};
    // Schedules an Exit click for the coming modal run.
    auto leave = [] {
        QTimer::singleShot(0, [] {
            ASSERT_NE(dialog::frmAlterarSenha, nullptr);
            dialog::frmAlterarSenha->sbtSairClick();
        });
    };
    Variant result;
    leave();
    dialog::CriaAlterarSenha(params, 0, result, e);
    EXPECT_EQ(result, Variant(false));
    // Kept so the second call can be checked to have reused this same data module.
    service::TrdmControleSenha* const first = service::rdmControleSenha;
    ASSERT_NE(first, nullptr);
    leave();
    result = Variant();
    dialog::CriaAlterarSenha(params, 0, result, e);
    EXPECT_EQ(result, Variant(false));
    EXPECT_EQ(service::rdmControleSenha, first);
    EXPECT_TRUE(sink.shown.empty());

    // A store that cannot be reached: its failure is shown, no form remains.
    delete service::rdmControleSenha;
    service::rdmControleSenha = nullptr;
    qputenv("CONTROLESENHA_STORE", "sqlite:/nonexistent/folder/store.db");
    result = Variant("untouched");
    // The creation fails: one error is shown, and the result and the cursor are left as they were.
    dialog::CriaAlterarSenha(params, 0, result, e);
    EXPECT_EQ(result, Variant("untouched"));
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].kind, host::tmErro);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    delete service::rdmControleSenha;
    service::rdmControleSenha = nullptr;
    qunsetenv("CONTROLESENHA_STORE");
    qunsetenv("CONTROLESENHA_CONFIG_DIR");
}

// ---- the touch keyboard ----

TEST(TouchKeyboard, KeysTypeAndBackspace) {
    // A keyboard constructed with an empty string.
    host::TouchKeyboard kbd{QString()};
    kbd.show();
    // Keys are found by "tecla" plus the key's name.
    auto press = [&kbd](const char* name) {
        auto* key = kbd.findChild<TBlendedBitBtn*>(QLatin1String("tecla") + QLatin1String(name));
        ASSERT_NE(key, nullptr) << name;
        QTest::mouseClick(key, Qt::LeftButton);
    };
    // Traced with shift off: S gives s, Cedilha gives ç, then e, 1, a space, a comma, a hyphen, a
    // full stop, a slash, a backslash and an underscore. Z adds z, and Apagar removes it again.
    for (const char* k : {"S", "Cedilha", "E", "1", "Espaco", "Virgula", "Hifen", "Ponto", "Barra",
                          "ContraBarra", "Sublinhado", "Z", "Apagar"}) {
        press(k);
    }
    EXPECT_EQ(kbd.text(), QStringLiteral("s\u00e7e1 ,-./\\_"));
    // The display masks the text with one asterisk per character: 12 here.
    EXPECT_EQ(kbd.findChild<QLabel*>(QStringLiteral("visor"))->text(),
              QString(kbd.text().size(), QLatin1Char('*')));
    QSignalSpy accepted(&kbd, &QDialog::accepted);
    // OK accepts the dialog, and the spy counts that accepted signal once.
    press("OK");
    EXPECT_EQ(accepted.size(), 1);
}

// Shift is one-shot: one capital, then small letters again; two taps in a row
// lock it until the next tap; a slow second tap turns it off. The key shows
// each state by its picture and colour.
TEST(TouchKeyboard, ShiftIsOneShotAndLocksOnADoubleTap) {
    using Shift = host::TouchKeyboard::Shift;
    struct Case {
        const char* what;
        // A "~" step waits 50 ms past the double-click interval, so the next Shift counts as a
        // separate tap.
        std::vector<const char*> taps;  // "~" waits longer than a double tap
        QString text;
        Shift after;
    };
    const Case cases[] = {
        {"one capital", {"Shift", "A", "B"}, QStringLiteral("Ab"), Shift::Off},
        {"a digit does not use it up", {"Shift", "1", "C"}, QStringLiteral("1C"), Shift::Off},
        {"c with cedilla is a letter",
         {"Shift", "Cedilha", "Cedilha"},
         QStringLiteral("\u00c7\u00e7"),
         Shift::Off},
        {"double tap locks", {"Shift", "Shift", "A", "B"}, QStringLiteral("AB"), Shift::Locked},
        {"a tap unlocks", {"Shift", "Shift", "A", "Shift", "B"}, QStringLiteral("Ab"), Shift::Off},
        {"a slow second tap turns it off",
         {"Shift", "~", "Shift", "A"},
         QStringLiteral("a"),
         Shift::Off},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new keyboard for each case, so no shift state carries over between cases.
        host::TouchKeyboard kbd{QString()};
        kbd.show();
        auto* shiftKey = kbd.findChild<TBlendedBitBtn*>(QStringLiteral("teclaShift"));
        ASSERT_NE(shiftKey, nullptr);
        for (const char* t : c.taps) {
            if (QLatin1String(t) == QLatin1String("~")) {
                QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
                continue;
            }
            auto* key = kbd.findChild<TBlendedBitBtn*>(QLatin1String("tecla") + QLatin1String(t));
            ASSERT_NE(key, nullptr) << t;
            QTest::mouseClick(key, Qt::LeftButton);
        }
        EXPECT_EQ(kbd.text(), c.text);
        EXPECT_EQ(kbd.shift(), c.after);
    }
    // Three states, three looks; the letters show the case they type.
    host::TouchKeyboard kbd{QString()};
    auto* shiftKey = kbd.findChild<TBlendedBitBtn*>(QStringLiteral("teclaShift"));
    auto* a = kbd.findChild<TBlendedBitBtn*>(QStringLiteral("teclaA"));
    std::vector<QString> pictures;
    std::vector<QColor> fills;
    std::vector<QString> letters;
    // The state is recorded before each tap: off, then after one tap, then after a quick second
    // tap. The keyboard is not shown here, but the clicks still reach its buttons.
    for (int i = 0; i < 3; ++i) {
        pictures.push_back(shiftKey->picture());
        fills.push_back(shiftKey->fillColor());
        letters.push_back(a->text());
        QTest::mouseClick(shiftKey, Qt::LeftButton);
    }
    EXPECT_EQ(letters, (std::vector<QString>{QStringLiteral("a"), QStringLiteral("A"),
                                             QStringLiteral("A")}));
    // All three pictures differ. Only neighbouring fills are checked, so the first and third
    // states may share a colour.
    EXPECT_NE(pictures[0], pictures[1]);
    EXPECT_NE(pictures[1], pictures[2]);
    EXPECT_NE(pictures[0], pictures[2]);
    EXPECT_NE(fills[0], fills[1]);
    EXPECT_NE(fills[1], fills[2]);
}

TEST(TouchKeyboard, CancelAndEscGiveEmptyText) {
    for (const bool viaEsc : {false, true}) {
        // Runs inside showTouchKeyboard's modal loop. It types through physical keys and then
        // leaves by Esc or by Cancelar, and both must give an empty string.
        QTimer::singleShot(0, [viaEsc] {
            auto* kbd = qobject_cast<host::TouchKeyboard*>(QApplication::activeModalWidget());
            ASSERT_NE(kbd, nullptr);
            QTest::keyClicks(kbd, QStringLiteral("abc"));
            if (viaEsc) {
                QTest::keyClick(kbd, Qt::Key_Escape);
            } else {
                QTest::mouseClick(kbd->findChild<TBlendedBitBtn*>(QStringLiteral("teclaCancelar")),
                                  Qt::LeftButton);
            }
        });
        EXPECT_EQ(host::showTouchKeyboard(QString()), QString());
    }
    // Return accepts the keyboard, and the text keeps the case it was typed in.
    QTimer::singleShot(0, [] {
        auto* kbd = qobject_cast<host::TouchKeyboard*>(QApplication::activeModalWidget());
        ASSERT_NE(kbd, nullptr);
        QTest::keyClicks(kbd, QStringLiteral("Ab1"));
        QTest::keyClick(kbd, Qt::Key_Return);
    });
    // Called with the arguments true, true, 0.
    EXPECT_EQ(host::TecladoAlfaNumerico(QString(), true, true, 0), QStringLiteral("Ab1"));
}

// ---- the message boxes ----

TEST(MessageBoxSink, KindMakesTheBoxAndTheTitleIsTheForms) {
    using Kind = host::TBlendedMessageBox::Kind;
    struct Case {
        int kind;
        QString schema;
        Kind look;
        QString title;
    };
    // Each case gives the kind code and the schema, then the box type and the title expected. The
    // title is the form's in every case, even with a schema given.
    const Case cases[] = {
        {host::tmErro, QString(), Kind::Error, QStringLiteral("Alterar Senha")},
        // The schema code reads as an operator's: never a title.
        {host::tmAviso, QStringLiteral("LOJA"), Kind::Warning, QStringLiteral("Alterar Senha")},
        {1, QString(), Kind::Information, QStringLiteral("Alterar Senha")},
    };
    for (const Case& c : cases) {
        std::optional<Kind> look;
        QString title, text;
        // Captured by reference. It reads the modal box and accepts it, which ends Mensagem's
        // modal run.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<host::TBlendedMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            look = box->kind();
            title = box->windowTitle();
            text = box->text();
            box->accept();
        });
        host::MessageBoxSink sink;
        // The same single-byte message as kNCad. The schema is converted to the same encoding.
        host::Mensagem(sink, "Senha atual informada est\xE1 incorreta.", c.kind,
                       cp1252::fromUnicode(c.schema));
        EXPECT_EQ(look, c.look);
        EXPECT_EQ(title, c.title);
        // The single bytes come out as an accented a.
        EXPECT_EQ(text, QStringLiteral("Senha atual informada está incorreta."));
    }
}

// ---- the rounded controls ----

TEST(BlendedControls, PressedAndDisabledColours) {
    // Checks the button's colours when normal, when pressed and when disabled.
    TBlendedBitBtn b;
    b.setFillColor(QColor(34, 221, 100));
    EXPECT_EQ(b.currentFill(), QColor(34, 221, 100));
    EXPECT_EQ(b.currentText(), QColor(Qt::white));
    b.setDown(true);
    // When pressed, fill and text take the palette's text and window colours, the other way round
    // from the palette.
    EXPECT_EQ(b.currentFill(), b.palette().color(QPalette::WindowText));
    EXPECT_EQ(b.currentText(), b.palette().color(QPalette::Window));
    b.setDown(false);
    b.setEnabled(false);
    // When disabled, the fill is always grey (204, 204, 204) with white text, whatever fill was
    // set.
    EXPECT_EQ(b.currentFill(), QColor(204, 204, 204));
    EXPECT_EQ(b.currentText(), QColor(Qt::white));
    // The button never takes focus, so typed keys still reach the form.
    EXPECT_EQ(b.focusPolicy(), Qt::NoFocus) << "keys belong to the form";

    // Disabled, the picture is drawn white whatever its colours.
    b.setPicture(QStringLiteral(":/pictures/check.svg"));
    b.setFillColor(QColor(204, 204, 204));
    b.resize(70, 46);
    const QImage shot = b.grab().toImage();
    bool white = false;
    // Row 23 is the middle of the 46-pixel height. The fill is grey, so any white pixel on that
    // row can only come from the picture.
    for (int x = 0; x < shot.width(); ++x) white |= shot.pixelColor(x, 23) == QColor(Qt::white);
    EXPECT_TRUE(white);
}

// The pictures come rendered at build time for the usual sizes; a button
// shows exactly what the SVG draws, picture by picture.
TEST(BlendedControls, PicturesAreTheirDrawings) {
    for (const char* name :
         {"cross", "check", "keyboard", "backspace", "shift", "shift-once", "shift-lock"}) {
        SCOPED_TRACE(name);
        const QString resource = QStringLiteral(":/pictures/%1.svg").arg(QLatin1String(name));
        // `plain` gives the background with no picture. `pictured` must equal that background with
        // the SVG drawn over it.
        TBlendedBitBtn plain, pictured;
        for (TBlendedBitBtn* b : {&plain, &pictured}) {
            b->setFillColor(QColor(34, 221, 100));
            b->resize(70, 46);
        }
        pictured.setPicture(resource);
        // Both images are compared in premultiplied ARGB, the same format the drawing is painted
        // in.
        QImage expected =
            plain.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // The picture size at these dimensions: 34 × 34, rendered from the SVG with antialiasing.
        QImage drawing(34, 34, QImage::Format_ARGB32_Premultiplied);
        drawing.fill(Qt::transparent);
        {
            QSvgRenderer svg(resource);
            ASSERT_TRUE(svg.isValid());
            QPainter p(&drawing);
            p.setRenderHint(QPainter::Antialiasing);
            svg.render(&p, QRectF(0, 0, 34, 34));
        }
        // The picture is centred: (70 − 34) / 2 = 18 across and (46 − 34) / 2 = 6 down.
        QPainter(&expected).drawImage(QPoint(18, 6), drawing);
        // Exact pixel equality, so any picture made ahead of time must match what the SVG renders
        // at this size.
        EXPECT_EQ(pictured.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                  expected);
    }
}

}  // namespace
}  // namespace cs::test
