// Key handling, character handling, the on-screen keyboard action and exit
// of the change-password form, driven on its logic without a window.
#include <gtest/gtest.h>

#include <QString>
#include <optional>

#include "dialog/logic/ActivationGate.h"
#include "dialog/logic/AlterarSenhaLogic.h"
#include "dialog/logic/KeyMap.h"
#include "dialog/logic/View.h"
#include "tests/dialog/DialogTestSupport.h"
#include "tests/support/TestStore.h"

namespace cs::test {
namespace {

using dialog::AlterarSenhaLogic;
using dialog::clBlack;
using dialog::clGray;
using dialog::Field;
using dialog::Frame;
using dialog::Label;
using dialog::MemoryView;
using dialog::TShiftState;
namespace vk = dialog::vk;
using dialog::ssAlt;
using dialog::ssCtrl;
using dialog::ssLeft;
using dialog::ssShift;

// No store: key handling touches none, and the confirm flow (Ctrl+Enter)
// only gets as far as the empty-fields message. The one operator's password
// is "a", and every new password is accepted. Password control is off unless
// a test sets the policy row and the group's flag; the history is empty
// unless a test fills it.
class NoStoreServices final : public dialog::SenhaServices {
public:
    void connect() override {}
    // Builds a one-row record set with the operator fields, the operator code and the password "a"
    // encrypted with the test crypto, and returns it as a packet. Both arguments are ignored, so
    // every operator lookup gets this same row.
    Variant::Packet operatorRecord(const std::string&, const std::string&) override {
        store::RecordSet record;
        record.createDataSet(service::valOperadorFields());
        record.append();
        record.setField(u"CDOPERADOR", Variant("ANA"));
        record.setField(u"CDSENHOPER", Variant(crypto_.CriptoPlus("a")));
        record.post();
        return record.data().asPacket();
    }
    void verifySiteKey() override {}
    // Each call is counted, so tests can check how often the history is read. With historyThrows
    // set the read fails, which drives the failure path of a confirmation; otherwise the packet is
    // built from the rows in history.
    Variant::Packet passwordHistory(const std::string&, double) override {
        ++historyReads;
        if (historyThrows) throw std::runtime_error("store gone");
        return history.encode();
    }
    std::int32_t wrongAttempts(const std::string&) override { return 0; }
    std::optional<service::PasswordWindow> openPasswordWindow(const std::string&) override {
        // The window holds the same encrypted "a" as the operator record, with no second value.
        return service::PasswordWindow{crypto_.CriptoPlus("a"), std::nullopt};
    }
    service::CurrentPasswordCheck checkCurrentPassword(
        const std::string&, const std::string& typed,
        const std::optional<service::PasswordWindow>&) override {
        using Result = service::CurrentPasswordCheck::Result;
        // Only the literal "a" counts as right; the second member, 1, comes back whatever was
        // typed.
        return {typed == "a" ? Result::Right : Result::Wrong, 1};
    }
    service::Verdict judgePassword(const std::string&, const std::string&,
                                   const std::string&) override {
        return {};
    }
    void recordRefusal(const std::string&, const std::string&) override {}
    service::ChangeResult changePassword(const std::string&, const std::string&,
                                         const std::string&) override {
        return service::ChangeResult::Changed;
    }
    // Whatever the test put in policyRow is returned, so ChecklistKeys can switch password control
    // on through it.
    service::Policy policy() override { return policyRow; }
    std::string mainGroupFlag(const std::string&) override {
        // Counted like the history, so a test can check that the group flag is read only once. The
        // default "N" keeps control off.
        ++groupReads;
        return groupFlag;
    }
    const host::Criptografa& crypto() override { return crypto_; }
    std::optional<service::PasswordSituation> passwordSituation(const std::string&) override {
        return service::PasswordSituation{};
    }
    void recordIdleClose(const std::string&) override {}

    int historyReads = 0;
    int groupReads = 0;
    bool historyThrows = false;
    service::Policy policyRow;
    std::string groupFlag = "N";
    // One string column, CDSENHALT of width 20, and no rows; ChecklistKeys appends encrypted
    // passwords as rows.
    store::DataPacket history{{{QStringLiteral("CDSENHALT"), store::FieldType::String, 20}}, {}};

private:
    // ChecklistKeys encrypts its history rows with testCrypto too, so stored and typed passwords
    // are encrypted the same way.
    host::Criptografa crypto_ = testCrypto();
};

class FormKeys : public ::testing::Test {
protected:
    // form is the last member declared, so view, sink, services and the keyboard fields already
    // exist when deps() hands them to it. FormActivate runs here, so every FormKeys test starts on
    // field one.
    FormKeys() : form(view, deps()) { form.FormActivate(); }

