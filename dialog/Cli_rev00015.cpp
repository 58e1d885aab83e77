#include "dialog/Cli_rev00015.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

#include "host/gpe00002/Gpe00002.h"
#include "host/ui/Blendedshape.h"
#include "host/ui/MessageBoxSink.h"
#include "host/ui/Trad_utl.h"
#include "store/Cp1252.h"
#include "ui_TfrmAlterarSenha.h"

namespace cs::dialog {

TfrmAlterarSenha* frmAlterarSenha = nullptr;

// Every message box of the form is its own window: its closing must not
// count as the operator coming back to the form.
class TfrmAlterarSenha::OwnWindowSink final : public host::MessageSink {
public:
    OwnWindowSink(host::MessageSink& inner, ActivationGate& gate) : inner_(inner), gate_(gate) {}
    void show(const QString& text, int kind, const QString& title) override {
        OwnWindowScope own(gate_);
        inner_.show(text, kind, title);
    }

private:
    host::MessageSink& inner_;
    ActivationGate& gate_;
};

class TfrmAlterarSenha::View final : public AlterarSenhaView {
public:
    explicit View(TfrmAlterarSenha& form) : form_(form) {}
    void setCaption(Label l, const std::string& text) override {
        form_.label(l)->setText(cp1252::toUnicode(text));
    }
    [[nodiscard]] std::string caption(Label l) const override {
        return cp1252::fromUnicode(form_.label(l)->text());
    }
    void setFill(Frame f, Rgb colour) override {
        form_.frame(f)->setFillColor(QColor::fromRgb(colour));
    }
    void setTextColor(Label l, Rgb colour) override {
        QLabel* w = form_.label(l);
        QPalette p = w->palette();
        p.setColor(QPalette::WindowText, QColor::fromRgb(colour));
        w->setPalette(p);
    }
    void close() override { form_.endModalRun(); }

private:
    TfrmAlterarSenha& form_;
};

TfrmAlterarSenha::TfrmAlterarSenha(FormDeps deps, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      ui_(std::make_unique<Ui::TfrmAlterarSenha>()),
      view_(std::make_unique<View>(*this)),
      paramFile_(std::move(deps.paramFile)) {
    ui_->setupUi(this);
    // Character heights are in pixels, as the form was drawn; where a named
    // font is missing, the nearest sans-serif stands in.
    QList<QWidget*> widgets{this};
    widgets += findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        const QVariant px = w->property("fontPixelSize");
        if (!px.isValid()) continue;
        QFont f = w->font();
        f.setPixelSize(px.toInt());
        f.setStyleHint(QFont::SansSerif);
        w->setFont(f);
    }
    setModal(true);

    if (deps.sink == nullptr) ownBoxes_ = std::make_unique<host::MessageBoxSink>(this);
    sink_ = std::make_unique<OwnWindowSink>(deps.sink != nullptr ? *deps.sink : *ownBoxes_, gate_);

    TecladoFn teclado = std::move(deps.teclado);
    auto keyboard = [this, teclado](const QString& initial, bool a, bool b, int n) {
        OwnWindowScope own(gate_);
        return teclado ? teclado(initial, a, b, n) : host::TecladoAlfaNumerico(initial, a, b, n);
    };
    logic_ = std::make_unique<AlterarSenhaLogic>(
        *view_, AlterarSenhaDeps{deps.services, *sink_, keyboard, std::move(deps.clock)});

    connect(ui_->sbtSair, &QAbstractButton::clicked, this, &TfrmAlterarSenha::sbtSairClick);
    connect(ui_->sbtEnter, &QAbstractButton::clicked, this, &TfrmAlterarSenha::sbtEnterClick);
    connect(ui_->bldTecladoAlfa, &QAbstractButton::clicked, this, &TfrmAlterarSenha::sbtSenhaClick);
    FormCreate();
}

TfrmAlterarSenha::~TfrmAlterarSenha() = default;

// ---- published methods ----

void TfrmAlterarSenha::InicializaForm(const Variant* params, int high) {
    logic_->InicializaForm(params, high, paramFile_);
}

void TfrmAlterarSenha::FormCreate() {
    host::Trad(this);
}

void TfrmAlterarSenha::FormActivate() {
    (void)logic_->guarded([this] { logic_->FormActivate(); });
}

void TfrmAlterarSenha::FormKeyDown(std::uint16_t& key, TShiftState shift) {
    (void)logic_->guarded([&] { logic_->FormKeyDown(key, shift); });
}

void TfrmAlterarSenha::FormKeyPress(char& key) {
    (void)logic_->guarded([&] { logic_->FormKeyPress(key); });
}

void TfrmAlterarSenha::sbtSenhaClick() {
    (void)logic_->guarded([this] { logic_->sbtSenhaClick(); });
}

void TfrmAlterarSenha::bldTecladoAlfaClick() {
    (void)logic_->guarded([this] { logic_->bldTecladoAlfaClick(); });
}

void TfrmAlterarSenha::sbtSairClick() {
    (void)logic_->guarded([this] { logic_->sbtSairClick(); });
}

void TfrmAlterarSenha::sbtEnterClick() {
    (void)logic_->guarded([this] { logic_->sbtEnterClick(); });
}

void TfrmAlterarSenha::bldEnterClick() {
    (void)logic_->guarded([this] { logic_->bldEnterClick(); });
}

void TfrmAlterarSenha::mudaCor() {
    (void)logic_->guarded([this] { logic_->mudaCor(); });
}

void TfrmAlterarSenha::VoltaCor() {
    (void)logic_->guarded([this] { logic_->VoltaCor(); });
}

std::string TfrmAlterarSenha::MD5(const std::string& s) {
    return AlterarSenhaLogic::MD5(s);
}

// ---- events ----

bool TfrmAlterarSenha::event(QEvent* e) {
    switch (e->type()) {
        case QEvent::KeyPress:
            // Every key is the form's, Tab included (no focus moves).
            keyPressEvent(static_cast<QKeyEvent*>(e));
            return true;
        case QEvent::ShortcutOverride:
            e->accept();
            return true;
        case QEvent::WindowActivate:
            if (gate_.activated()) FormActivate();
            break;
        case QEvent::WindowDeactivate:
            gate_.deactivated();
            break;
        default:
            break;
    }
    return QDialog::event(e);
}

void TfrmAlterarSenha::keyPressEvent(QKeyEvent* e) {
    e->accept();
    // Key down, then the character it types, each a handler boundary.
    std::uint16_t key = virtualKey(e->key());
    FormKeyDown(key, shiftState(e->modifiers(), QGuiApplication::mouseButtons()));
    if (closing_) return;
    (void)logic_->guarded([&] {
        if (const std::optional<char> c = keyChar(e->key(), e->text(), e->modifiers())) {
            char ch = *c;
            logic_->FormKeyPress(ch);
        }
    });
}

void TfrmAlterarSenha::closeEvent(QCloseEvent* e) {
    if (closing_) {
        QDialog::closeEvent(e);
    } else {
        e->ignore();
    }
}

void TfrmAlterarSenha::reject() {
    if (closing_) QDialog::reject();
}

void TfrmAlterarSenha::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (started_) return;
    started_ = true;
    if (const QScreen* s = screen()) move(s->geometry().center() - rect().center());
    gate_.modalRunStarting();
    FormActivate();
    setFocus(Qt::ActiveWindowFocusReason);
    activateWindow();
}

