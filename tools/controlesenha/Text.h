#pragma once

#include <QString>

// The tool's texts: written in Portuguese in the sources, shown in the run's
// language. A file declares its texts' context once, in an anonymous
// namespace:
//     struct Tr { CS_TOOL_TEXTS(cs::cli::Operators) };
// and writes Tr::tr("texto"). lupdate reads the macro as Qt's
// Q_DECLARE_TR_FUNCTIONS (the update_translations target says so); the tool
// makes no QCoreApplication, so the texts come from its own catalogue.
#define CS_TOOL_TEXTS(context)                            \
public:                                                   \
    [[nodiscard]] static QString tr(const char* source) { \
        return ::cs::cli::translated(#context, source);   \
    }                                                     \
                                                          \
private:

namespace cs::cli {

// The languages the tool speaks: Portuguese, its own, and English.
enum class Language { Portuguese, English };

// The language of a run from the environment: English when the first of
// LC_ALL, LC_MESSAGES and LANG that is set names English, else Portuguese.
[[nodiscard]] Language languageFromEnvironment();
// "pt" or "en", as the output and the JSON name them; anything else empty.
[[nodiscard]] QString languageCode(Language language);
[[nodiscard]] bool parseLanguage(const QString& code, Language& language);

// The source text in the language of the run in progress on this thread.
[[nodiscard]] QString translated(const char* context, const char* source);

// Sets the language of the texts for as long as it lives (a run of the tool).
class LanguageScope {
public:
    explicit LanguageScope(Language language);
    ~LanguageScope();
    LanguageScope(const LanguageScope&) = delete;
    LanguageScope& operator=(const LanguageScope&) = delete;

private:
    Language previous_;
};

// The form's messages (`change` runs the form's flow) in the run's language
// for as long as it lives: in English, the form's catalogue is installed,
// in an application made for the purpose when the program has none.
class FormTexts {
public:
    explicit FormTexts(Language language);
    ~FormTexts();
    FormTexts(const FormTexts&) = delete;
    FormTexts& operator=(const FormTexts&) = delete;

private:
    struct Installed;
    Installed* installed_ = nullptr;
};

}  // namespace cs::cli
