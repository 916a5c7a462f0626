// "About Kelvora...": the program's name, version and purpose.
#pragma once

#include <QDialog>

namespace kelvora::gui {

class AboutDialog : public QDialog {
    Q_OBJECT
  public:
    explicit AboutDialog(QWidget* parent = nullptr);
};

} // namespace kelvora::gui
