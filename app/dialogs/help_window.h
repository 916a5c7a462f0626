// "Kelvora Help": a short guide to the program's commands.
#pragma once

#include <QDialog>

class QTextBrowser;

namespace kelvora::gui {

class HelpWindow : public QDialog {
    Q_OBJECT
  public:
    explicit HelpWindow(QWidget* parent = nullptr);
    QTextBrowser* browser() const { return browser_; }
    // The guide as HTML.
    static QString guideHtml();

  private:
    QTextBrowser* browser_;
};

} // namespace kelvora::gui
