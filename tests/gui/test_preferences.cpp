// The preferences window: Cancel keeps the settings shown when it opened,
// OK refuses bad fields and writes the file (never over a newer one), preset
// fields keep their ranges, shortcuts in use are refused, and the update
// check against a local server.
#include "app/dialogs/number_range_edit.h"
#include "app/dialogs/preferences_dialog.h"
#include "app/dialogs/shortcut_editor.h"
#include "app/dialogs/update_checker.h"
#include "documents/list_guards.h"
#include "support/scripted_gui_prompts.h"
#include "ui_support/failure_reporter.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

using namespace kelvora;
using namespace kelvora::gui;

namespace {

// Answers every request on 127.0.0.1 with one fixed HTTP response.
class LocalHttpServer : public QTcpServer {
  public:
    // Tests the preferences dialog against a Preferences value and a context whose directories are
    // a temporary folder. Before each test, init turns off failure dialogs, clears the failure log
    // and deletes the preference file, so checks on whether a file exists start clean. Each test
    // finds the dialog's widgets by object name and edits them. It then ends with reject, accept
    // or close and checks the Preferences value, the messages the scripted prompts collected and
    // the file written. The update tests point the dialog at LocalHttpServer on the loopback
    // interface. That server replies with a fixed status and body once a request's headers have
    // arrived.
    explicit LocalHttpServer(QByteArray body, int status = 200) : body_(std::move(body)), status_(status) {
        // Port 0 lets the system pick a free port, which address() reads back through
        // serverPort().
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            // A single newConnection signal can stand for several connections, so the loop drains
            // all pending ones.
            while (QTcpSocket* s = nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    // Bytes can arrive in several readyRead chunks, so they are collected until
                    // the blank line that ends the headers.
                    request += s->readAll();
                    if (!request.contains("\r\n\r\n")) return;
                    // Content-Length and "Connection: close" tell the client where the body ends.
                    // The reason phrase after the status is not checked.
                    s->write("HTTP/1.1 " + QByteArray::number(status_) +
                             " X\r\nContent-Type: text/plain\r\nContent-Length: " +
                             QByteArray::number(body_.size()) + "\r\nConnection: close\r\n\r\n" + body_);
                    // disconnectFromHost waits for pending written data to be sent before it
                    // closes the socket.
                    s->disconnectFromHost();
                });
            }
        });
    }
    // The path /latest is what updateCheck later expects in the request line.
    QString address() const { return QStringLiteral("http://127.0.0.1:%1/latest").arg(serverPort()); }
    // Every request this server receives is appended here.
    QByteArray request;

  private:
    QByteArray body_;
    int status_;
};

QString fileText(const QString& path) {
    // The open result is not checked. A missing file reads as an empty string, so the contains
    // checks fail instead of crashing.
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

} // namespace

class TestPreferences : public QObject {
    Q_OBJECT
  private:
    QTemporaryDir dir_;
    PreferencesContext context() const {
        // Both directory strings are the temporary folder, and the screen rectangle is what
        // StandardPreferences is built from.
        return {dir_.path().toStdString(), dir_.path().toStdString(), {0, 0, 1400, 900}};
    }
    template <class W> static W* child(QWidget* w, const char* name) {
        auto* c = w->findChild<W*>(QString::fromLatin1(name));
        // qFatal stops the run when a named widget is missing, so a renamed object is not used as
        // a null pointer.
        if (!c) qFatal("no child %s", name);
        return c;
    }

  private slots:
    // Qt Test runs init before every test function.
    void init() {
        FailureLog::setShowDialogs(false);
        FailureLog::clear();
        QFile::remove(QString::fromStdString(PreferenceFilePath(context())));
    }

