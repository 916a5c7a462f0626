/*
 * Implements Prompts with modal Qt dialogs parented to parent_. ask builds a dialog from a
 * QuestionRequest and returns the index of the clicked button; message, askSaveChanges,
 * askLockedFile and inform all go through it. The open chooser can accept a package folder that
 * holds a marker file. The save chooser drops keys typed just before it appears and appends the
 * selected filter's extension to a bare name. The engine's save request is turned into a Qt filter
 * and path and sent through the Qt save chooser.
 */
#include "ui_support/qt_prompts.h"

#include "ui_support/keyed_texts.h"
#include "ui_support/qt_convert.h"
#include "ui_support/record_chooser.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace kelvora::gui {

QuestionAnswer QtPrompts::ask(const QuestionRequest& request) {
    // A stack dialog: every widget below is its child and is destroyed with it when ask returns.
    QDialog dialog(parent_);
    dialog.setObjectName(request.objectName.isEmpty() ? QStringLiteral("CustomDialog") : request.objectName);
    dialog.setWindowTitle(QStringLiteral("Kelvora"));
    dialog.setAccessibleName(request.message);
    auto* layout = new QVBoxLayout(&dialog);
    auto* message = new QLabel(request.message, &dialog);
    message->setObjectName(QStringLiteral("Message"));
    message->setWordWrap(true);
    message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(message);
    if (!request.remark.isEmpty()) {
        auto* remark = new QLabel(request.remark, &dialog);
        remark->setObjectName(QStringLiteral("Remark"));
        remark->setWordWrap(true);
        layout->addWidget(remark);
    }
    QLineEdit* field = nullptr;
    if (request.withTextField) {
        field = new QLineEdit(request.text, &dialog);
        field->setObjectName(QStringLiteral("TextField"));
        field->setAccessibleName(request.message);
        layout->addWidget(field);
    }
    auto* box = new QDialogButtonBox(&dialog);
    // With no captions, a single OK button is shown.
    const QStringList captions = request.buttons.isEmpty() ? QStringList{Tx("BOK")} : request.buttons;
    int pressed = -1;
    for (int i = 0; i < captions.size(); ++i) {
        auto* b = box->addButton(captions[i], QDialogButtonBox::ActionRole);
        b->setObjectName(QStringLiteral("Button%1").arg(i));
        b->setAccessibleName(captions[i]);
        if (i == 0) b->setDefault(true);
        // The captured references to dialog and pressed stay valid because exec blocks until the
        // dialog closes, and both outlive it.
        QObject::connect(b, &QPushButton::clicked, &dialog, [&dialog, &pressed, i] {
            pressed = i;
            dialog.accept();
        });
    }
    layout->addWidget(box);
    dialog.exec();
    // Closing by Escape or the title bar leaves pressed at -1. The field is read after exec but
    // before the dialog is destroyed.
    return {pressed, field ? field->text() : QString()};
}

void QtPrompts::message(const QString& text, const QString& remark) {
    QuestionRequest request;
    request.message = text;
    request.remark = remark;
    request.objectName = QStringLiteral("MessageDialog");
    // The answer is ignored; any way of closing just returns.
    ask(request);
}

namespace {
// Swallows the keys that reach a dialog while the user is still typing what
// was meant for the window below (a primer typed right after "Add a primer",
// for instance): keys are taken only after a short pause in the typing.
class TypingGuard : public QObject {
  public:
    // Installed on the application, it sees key events sent to any widget, including the dialog's
    // focused children. Its parent is the dialog, so it dies with the dialog and the destructor
    // removes the filter.
    explicit TypingGuard(QWidget* dialog) : QObject(dialog), dialog_(dialog) {
        qApp->installEventFilter(this);
    }
    ~TypingGuard() override { qApp->removeEventFilter(this); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The quiet period starts when the dialog is shown.
        if (event->type() == QEvent::Show && watched == dialog_) quiet_.start();
        const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
        // Only key events aimed at widgets inside the dialog's window are considered.
        if (!key || !watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != dialog_)
            return false;
        // Example: shown at 0 ms, a key at 200 ms is swallowed and restarts the timer, and the
        // next key at 900 ms passes. Because a passing key does not restart the timer, every later
        // key passes too.
        if (quiet_.isValid() && quiet_.elapsed() >= kPauseMs) return false;
        if (event->type() == QEvent::KeyPress) quiet_.start(); // still typing: wait for a pause
        return true;
    }

  private:
    static constexpr int kPauseMs = 600;
    QWidget* dialog_;
    QElapsedTimer quiet_;
};
} // namespace

