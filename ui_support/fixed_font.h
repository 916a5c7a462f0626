// The fixed-pitch font of the desktop program (target field, information
// area, dCAPS drawing): a face that really has one advance for every letter,
// so that sequences and dimer alignments keep their columns.
#pragma once

#include <QFont>

namespace kelvora::gui {

// The system's fixed font when the face it resolves to is fixed; otherwise
// the first fixed face among "monospace", DejaVu Sans Mono, Noto Sans Mono,
// Liberation Mono and then any installed fixed family, at the system fixed
// font's size. (Some desktops resolve the system fixed font to a proportional
// face.)
QFont FixedPitchFont();

// True when the face that font resolves to has one advance for every letter.
bool ResolvesToFixedPitch(const QFont& font);

} // namespace kelvora::gui
