// Connects the design tools (pair design, enzyme catalogue, dCAPS) to the
// program's commands "MprimerSearchForPrimers", "RestrictionEnzymesMenu" and
// "dCAPSMenu" (the enzyme window's Quit triggers "QuitMenu"); a missing
// command throws CommandRegistryError.
#pragma once

namespace kelvora::gui {

struct AppContext;
class EnzymeListDocument;
class EnzymeWindow;
class DcapsWindow;
class PairDesignWindow;

void InstallDesignCommands(AppContext& context);
// Quitting: cancels design runs and closes the design windows. False when
// the user cancelled (an unsaved enzyme list).
bool CloseDesignTools(AppContext& context);

// The program's enzyme catalogue and the design windows of a context (the
// windows are created on first use). Null before InstallDesignCommands.
EnzymeListDocument* DesignEnzymeList(AppContext& context);
PairDesignWindow* ShowPairDesignWindow(AppContext& context);
EnzymeWindow* ShowEnzymeWindow(AppContext& context);
// Shows the dCAPS window and runs the analysis.
DcapsWindow* ShowDcapsWindow(AppContext& context);

} // namespace kelvora::gui
