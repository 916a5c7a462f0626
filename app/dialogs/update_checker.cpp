/*
 * Sends one GET to an update address and turns the answer into a sentence for the user. check
 * refuses while a reply is pending, so only one request is ever outstanding. onReply clears that
 * pending reply, judges the response and emits finished.
 */
#include "app/dialogs/update_checker.h"

#include "documents/program_version.h"
#include "documents/update_check.h"
#include "ui_support/failure_reporter.h"
#include "ui_support/qt_convert.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace kelvora::gui {

UpdateChecker::UpdateChecker(QObject* parent) : QObject(parent), network_(new QNetworkAccessManager(this)) {}

bool UpdateChecker::check(const QString& address) {
    if (reply_ || !IsAcceptableUpdateAddress(toStd(address))) return false;
    address_ = address.trimmed();
    QNetworkRequest request{QUrl(address_)};
    // The timeout is given in milliseconds, so the default of 15 seconds becomes 15000.
    request.setTransferTimeout(timeoutSeconds_ * 1000);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Kelvora/") + toQ(kProgramVersion));
    // Qt's NoLessSafeRedirectPolicy follows a redirect only if it does not go from https down to
    // http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    reply_ = network_->get(request);
    connect(reply_, &QNetworkReply::finished, this, &UpdateChecker::onReply);
    return true;
}

void UpdateChecker::onReply() {
    QNetworkReply* reply = reply_;
    // reply_ is cleared first, so isChecking is false, and a new check can start, even from a
    // handler of finished.
    reply_ = nullptr;
    // deleteLater is used because this slot runs inside the reply's own finished signal.
    reply->deleteLater();
    bool reached = false;
    QString message;
    Guarded(QStringLiteral("UpdateChecker.onReply"), [&] {
        if (reply->error() != QNetworkReply::NoError) {
            message = toQ(UnreachableUpdateMessage(toStd(address_), toStd(reply->errorString())));
            return;
        }
        reached = true;
        // At most 65536 bytes are read; anything past that is not judged.
        const QByteArray body = reply->read(1 << 16); // a version answer is a few lines
        message =
            toQ(JudgeUpdateResponse(std::string_view(body.constData(), static_cast<std::size_t>(body.size())),
                                    kProgramVersion)
                    .message);
    });
    // Emitted after Guarded returns, so listeners hear of every reply, even one whose handling
    // failed.
    emit finished(reached, message);
}

} // namespace kelvora::gui
