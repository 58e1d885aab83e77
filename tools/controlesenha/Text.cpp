#include "tools/controlesenha/Text.h"

#include <QCoreApplication>
#include <QTranslator>
#include <cstdlib>
#include <memory>

// The English catalogue, compiled from translations/controlesenha_en.ts and
// assembled into the tool (Catalogue.S): no file to find at run time.
extern "C" const unsigned char cs_tool_catalogue_en[];
extern "C" const unsigned char cs_tool_catalogue_en_end[];
extern "C" const unsigned char cs_form_catalogue_en[];
extern "C" const unsigned char cs_form_catalogue_en_end[];

namespace cs::cli {
namespace {

// The language of the run on this thread; tests run the tool in threads of
// their own, each in its language.
thread_local Language currentLanguage = Language::Portuguese;

const QTranslator* englishCatalogue() {
    // Loaded once, on the first English text; the data stays in the binary.
    static const std::unique_ptr<QTranslator> catalogue = [] {
        auto t = std::make_unique<QTranslator>();
        const auto size = static_cast<int>(cs_tool_catalogue_en_end - cs_tool_catalogue_en);
        if (!t->load(cs_tool_catalogue_en, size)) t.reset();
        return t;
    }();
    return catalogue.get();
}

}  // namespace

Language languageFromEnvironment() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value == nullptr || *value == '\0') continue;
        const QString locale = QString::fromLocal8Bit(value);
        return locale.startsWith(QLatin1String("en")) ? Language::English : Language::Portuguese;
    }
    return Language::Portuguese;
}

QString languageCode(Language language) {
    return language == Language::English ? QStringLiteral("en") : QStringLiteral("pt");
}

bool parseLanguage(const QString& code, Language& language) {
    if (code == QLatin1String("en")) {
        language = Language::English;
    } else if (code == QLatin1String("pt")) {
        language = Language::Portuguese;
    } else {
        return false;
    }
    return true;
}

QString translated(const char* context, const char* source) {
    if (currentLanguage == Language::English) {
        if (const QTranslator* t = englishCatalogue()) {
            QString text = t->translate(context, source);
            if (!text.isEmpty()) return text;
        }
    }
    return QString::fromUtf8(source);
}

LanguageScope::LanguageScope(Language language) : previous_(currentLanguage) {
    currentLanguage = language;
}

LanguageScope::~LanguageScope() {
    currentLanguage = previous_;
}

struct FormTexts::Installed {
    std::unique_ptr<QCoreApplication> application;  // made here, when none was
    QTranslator catalogue;
};

FormTexts::FormTexts(Language language) {
    if (language != Language::English) return;
    auto installed = std::make_unique<Installed>();
    if (QCoreApplication::instance() == nullptr) {
        static int argc = 1;
        static char name[] = "controlesenha";
        static char* argv[] = {name, nullptr};
        installed->application = std::make_unique<QCoreApplication>(argc, argv);
    }
    const auto size = static_cast<int>(cs_form_catalogue_en_end - cs_form_catalogue_en);
    if (!installed->catalogue.load(cs_form_catalogue_en, size) ||
        !QCoreApplication::installTranslator(&installed->catalogue)) {
        return;  // the form's own Portuguese, then
    }
    installed_ = installed.release();
}

FormTexts::~FormTexts() {
    if (installed_ == nullptr) return;
    QCoreApplication::removeTranslator(&installed_->catalogue);
    delete installed_;
}

}  // namespace cs::cli
