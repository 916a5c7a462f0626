// The design tools of the program: the pair design, enzyme catalogue and
// dCAPS windows, each created on first use as a window of the main window
// (which owns it), over the program's one enzyme catalogue (a document the
// application owns, AppContext::enzymes). The tools answer the commands
// "MprimerSearchForPrimers", "RestrictionEnzymesMenu" and "dCAPSMenu"; the
// enzyme window's Quit triggers "QuitMenu".
#pragma once

#include <QObject>
#include <QPointer>

namespace kelvora::gui {

struct AppContext;
class DcapsWindow;
class EnzymeListDocument;
class EnzymeWindow;
class PairDesignWindow;

class DesignWindows : public QObject {
    Q_OBJECT
  public:
    // Connects the commands; throws CommandRegistryError when one is
    // missing. The context's prompts, preferences, documents and command
    // registry outlive the tools.
    explicit DesignWindows(AppContext& context, QObject* parent = nullptr);
    ~DesignWindows() override;

    EnzymeListDocument& enzymes() const;
    PairDesignWindow* showPairDesign();
    EnzymeWindow* showEnzymes();
    // Shows the dCAPS window and runs the analysis.
    DcapsWindow* showDcaps();
    // Quitting: asks about unsaved enzyme ticks, cancels design runs and
    // closes the design windows. False when the user cancelled.
    bool close();

  private:
    AppContext& context_;
    QPointer<PairDesignWindow> pair_;
    QPointer<EnzymeWindow> enzymeWindow_;
    QPointer<DcapsWindow> dcaps_;
};

} // namespace kelvora::gui
