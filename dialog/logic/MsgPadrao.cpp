#include "dialog/logic/MsgPadrao.h"

#include <QCoreApplication>

namespace cs::dialog {
namespace {

struct Line {
    const char* key;
    const char* text;  // UTF-8, as the translators read it
};

// clang-format off
constexpr Line kLines[] = {
    {"Senha_NCad", QT_TRANSLATE_NOOP("msgPadrao", "Senha atual informada está incorreta.")},
    {"Senha_Info", QT_TRANSLATE_NOOP("msgPadrao", "Operação bloqueada. Senha deve ser informada.")},
    {"Senha_Dif", QT_TRANSLATE_NOOP("msgPadrao", "Confirmação da senha não coincide, digite novamente.")},
    {"Erro_Tam", QT_TRANSLATE_NOOP("msgPadrao", "A senha deve ter no mínimo %S dígitos.")},
    {"Erro_Repete", QT_TRANSLATE_NOOP("msgPadrao", "A nova senha não pode ser igual às %s senhas anteriores.")},
    {"Erro_Repete1", QT_TRANSLATE_NOOP("msgPadrao", "A nova senha não pode ser igual a última senha.")},
    {"Erro_MASK", QT_TRANSLATE_NOOP("msgPadrao", "A nova senha deve conter no minimo %s caracter(es) sendo %s letra(s) maiúscula(s) e %s número(s).")},
    {"Prim_Login", QT_TRANSLATE_NOOP("msgPadrao", "Este é o seu primeiro acesso ao sistema. Favor alterar a senha de login.")},
    {"Operador_Bloqueado", QT_TRANSLATE_NOOP("msgPadrao", "Acesso Bloqueado! Contate o administrador do sistema.")},
    {"Aviso_Bloqueio", QT_TRANSLATE_NOOP("msgPadrao", "Na próxima tentativa de login com uma senha incorreta, o acesso do operador será bloqueado.")},
    // After the ten above: a change that another terminal's change got ahead
    // of, and a terminal whose site key is not the store's.
    {"Senha_Concorrente", QT_TRANSLATE_NOOP("msgPadrao", "A senha foi alterada em outro terminal enquanto esta alteração era confirmada. Nada foi gravado; informe a senha atual novamente.")},
    {"Chave_Terminal", QT_TRANSLATE_NOOP("msgPadrao", "A chave de segurança deste terminal não pertence a este banco de senhas. Nenhuma senha pode ser conferida aqui; avise o administrador do sistema.")},
    // A new password with a character no terminal types (set elsewhere).
    {"Senha_Caractere", QT_TRANSLATE_NOOP("msgPadrao", "A nova senha tem, na posição %s, um caractere que o terminal não digita.")},
    // A form asked for a code that names no operator.
    {"Operador_Inexistente", QT_TRANSLATE_NOOP("msgPadrao", "Operador %s não cadastrado.")},
    // No operator code from the host, and the two failures the operator is
    // told of: the store's and the system's (the detail goes to the log).
    {"Operador_Nao_Informado", QT_TRANSLATE_NOOP("msgPadrao", "O código do operador não foi informado.")},
    {"Falha_Banco", QT_TRANSLATE_NOOP("msgPadrao", "O banco de senhas não respondeu como esperado. Tente de novo; se continuar, avise o administrador do sistema.")},
    {"Falha_Sistema", QT_TRANSLATE_NOOP("msgPadrao", "O controle de senhas falhou. Avise o administrador do sistema.")},
    // The notice line after a wrong current password, the success of a
    // change, and the count-down before the form closes for want of use.
    {"Aviso_Bloqueado", QT_TRANSLATE_NOOP("msgPadrao", "Senha bloqueada: chame o administrador.")},
    {"Aviso_Desativado", QT_TRANSLATE_NOOP("msgPadrao", "Operador desativado: chame o administrador.")},
    {"Aviso_Tentativas", QT_TRANSLATE_NOOP("msgPadrao", "Restam %s tentativa(s) antes do bloqueio.")},
    {"Senha_Alterada", QT_TRANSLATE_NOOP("msgPadrao", "Senha alterada com sucesso.")},
    {"Aviso_Inatividade", QT_TRANSLATE_NOOP("msgPadrao", "Sem uso: o formulário fecha em %s s.")},
    // The notice line of a password due for a change when the form opens:
    // one short line each, to fit the strip between the lower buttons.
    {"Aviso_Expira", QT_TRANSLATE_NOOP("msgPadrao", "Sua senha expira em %s dia(s).")},
    {"Senha_Expirada", QT_TRANSLATE_NOOP("msgPadrao", "Sua senha expirou: cadastre uma nova.")},
    {"Senha_Provisoria", QT_TRANSLATE_NOOP("msgPadrao", "Senha provisória: cadastre uma nova senha.")},
    {"Senha_Primeiro_Acesso", QT_TRANSLATE_NOOP("msgPadrao", "Primeiro acesso: cadastre uma nova senha.")},
    // A new password refused by a rule beyond the picture's: a run of one
    // character, a sequence, a common password or a personal word.
    {"Erro_Repeticao", QT_TRANSLATE_NOOP("msgPadrao", "A nova senha não pode ter mais de %s caracteres iguais seguidos.")},
    {"Erro_Sequencia", QT_TRANSLATE_NOOP("msgPadrao", "A nova senha não pode ter uma sequência (como 1234 ou abcd) de mais de %s caracteres.")},
    {"Erro_Comum", QT_TRANSLATE_NOOP("msgPadrao", "A nova senha é comum demais ou contém o código, o nome do operador ou uma palavra proibida. Escolha outra.")},
    // Too like the current password, used within the history's days, and a
    // change too soon after the last one (the hours left).
    {"Erro_Diferente", QT_TRANSLATE_NOOP("msgPadrao", "A nova senha deve ter pelo menos %s caractere(s) que a senha atual não tem.")},
    {"Erro_Recente", QT_TRANSLATE_NOOP("msgPadrao", "A nova senha foi usada nos últimos %s dia(s). Escolha outra.")},
    {"Erro_Cedo", QT_TRANSLATE_NOOP("msgPadrao", "A senha foi alterada há pouco. Tente de novo em %s hora(s).")},
};

// The lines of the checklist of the policy's rules; %s is the rule's figure.
constexpr Line kChecklistLines[] = {
    {"Regra_Tam", QT_TRANSLATE_NOOP("msgPadrao", "Mínimo de %s caracteres")},
    {"Regra_Maiusc", QT_TRANSLATE_NOOP("msgPadrao", "%s letra(s) maiúscula(s)")},
    {"Regra_Num", QT_TRANSLATE_NOOP("msgPadrao", "%s número(s)")},
    {"Regra_Repete", QT_TRANSLATE_NOOP("msgPadrao", "Diferente das %s últimas")},
    {"Regra_Repeticao", QT_TRANSLATE_NOOP("msgPadrao", "Até %s iguais seguidos")},
    {"Regra_Sequencia", QT_TRANSLATE_NOOP("msgPadrao", "Sequências de até %s")},
    {"Regra_Comum", QT_TRANSLATE_NOOP("msgPadrao", "Não é senha comum")},
    {"Regra_Repete1", QT_TRANSLATE_NOOP("msgPadrao", "Diferente da última senha")},
    {"Regra_Conf", QT_TRANSLATE_NOOP("msgPadrao", "Confirmação confere")},
};
// clang-format on

template <std::size_t N>
QStringList linesOf(const Line (&lines)[N]) {
    QStringList out;
    out.reserve(N);
    for (const Line& l : lines) {
        out << QLatin1String(l.key) + QLatin1Char('|') +
                   QCoreApplication::translate("msgPadrao", l.text);
    }
    return out;
}

}  // namespace

QStringList msgPadraoLines() {
    return linesOf(kLines);
}

QStringList checklistLines() {
    return linesOf(kChecklistLines);
}

}  // namespace cs::dialog
