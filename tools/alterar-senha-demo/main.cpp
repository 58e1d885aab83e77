// A small host program: opens the change-password form for one operator
// through the module's entry, as a terminal application does.
//   alterar-senha-demo [CODE]      (default DEMO)
// Exit status: 0 changed, 1 not changed, 2 the form could not be shown.
#include <QApplication>
#include <QTextStream>

#include "Cli_rev00015.h"
#include "Cp1252.h"
#include "Variant.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString code = args.size() > 1 ? args.at(1) : QStringLiteral("DEMO");
    QTextStream out(stdout);
    if (!cs::cp1252::representable(code)) {
        out << "the operator code has a character without a Windows-1252 form\n";
        return 2;
    }

    const cs::Variant params[] = {cs::Variant(cs::cp1252::fromUnicode(code))};
    cs::Variant result;  // left empty when the form could not be shown
    cs::dialog::CriaAlterarSenha(params, 0, result);

    if (result.isEmpty()) {
        out << "the form could not be shown\n";
        return 2;
    }
    const bool changed = result.asBool();
    out << (changed ? "password changed\n" : "password not changed\n");
    return changed ? 0 : 1;
}