std::optional<QString> QtPrompts::chooseOpenFile(const OpenFileRequest& request) {
    QFileDialog dialog(parent_, request.title, request.startFolder, request.filter);
    dialog.setObjectName(QStringLiteral("OpenFileDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    QString package;
    if (!request.packageMarker.isEmpty()) {
        // Only Qt's own dialog tells which folder the user opens.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        QObject::connect(&dialog, &QFileDialog::directoryEntered, &dialog, [&](const QString& folder) {
            // Folders entered while the dialog is hidden are ignored. Only a folder that contains
            // a regular file named packageMarker is taken.
            if (!dialog.isVisible() || !QFileInfo(QDir(folder).filePath(request.packageMarker)).isFile())
                return;
            package = folder;
            // done() ends exec as Accepted without going through accept(), which would look for a
            // selected file.
            static_cast<QDialog&>(dialog).done(QDialog::Accepted);
        });
    }
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    // A chosen package folder takes precedence over any file selection.
    if (!package.isEmpty()) return package;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty() || files.front().isEmpty()) return std::nullopt;
    return files.front();
}

QString WithChosenSuffix(const QString& path, const QString& selectedFilter) {
    // An empty path or one that already has a suffix is returned unchanged; note that "run.v2"
    // counts as having the suffix "v2". Example: "/data/run" with the filter "Primer lists
    // (*.kpl)" becomes "/data/run.kpl", and "All files (*)" does not match, so the path is
    // unchanged.
    if (path.isEmpty() || !QFileInfo(path).suffix().isEmpty()) return path;
    static const QRegularExpression firstPattern(QStringLiteral("\\*\\.([A-Za-z0-9]+)"));
    const QRegularExpressionMatch m = firstPattern.match(selectedFilter);
    return m.hasMatch() ? path + QLatin1Char('.') + m.captured(1) : path;
}

std::optional<QString> QtPrompts::chooseSaveFile(const SaveFileRequest& request) {
    QFileDialog dialog(parent_, request.title, request.suggestedPath, request.filter);
    dialog.setObjectName(QStringLiteral("SaveFileDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The guard is owned by the dialog through its QObject parent.
    new TypingGuard(&dialog);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty() || files.front().isEmpty()) return std::nullopt;
    return WithChosenSuffix(files.front(), dialog.selectedNameFilter());
}

std::optional<int> QtPrompts::chooseRecord(const RecordChoiceRequest& request) {
    RecordChooser dialog(request, parent_);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.chosen();
}

std::optional<QColor> QtPrompts::chooseColor(const QColor& initial, const QString& title) {
    const QColor c = QColorDialog::getColor(initial, parent_, title);
    // getColor returns an invalid colour when cancelled.
    if (!c.isValid()) return std::nullopt;
    return c;
}

SaveChangesAnswer QtPrompts::askSaveChanges(const std::string& message) {
    // The brace order follows QuestionRequest's fields: message, remark, buttons, withTextField,
    // text, objectName.
    const QuestionAnswer a = ask({toQ(message),
                                  QString(),
                                  {Tx("TYes"), Tx("TNo"), Tx("BCancel")},
                                  false,
                                  {},
                                  QStringLiteral("SaveChanges")});
    if (a.button == 0) return SaveChangesAnswer::Yes;
    if (a.button == 1) return SaveChangesAnswer::No;
    // Cancel covers both the third button and a closed dialog (-1).
    return SaveChangesAnswer::Cancel;
}

LockedFileAnswer QtPrompts::askLockedFile(const std::string& message, const std::string& remark) {
    const QuestionAnswer a = ask({toQ(message),
                                  toQ(remark),
                                  {Tx("BOK"), Tx("TForceUnlock")},
                                  false,
                                  {},
                                  QStringLiteral("LockedFile")});
    // Any answer except the second button, including closing the dialog, counts as OK.
    return a.button == 1 ? LockedFileAnswer::ForceUnlock : LockedFileAnswer::OK;
}

void QtPrompts::inform(const std::string& text) {
    message(toQ(text));
}

std::optional<std::string> QtPrompts::chooseSaveFile(const SaveDialogRequest& request) {
    QString filter = toQ(request.type.name);
    QStringList patterns;
    // Example: name "Primer lists" with ".kpl;.txt" gives "Primer lists (*.kpl *.txt)". Entries
    // without a leading dot are dropped, and if none are left the bare name becomes the filter.
    for (const QString& ext : toQ(request.type.extensions).split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (ext.startsWith(QLatin1Char('.'))) patterns << QStringLiteral("*") + ext;
    if (!patterns.isEmpty())
        filter += QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QStringLiteral(")");
    QString start = toQ(request.startFolder);
    // The trailing slash makes the suggested name a file inside the start folder.
    if (!start.isEmpty() && !start.endsWith(QLatin1Char('/'))) start += QLatin1Char('/');
    const auto path =
        chooseSaveFile(SaveFileRequest{toQ(request.title), filter, start + toQ(request.suggestedName)});
    if (!path) return std::nullopt;
    return toStd(*path);
}

} // namespace kelvora::gui