    // The keyboard callback records its arguments before it may throw, so a failing call still
    // shows up in keyboardArgs. Otherwise it returns keyboardText. The clock always returns the
    // same fixed value.
    dialog::AlterarSenhaDeps deps() {
        return {services, sink,
                [this](const QString& initial, bool a, bool b, int n) {
                    keyboardArgs.push_back({initial, a, b, n});
                    if (keyboardThrows) throw std::runtime_error("keyboard broke");
                    return keyboardText;
                },
                [] { return 45000.5; }};
    }

    // Puts the form on field f (both indices) through the Enter cycle.
    void onField(int f) {
        // Enter cycles 1 -> 2 -> 3 -> 1, so at most two presses reach any of the three fields.
        // Callers pass only 1, 2 or 3, because no other value is ever reached by Enter.
        while (form.activeField() != Field(f)) {
            std::uint16_t enter = vk::Return;
            // FormKeyDown takes the key by reference and may rewrite it, so a local copy is
            // passed.
            form.FormKeyDown(enter, 0);
        }
    }
    std::string buffer(int f) const { return form.text(Field(f)); }
    void fill(int f, const std::string& text) { form.setText(Field(f), text); }
    // Maps a field index to the label that shows its asterisks. Any value other than 1 or 2 gives
    // the confirmation label.
    static Label mask(int f) {
        return f == 1 ? Label::SenhaAtual : f == 2 ? Label::NovaSenha : Label::ConfirmaSenha;
    }
    // Exactly the frame of field f is black.
    void expectHighlight(int f) {
        // frames[i - 1] belongs to field i. With f = 0 every frame must be gray.
        const Frame frames[] = {Frame::FundoSenhaAtual, Frame::FundoNovaSenha,
                                Frame::FundoConfirmaSenha};
        for (int i = 1; i <= 3; ++i) {
            EXPECT_EQ(view.fills[static_cast<std::size_t>(frames[i - 1])],
                      i == f ? clBlack : clGray)
                << "frame " << i << " with field " << f << " active";
        }
        for (const Label l : {Label::SenhaAtual, Label::NovaSenha, Label::ConfirmaSenha}) {
            // The label text stays black whichever field is active.
            EXPECT_EQ(view.textColours[static_cast<std::size_t>(l)], clBlack);
        }
    }

    // One entry per call of the keyboard callback, with its four arguments as received.
    struct KeyboardCall {
        QString initial;
        bool a, b;
        int n;
    };

