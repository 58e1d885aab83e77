#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>

#include "dialog/Cli_rev00015.h"
#include "host/ui/Blendedshape.h"
#include "service/TrdmControleSenha.h"
#include "tests/dialog/DialogTestSupport.h"
#include "tests/support/TestStore.h"

// The real form on a temporary SQLite store: ANA (password Senha123) in a
// group with password control on, the picture XXXXXX[M1][N1], a depth of 3
// and a limit of 3 wrong attempts. Messages go to a recorder; the on-screen
// keyboard is a stand-in unless a test asks for the real one.
namespace cs::test {

class FormWidget : public ::testing::Test {
protected:
    void SetUp() override {
        store = std::make_unique<TestStore>(StoreKind::Sqlite);
        store->addGroup(1, QStringLiteral("S"));
        store->addOperator(QStringLiteral("ANA"), QStringLiteral("Ana Souza"), "Senha123", 1);
        store->setPolicy(QStringLiteral("S"), QStringLiteral("XXXXXX[M1][N1]"), 3, 3);
        rdm = store->dataModule();
        real = std::make_unique<dialog::DataModuleServices>(*rdm);
        services = std::make_unique<OverridableServices>(*real);
    }
    void TearDown() override {
        form.reset();
        QApplication::processEvents();
    }

    dialog::FormDeps deps() {
        dialog::FormDeps d{*services, &sink,
                           [this](const QString&, bool, bool, int) -> QString {
                               if (keyboardThrows) throw std::runtime_error("keyboard broke");
                               return keyboardText;
                           },
                           [] { return 45700.5; }, QString()};
        if (realKeyboard) d.teclado = nullptr;
        d.scale = scale;
        return d;
    }

    dialog::TfrmAlterarSenha& open() {
        form = std::make_unique<dialog::TfrmAlterarSenha>(deps());
        const Variant params[] = {Variant("ANA")};
        form->InicializaForm(params, 0);
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        return *form;
    }

    // Widgets are found by name, as the form definition names them.
    template <class W = QWidget>
    W* child(const char* name) {
        W* w = form->findChild<W*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QString text(const char* label) { return child<QLabel>(label)->text(); }
    QColor fill(const char* frame) { return child<host::TBlendedShape>(frame)->fillColor(); }
    QString storedPassword() {
        return store->scalar(QStringLiteral("SELECT CDSENHOPER FROM OPERADOR")).toString();
    }

    std::unique_ptr<TestStore> store;
    std::unique_ptr<service::TrdmControleSenha> rdm;
    std::unique_ptr<dialog::DataModuleServices> real;
    std::unique_ptr<OverridableServices> services;
    RecordingSink sink;
    QString keyboardText;
    bool keyboardThrows = false;
    bool realKeyboard = false;  // the package's own touch keyboard
    // The design's own size unless a test asks for another; the screen's
    // choice is tested on its own.
    std::optional<double> scale = 1.0;
    std::unique_ptr<dialog::TfrmAlterarSenha> form;
};

}  // namespace cs::test
