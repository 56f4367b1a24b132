#pragma once
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <memory>

class QThread;

// The items of a browse answer: what follows the first "={" up to the first "};", split at the commas; an answer
// without "={" loses its first character instead. A non-empty remainder after the last comma is the last item.
QStringList ParseServerList(const QString& answer);

namespace servertools {

// Finds PostgreSQL servers: each candidate ("host", "host:port", "[v6]:port", "/socket/folder:port") that accepts a
// connection on its port within the timeout is a server. The search runs on a worker thread that holds no widget;
// the answer comes back on the thread that owns the browser.
class ServerBrowser : public QObject {
    Q_OBJECT
public:
    explicit ServerBrowser(QObject* parent = nullptr);
    ~ServerBrowser() override; // waits for a running search (at most the timeout)

    // Ignored while a search runs.
    void start(const QStringList& candidates, int timeoutMs);
    bool isRunning() const;

    // Probes every candidate at once and waits at most `timeoutMs`; the answer "Server={a,b};" lists those that
    // accepted a connection, in the order given; empty when none did.
    static QString browse(const QStringList& candidates, int timeoutMs);
    // What PLOVA probes: "localhost", the servers of `xtljb`, the hosts of setting "plova/search_hosts"
    // (separated by blanks, commas or semicolons); each once.
    static QStringList candidates(const QSqlDatabase& sysbase);
    // Setting "plova/search_timeout_ms".
    static int timeoutMs();

signals:
    void answered(const QString& answer); // only when a server answered
    void finished();

private:
    void done(const QString& answer);
    std::unique_ptr<QThread> m_thread;
};

} // namespace servertools
