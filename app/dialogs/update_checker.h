// The check for a newer version: one GET of the update address, only when
// the user asks. The answer is judged by the engine (documents/update_check).
#pragma once

#include <QObject>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;

namespace kelvora::gui {

class UpdateChecker : public QObject {
    Q_OBJECT
  public:
    explicit UpdateChecker(QObject* parent = nullptr);

    // Starts the request; false (and nothing sent) when a check is under way
    // or the address is not acceptable (https, or http to this machine).
    bool check(const QString& address);
    bool isChecking() const { return reply_ != nullptr; }
    // Seconds before an address that does not answer counts as unreachable.
    void setTimeoutSeconds(int seconds) { timeoutSeconds_ = seconds; }

  signals:
    // reached: the address answered; message: the sentence for the user.
    void finished(bool reached, const QString& message);

  private:
    void onReply();

    QNetworkAccessManager* network_;
    QNetworkReply* reply_ = nullptr;
    QString address_;
    int timeoutSeconds_ = 15;
};

} // namespace kelvora::gui
