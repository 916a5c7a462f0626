// The main window: the primer list, the target and its map live here.
#pragma once

#include "core/quality_parameters.h"

#include <QMainWindow>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QTableView;

namespace kelvora::gui {

class PrimerListModel;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);

    // Opens a primer list (".kpl") or a target sequence file. Returns false and
    // reports the reason when the file is refused; the open list and target
    // are then left as they were.
    bool openFile(const QString& path);
    bool openPrimerList(const QString& path);
    bool openTarget(const QString& path);

    QAction* quitAction() const { return quitAction_; }
    const PrimerListModel* primerModel() const { return primerModel_; }
    QString targetSequence() const { return targetSequence_; }
    QString targetName() const { return targetName_; }
    // The last failure reported to the user (empty when none).
    QString lastError() const { return lastError_; }

signals:
    void errorReported(const QString& message);

private:
    void buildMenus();
    void buildCentralArea();
    void reportError(const QString& message);
    void showTarget();

    QualityParameters quality_;
    PrimerListModel* primerModel_ = nullptr;
    QTableView* primerView_ = nullptr;
    QLabel* targetTitle_ = nullptr;
    QPlainTextEdit* targetView_ = nullptr;
    QAction* quitAction_ = nullptr;
    QString targetSequence_;
    QString targetName_;
    QString lastError_;
};

} // namespace kelvora::gui
