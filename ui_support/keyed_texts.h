// Keyed texts: every user-visible text of the desktop program is an entry
// with a key and an English default. A lookup returns the text in the user's
// language when a translation is installed and falls back to the English
// default; an unknown key returns the key itself, so a missing entry is seen
// at once rather than showing an empty label.
//
// The entries live in one table per part of the program, so that each part
// adds its own without touching the others: texts_main.cpp (shell, primer
// list window), texts_dialogs.cpp (preferences, import/export, find, colour
// codes, help, printing), texts_target.cpp (target field, virtual PCR),
// texts_map.cpp (the sequence map), texts_design.cpp (pair design, enzymes,
// dCAPS), texts_thermo.cpp (reaction conditions, free energies), texts_genome.cpp (the indexed genome). A key
// must appear in one table only.
#pragma once

#include <QString>

#include <initializer_list>
#include <span>
#include <string_view>
#include <utility>

namespace kelvora::gui {

struct KeyedText {
    const char* key;
    const char* english;
};

std::span<const KeyedText> MainTexts();
std::span<const KeyedText> DialogTexts();
std::span<const KeyedText> TargetTexts();
std::span<const KeyedText> MapTexts();
std::span<const KeyedText> DesignTexts();
std::span<const KeyedText> ThermoTexts();
std::span<const KeyedText> GenomeTexts();

// The text of key in the user's language (English default as fallback).
QString Tx(std::string_view key);
// The same with placeholders replaced: "\\1\\", "\\2\\", "\\3\\" everywhere they
// occur, "##...##" placeholders at their first occurrence.
QString Tx(std::string_view key, std::initializer_list<std::pair<QString, QString>> replacements);
// Replaces placeholders in an arbitrary text by the rules above.
QString FillPlaceholders(QString text, std::initializer_list<std::pair<QString, QString>> replacements);
// True when the key has an entry.
bool HasKeyedText(std::string_view key);

} // namespace kelvora::gui
