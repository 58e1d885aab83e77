#include "dialog/Cli_rev00015.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <cmath>
#include <limits>

#include "dialog/ChecklistWidget.h"
#include "host/HostSettings.h"
#include "host/gpe00002/Gpe00002.h"
#include "host/ui/BlendedMessageBox.h"
#include "host/ui/Blendedshape.h"
#include "host/ui/MessageBoxSink.h"
#include "host/ui/ScreenScale.h"
#include "host/ui/Trad_utl.h"
#include "store/Cp1252.h"
#include "ui_TfrmAlterarSenha.h"

namespace cs::dialog {

TfrmAlterarSenha* frmAlterarSenha = nullptr;

namespace {

// The fields' height in design units: the smallest target a finger taps.
constexpr int kFieldHeight = 34;

}  // namespace

// Every message box of the form is its own window: its closing must not
// count as the operator coming back to the form. While it waits for the
// operator the busy cursor gives way, and the keyboard focus comes back to
// the form afterwards.
class TfrmAlterarSenha::OwnWindowSink final : public host::MessageSink {
public:
    OwnWindowSink(host::MessageSink& inner, TfrmAlterarSenha& form) : inner_(inner), form_(form) {}
    void show(const QString& text, int kind, const QString& title) override {
        {
            // The arrow over whatever hour-glass is up, for as long as the box is.
            struct Arrow {
                const bool over = QGuiApplication::overrideCursor() != nullptr;
                Arrow() {
                    if (over) QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
                }
                ~Arrow() {
                    if (over) QGuiApplication::restoreOverrideCursor();
                }
                Arrow(const Arrow&) = delete;
                Arrow& operator=(const Arrow&) = delete;
            } arrow;
            OwnWindowScope own(form_.gate_);
            inner_.show(text, kind, title);
        }
        form_.giveFocusBack();
    }

private:
    host::MessageSink& inner_;
    TfrmAlterarSenha& form_;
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
    void setChecklist(const std::vector<ChecklistLine>& lines) override {
        std::vector<TChecklist::Line> shown;
        shown.reserve(lines.size());
        for (const ChecklistLine& l : lines) shown.push_back({cp1252::toUnicode(l.text), l.met});
        form_.ui_->chkRegras->setLines(std::move(shown));
    }
    void setNotice(const std::string& text) override {
        form_.ui_->lblAviso->setText(cp1252::toUnicode(text));
        form_.ui_->lblAviso->setVisible(!text.empty());
    }
    void setBusy(bool busy) override { form_.setBusy(busy); }
    void setEntryEnabled(bool enabled) override {
        // The fields' bodies too, which then look disabled.
        for (QWidget* w : std::initializer_list<QWidget*>{
                 form_.ui_->sbtEnter, form_.ui_->bldTecladoAlfa, form_.ui_->bldFundoSenhaAtual,
                 form_.ui_->bldFundoNovaSenha, form_.ui_->bldFundoConfirmaSenha,
                 form_.ui_->bldSenhaAtu, form_.ui_->bldNovaSenha, form_.ui_->bldConfirmaSenha}) {
            w->setEnabled(enabled);
        }
        // Nothing can be typed in: the values' own boxes would only stand out.
        for (QWidget* w : std::initializer_list<QWidget*>{
                 form_.ui_->lblSenhaAtual, form_.ui_->lblNovaSenha, form_.ui_->lblConfirmaSenha}) {
            w->setVisible(enabled);
        }
    }
    void announceSuccess(const std::string& text) override {
        form_.announceSuccess(cp1252::toUnicode(text));
    }

private:
    TfrmAlterarSenha& form_;
};

TfrmAlterarSenha::TfrmAlterarSenha(FormDeps deps, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      ui_(std::make_unique<Ui::TfrmAlterarSenha>()),
      view_(std::make_unique<View>(*this)),
      paramFile_(std::move(deps.paramFile)) {
    ui_->setupUi(this);
    // Drawn in the design's proportions at the factor its screen calls for:
    // character heights are in pixels as the form was drawn (where a named
    // font is missing, the nearest sans-serif stands in).
    const host::ScreenFacts facts = host::factsOf(screen());
    const QSize keyboard =
        host::keyboardSize(host::KeyboardSize::Compact, host::keyScale(facts.dotsPerInch));
    host::scaleForm(*this,
                    host::chooseFormScale(facts, {size(), kFieldHeight, keyboard}, deps.scale));
    setModal(true);
    // A tap on a field's value reaches the body under it, which shows it
    // pressed; the form makes the field active.
    for (QLabel* l : {ui_->lblSenhaAtual, ui_->lblNovaSenha, ui_->lblConfirmaSenha}) {
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    QPalette notice = ui_->lblAviso->palette();
    notice.setColor(QPalette::WindowText, QColor(170, 60, 20));
    ui_->lblAviso->setPalette(notice);
    ui_->lblAviso->hide();

    if (deps.sink == nullptr) ownBoxes_ = std::make_unique<host::MessageBoxSink>(this);
    sink_ = std::make_unique<OwnWindowSink>(deps.sink != nullptr ? *deps.sink : *ownBoxes_, *this);

    teclado_ = std::move(deps.teclado);
    keyboard_ = std::move(deps.keyboard);
    AlterarSenhaDeps logicDeps{deps.services, *sink_,
                               [](const QString& initial, bool a, bool b, int n) {
                                   return host::TecladoAlfaNumerico(initial, a, b, n);
                               },
                               std::move(deps.clock)};
    logicDeps.keyboard = [this](const KeyboardRequest& r) { return onScreenKeyboard(r); };
    logic_ = std::make_unique<AlterarSenhaLogic>(*view_, std::move(logicDeps));

    idleTimer_.setSingleShot(true);
    // A coarse timer may end up to 5% early.
    idleTimer_.setTimerType(Qt::PreciseTimer);
    connect(&idleTimer_, &QTimer::timeout, this, &TfrmAlterarSenha::idleTimeout);
    idleWarningTimer_.setSingleShot(true);
    idleWarningTimer_.setTimerType(Qt::PreciseTimer);
    idleCountdownTimer_.setInterval(1000);
    connect(&idleWarningTimer_, &QTimer::timeout, this, [this] {
        idleCountdownTick();
        idleCountdownTimer_.start();
    });
    connect(&idleCountdownTimer_, &QTimer::timeout, this, &TfrmAlterarSenha::idleCountdownTick);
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

void TfrmAlterarSenha::mousePressEvent(QMouseEvent* e) {
    // Presses on the fields' bodies and values come here unhandled.
    pressedField_ = e->button() == Qt::LeftButton ? fieldAt(e->position().toPoint()) : Field::None;
    QDialog::mousePressEvent(e);
}

void TfrmAlterarSenha::mouseReleaseEvent(QMouseEvent* e) {
    const Field pressed = pressedField_;
    pressedField_ = Field::None;
    if (e->button() == Qt::LeftButton && pressed != Field::None &&
        fieldAt(e->position().toPoint()) == pressed) {
        e->accept();
        (void)logic_->guarded([&] { logic_->campoClick(pressed); });
        return;
    }
    QDialog::mouseReleaseEvent(e);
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
    startIdleTime();
    setFocus(Qt::ActiveWindowFocusReason);
    activateWindow();
}

bool TfrmAlterarSenha::eventFilter(QObject* watched, QEvent* e) {
    switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::TouchBegin:
            if (idleTimer_.isActive()) {
                idleTimer_.start();
                if (idleWarningTimer_.interval() > 0) idleWarningTimer_.start();
                if (idleCountdownTimer_.isActive()) {
                    idleCountdownTimer_.stop();
                    (void)logic_->guarded([this] { logic_->endIdleCountdown(); });
                }
            }
            break;
        default:
            break;
    }
    return QDialog::eventFilter(watched, e);
}

void TfrmAlterarSenha::startIdleTime() {
    const std::optional<double> minutes = logic_->idleMinutes();
    if (!minutes) return;
    // A timer counts at most about 24 days.
    const double ms = std::ceil(*minutes * 60000.0);
    idleTimer_.setInterval(ms >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                                 : static_cast<int>(ms));
    QCoreApplication::instance()->installEventFilter(this);
    idleTimer_.start();
    // The count-down starts its seconds before the close; none for a time
    // too short to hold one.
    const double warnMs = logic_->idleWarningSeconds().value_or(0) * 1000.0;
    if (warnMs >= 1000.0 && idleTimer_.interval() > warnMs) {
        idleWarningTimer_.setInterval(idleTimer_.interval() - static_cast<int>(warnMs));
        idleWarningTimer_.start();
    }
}

void TfrmAlterarSenha::idleCountdownTick() {
    if (closing_ || !idleTimer_.isActive()) return;
    const int left = static_cast<int>(std::ceil(idleTimer_.remainingTime() / 1000.0));
    (void)logic_->guarded([this, left] { logic_->showIdleCountdown(left); });
}

void TfrmAlterarSenha::announceSuccess(const QString& text) {
    ui_->lblAviso->setText(text);
    ui_->lblAviso->setVisible(true);
    // A box of the form's own look that goes by itself (or at a tap); a
    // caller's own message sink (tests, a host) gets the notice line only.
    if (!ownBoxes_ || !isVisible()) return;
    idleTimer_.stop();
    idleWarningTimer_.stop();
    idleCountdownTimer_.stop();
    OwnWindowScope own(gate_);
    host::TBlendedMessageBox box(host::TBlendedMessageBox::Kind::Information, windowTitle(), text,
                                 this);
    // A timer of this scope, not a pending single shot: nothing of it may
    // outlive the call, the module may be unloaded right after.
    QTimer goes;
    goes.setSingleShot(true);
    connect(&goes, &QTimer::timeout, &box, &QDialog::accept);
    goes.start(1500);
    box.exec();
}

void TfrmAlterarSenha::idleTimeout() {
    if (closing_) return;
    // A window of the form's own (a message, the keyboard) closes first, as
    // its cancel; the form closes once the handler that opened it has
    // returned, so that none of it runs on wiped fields.
    if (gate_.ownWindowOpen()) {
        QWidget* over = QApplication::activeModalWidget();
        if (over != nullptr && over != this) over->close();
        QTimer::singleShot(50, this, &TfrmAlterarSenha::idleTimeout);
        return;
    }
    (void)logic_->guarded([this] { logic_->idleClose(); });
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

Field TfrmAlterarSenha::fieldAt(QPoint p) const {
    if (ui_->bldFundoSenhaAtual->geometry().contains(p)) return Field::Current;
    if (ui_->bldFundoNovaSenha->geometry().contains(p)) return Field::New;
    if (ui_->bldFundoConfirmaSenha->geometry().contains(p)) return Field::Confirmation;
    return Field::None;
}

QString TfrmAlterarSenha::fieldCaption(Field f) const {
    switch (f) {
        case Field::Current:
            return ui_->Label4->text();
        case Field::New:
            return ui_->Label3->text();
        case Field::Confirmation:
            return ui_->Label2->text();
        case Field::None:
            break;
    }
    return {};
}

std::optional<QString> TfrmAlterarSenha::onScreenKeyboard(const KeyboardRequest& request) {
    std::optional<QString> typed;
    {
        OwnWindowScope own(gate_);
        if (keyboard_) {
            typed = keyboard_(request);
        } else if (!teclado_ && host::tecladoAlfaNumericoIsOwn()) {
            typed = host::showTouchKeyboard(host::TouchKeyboardRequest{
                request.held, fieldCaption(request.field), this, request.typed});
        } else {
            // A host's own routine gets no password to show (it may not mask
            // it), and its text, empty when cancelled, replaces the field.
            typed = teclado_ ? teclado_(QString(), true, true, 0)
                             : host::TecladoAlfaNumerico(QString(), true, true, 0);
        }
    }
    giveFocusBack();
    return typed;
}

void TfrmAlterarSenha::setBusy(bool busy) {
    if (busy == busy_) return;
    busy_ = busy;
    if (busy) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QGuiApplication::restoreOverrideCursor();
    }
}

void TfrmAlterarSenha::giveFocusBack() {
    if (closing_ || !isVisible()) return;
    activateWindow();
    setFocus(Qt::ActiveWindowFocusReason);
}

void TfrmAlterarSenha::endModalRun() {
    closing_ = true;
    idleTimer_.stop();
    idleWarningTimer_.stop();
    idleCountdownTimer_.stop();
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
    done(QDialog::Rejected);
}

// ---- the entry ----

QString parametrosQelPath() {
    return QDir(QCoreApplication::applicationDirPath())
        .filePath(QStringLiteral("PARAMETROSQEL.CDS"));
}

namespace {

// The hour-glass while the form loads: from the start of the call until the
// form is ready for the operator (a confirmation has its own, see setBusy).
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
            FormDeps{env.services != nullptr ? *env.services : global,
                     env.sink,
                     env.teclado,
                     env.clock,
                     env.paramFile.value_or(parametrosQelPath()),
                     {},
                     env.scale ? env.scale
                               : host::configuredFormScale(host::HostSettings::fromEnvironment())});
        frmAlterarSenha = owner.form.get();
        owner.form->InicializaForm(params, high);
        cursor.restore();
        owner.form->exec();
        result = Variant(owner.form->SenhaAlterada());
    } catch (const host::SilentAbort&) {
        // Already shown by MensagemMetodo.
        cursor.restore();
    } catch (const std::exception& e) {
        cursor.restore();
        try {
            reportFailure(failures, {}, &e, "CriaAlterarSenha", {});
        } catch (...) {
        }
    } catch (...) {
        cursor.restore();
        try {
            reportFailure(failures, {}, nullptr, "CriaAlterarSenha", {});
        } catch (...) {
        }
    }
}

}  // namespace cs::dialog