void TfrmAlterarSenha::changeEvent(QEvent* e) {
    if (e->type() == QEvent::LanguageChange) ui_->retranslateUi(this);
    QDialog::changeEvent(e);
}

// ---- platform operations for the logic ----

QLabel* TfrmAlterarSenha::label(Label l) const {
    switch (l) {
        case Label::CdOperador:
            return ui_->lblCdOperador;
        case Label::NmOperador:
            return ui_->lblNmOperador;
        case Label::SenhaAtual:
            return ui_->lblSenhaAtual;
        case Label::NovaSenha:
            return ui_->lblNovaSenha;
        case Label::ConfirmaSenha:
            return ui_->lblConfirmaSenha;
    }
    return nullptr;
}

host::TBlendedShape* TfrmAlterarSenha::frame(Frame f) const {
    switch (f) {
        case Frame::FundoSenhaAtual:
            return ui_->bldFundoSenhaAtual;
        case Frame::FundoNovaSenha:
            return ui_->bldFundoNovaSenha;
        case Frame::FundoConfirmaSenha:
            return ui_->bldFundoConfirmaSenha;
    }
    return nullptr;
}

void TfrmAlterarSenha::endModalRun() {
    closing_ = true;
    done(QDialog::Rejected);
}

// ---- the entry ----

QString parametrosQelPath() {
    return QDir(QCoreApplication::applicationDirPath())
        .filePath(QStringLiteral("PARAMETROSQEL.CDS"));
}

namespace {

// The hour-glass from the start of the call until the modal run returns.
class HourGlass {
public:
    HourGlass() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~HourGlass() { restore(); }
    HourGlass(const HourGlass&) = delete;
    HourGlass& operator=(const HourGlass&) = delete;
    void restore() {
        if (on_) QGuiApplication::restoreOverrideCursor();
        on_ = false;
    }

private:
    bool on_ = true;
};

// Frees the form and empties the global, whatever happened.
struct FormOwner {
    std::unique_ptr<TfrmAlterarSenha> form;
    ~FormOwner() {
        frmAlterarSenha = nullptr;
        form.reset();
    }
};

}  // namespace

void CriaAlterarSenha(const Variant* params, int high, Variant& result) {
    CriaAlterarSenha(params, high, result, EntryEnvironment{});
}

void CriaAlterarSenha(const Variant* params, int high, Variant& result,
                      const EntryEnvironment& env) {
    GlobalDataModuleServices global;
    host::MessageBoxSink boxes;
    host::MessageSink& failures = env.sink != nullptr ? *env.sink : boxes;
    HourGlass cursor;
    FormOwner owner;
    try {
        owner.form = std::make_unique<TfrmAlterarSenha>(
            FormDeps{env.services != nullptr ? *env.services : global, env.sink, env.teclado,
                     env.clock, env.paramFile.value_or(parametrosQelPath())});
        frmAlterarSenha = owner.form.get();
        owner.form->InicializaForm(params, high);
        owner.form->exec();
        cursor.restore();
        result = Variant(owner.form->SenhaAlterada());
    } catch (const host::SilentAbort&) {
        // Already shown by MensagemMetodo.
        cursor.restore();
    } catch (const std::exception& e) {
        try {
            host::Mensagem(failures, AlterarSenhaLogic::failureText(e), host::tmErro, {});
        } catch (...) {
        }
        cursor.restore();
    } catch (...) {
        try {
            host::Mensagem(failures, "Falha inesperada.", host::tmErro, {});
        } catch (...) {
        }
        cursor.restore();
    }
}

}  // namespace cs::dialog
