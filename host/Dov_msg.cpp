/*
 * Looks up texts in a catalogue of KEY|text lines and fills %s or %S placeholders in order, taking
 * one argument for each.
 */
#include "host/Dov_msg.h"

#include "store/Cp1252.h"

namespace cs::host {

std::string TMessages::Msg(const std::string& key) const {
    // The bar is part of the prefix, so key "AB" does not match a line "ABC|x".
    const QString prefix = cp1252::toUnicode(key) + QLatin1Char('|');
    for (const QString& line : lines_) {
        if (line.startsWith(prefix)) return cp1252::fromUnicode(line.mid(prefix.size()));
    }
    return {};
}

std::string formatMessage(const std::string& text, const std::vector<std::string>& args) {
    std::string out;
    std::size_t next = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && (text[i + 1] == 's' || text[i + 1] == 'S')) {
            // Placeholders beyond the arguments vanish: "%s-%s" with only "x" gives "x-"; a lone
            // trailing '%' is copied as it is.
            if (next < args.size()) out += args[next++];
            ++i;
            continue;
        }
        out.push_back(text[i]);
    }
    return out;
}

}  // namespace cs::host
