// The restriction enzyme catalogue of the whole program: the enzymes with
// their three ticks, the supplier table, the enzyme list file (".krl") it
// came from through the document wrapper with its lock, and the unsaved
// changes. The catalogue window edits it; the dCAPS window reads it (unsaved
// ticks included). The list file is remembered in the preferences
// (RestrictionEnzymeSaveInfo).
#pragma once

#include "design/restriction_enzymes.h"
#include "documents/folder_item.h"

#include <QObject>
#include <QString>

#include <memory>

namespace kelvora {
struct Preferences;
}

namespace kelvora::gui {

class Prompts;

class EnzymeListDocument : public QObject {
    Q_OBJECT
  public:
    enum class Flag { UseIt, InStock, Validated };

    // Builds the catalogue from the remembered list file, or the built-in one.
    // preferences may be null (nothing remembered).
    EnzymeListDocument(Prompts& prompts, Preferences* preferences, QObject* parent = nullptr);
    ~EnzymeListDocument() override;

    const EnzymeCatalogue& catalogue() const { return catalogue_; }
    int count() const { return static_cast<int>(catalogue_.REArray.size()); }
    // Index 0..count()-1 in catalogue order.
    const RestrictionEnzyme& enzyme(int index) const {
        return catalogue_.REArray.at(static_cast<std::size_t>(index));
    }

    bool isChanged() const;
    // The list file, empty for the built-in catalogue.
    QString filePath() const;
    XqFolderItem& file() { return *file_; }

    // Sets one tick of one enzyme and marks the list changed.
    void setFlag(int index, Flag flag, bool value);
    static bool flagOf(const RestrictionEnzyme& e, Flag flag);
    // "Use it!" of every enzyme sold by the supplier code ("*": every enzyme).
    void selectBySupplier(const QString& code, bool select);

    // Opens another list file. Asks to save unsaved changes first; Cancel (or a
    // file that cannot be read) leaves catalogue, file and changes as they
    // were and returns false. A list this version does not support shows the
    // message and gives the built-in catalogue.
    bool openFile(const QString& path);
    // Saves in place (asking where when there is no file) or always asks.
    // False when cancelled or not written (a write failure is reported).
    bool save(bool saveAs);
    // Closes the list file (asking to save; false on Cancel), then rebuilds
    // the built-in catalogue with no file.
    bool reinitialise();
    // Closing the window or quitting: asks to save unsaved changes; false on
    // Cancel. Releases the lock. A list saved here is remembered in the
    // preferences; declined changes are dropped (the catalogue is read again
    // from its file, or is the built-in one).
    bool close();

  signals:
    void catalogueReset();         // every row may have changed
    void enzymeChanged(int index); // one enzyme's ticks
    void changedFlagChanged(bool changed);

  private:
    void setCatalogue(EnzymeCatalogue catalogue);
    void rememberFile();
    void markChanged();

    Prompts& prompts_;
    Preferences* preferences_;
    EnzymeCatalogue catalogue_;
    EnzymeCatalogue loading_; // filled by the wrapper's load handler
    std::unique_ptr<XqFolderItem> file_;
    bool written_ = false; // the save handler ran
};

} // namespace kelvora::gui
