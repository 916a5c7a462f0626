/*
 * Merges the per-part text tables into one map, built once on the first lookup. Tx finds a key's
 * English default and passes it through Qt's translation context, and returns the key itself when
 * the key is unknown. FillPlaceholders substitutes case-insensitively, replacing backslash
 * placeholders everywhere and other placeholders at their first match only.
 */
#include "ui_support/keyed_texts.h"

#include <QCoreApplication>

#include <string>
#include <unordered_map>

namespace kelvora::gui {

namespace {

const std::unordered_map<std::string_view, const char*>& Table() {
    // A function-local static, so the map is built once and C++ makes that initialisation
    // thread-safe. emplace keeps the first entry for a duplicate key, so the order of the parts
    // decides which entry wins.
    static const auto table = [] {
        std::unordered_map<std::string_view, const char*> t;
        for (auto part : {MainTexts(), DialogTexts(), TargetTexts(), MapTexts(), DesignTexts(), ThermoTexts(),
                          GenomeTexts()})
            for (const KeyedText& e : part)
                t.emplace(e.key, e.english);
        return t;
    }();
    return table;
}

} // namespace

bool HasKeyedText(std::string_view key) {
    return Table().count(key) != 0;
}

QString Tx(std::string_view key) {
    const auto& table = Table();
    const auto it = table.find(key);
    const std::string name(key);
    // An unknown key comes back verbatim, e.g. Tx("BFoo") returns "BFoo".
    if (it == table.end()) return QString::fromUtf8(name.c_str());
    // A translation installed for the user's language answers under
    // "Mulltilinguisme"; without one, translate() returns the English text.
    return QCoreApplication::translate("Mulltilinguisme", it->second);
}

QString FillPlaceholders(QString text, std::initializer_list<std::pair<QString, QString>> replacements) {
    for (const auto& [placeholder, value] : replacements) {
        // Replacements apply in list order, so a value that contains a later placeholder is itself
        // replaced. With {"##N##","3"}, the text "##N## of ##N##" becomes "3 of ##N##".
        const bool everywhere = placeholder.startsWith(QLatin1Char('\\'));
        if (everywhere) {
            text.replace(placeholder, value, Qt::CaseInsensitive);
        } else {
            const qsizetype at = text.indexOf(placeholder, 0, Qt::CaseInsensitive);
            if (at >= 0) text.replace(at, placeholder.size(), value);
        }
    }
    return text;
}

QString Tx(std::string_view key, std::initializer_list<std::pair<QString, QString>> replacements) {
    return FillPlaceholders(Tx(key), replacements);
}

} // namespace kelvora::gui
