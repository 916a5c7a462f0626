// What the application object hands to its windows: the prompts, the
// preferences and the documents. Windows never talk to each other; they talk
// to these.
#pragma once

#include <QString>

#include <functional>

class QMainWindow;

namespace kelvora {
struct Preferences;
struct PreferencesContext;
} // namespace kelvora

namespace kelvora::gui {

class CommandRegistry;
class EnzymeListDocument;
class GenomeDocument;
class Prompts;
class PrimerListDocument;
class TargetDocument;

struct AppContext {
    Prompts* prompts = nullptr;
    Preferences* preferences = nullptr;
    // Where the preference file lives (the preferences window saves it).
    const PreferencesContext* preferencesContext = nullptr;
    PrimerListDocument* primers = nullptr;
    TargetDocument* target = nullptr;
    // The program's one restriction enzyme catalogue (design windows).
    EnzymeListDocument* enzymes = nullptr;
    // The indexed genome Run PCR may search instead of the target.
    GenomeDocument* genome = nullptr;
    QMainWindow* mainWindow = nullptr;
    // The program's commands by id: the main window registers its menu
    // actions, other windows connect to them (command_registry.h).
    CommandRegistry* commands = nullptr;
    // WriteInfo of the information panel (append = add below the current text).
    std::function<void(const QString& text, bool append)> writeInfo;
    // Selects (and scrolls to) the list row of the primer with this UID.
    std::function<void(const QString& uid)> selectPrimer;
};

} // namespace kelvora::gui
