// Developer diagnostic: times a method and writes its start, reports and end
// to the system debug log (qDebug), e.g.
//   MyMethodLogger log(QStringLiteral("recherche Primers"));
//   ... log.write(QStringLiteral(" forward done")); ...
#pragma once

#include <QElapsedTimer>
#include <QString>

namespace kelvora::gui {

// An elapsed time as the log writes it: " microseconds" below 1000 µs,
// rounded " milliseconds" below 1 000 000 µs, else rounded " seconds".
QString FormatElapsed(long long microseconds);

class MyMethodLogger {
  public:
    explicit MyMethodLogger(QString name);
    ~MyMethodLogger();
    MyMethodLogger(const MyMethodLogger&) = delete;
    MyMethodLogger& operator=(const MyMethodLogger&) = delete;

    void write(const QString& text);
    void reinit();
    // The text of the last line written (tests read it).
    const QString& lastLine() const { return last_; }
    // Replaces the destination of every logger's lines (tests); null restores qDebug.
    static void setSink(void (*sink)(const QString&));

  private:
    void emitLine(const QString& line);

    QString name_;
    QString text_; // the last text written, repeated at destruction
    QElapsedTimer clock_;
    QString last_;
};

} // namespace kelvora::gui
