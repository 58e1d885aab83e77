#include "store/BackendDriver.h"
#include "store/Error.h"

namespace cs::store {
namespace {

bool nameStart(QChar c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
}
bool namePart(QChar c) {
    return nameStart(c) || (c >= u'0' && c <= u'9');
}

// The end of a quoted run that starts at `from` (a quote); a doubled quote
// stands for itself.
qsizetype afterQuoted(const QString& s, qsizetype from) {
    // For `'it''s' x` from 0 the doubled quote is stepped over and 7 is returned; an unterminated
    // quote runs to the end of the text.
    const QChar quote = s[from];
    for (qsizetype i = from + 1; i < s.size(); ++i) {
        if (s[i] != quote) continue;
        if (i + 1 < s.size() && s[i + 1] == quote) {
            ++i;
            continue;
        }
        return i + 1;
    }
    return s.size();
}

}  // namespace

SqlText::SqlText(QString text, const std::vector<QString>& names)
    : text_(std::move(text)), names_(names), paramCount_(names.size()), positional_(names.empty()) {
    const QString& s = text_;
    const auto usage = [&](const QString& why) {
        throw Error(Error::Kind::Usage, QStringLiteral("statement text: ") + why);
    };
    qsizetype i = 0;
    while (i < s.size()) {
        const QChar c = s[i];
        if (c == u'\'' || c == u'"') {
            i = afterQuoted(s, i);
        } else if (c == u'-' && i + 1 < s.size() && s[i + 1] == u'-') {
            const qsizetype end = s.indexOf(u'\n', i);
            // The newline itself is then scanned as an ordinary character.
            i = end < 0 ? s.size() : end;
        } else if (c == u'/' && i + 1 < s.size() && s[i + 1] == u'*') {
            const qsizetype end = s.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? s.size() : end + 2;
        } else if (c == u':' && i + 1 < s.size() && s[i + 1] == u':') {
            i += 2;  // a cast
        } else if (c == u':' && i + 1 < s.size() && nameStart(s[i + 1])) {
            qsizetype end = i + 1;
            while (end < s.size() && namePart(s[end])) ++end;
            const QStringView name = QStringView(s).mid(i + 1, end - i - 1);
            if (positional_) usage(QStringLiteral("a named marker among positional ones"));
            std::size_t param = names_.size();
            // Exact matches are tried before case-blind ones, so with names {"id","ID"} the marker
            // `:ID` binds parameter 1, not 0.
            for (std::size_t n = 0; n < names_.size() && param == names_.size(); ++n) {
                if (name == names_[n]) param = n;
            }
            for (std::size_t n = 0; n < names_.size() && param == names_.size(); ++n) {
                if (name.compare(names_[n], Qt::CaseInsensitive) == 0) param = n;
            }
            if (param == names_.size()) {
                usage(QStringLiteral("the parameter :%1 is not declared").arg(name));
            }
            // The marker's span covers the colon and the name.
            markers_.push_back({i, end - i, param});
            i = end;
        } else if (c == u'?') {
            if (!positional_) usage(QStringLiteral("a '?' among named parameters"));
            markers_.push_back({i, 1, paramCount_++});
            ++i;
        } else {
            ++i;
        }
    }
}

QString SqlText::paramName(std::size_t param) const {
    // Positional parameters have no name and give an empty string.
    return param < names_.size() ? names_[param] : QString();
}

}  // namespace cs::store