    MemoryView view;
    RecordingSink sink;
    NoStoreServices services;
    QString keyboardText;
    bool keyboardThrows = false;
    std::vector<KeyboardCall> keyboardArgs;
    AlterarSenhaLogic form;
};

TEST_F(FormKeys, ActivationStartsOnFieldOne) {
    EXPECT_EQ(form.activeField(), Field::Current);
    EXPECT_EQ(form.keyboardField(), Field::Current);
    EXPECT_EQ(form.wrongAttempts(), 0);
    EXPECT_FALSE(form.passwordChanged());
    expectHighlight(1);
}

// Key down: key, modifiers, field before -> field after, the key as left,
// whether the confirm flow and the keyboard ran.
TEST_F(FormKeys, KeyDownTable) {
    struct Case {
        const char* what;
        std::uint16_t key;
        TShiftState shift;
        int before, after;
        std::uint16_t keyAfter;
        bool confirms, keyboard;
    };
    // Alt+F4 is the only case where the key comes back as 0. A confirmation run is detected
    // through the one extra history read it makes. Ctrl+Enter confirms only when Alt and the mouse
    // button are both absent, and moves either way. Alt+T opens the keyboard only without Shift.
    const Case cases[] = {
        {"Enter 1->2", vk::Return, 0, 1, 2, vk::Return, false, false},
        {"Enter 2->3", vk::Return, 0, 2, 3, vk::Return, false, false},
        {"Enter 3->1", vk::Return, 0, 3, 1, vk::Return, false, false},
        {"Esc 1->3", vk::Escape, 0, 1, 3, vk::Escape, false, false},
        {"Esc 2->1", vk::Escape, 0, 2, 1, vk::Escape, false, false},
        {"Esc 3->2", vk::Escape, 0, 3, 2, vk::Escape, false, false},
        {"Shift+Enter moves like Enter", vk::Return, ssShift, 2, 3, vk::Return, false, false},
        {"Enter with the mouse held moves", vk::Return, ssLeft, 1, 2, vk::Return, false, false},
        {"Alt+F4 swallowed", vk::F4, ssAlt, 2, 2, 0, false, false},
        {"Alt+Shift+F4 passed on", vk::F4, ssAlt | ssShift, 2, 2, vk::F4, false, false},
        {"F4 alone passed on", vk::F4, 0, 1, 1, vk::F4, false, false},
        {"Ctrl+Enter confirms, then moves", vk::Return, ssCtrl, 1, 2, vk::Return, true, false},
        {"Ctrl+Alt+Enter only moves", vk::Return, ssCtrl | ssAlt, 1, 2, vk::Return, false, false},
        {"Ctrl+Enter with the mouse held only moves", vk::Return, ssCtrl | ssLeft, 3, 1, vk::Return,
         false, false},
        {"Alt+T opens the keyboard", vk::T, ssAlt, 1, 1, vk::T, false, true},
        {"Alt+Shift+T does not", vk::T, ssAlt | ssShift, 1, 1, vk::T, false, false},
        {"T alone does not", vk::T, 0, 2, 2, vk::T, false, false},
        {"Tab moves nothing", vk::Tab, 0, 2, 2, vk::Tab, false, false},
        {"another key moves nothing", vk::Other, 0, 3, 3, vk::Other, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // onField runs before the fills are reset. Any black frame found afterwards must therefore
        // come from this key down, even for keys that move nothing.
        onField(c.before);
        view.fills = {clGray, clGray, clGray};
        // These snapshots make the counts below cover only this key, even though the form carries
        // over from case to case.
        const int reads = services.historyReads;
        const std::size_t opened = keyboardArgs.size();
        std::uint16_t key = c.key;
        form.FormKeyDown(key, c.shift);
        // Checks how the handler left the key it was passed by reference.
        EXPECT_EQ(key, c.keyAfter);
        EXPECT_EQ(form.activeField(), Field(c.after));
        EXPECT_EQ(form.keyboardField(), Field(c.after));
        EXPECT_EQ(services.historyReads - reads, c.confirms ? 1 : 0);
        EXPECT_EQ(keyboardArgs.size() - opened, c.keyboard ? 1u : 0u);
        expectHighlight(c.after);
        // No key in the table closes the form.
        EXPECT_EQ(view.closed, 0);
    }
}

// Characters: field, buffer before, character -> buffer after and mask.
TEST_F(FormKeys, KeyPressTable) {
    struct Case {
        int field;
        std::string before;
        char key;
        std::string after;
    };
    // Single-byte characters from outside ASCII. The table expects cc and lc to be kept and eacute
    // to be dropped.
    const std::string cc = "\xC7", lc = "\xE7", eacute = "\xE9";
    // Backspace removes the last character and does nothing on an empty buffer. Field 3 takes ','
    // and '9' but not '+' or ':'. A-Z, a-z, space, '\\', '_', '-', '.' and '/' are taken; '[', '{'
    // and '@' are not. Enter, Esc and Tab characters leave the buffer alone.
    const Case cases[] = {
        {1, "ab", 'c', "abc"},  {1, "abc", '\b', "ab"}, {2, "", '\b', ""},     {3, "x", ',', "x,"},
        {3, "x", '9', "x9"},    {3, "x", '+', "x"},     {3, "x", ':', "x"},    {2, "", 'Z', "Z"},
        {2, "", 'a', "a"},      {2, "", 'z', "z"},      {2, "", '[', ""},      {2, "", '{', ""},
        {1, "", ' ', " "},      {1, "", '\\', "\\"},    {1, "", '_', "_"},     {1, "", '-', "-"},
        {1, "", '.', "."},      {1, "", '/', "/"},      {1, "", cc[0], cc},    {1, "", lc[0], lc},
        {1, "", eacute[0], ""}, {1, "a", '\r', "a"},    {1, "a", '\x1b', "a"}, {1, "a", '\t', "a"},
        {1, "a", '@', "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("field " + std::to_string(c.field) + " '" + c.before + "' + code " +
                     std::to_string(static_cast<unsigned char>(c.key)));
        onField(c.field);
        // fill writes the buffer directly without going through the handler. The caption checked
        // below must therefore be recomputed by the key press itself, for example "abc" to "***".
        fill(c.field, c.before);
        char key = c.key;
        form.FormKeyPress(key);
        EXPECT_EQ(buffer(c.field), c.after);
        EXPECT_EQ(view.caption(mask(c.field)), std::string(c.after.size(), '*'));
        // The character is passed by reference, but the handler leaves it as it was.
        EXPECT_EQ(key, c.key);
        EXPECT_EQ(form.activeField(), Field(c.field)) << "a key press moves no index";
    }
}

TEST_F(FormKeys, TypingGoesOnlyToTheActiveField) {
    // FormActivate left field one active, so all four characters land in the current-password
    // buffer and the backspace removes the 'c'.
    for (char c : std::string("abc")) form.FormKeyPress(c);
    char back = '\b';
    form.FormKeyPress(back);
    EXPECT_EQ(form.text(Field::Current), "ab");
    EXPECT_EQ(view.caption(Label::SenhaAtual), "**");
    EXPECT_EQ(form.text(Field::New), "");
    EXPECT_EQ(view.caption(Label::NovaSenha), "");
}

// The keyboard action: field before, text returned -> field after, buffer, mask.
TEST_F(FormKeys, KeyboardActionTable) {
    struct Case {
        const char* what;
        int field;
        std::string before;
        QString returned;
        int after;
        std::string buffer;
    };
    // The returned text replaces the buffer instead of adding to it. A returned text that is not
    // empty moves on to the next field the way Enter does. An empty text clears the field and
    // keeps it active. The last case shows that the key-press filter does not apply to keyboard
    // text, and that the non-ASCII character is stored as one byte.
    const Case cases[] = {
        {"field 1 filled, field 2 next", 1, "", QStringLiteral("Senha123"), 2, "Senha123"},
        {"field 2 filled, field 3 next", 2, "", QStringLiteral("Nova1234"), 3, "Nova1234"},
        {"field 3 filled, field 1 next", 3, "", QStringLiteral("Nova1234"), 1, "Nova1234"},
        {"typed text is replaced", 2, "typed", QStringLiteral("Kb1"), 3, "Kb1"},
        {"empty text empties the field and stays", 3, "typed", QString(), 3, ""},
        {"blanks count as text", 1, "", QStringLiteral("  "), 2, "  "},
        {"characters outside the key filter stay", 1, "", QStringLiteral("a+b:{}\u00e9"), 2,
         "a+b:{}\xE9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        onField(c.field);
        fill(c.field, c.before);
        keyboardText = c.returned;
        // sbtSenhaClick is the keyboard action itself, the same one Alt+T runs.
        form.sbtSenhaClick();
        EXPECT_EQ(buffer(c.field), c.buffer);
        EXPECT_EQ(view.caption(mask(c.field)), std::string(c.buffer.size(), '*'));
        EXPECT_EQ(form.activeField(), Field(c.after));
        EXPECT_EQ(form.keyboardField(), Field(c.after));
        expectHighlight(c.after);
    }
    ASSERT_FALSE(keyboardArgs.empty());
    // Only the first call is checked. The test fixes what the form passes to the keyboard: an
    // empty initial text, true, true and 0.
    EXPECT_EQ(keyboardArgs.front().initial, QString());
    EXPECT_TRUE(keyboardArgs.front().a);
    EXPECT_TRUE(keyboardArgs.front().b);
    EXPECT_EQ(keyboardArgs.front().n, 0);
    // None of the cases, including the empty text, shows a message.
    EXPECT_TRUE(sink.shown.empty());
}

TEST_F(FormKeys, AltTIsTheKeyboardActionStepForStep) {
    onField(2);
    keyboardText = QStringLiteral("Nova1234");
    std::uint16_t key = vk::T;
    // Alt+T takes the same path as the keyboard button: the text is replaced, the form moves on to
    // the next field and the highlight is repainted.
    form.FormKeyDown(key, ssAlt);
    EXPECT_EQ(form.text(Field::New), "Nova1234");
    EXPECT_EQ(form.activeField(), Field::Confirmation);
    expectHighlight(3);
}

// Before the form first becomes active no field is.
TEST_F(FormKeys, KeyboardIsNotShownOutsideTheThreeFields) {
    // fresh shares the fixture's view and deps but has not had FormActivate, so no field is active
    // and the keyboard call is skipped.
    AlterarSenhaLogic fresh(view, deps());
    ASSERT_EQ(fresh.keyboardField(), Field::None);
    view.fills = {clGray, clGray, clGray};
    fresh.bldTecladoAlfaClick();
    EXPECT_TRUE(keyboardArgs.empty());
    // expectHighlight(0) requires all three frames to stay gray, so no frame was painted.
    expectHighlight(0);
}

// Text the 8-bit code page cannot hold would make a password that can never
// be typed again: refused with a message, the field left as it was.
TEST_F(FormKeys, KeyboardTextWithoutAnEightBitFormIsRefused) {
    onField(2);
    fill(2, "typed");
    keyboardText = QStringLiteral("Senha\u20ac\u0141");  // the euro sign is fine, Ł is not
    form.sbtSenhaClick();
    // The refused text leaves the buffer, its five asterisks and both indices as they were, and
    // shows one error message containing "caractere".
    EXPECT_EQ(form.text(Field::New), "typed");
    EXPECT_EQ(view.caption(Label::NovaSenha), "*****");
    EXPECT_EQ(form.activeField(), Field::New);
    EXPECT_EQ(form.keyboardField(), Field::New);
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].kind, host::tmErro);
    EXPECT_NE(sink.shown[0].text.find("caractere"), std::string::npos);

    keyboardText = QStringLiteral("Senha\u20ac");
    form.sbtSenhaClick();
    // Without the character that has no 8-bit form, the text is taken and converted to its 8-bit
    // bytes, and the form moves on to the confirmation.
    EXPECT_EQ(form.text(Field::New), "Senha\x80");
    EXPECT_EQ(form.activeField(), Field::Confirmation);
}

// A failing keyboard leaves everything as it was, and the handler's boundary
// shows the failure instead of letting it out.
TEST_F(FormKeys, FailingKeyboardChangesNothingAndIsShown) {
    onField(1);
    fill(1, "abc");
    keyboardThrows = true;
    // guarded catches what the handler throws and returns Failed. The keyboard threw before the
    // form replaced anything, so the buffer and the index are still as they were.
    const auto r = form.guarded([this] { form.sbtSenhaClick(); });
    EXPECT_EQ(r, dialog::HandlerResult::Failed);
    EXPECT_EQ(form.text(Field::Current), "abc");
    EXPECT_EQ(form.activeField(), Field::Current);
    ASSERT_EQ(sink.shown.size(), 1u);
    // The message is the system-failure text as an error with an empty detail.
    EXPECT_EQ(sink.shown[0], (Shown{kSystemFailure, host::tmErro, QString()}));
}

TEST_F(FormKeys, ExitClearsEverythingAndCloses) {
    // A change stored first, so that exit has a result to take back.
    const Variant params[] = {Variant("ANA")};
    // Initialising with the operator's code and then confirming "a" with a new password "b" twice
    // stores a change, because the fake returns Changed. That gives exit a result to clear.
    form.InicializaForm(params, 0, {});
    fill(1, "a");
    fill(2, "b");
    fill(3, "b");
    form.sbtEnterClick();
    ASSERT_TRUE(form.passwordChanged());
    // Setting the operator-name caption first means the check below sees a caption that exit
    // itself emptied.
    view.setCaption(Label::NmOperador, "Ana Souza");
    onField(3);
    fill(3, "c");
    const int closed = view.closed;
    // Exit empties every caption and buffer, drops passwordChanged and closes the view exactly
    // once. onField(3) left field three active, and exit keeps that index.
    form.sbtSairClick();
    for (const std::string& c : view.captions) EXPECT_EQ(c, "");
    EXPECT_EQ(buffer(1) + buffer(2) + buffer(3), "");
    EXPECT_FALSE(form.passwordChanged());
    EXPECT_EQ(view.closed, closed + 1);
    EXPECT_EQ(form.activeField(), Field::Confirmation) << "exit leaves the indices";
}

// A tap on a field makes it the active field, as Enter and Esc do; the other
// values leave everything as it was.
TEST_F(FormKeys, TapMakesAFieldActive) {
    struct Case {
        int before;
        Field tapped;
        int after;
    };
    // Taps on None or on an out-of-range value such as 7 are ignored. A tap on the field that is
    // already active keeps it active.
    const Case cases[] = {
        {1, Field::New, 2}, {1, Field::Confirmation, 3}, {3, Field::Current, 1},
        {2, Field::New, 2}, {2, Field::None, 2},         {3, static_cast<Field>(7), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("field " + std::to_string(c.before) + ", tapped " +
                     std::to_string(static_cast<int>(c.tapped)));
        onField(c.before);
        view.fills = {clGray, clGray, clGray};
        form.campoClick(c.tapped);
        EXPECT_EQ(form.activeField(), Field(c.after));
        EXPECT_EQ(form.keyboardField(), Field(c.after));
        // The frames are checked only when the tap was accepted. For ignored values the test makes
        // no claim about them.
        if (c.tapped == Field(c.after)) expectHighlight(c.after);
    }
    // Typing goes to the tapped field.
    form.campoClick(Field::Confirmation);
    char c = 'x';
    form.FormKeyPress(c);
    EXPECT_EQ(form.text(Field::Confirmation), "x");
}

// The activation handler runs when the modal run begins and after the form
// comes back from another window, never after a window of its own.
TEST(ActivationGate, RunsOnlyOnReturnsFromAnotherWindow) {
    // From the table: the first activation after the modal run starts returns false. An activation
    // returns true only after a deactivation with no own window opened since then. A second
    // activation without a new deactivation returns false.
    enum Step { Start, OwnOpens, OwnCloses, Deactivated, Activated };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::vector<bool> runs;  // for each Activated step, in order
    };
    const Case cases[] = {
        {"the platform's first activation", {Start, Activated}, {false}},
        {"after its own box, by the window manager and by the form itself",
         {Start, OwnOpens, Deactivated, OwnCloses, Activated, Activated},
         {false, false}},
        {"without a window manager: only the form's own request",
         {Start, OwnOpens, OwnCloses, Activated},
         {false}},
        {"back from another window", {Start, Deactivated, Activated, Activated}, {true, false}},
        {"another window, then a box before the form is active again",
         {Start, Deactivated, OwnOpens, Activated, OwnCloses, Activated},
         {false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh gate, so no state carries over between sequences.
        dialog::ActivationGate gate;
        std::vector<bool> runs;
        for (const Step step : c.steps) {
            switch (step) {
                case Start:
                    gate.modalRunStarting();
                    break;
                case OwnOpens:
                    gate.ownWindowOpening();
                    break;
                case OwnCloses:
                    gate.ownWindowClosed();
                    break;
                case Deactivated:
                    gate.deactivated();
                    break;
                case Activated:
                    // Only the Activated steps record a result, in order, for comparison with
                    // runs.
                    runs.push_back(gate.activated());
                    break;
            }
        }
        EXPECT_EQ(runs, c.runs);
    }
}

// ---- the checklist and our own keyboard ----

// Password control on, the picture XXXXXX[M1][N1], a depth of 2 over a
// history whose newest passwords are Velha123 and Antiga12, then Remota12.
class ChecklistKeys : public ::testing::Test {
protected:
    // The three history rows are stored encrypted, newest first. Only "Velha123" and "Antiga12"
    // fall inside the depth of 2.
    ChecklistKeys() {
        services.policyRow.present = true;
        services.policyRow.controlFlag = "S";
        services.policyRow.picture = "XXXXXX[M1][N1]";
        services.policyRow.depth = 2;
        services.groupFlag = "S";
        for (const char* old : {"Velha123", "Antiga12", "Remota12"}) {
            services.history.rows.push_back({Variant(testCrypto().CriptoPlus(old))});
        }
    }
    // Each call builds a new form and destroys the previous one through the unique_ptr. view stays
    // shared, so a test that needs a clean view resets it itself. The third dependency is left
    // empty, and a KeyboardRequest callback is added after the clock.
    AlterarSenhaLogic& open() {
        form = std::make_unique<AlterarSenhaLogic>(
            view, dialog::AlterarSenhaDeps{services,
                                           sink,
                                           {},
                                           [] { return 45000.5; },
                                           [this](const dialog::KeyboardRequest& r) {
                                               // The callback records the text the request holds,
                                               // runs the duringKeyboard hook if one is set, and
                                               // returns keyboardAnswer. With keyboardAnswer left
                                               // empty (nullopt), the keyboard is cancelled.
                                               requests.push_back(r.held);
                                               if (duringKeyboard) duringKeyboard(r);
                                               return keyboardAnswer;
                                           }});
        const Variant params[] = {Variant("ANA")};
        form->InicializaForm(params, 0, {});
        form->FormActivate();
        return *form;
    }
    void type(const std::string& text) {
        // Every character goes through FormKeyPress, so '\b' in the text acts as a backspace.
        for (char c : text) form->FormKeyPress(c);
    }
    // The checklist as shown: "text:1" for a met rule, "text:0" for one not met.
    std::vector<std::string> shown() const {
        std::vector<std::string> out;
        for (const dialog::ChecklistLine& l : view.checklist) {
            out.push_back(l.text + (l.met ? ":1" : ":0"));
        }
        return out;
    }

    MemoryView view;
    RecordingSink sink;
    NoStoreServices services;
    std::vector<QString> requests;
    std::optional<QString> keyboardAnswer;
    std::function<void(const dialog::KeyboardRequest&)> duringKeyboard;
    std::unique_ptr<AlterarSenhaLogic> form;
};

TEST_F(ChecklistKeys, FollowsEachKeyOfTheNewPasswordAndTheConfirmation) {
    open();
    type("Senha123");
    EXPECT_TRUE(view.checklist.empty()) << "not while the current password is typed";
    // Neither the group flag nor the history is read until the new-password field is entered.
    EXPECT_EQ(services.groupReads + services.historyReads, 0) << "nothing read at start";
    form->campoClick(Field::New);
    const std::string len = "M\xEDnimo de 6 caracteres", caps = "1 letra(s) mai\xFAscula(s)",
                      digits = "1 n\xFAmero(s)", hist = "Diferente das 2 \xFAltimas",
                      conf = "Confirma\xE7\xE3o confere";
    EXPECT_EQ(shown(), (std::vector<std::string>{len + ":0", caps + ":0", digits + ":0",
                                                 hist + ":0", conf + ":0"}))
        << "no tick for an empty password";
    struct Step {
        std::string typed;  // into the active field
        std::vector<bool> met;
    };
    // "a" is the password in use, so the history rule fails. Adding "ntiga1" gives "antiga1": 7
    // characters and a digit, but no capital letter. Seven backspaces clear it and "Antiga12" is
    // typed, which is in the history. "\b3" gives "Antiga13", which meets every rule except the
    // confirmation.
    const Step steps[] = {
        {"a", {false, false, false, false, false}},  // the password in use: refused
        {"ntiga1", {true, false, true, true, false}},
        {"\b\b\b\b\b\b\bAntiga12", {true, true, true, false, false}},  // second newest: refused
        {"\b3", {true, true, true, true, false}},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.typed);
        type(st.typed);
        ASSERT_EQ(view.checklist.size(), st.met.size());
        for (std::size_t i = 0; i < st.met.size(); ++i)
            EXPECT_EQ(view.checklist[i].met, st.met[i]) << i;
    }
    std::uint16_t enter = vk::Return;
    // Enter moves to the confirmation field. The checklist then follows that field's match against
    // the new password.
    form->FormKeyDown(enter, 0);
    type("Antiga1");
    EXPECT_FALSE(view.checklist.back().met);
    type("3");
    EXPECT_TRUE(view.checklist.back().met) << "the confirmation matches";
    // Two fields were typed into over many keys, but the group flag and the history were each read
    // once.
    EXPECT_EQ(services.groupReads, 1);
    EXPECT_EQ(services.historyReads, 1) << "the history is read once, not per key";
    // Enter moves from field three back to field one, and the checklist stays on the screen.
    form->FormKeyDown(enter, 0);
    EXPECT_FALSE(view.checklist.empty()) << "kept, all green, back on the current password";
    EXPECT_TRUE(view.checklist.back().met);
}

TEST_F(ChecklistKeys, NeverShownWhenControlIsOffForTheOperator) {
    struct Case {
        const char* what;
        std::string flag, group;
    };
    const Case cases[] = {{"policy off", "N", "S"}, {"group off", "S", "N"}, {"both off", "", "N"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Any one of the two flags not being "S" turns control off: "N", an empty policy flag, or
        // group "N".
        services.policyRow.controlFlag = c.flag;
        services.groupFlag = c.group;
        // Each case uses a fresh view, so checklist lines from an earlier open cannot remain.
        view = MemoryView{};
        open();
        form->campoClick(Field::New);
        type("abc");
        form->campoClick(Field::Confirmation);
        EXPECT_TRUE(view.checklist.empty());
    }
}

// Only the rules the policy holds: no picture, no picture rules; no depth,
// no history rule. The confirmation is always there.
TEST_F(ChecklistKeys, LinesForTheRulesThePolicyHolds) {
    struct Case {
        std::string picture;
        double depth;
        std::size_t lines;
    };
    // A blank picture with depth 3 gives 2 lines, and a picture of only length with depth 0 also
    // gives 2. Adding [M1][N1] gives 4, and [N2] with depth 1 gives 3.
    const Case cases[] = {{"", 3, 2}, {"XXXXXX", 0, 2}, {"XXXX[M1][N1]", 0, 4}, {"[N2]", 1, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture + " depth " + std::to_string(c.depth));
        services.policyRow.picture = c.picture;
        services.policyRow.depth = c.depth;
        open();
        form->campoClick(Field::New);
        EXPECT_EQ(view.checklist.size(), c.lines);
    }
    // These checks read the view from the last case, [N2] with depth 1: the digit line carries the
    // count 2, and the history line uses its wording for a single password.
    EXPECT_EQ(view.checklist[0].text, "2 n\xFAmero(s)");
    EXPECT_EQ(view.checklist[1].text, "Diferente da \xFAltima senha");
}

// Our keyboard opens holding the field's text; its cancel leaves the field
// and the indices as they were; while it is up the checklist follows it.
TEST_F(ChecklistKeys, KeyboardOpensWithTheFieldAndItsCancelKeepsIt) {
    open();
    form->campoClick(Field::New);
    type("Nova1");
    keyboardAnswer = std::nullopt;
    std::vector<bool> lengthMetWhileUp;
    // The hook runs while the keyboard is up. It checks the request names the new-password field,
    // then reports "Nova12" as typed. With six characters, the length line must be met at that
    // moment.
    duringKeyboard = [&](const dialog::KeyboardRequest& r) {
        EXPECT_EQ(r.field, Field::New);
        r.typed(QStringLiteral("Nova12"));
        lengthMetWhileUp.push_back(view.checklist.front().met);
    };
    // The answer is nullopt, so this is a cancel: the field keeps "Nova1" and the checklist goes
    // back to the field's own text.
    form->sbtSenhaClick();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0], QStringLiteral("Nova1"));
    EXPECT_EQ(lengthMetWhileUp, std::vector<bool>{true});
    EXPECT_EQ(form->text(Field::New), "Nova1") << "cancel keeps the field";
    EXPECT_EQ(form->activeField(), Field::New);
    EXPECT_FALSE(view.checklist.front().met) << "back to the field's own text";

    duringKeyboard = nullptr;
    keyboardAnswer = QStringLiteral("Nova12");
    // An accepted answer replaces the text and moves on to the confirmation field.
    form->sbtSenhaClick();
    EXPECT_EQ(form->text(Field::New), "Nova12");
    EXPECT_EQ(form->activeField(), Field::Confirmation);
    EXPECT_TRUE(view.checklist.front().met);

    // An empty QString is an accepted answer, unlike nullopt. It clears the confirmation field and
    // keeps it active.
    keyboardAnswer = QString();  // accepted empty: the field is emptied and stays active
    form->sbtSenhaClick();
    EXPECT_EQ(form->text(Field::Confirmation), "");
    EXPECT_EQ(form->activeField(), Field::Confirmation);
    EXPECT_TRUE(sink.shown.empty());
}

// The form is busy while a confirmation runs, whichever way it ends.
TEST_F(ChecklistKeys, BusyOnlyWhileAConfirmationRuns) {
    open();
    EXPECT_FALSE(view.busy);
    bool busyWhileShown = false;
    // onShow samples the busy flag at the moment the message is shown.
    sink.onShow = [&] { busyWhileShown = view.busy; };
    // With every field empty, the confirmation ends in a message, and busy is on for one spell
    // around it.
    form->sbtEnterClick();  // all fields empty: a message
    EXPECT_EQ(view.busySpells, 1);
    EXPECT_TRUE(busyWhileShown) << "the view lifts it for the message itself";
    EXPECT_FALSE(view.busy);
    services.historyThrows = true;
    // With the history read throwing, the handler fails through guarded, and busy is still turned
    // off afterwards.
    EXPECT_EQ(form->guarded([&] { form->sbtEnterClick(); }), dialog::HandlerResult::Failed);
    EXPECT_FALSE(view.busy) << "not left on by a failure";
}

// Qt's keys to the codes and modifier set the handlers name.
TEST(KeyMap, QtKeysToVirtualKeys) {
    struct Case {
        int qt;
        std::uint16_t vk;
    };
    // Both Return and the keypad Enter map to vk::Return. Letters and digits map to their ASCII
    // codes, for example 'A' to 65 and '0' to 48. Keys that are not named, such as Menu, map to
    // vk::Other.
    const Case cases[] = {
        {Qt::Key_Return, vk::Return},
        {Qt::Key_Enter, vk::Return},
        {Qt::Key_Escape, vk::Escape},
        {Qt::Key_F4, vk::F4},
        {Qt::Key_T, vk::T},
        {Qt::Key_A, 65},
        {Qt::Key_0, 48},
        {Qt::Key_Backspace, vk::Back},
        {Qt::Key_Tab, vk::Tab},
        {Qt::Key_F1, vk::F1},
        {Qt::Key_Space, vk::Space},
        {Qt::Key_Menu, vk::Other},
    };
    for (const Case& c : cases) EXPECT_EQ(dialog::virtualKey(c.qt), c.vk) << c.qt;
}

TEST(KeyMap, ModifiersAndMouseButtons) {
    using dialog::shiftState;
    // The keypad flag adds nothing, Meta alone gives an empty set, and a held left button adds
    // ssLeft.
    EXPECT_EQ(shiftState(Qt::AltModifier, Qt::NoButton), ssAlt);
    EXPECT_EQ(shiftState(Qt::ControlModifier | Qt::KeypadModifier, Qt::NoButton), ssCtrl);
    EXPECT_EQ(shiftState(Qt::ShiftModifier | Qt::AltModifier, Qt::NoButton), ssShift | ssAlt);
    EXPECT_EQ(shiftState(Qt::MetaModifier, Qt::NoButton), 0u);
    EXPECT_EQ(shiftState(Qt::AltModifier, Qt::LeftButton), ssAlt | ssLeft);
}

TEST(KeyMap, CharactersOfKeyEvents) {
    struct Case {
        int key;
        QString text;
        Qt::KeyboardModifiers mods;
        std::optional<char> c;
    };
    // A character comes from the event text. Alt alone gives none, so Alt+T types nothing, while
    // Ctrl+Alt with "@" gives '@'. Backspace with empty text gives '\b'. A character with an 8-bit
    // form becomes that byte, and one without an 8-bit form gives none, as does F4.
    const Case cases[] = {
        {Qt::Key_A, QStringLiteral("a"), Qt::NoModifier, 'a'},
        {Qt::Key_A, QStringLiteral("A"), Qt::ShiftModifier, 'A'},
        {Qt::Key_T, QStringLiteral("t"), Qt::AltModifier, std::nullopt},
        {Qt::Key_Q, QStringLiteral("@"), Qt::AltModifier | Qt::ControlModifier, '@'},
        {Qt::Key_Backspace, QString(), Qt::NoModifier, '\b'},
        {Qt::Key_Ccedilla, QStringLiteral("\u00e7"), Qt::NoModifier, '\xE7'},
        {Qt::Key_unknown, QStringLiteral("\u0141"), Qt::NoModifier, std::nullopt},
        {Qt::Key_F4, QString(), Qt::NoModifier, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dialog::keyChar(c.key, c.text, c.mods), c.c) << c.text.toStdString();
    }
}

}  // namespace
}  // namespace cs::test
