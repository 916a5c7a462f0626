/*
 * Finds a font whose glyphs really share one advance. A font must pass QFontInfo's fixed-pitch
 * flag, and then the measured advances of 'W', 'i' and 'G' must agree. FixedPitchFont tries the
 * system fixed font first, then the named families, then every family the database marks as fixed,
 * each at the system size, and falls back to the system font.
 */
#include "ui_support/fixed_font.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QStringList>

namespace kelvora::gui {

bool ResolvesToFixedPitch(const QFont& font) {
    // The resolved face's flag is a cheap first rejection before any measuring.
    if (!QFontInfo(font).fixedPitch()) return false;
    // fontconfig may report a substitute's flag: compare real advances too.
    const QFontMetricsF fm(font);
    const double w = fm.horizontalAdvance(QLatin1Char('W'));
    // 'W' and 'i' differ widely in any proportional face. qFuzzyCompare absorbs tiny
    // floating-point differences between the advances.
    return qFuzzyCompare(w, fm.horizontalAdvance(QLatin1Char('i'))) &&
           qFuzzyCompare(w, fm.horizontalAdvance(QLatin1Char('G')));
}

QFont FixedPitchFont() {
    const QFont system = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (ResolvesToFixedPitch(system)) return system;
    auto candidate = [&](const QString& family) {
        QFont f(family);
        f.setStyleHint(QFont::Monospace);
        f.setFixedPitch(true);
        // pointSizeF is not positive when the system font is sized in pixels; the family's default
        // size is kept then.
        if (system.pointSizeF() > 0) f.setPointSizeF(system.pointSizeF());
        return f;
    };
    const QStringList preferred = {QStringLiteral("monospace"), QStringLiteral("DejaVu Sans Mono"),
                                   QStringLiteral("Noto Sans Mono"), QStringLiteral("Liberation Mono")};
    for (const QString& family : preferred) {
        const QFont f = candidate(family);
        if (ResolvesToFixedPitch(f)) return f;
    }
    const QStringList families = QFontDatabase::families();
    for (const QString& family : families) {
        if (!QFontDatabase::isFixedPitch(family)) continue;
        const QFont f = candidate(family);
        if (ResolvesToFixedPitch(f)) return f;
    }
    // When no face passes the check, the system font is returned even though it failed.
    return system;
}

} // namespace kelvora::gui
