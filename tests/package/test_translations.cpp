// The English satellite covers every caption of the form definition and
// every catalogue text: a caption or a catalogue line changed without its
// translation fails here. Translations keep the placeholders and fit the
// 8-bit text the messages travel as.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTranslator>
#include <QXmlStreamReader>

#include "dialog/logic/MsgPadrao.h"
#include "store/Cp1252.h"

namespace cs::test {
namespace {

// The translatable texts of the form definition.
QStringList captions() {
    QFile ui(QStringLiteral(CS_FORM_DEFINITION));
    EXPECT_TRUE(ui.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&ui);
    QStringList out;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"string") continue;
        const bool notr = xml.attributes().value(QStringLiteral("notr")) == QLatin1String("true");
        const QString text = xml.readElementText();
        if (!notr && !text.isEmpty() && !out.contains(text)) out << text;
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return out;
}

QStringList placeholders(const QString& text) {
    static const QRegularExpression re(QStringLiteral("%[sS]"));
    QStringList out;
    for (auto it = re.globalMatch(text); it.hasNext();) out << it.next().captured();
    return out;
}

class EnglishSatellite : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(english.load(QStringLiteral(CS_SATELLITE_EN))); }
    void expectTranslated(const char* context, const QString& source) {
        const QString t = english.translate(context, source.toUtf8().constData());
        EXPECT_FALSE(t.isEmpty()) << context << ": no English for \"" << source.toStdString()
                                  << "\"";
        EXPECT_NE(t, source) << context << ": \"" << source.toStdString() << "\"";
        EXPECT_EQ(placeholders(t), placeholders(source)) << t.toStdString();
        EXPECT_TRUE(cp1252::representable(t)) << t.toStdString();
    }
    QTranslator english;
};

TEST_F(EnglishSatellite, CoversEveryCaption) {
    const QStringList texts = captions();
    EXPECT_GE(texts.size(), 6);
    for (const QString& text : texts) expectTranslated("TfrmAlterarSenha", text);
}

TEST_F(EnglishSatellite, CoversEveryCatalogueText) {
    // No translator is installed here: the lines hold the built-in texts.
    const QStringList lines = dialog::msgPadraoLines();
    QStringList keys;
    for (const QString& line : lines) keys << line.section(QLatin1Char('|'), 0, 0);
    // The form's ten in their order, then the additions.
    EXPECT_EQ(keys, (QStringList{u"Senha_NCad"_qs,
                                 u"Senha_Info"_qs,
                                 u"Senha_Dif"_qs,
                                 u"Erro_Tam"_qs,
                                 u"Erro_Repete"_qs,
                                 u"Erro_Repete1"_qs,
                                 u"Erro_MASK"_qs,
                                 u"Prim_Login"_qs,
                                 u"Operador_Bloqueado"_qs,
                                 u"Aviso_Bloqueio"_qs,
                                 u"Senha_Concorrente"_qs,
                                 u"Chave_Terminal"_qs,
                                 u"Senha_Caractere"_qs,
                                 u"Operador_Inexistente"_qs,
                                 u"Operador_Nao_Informado"_qs,
                                 u"Falha_Banco"_qs,
                                 u"Falha_Sistema"_qs,
                                 u"Aviso_Bloqueado"_qs,
                                 u"Aviso_Desativado"_qs,
                                 u"Aviso_Tentativas"_qs,
                                 u"Senha_Alterada"_qs,
                                 u"Aviso_Inatividade"_qs,
                                 u"Aviso_Expira"_qs,
                                 u"Senha_Expirada"_qs,
                                 u"Senha_Provisoria"_qs,
                                 u"Senha_Primeiro_Acesso"_qs,
                                 u"Erro_Repeticao"_qs,
                                 u"Erro_Sequencia"_qs,
                                 u"Erro_Comum"_qs,
                                 u"Erro_Diferente"_qs,
                                 u"Erro_Recente"_qs,
                                 u"Erro_Cedo"_qs}));
    for (const QString& line : lines) {
        expectTranslated("msgPadrao", line.section(QLatin1Char('|'), 1, -1));
    }
}

TEST_F(EnglishSatellite, CoversTheChecklist) {
    const QStringList lines = dialog::checklistLines();
    ASSERT_FALSE(lines.isEmpty());
    for (const QString& line : lines) {
        expectTranslated("msgPadrao", line.section(QLatin1Char('|'), 1, -1));
    }
}

// Every text of every context the translation file holds has its English,
// with the same placeholders, in 8-bit text: a context the lists above miss
// is covered here, and an empty file fails.
TEST_F(EnglishSatellite, CoversEveryContextOfTheFile) {
    QFile ts(QStringLiteral(CS_TRANSLATION_SOURCE));
    ASSERT_TRUE(ts.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&ts);
    QString context;
    QStringList contexts;
    int texts = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == u"name") {
            context = xml.readElementText();
            contexts << context;
        } else if (xml.name() == u"source") {
            expectTranslated(context.toUtf8().constData(), xml.readElementText());
            ++texts;
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_GT(texts, 0);
    for (const char* expected :
         {"TfrmAlterarSenha", "msgPadrao", "MessageBoxSink", "cs::host::TouchKeyboard"}) {
        EXPECT_TRUE(contexts.contains(QLatin1String(expected))) << expected;
    }
}

// The texts of the touch keyboard and of the message boxes, which live in
// the host's libraries but are shown by the module.
TEST_F(EnglishSatellite, CoversTheKeyboardAndTheMessageBoxes) {
    struct Text {
        const char* context;
        const char* source;
    };
    const Text texts[] = {
        {"MessageBoxSink", "Alterar Senha"},
        {"cs::host::TouchKeyboard", "Teclado"},
        {"cs::host::TouchKeyboard", "Maiúsculas desligadas"},
        {"cs::host::TouchKeyboard", "Próxima letra maiúscula"},
        {"cs::host::TouchKeyboard", "Maiúsculas travadas"},
    };
    for (const Text& t : texts) expectTranslated(t.context, QString::fromUtf8(t.source));
}

}  // namespace
}  // namespace cs::test
