#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The tool's help: one page per command, the overview, the man page made of
// the same texts, and the version. Texts in the run's language.
namespace cs::cli {

struct CommandHelp {
    QString name;
    QString synopsis;     // the command line, options in brackets: not translated
    QString summary;      // one line, for the overview
    QString description;  // what it does, its options, its output; lines of at most 78
};

// The help of a command of the tool, if it has one.
[[nodiscard]] const CommandHelp* findHelp(const QList<CommandHelp>& helps, const QString& name);
[[nodiscard]] QList<CommandHelp> commandHelps();

// The page of one command; its usage line alone when it has no help.
[[nodiscard]] QString commandPage(const QString& name, const QString& usage);
// controlesenha --help: the global options and a line per command.
[[nodiscard]] QString overview(const QStringList& names);
// The man page (roff), made of the same texts.
[[nodiscard]] QString manPage(const QStringList& names);
// "controlesenha 1.0.0".
[[nodiscard]] QString versionLine();

}  // namespace cs::cli