    void cancelRestoresWhatWasShownAndKeepsEverythingElse() {
        test::ScriptedGuiPrompts prompts;
        Preferences prefs = StandardPreferences(context().screen);
        prefs.RecentPrimerList.push_back({"/x/a.kpl", "a.kpl", "a.kpl"});
        prefs.UserFontSizes["PrimerList"] = 14;
        PreferencesDialog dialog(prefs, context(), prompts);
        // openWindow loads the fields from prefs, so the edits below start from what prefs holds.
        dialog.openWindow();
        child<QLineEdit>(&dialog, "GCminField")->setText(QStringLiteral("45"));
        child<NumberRangeEdit>(&dialog, "SeedSizeField")->setText(QStringLiteral("12"));
        child<QCheckBox>(&dialog, "AutomaticInfoPanelCheckBox")->setChecked(true);
        // reject drops the edits. Each checked value below is still the standard one, and the
        // recent list and font sizes are untouched.
        dialog.reject();
        QCOMPARE(prefs.GCmin, std::string("40"));
        QCOMPARE(prefs.Pref_Presets.front().SeedSize, 6);
        QCOMPARE(prefs.AutomaticInfoPanel, false);
        QCOMPARE(prefs.RecentPrimerList.size(), std::size_t(1));
        QCOMPARE(prefs.UserFontSizes["PrimerList"], 14.0);
        QVERIFY(!QFile::exists(QString::fromStdString(PreferenceFilePath(context())))); // nothing written
        // Opening again shows the settings, not the cancelled edits.
        dialog.openWindow();
        QCOMPARE(child<QLineEdit>(&dialog, "GCminField")->text(), QStringLiteral("40"));
        // Closing the window only hides it: the edit is there at the next opening.
        child<QLineEdit>(&dialog, "GCminField")->setText(QStringLiteral("42"));
        dialog.close();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(prefs.GCmin, std::string("40"));
        dialog.openWindow();
        // The text typed before close survives because the window was only hidden.
        QCOMPARE(child<QLineEdit>(&dialog, "GCminField")->text(), QStringLiteral("42"));
        dialog.reject();
        dialog.openWindow();
        // After a reject, the next opening reloads the stored GCmin.
        QCOMPARE(child<QLineEdit>(&dialog, "GCminField")->text(), QStringLiteral("40"));
    }

    void standardSettingsKeepListsAndGeometryAndWaitForOK() {
        test::ScriptedGuiPrompts prompts;
        Preferences prefs = StandardPreferences(context().screen);
        prefs.GCmin = "45";
        prefs.Pref_Presets.pop_back();
        prefs.PrimerLengthMin = 22;
        prefs.Qmin = 70;
        prefs.UpdateAddress = "https://mirror.example/v";
        prefs.CustomMenuShortCuts.push_back({"RunPCR", "PCR > Run PCR", "J", "Ctrl", ""});
        prefs.RecentPrimerList.push_back({"/x/a.kpl", "a.kpl", "a.kpl"});
        prefs.DefaultPrimerListSaveInfo = "a.kpl";
        prefs.MainWindowBounds = {10, 20, 900, 700};
        prefs.UserFontSizes["PrimerList"] = 14;
        PreferencesDialog dialog(prefs, context(), prompts);
        dialog.openWindow();
        // The standard settings button changes only the fields. Neither prefs nor the file changes
        // until OK.
        child<QPushButton>(&dialog, "StandardSettingsButton")->click();
        QCOMPARE(child<QLineEdit>(&dialog, "GCminField")->text(), QStringLiteral("40"));
        QCOMPARE(child<QLineEdit>(&dialog, "UpdateAddressField")->text(),
                 QStringLiteral("https://kelvora.org/latest-version"));
        QVERIFY(!QFile::exists(QString::fromStdString(PreferenceFilePath(context()))));
        dialog.reject(); // Cancel undoes them
        QCOMPARE(prefs.GCmin, std::string("45"));
        dialog.openWindow();
        child<QPushButton>(&dialog, "StandardSettingsButton")->click();
        // Accepting after the reset copies the standard values into prefs and writes the file.
        dialog.accept();
        const Preferences standard = StandardPreferences(context().screen);
        QCOMPARE(prefs.GCmin, standard.GCmin);
        // The preset removed above comes back, because the standard settings hold three presets.
        QCOMPARE(prefs.Pref_Presets.size(), std::size_t(3));
        QCOMPARE(prefs.PrimerLengthMin, standard.PrimerLengthMin);
        QCOMPARE(prefs.Qmin, standard.Qmin);
        // The stored address is empty while the field showed the standard address, so an empty
        // value stands for that address.
        QVERIFY(prefs.UpdateAddress.empty());
        QVERIFY(prefs.CustomMenuShortCuts.empty());
        QVERIFY(prefs.HelpTagIsActive);
        // What the user keeps rather than sets stays.
        QCOMPARE(prefs.RecentPrimerList.size(), std::size_t(1));
        QCOMPARE(prefs.DefaultPrimerListSaveInfo, std::string("a.kpl"));
        QCOMPARE(prefs.MainWindowBounds, (ScreenRect{10, 20, 900, 700}));
        QCOMPARE(prefs.UserFontSizes["PrimerList"], 14.0);
        QVERIFY(fileText(QString::fromStdString(PreferenceFilePath(context())))
                    .contains(QStringLiteral("<GCmin>40</GCmin>")));
    }

