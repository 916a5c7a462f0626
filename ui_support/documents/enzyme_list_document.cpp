/*
 * Holds the program's restriction enzyme catalogue and binds it to a list file through an
 * XqFolderItem. The wrapper's load handler parses into loading_, which moves into catalogue_ only
 * after Open succeeds, so a refused file leaves the catalogue as it was. The save handler writes
 * catalogue_. Edits set the wrapper's changed mark. A successful open, save or reinitialise, or a
 * save made during close, records the file in the preferences through rememberFile.
 */
#include "ui_support/documents/enzyme_list_document.h"

#include "core/file_io.h"
#include "documents/file_reference.h"
#include "documents/preferences.h"
#include "documents/program_version.h"
#include "ui_support/failure_reporter.h"
#include "ui_support/prompts.h"
#include "ui_support/qt_convert.h"

#include <filesystem>

namespace kelvora::gui {

namespace {
DocumentFileType enzymeListType() {
    return {"Kelvora Restriction Enzymes list", ".krl;krl"};
}
} // namespace

EnzymeListDocument::EnzymeListDocument(Prompts& prompts, Preferences* preferences, QObject* parent)
    : QObject(parent), prompts_(prompts), preferences_(preferences) {
    file_ = std::make_unique<XqFolderItem>(
        enzymeListType(), prompts_,
        [this](XqFolderItem& item) {
            EnzymeCatalogue read;
            try {
                // A text that ReadREListText rejects refuses the load; an exception is reported
                // under the given place and refuses it too.
                if (!ReadREListText(item.content(), read)) return false;
            } catch (...) {
                HandleException(std::current_exception(), QStringLiteral("Module1.LoadRE_File"));
                return false;
            }
            loading_ = std::move(read);
            return true;
        },
        [this](const std::string& path) {
            SaveREList(path, catalogue_, kProgramVersion);
            // Lets close() tell whether the list was written while it asked to save.
            written_ = true;
            return path;
        },
        XqFolderItem::ShortHostName(), HomeFolder());
    // The wrapper's changed mark is passed on as changedFlagChanged.
    file_->onChangedMark = [this](bool changed) { emit changedFlagChanged(changed); };

    std::string remembered;
    // A file is tried only when preferences exist, hold save info, and that info resolves to a
    // path.
    if (preferences_ && !preferences_->RestrictionEnzymeSaveInfo.empty()) {
        if (auto path = ResolveFileReference(preferences_->RestrictionEnzymeSaveInfo, HomeFolder()))
            remembered = *path;
    }
    bool opened = false;
    if (!remembered.empty()) {
        try {
            opened = file_->Open(remembered);
        } catch (...) {
            opened = false;
        }
        if (opened) {
            catalogue_ = std::move(loading_);
        } else if (std::filesystem::exists(remembered)) {
            prompts_.message(
                toQ(REListUnsupportedMessage(std::filesystem::path(remembered).filename().string())));
        }
    }
    if (!opened) {
        catalogue_ = BuiltInCatalogue();
        if (!catalogue_.warning.empty()) prompts_.message(toQ(catalogue_.warning));
    }
}

EnzymeListDocument::~EnzymeListDocument() = default;

bool EnzymeListDocument::isChanged() const {
    return file_->contentsChanged();
}

QString EnzymeListDocument::filePath() const {
    return toQ(file_->path());
}

bool EnzymeListDocument::flagOf(const RestrictionEnzyme& e, Flag flag) {
    switch (flag) {
    case Flag::UseIt:
        return e.UseIt;
    case Flag::InStock:
        return e.InStock;
    case Flag::Validated:
        return e.dCAPSvalidated;
    }
    // Reached only by a Flag value outside the three named ones.
    return false;
}

void EnzymeListDocument::setFlag(int index, Flag flag, bool value) {
    // An index out of range is ignored.
    if (index < 0 || index >= count()) return;
    RestrictionEnzyme& e = catalogue_.REArray[static_cast<std::size_t>(index)];
    bool& field = flag == Flag::UseIt ? e.UseIt : flag == Flag::InStock ? e.InStock : e.dCAPSvalidated;
    // Setting a tick to its current value emits nothing and leaves the changed mark alone.
    if (field == value) return;
    field = value;
    emit enzymeChanged(index);
    markChanged();
}

void EnzymeListDocument::selectBySupplier(const QString& code, bool select) {
    SelectBySupplier(catalogue_, toStd(code), select);
    // Any row can change, so the whole catalogue is signalled as reset; the list is marked changed
    // even when no enzyme matched.
    emit catalogueReset();
    markChanged();
}

void EnzymeListDocument::markChanged() {
    file_->SetContentsChanged(true);
}

void EnzymeListDocument::setCatalogue(EnzymeCatalogue catalogue) {
    catalogue_ = std::move(catalogue);
    // Leaves the changed mark alone; callers set or clear it.
    emit catalogueReset();
}

void EnzymeListDocument::rememberFile() {
    if (!preferences_) return;
    preferences_->RestrictionEnzymeSaveInfo = file_->GetSaveInfo();
    // Flagged so that the preferences are written with the new save info.
    preferences_->changed = true;
}

bool EnzymeListDocument::openFile(const QString& path) {
    const std::string p = toStd(path);
    // Cleared so that a catalogue left from an earlier load is never taken for this file.
    loading_ = {};
    bool opened = false;
    try {
        opened = file_->Open(p);
    } catch (...) {
        HandleException(std::current_exception(), QStringLiteral("RestrictionEnzymesWindow.Open"));
        return false;
    }
    if (opened) {
        setCatalogue(std::move(loading_));
        rememberFile();
        return true;
    }
    // Cancel at the save question, or a path that no longer exists, changes nothing.
    if (file_->userCancelled() || !std::filesystem::exists(p)) return false;
    // Read but refused: a list of an older version, or a damaged one (already
    // reported). An older list gives the built-in catalogue, unticked nowhere.
    EnzymeCatalogue probe;
    bool older = false;
    try {
        // The file is read again to tell an older list, which ReadREListText rejects, from one
        // refused for another reason; a throw here counts as not older.
        older = !ReadREListText(readWholeFile(p), probe);
    } catch (...) {
    }
    if (!older) return false;
    prompts_.message(toQ(REListUnsupportedMessage(std::filesystem::path(p).filename().string())));
    // The wrapper is unlocked, reset and marked unchanged before the built-in catalogue replaces
    // the old one, and false is still returned because the requested file was not opened.
    file_->UnlockMe();
    file_->reset({});
    file_->SetContentsChanged(false);
    setCatalogue(BuiltInCatalogue());
    rememberFile();
    return false;
}

bool EnzymeListDocument::save(bool saveAs) {
    try {
        if (!file_->Save(saveAs)) return false;
    } catch (...) {
        HandleException(std::current_exception(), QStringLiteral("Module1.Save2RE_File"));
        return false;
    }
    // The file is remembered only after a write that succeeded.
    rememberFile();
    return true;
}

bool EnzymeListDocument::reinitialise() {
    // Cancel keeps the file and the catalogue as they were.
    if (!file_->close()) return false;
    file_->reset({});
    setCatalogue(BuiltInCatalogue());
    rememberFile();
    return true;
}

bool EnzymeListDocument::close() {
    // Read before close, which may clear the mark.
    const bool hadChanges = isChanged();
    // Reset so that only a save made during this close counts.
    written_ = false;
    if (!file_->close()) return false;
    if (written_)
        rememberFile(); // e.g. the built-in list saved for the first time on closing
    else if (hadChanges)
        setCatalogue(InitREbase(file_->path()));
    return true;
}

} // namespace kelvora::gui
