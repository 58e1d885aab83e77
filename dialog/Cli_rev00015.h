#pragma once

#include <QDialog>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "dialog/DialogApi.h"
#include "dialog/logic/ActivationGate.h"
#include "dialog/logic/AlterarSenhaLogic.h"
#include "dialog/logic/KeyMap.h"
#include "dialog/logic/Services.h"
#include "dialog/logic/View.h"
#include "host/Mensagemqel.h"
#include "store/Variant.h"

namespace Ui {
class TfrmAlterarSenha;
}
class QLabel;

namespace cs::host {
class TBlendedShape;
}

// The change-password form and its entry.
namespace cs::dialog {

// What the form is handed.
struct FormDeps {
    SenhaServices& services;
    // Where messages go; null: modal message boxes over the form.
    host::MessageSink* sink = nullptr;
    // The on-screen keyboard as the host's routine; empty: the routine
    // variable TecladoAlfaNumerico, read at every call. While that holds the
    // package's own keyboard, the form calls it with what it knows more (the
    // field, its text, the form), so that it opens beside the form holding
    // the field's text and its cancel keeps the field.
    TecladoFn teclado;
    datetime::Clock clock = datetime::systemClock();
    // The local parameter file; empty: none.
    QString paramFile;
    // A keyboard that takes the whole request, in place of both above.
    KeyboardFn keyboard = {};
    // The factor the form is drawn at; unset: chosen from its screen.
    std::optional<double> scale = {};
};

// The form: built from its form definition, it wires events to the logic
// and shows its state. Only the logic closes it: Esc, Enter, the window
// manager's close request and Alt+F4 act only as the key handlers say.
// Visible as a whole, so that a carrier can export its type information.
class CS_DIALOG_API TfrmAlterarSenha : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAlterarSenha(FormDeps deps, QWidget* parent = nullptr);
    ~TfrmAlterarSenha() override;

    // ---- published methods ----
    // Failures travel to the caller (the entry shows them).
    CS_DIALOG_API void InicializaForm(const Variant* params, int high);
    CS_DIALOG_API void FormCreate();
    // The handlers below are boundaries: a failure is shown, never thrown.
    CS_DIALOG_API void FormActivate();
    CS_DIALOG_API void FormKeyDown(std::uint16_t& key, TShiftState shift);
    CS_DIALOG_API void FormKeyPress(char& key);
    CS_DIALOG_API void sbtSenhaClick();
    CS_DIALOG_API void bldTecladoAlfaClick();
    CS_DIALOG_API void sbtSairClick();
    CS_DIALOG_API void sbtEnterClick();
    CS_DIALOG_API void bldEnterClick();
    CS_DIALOG_API void mudaCor();
    CS_DIALOG_API void VoltaCor();
    [[nodiscard]] CS_DIALOG_API static std::string MD5(const std::string& s);

    [[nodiscard]] AlterarSenhaLogic& logic() noexcept { return *logic_; }
    [[nodiscard]] bool SenhaAlterada() const noexcept { return logic_->passwordChanged(); }

public slots:
    void reject() override;

protected:
    bool event(QEvent* e) override;
    // Every key, tap or click in the application while the form is up
    // (its keyboard and message boxes included) starts the idle time anew.
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    // The platform operations the logic works through.
    class View;
    friend class View;
    void endModalRun();

    [[nodiscard]] QLabel* label(Label l) const;
    [[nodiscard]] host::TBlendedShape* frame(Frame f) const;
    // The password field whose frame holds a point of the form; None elsewhere.
    [[nodiscard]] Field fieldAt(QPoint p) const;
    [[nodiscard]] QString fieldCaption(Field f) const;
    std::optional<QString> onScreenKeyboard(const KeyboardRequest& request);
    // The busy cursor while the logic works; lifted while a message waits.
    void setBusy(bool busy);
    // The keyboard focus back to the form once a window of its own closed:
    // without a window manager nobody else gives it back.
    void giveFocusBack();
    // The policy's idle time (QTMINSISINA): the form closes as its cross
    // does when it runs out; a message box or the keyboard over the form is
    // closed first.
    void startIdleTime();
    void idleTimeout();
    // The last seconds of the idle time count down in the notice line.
    void idleCountdownTick();
    // Shown briefly over the form when the password was changed.
    void announceSuccess(const QString& text);

    class OwnWindowSink;

    std::unique_ptr<Ui::TfrmAlterarSenha> ui_;
    std::unique_ptr<View> view_;
    ActivationGate gate_;
    std::unique_ptr<host::MessageSink> ownBoxes_;
    std::unique_ptr<OwnWindowSink> sink_;
    QString paramFile_;
    TecladoFn teclado_;
    KeyboardFn keyboard_;
    std::unique_ptr<AlterarSenhaLogic> logic_;
    bool closing_ = false;
    bool started_ = false;
    bool busy_ = false;
    Field pressedField_ = Field::None;  // where the mouse or a finger went down
    QTimer idleTimer_;
    QTimer idleWarningTimer_;    // when the count-down begins
    QTimer idleCountdownTimer_;  // each second of it
};

// The form of the running call, empty outside one.
extern CS_DIALOG_API TfrmAlterarSenha* frmAlterarSenha;

// The local parameter file: PARAMETROSQEL.CDS beside the host's executable.
[[nodiscard]] QString parametrosQelPath();

// What the entry runs with; the defaults are the real ones.
struct EntryEnvironment {
    SenhaServices* services = nullptr;  // null: the module-wide data module
    host::MessageSink* sink = nullptr;  // null: modal message boxes
    TecladoFn teclado;                  // empty: TecladoAlfaNumerico
    datetime::Clock clock = datetime::systemClock();
    std::optional<QString> paramFile;  // unset: parametrosQelPath()
    KeyboardFn keyboard = {};          // set: in place of teclado
    // The form's factor; unset: the terminal's configuration, else automatic.
    std::optional<double> scale = {};
};

// The entry: shows the form for the operator of params[0] (high: index of
// the last element) and stores in result whether the password was changed.
// A failure while the form is made or prepared is shown, result is left as
// it was, and the call returns normally.
void CriaAlterarSenha(const Variant* params, int high, Variant& result);
void CriaAlterarSenha(const Variant* params, int high, Variant& result,
                      const EntryEnvironment& env);

}  // namespace cs::dialog