    void okChecksFields_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message"); // empty: accepted
        QTest::newRow("gc min above max") << "GCminField"
                                          << "70"
                                          << "The GC minimum is above the GC maximum.";
        // The standard TM minimum exceeds 45, so this row trips the order check.
        QTest::newRow("tm min above max") << "TMmaxField"
                                          << "45"
                                          << "The TM minimum is above the TM maximum.";
        QTest::newRow("degeneracy bound")
            << "DegAnalysisLimitField"
            << "5000000"
            << "Degeneracy analysis limit must be a whole number from 1 to 100000.";
        QTest::newRow("accepted") << "GCmaxField"
                                  << "65"
                                  << "";
    }
    void okChecksFields() {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, message);
        test::ScriptedGuiPrompts prompts;
        Preferences prefs = StandardPreferences(context().screen);
        const Preferences before = prefs;
        PreferencesDialog dialog(prefs, context(), prompts);
        QSignalSpy applied(&dialog, &PreferencesDialog::applied);
        dialog.openWindow();
        child<QLineEdit>(&dialog, field.toLatin1().constData())->setText(value);
        dialog.accept();
        // On success there is no message, applied fires once, the window hides and the file holds
        // the new value. On refusal, exactly the listed message appears, nothing is applied, the
        // window stays open and prefs is unchanged.
        if (message.isEmpty()) {
            QVERIFY(prompts.messages.empty());
            QCOMPARE(applied.count(), 1);
            QVERIFY(!dialog.isVisible());
            QCOMPARE(prefs.GCmax, std::string("65"));
            QVERIFY(fileText(QString::fromStdString(PreferenceFilePath(context())))
                        .contains(QStringLiteral("<GCmax>65</GCmax>")));
        } else {
            QCOMPARE(prompts.messages, std::vector<QString>{message});
            QCOMPARE(applied.count(), 0);
            QVERIFY(dialog.isVisible());
            QCOMPARE(prefs.GCmin, before.GCmin);
            QCOMPARE(prefs.TMmax, before.TMmax);
            QCOMPARE(prefs.DegAnalysisLimit, before.DegAnalysisLimit);
        }
    }

    void newerPreferenceFileIsNotOverwritten() {
        const QString path = QString::fromStdString(PreferenceFilePath(context()));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The file claims version 3.0 and must come through the save unchanged.
        f.write("<Version>3.0</Version><GCmin>33</GCmin>");
        f.close();
        test::ScriptedGuiPrompts prompts;
        Preferences prefs = StandardPreferences(context().screen);
        PreferencesDialog dialog(prefs, context(), prompts);
        dialog.openWindow();
        child<QLineEdit>(&dialog, "GCmaxField")->setText(QStringLiteral("62"));
        dialog.accept();
        // The new value is used in this session even though the file keeps its content.
        QCOMPARE(prefs.GCmax, std::string("62")); // used in this session
        QCOMPARE(fileText(path), QStringLiteral("<Version>3.0</Version><GCmin>33</GCmin>"));
        // The one message is the notice that the file was left alone.
        QCOMPARE(prompts.messages.size(), std::size_t(1));
    }

    void presetFieldsKeepTheirRanges_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("kept");
        QTest::newRow("seed size above") << "SeedSizeField"
                                         << "25" << 18;
        QTest::newRow("seed size below") << "SeedSizeField"
                                         << "1" << 3;
        QTest::newRow("slide in range") << "SeedSlideField"
                                        << "9" << 9;
        QTest::newRow("priming below") << "PrimingLengthField"
                                       << "4" << 10;
        QTest::newRow("strong above") << "StrongCutOffField"
                                      << "250" << 100;
    }
    void presetFieldsKeepTheirRanges() {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(int, kept);
        test::ScriptedGuiPrompts prompts;
        Preferences prefs = StandardPreferences(context().screen);
        PreferencesDialog dialog(prefs, context(), prompts);
        dialog.openWindow();
        auto* edit = child<NumberRangeEdit>(&dialog, field.toLatin1().constData());
        QVERIFY(edit->toolTip().startsWith(QStringLiteral("min : ")));
        edit->clear();
        // The minus sign is refused along with the letters.
        QTest::keyClicks(edit, typed + QStringLiteral("x-")); // letters are not taken
        QCOMPARE(edit->text(), typed);
        // Return commits the text, and that is when the clamping happens.
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(edit->text().toInt(), kept);
        dialog.accept();
        const MATCH_preset& p = prefs.Pref_Presets.front();
        // Picks the member of the first preset that the edited field writes to.
        const int stored = field == QLatin1String("SeedSizeField")        ? p.SeedSize
                           : field == QLatin1String("SeedSlideField")     ? p.SeedSlide
                           : field == QLatin1String("PrimingLengthField") ? p.PrimingLength
                                                                          : p.StrongCutOff;
        QCOMPARE(stored, kept);
    }

    void shortcutInUseIsRefused() {
        test::ScriptedGuiPrompts prompts;
        Preferences prefs = StandardPreferences(context().screen);
        PreferencesDialog dialog(prefs, context(), prompts);
        dialog.setMenuCommands({{"File > Save primer list", "FileSavePrimers", "Ctrl+S"},
                                {"PCR > Run PCR", "RunPCR", "Ctrl+R"},
                                {"Edit > Find...", "EditChercher", "Ctrl+F"}});
        dialog.openWindow();
        ShortcutEditor* editor = dialog.shortcutEditor();
        // S with the true flag and no extra modifier makes Ctrl+S, which FileSavePrimers already
        // uses.
        QVERIFY(!editor->setShortcut(QStringLiteral("RunPCR"), QStringLiteral("S"), true, QString()));
        QCOMPARE(prompts.messages, std::vector<QString>{QStringLiteral(
                                       "The Ctrl+S shortcut is already used by another menu!")});
        // A refused shortcut adds nothing to the editor's custom list.
        QVERIFY(editor->customShortcuts().empty());
        QVERIFY(editor->setShortcut(QStringLiteral("RunPCR"), QStringLiteral("P"), true,
                                    QStringLiteral("Shift")));
        // The new shortcut now counts as used.
        QVERIFY(!editor->setShortcut(QStringLiteral("EditChercher"), QStringLiteral("P"), true,
                                     QStringLiteral("Shift")));
        dialog.accept();
        QCOMPARE(prefs.CustomMenuShortCuts.size(), std::size_t(1));
        // The stored entry keeps the command, its menu label, the key and both modifiers.
        QCOMPARE(prefs.CustomMenuShortCuts.front(),
                 (CustomShortcut{"RunPCR", "PCR > Run PCR", "P", "Ctrl", "Shift"}));
    }

    void updateCheck_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        // The newer row expects the advertised version and download address in the message. The
        // same row expects a bare version line to read as the running version, and the last row
        // expects HTML without a version to be refused.
        QTest::newRow("newer") << QByteArray("<Version>2.2.0</Version><URL>https://k.org/dl</URL>") << 200
                               << "Kelvora 2.2.0 is available (this is 2.1.1). Get it from https://k.org/dl";
        QTest::newRow("same") << QByteArray("2.1.1\n") << 200 << "Kelvora 2.1.1 is up to date.";
        QTest::newRow("not a version") << QByteArray("<html>moved</html>") << 200
                                       << "The update address answered, but not with a version number.";
    }
    void updateCheck() {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, message);
        LocalHttpServer server(body, status);
        QVERIFY(server.isListening());
        test::ScriptedGuiPrompts prompts;
        Preferences prefs = StandardPreferences(context().screen);
        PreferencesDialog dialog(prefs, context(), prompts);
        dialog.openWindow();
        QCOMPARE(child<QLineEdit>(&dialog, "UpdateAddressField")->text(),
                 QStringLiteral("https://kelvora.org/latest-version"));
        // A plain http address on the loopback interface is accepted here, unlike the http address
        // refused in the next test.
        child<QLineEdit>(&dialog, "UpdateAddressField")->setText(server.address());
        child<QPushButton>(&dialog, "CheckUpdatesButton")->click();
        // The reply arrives asynchronously, so QTRY spins the event loop until the one message
        // appears.
        QTRY_COMPARE(prompts.messages.size(), std::size_t(1));
        QCOMPARE(prompts.messages.front(), message);
        // The request line shows a GET for the path given in the field.
        QVERIFY(server.request.startsWith("GET /latest HTTP/1.1"));
        // The button is enabled again once the check has finished.
        QVERIFY(child<QPushButton>(&dialog, "CheckUpdatesButton")->isEnabled());
    }

    void updateCheckUnreachableAndRefusedAddresses() {
        quint16 port = 0;
        {
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost, 0);
            port = probe.serverPort(); // closed again: nothing listens there
        }
        test::ScriptedGuiPrompts prompts;
        Preferences prefs = StandardPreferences(context().screen);
        PreferencesDialog dialog(prefs, context(), prompts);
        dialog.openWindow();
        const QString address = QStringLiteral("http://127.0.0.1:%1/v").arg(port);
        child<QLineEdit>(&dialog, "UpdateAddressField")->setText(address);
        child<QPushButton>(&dialog, "CheckUpdatesButton")->click();
        QTRY_COMPARE(prompts.messages.size(), std::size_t(1));
        // The message quotes the address the dialog failed to reach.
        QVERIFY2(prompts.messages.front().startsWith(QStringLiteral("The update address \"") + address +
                                                     QStringLiteral("\" cannot be reached")),
                 qPrintable(prompts.messages.front()));
        child<QLineEdit>(&dialog, "UpdateAddressField")->setText(QStringLiteral("http://example.org/v"));
        child<QPushButton>(&dialog, "CheckUpdatesButton")->click();
        // This refusal is checked without waiting, so it happens before any request is sent.
        QCOMPARE(prompts.messages.back(), QStringLiteral("The update address must start with https://"));
        // A chosen address is kept in the preferences.
        child<QLineEdit>(&dialog, "UpdateAddressField")->setText(QStringLiteral("https://mirror.example/v"));
        dialog.accept();
        // OK stores the address in the field.
        QCOMPARE(prefs.UpdateAddress, std::string("https://mirror.example/v"));
    }
};

QTEST_MAIN(TestPreferences)
#include "test_preferences.moc"
