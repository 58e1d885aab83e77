// The real form (offscreen) over the password's lifecycle: the notice of a
// password due for a change, in each language, in its line.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QTest>
#include <QTranslator>

#include "dialog/Cli_rev00015.h"
#include "tests/dialog/FormWidgetFixture.h"

namespace cs::test {
namespace {

using service::PasswordState;

class FormLifecycle : public FormWidget {};

// Each state's notice, built in and in English, shown in the line above the
// checklist and within it, with the form's font and the wide fallback.
TEST_F(FormLifecycle, NoticeOfAPasswordDueForAChange) {
    QTranslator english;
    ASSERT_TRUE(english.load(QStringLiteral(CS_SATELLITE_EN)));
    const bool dejaVu = QFontDatabase::families().contains(QStringLiteral("DejaVu Sans"));
    const auto fits = [dejaVu](const QLabel& l) {
        QFont wide = l.font();
        wide.setFamily(QStringLiteral("DejaVu Sans"));
        const int width = l.contentsRect().width();
        return QFontMetrics(l.font()).horizontalAdvance(l.text()) <= width &&
               (!dejaVu || QFontMetrics(wide).horizontalAdvance(l.text()) <= width);
    };
    struct Case {
        service::PasswordSituation situation;
        const char* portuguese;
        const char* english;
    };
    const Case cases[] = {
        {{PasswordState::Expiring, 3, 3},
         "Sua senha expira em 3 dia(s).",
         "Your password expires in 3 day(s)."},
        {{PasswordState::Expiring, 1, 3},
         "Sua senha expira em 1 dia(s).",
         "Your password expires in 1 day(s)."},
        {{PasswordState::Expired, -12, 3},
         "Sua senha expirou: cadastre uma nova.",
         "Your password has expired: choose a new one."},
        {{PasswordState::MustChange, 90, 3},
         "Senha provisória: cadastre uma nova senha.",
         "Temporary password: choose a new one."},
        {{PasswordState::Valid, 40, 3}, "", ""},
        {{PasswordState::Blocked, 40, 0}, "", ""},
    };
    for (QTranslator* t : {static_cast<QTranslator*>(nullptr), &english}) {
        if (t != nullptr) QCoreApplication::installTranslator(t);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(service::stateText(c.situation.state)) +
                         (t != nullptr ? " in English" : ""));
            services->passwordSituationOverride = [&c] { return c.situation; };
            open();
            auto* notice = child<QLabel>("lblAviso");
            const QString expected = QString::fromUtf8(t != nullptr ? c.english : c.portuguese);
            EXPECT_EQ(notice->text(), expected);
            EXPECT_EQ(notice->isVisible(), !expected.isEmpty());
            EXPECT_TRUE(fits(*notice)) << notice->text().toStdString();
            form.reset();
        }
        if (t != nullptr) QCoreApplication::removeTranslator(t);
    }
}

}  // namespace
}  // namespace cs::test
