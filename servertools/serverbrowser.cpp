/*
 * Finds which candidate PostgreSQL servers accept a connection and reports them as one
 * "Server={...};" answer, which ParseServerList splits back into names. start runs the static
 * browse on a QThread it owns. The result is queued back to done on the browser's thread, which
 * joins and frees that thread before emitting answered and finished. m_thread is the only shared
 * state: start sets it and done clears it, so isRunning is true from start until done.
 */
#include "serverbrowser.h"

#include "common/connection.h"
#include "common/settings.h"
#include "common/sql.h"

#include <QEventLoop>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QSet>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <memory>
#include <vector>

// Worked example: "Server={a,b};" has "={" at 6, so eight characters go, leaving "a,b};"; cutting
// at "};" leaves "a,b", giving "a" and "b". "a,,b" gives three items, one empty, while a trailing
// comma adds none.
QStringList ParseServerList(const QString& answer) {
    QString s = answer;
    const int open = s.indexOf(QLatin1String("={"));
    s.remove(0, open < 0 ? 1 : open + 2);
    const int close = s.indexOf(QLatin1String("};"));
    if (close >= 0)
        s.truncate(close);
    QStringList items;
    int from = 0;
    for (int comma = s.indexOf(QLatin1Char(',')); comma >= 0; comma = s.indexOf(QLatin1Char(','), from)) {
        items << s.mid(from, comma - from);
        from = comma + 1;
    }
    if (from < s.size())
        items << s.mid(from);
    return items;
}

namespace servertools {

ServerBrowser::ServerBrowser(QObject* parent) : QObject(parent) {}

ServerBrowser::~ServerBrowser() {
    // Destroying a QThread that is still running aborts the program, so this blocks until browse
    // returns.
    if (m_thread)
        m_thread->wait();
}

bool ServerBrowser::isRunning() const {
    return m_thread != nullptr;
}

void ServerBrowser::start(const QStringList& candidates, int timeoutMs) {
    if (m_thread)
        return;
    m_thread.reset(QThread::create([this, candidates, timeoutMs] {
        const QString answer = browse(candidates, timeoutMs);
        // Delivered on the browser's own thread; dropped when the browser is gone by then.
        QMetaObject::invokeMethod(
            this, [this, answer] { done(answer); }, Qt::QueuedConnection);
    }));
    m_thread->start();
}

void ServerBrowser::done(const QString& answer) {
    if (m_thread) {
        // The worker posts this call just before it returns, so it may still be running here;
        // waiting first means the reset destroys a finished thread.
        m_thread->wait();
        m_thread.reset();
    }
    if (!answer.isEmpty())
        emit answered(answer);
    emit finished();
}

QString ServerBrowser::browse(const QStringList& candidates, int timeoutMs) {
    struct Probe {
        QString name;
        bool ok = false;
        bool settled = false;
    };
    std::vector<Probe> probes;
    // A name holding a comma would split the answer's list, so it is dropped; the rest must parse
    // as a server name, and are trimmed only after that test.
    for (const QString& c : candidates)
        if (!c.contains(QLatin1Char(',')) && server::parseServerName(c).valid)
            probes.push_back({c.trimmed()});
    if (probes.empty())
        return {};

    QEventLoop loop;
    int pending = int(probes.size());
    // Each probe counts once: if a socket signals connected and then an error, or the reverse,
    // only its first signal decrements pending, and the last probe to settle ends the loop.
    const auto settle = [&](Probe& p, bool ok) {
        if (p.settled)
            return;
        p.settled = true;
        p.ok = ok;
        if (--pending == 0)
            loop.quit();
    };
    std::vector<std::unique_ptr<QObject>> sockets;
    for (Probe& p : probes) {
        const server::Address a = server::parseServerName(p.name);
        if (a.host.startsWith(QLatin1Char('/'))) {
            auto* s = new QLocalSocket;
            sockets.emplace_back(s);
            QObject::connect(s, &QLocalSocket::connected, &loop, [&settle, &p] { settle(p, true); });
            QObject::connect(s, &QLocalSocket::errorOccurred, &loop, [&settle, &p] { settle(p, false); });
            // PostgreSQL's socket file naming: host "/var/run/postgresql" with port 5432 gives
            // "/var/run/postgresql/.s.PGSQL.5432".
            s->connectToServer(QStringLiteral("%1/.s.PGSQL.%2").arg(a.host).arg(a.port));
        } else {
            auto* s = new QTcpSocket;
            sockets.emplace_back(s);
            QObject::connect(s, &QTcpSocket::connected, &loop, [&settle, &p] { settle(p, true); });
            QObject::connect(s, &QTcpSocket::errorOccurred, &loop, [&settle, &p] { settle(p, false); });
            s->connectToHost(a.host, quint16(a.port));
        }
    }
    // quit() before exec() has no effect, so when every probe has already settled the loop is
    // skipped rather than left running into the timeout.
    if (pending > 0) {
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // Late signals must not reach the settled probes.
    for (auto& s : sockets)
        QObject::disconnect(s.get(), nullptr, &loop, nullptr);
    sockets.clear();

    QStringList found;
    for (const Probe& p : probes)
        if (p.ok)
            found << p.name;
    // A probe still unsettled at the timeout keeps ok false and is left out.
    return found.isEmpty() ? QString()
                           : QStringLiteral("Server={") + found.join(QLatin1Char(',')) + QStringLiteral("};");
}

QStringList ServerBrowser::candidates(const QSqlDatabase& sysbase) {
    QStringList out{QStringLiteral("localhost")};
    try {
        for (const QSqlRecord& r : sql::rows(sysbase, QStringLiteral("SELECT zjmc FROM xtljb ORDER BY seq")))
            out << r.value(0).toString().trimmed();
    } catch (const Failure&) {
        // without the server table the search still looks at this computer and the configured hosts
    }
    static const QRegularExpression separators(QStringLiteral("[\\s,;]+"));
    out += settings::value(QStringLiteral("plova/search_hosts")).split(separators, Qt::SkipEmptyParts);
    QStringList unique;
    QSet<QString> seen;
    for (const QString& c : out) {
        // The comparison ignores case and the first spelling wins, so "localhost" followed by
        // "LOCALHOST" keeps only "localhost", and this computer stays first.
        if (c.isEmpty() || seen.contains(c.toLower()))
            continue;
        seen.insert(c.toLower());
        unique << c;
    }
    return unique;
}

int ServerBrowser::timeoutMs() {
    bool ok = false;
    const int ms = settings::value(QStringLiteral("plova/search_timeout_ms")).toInt(&ok);
    // A missing, non-numeric, zero or negative setting gives 1000 ms.
    return ok && ms > 0 ? ms : 1000;
}

} // namespace servertools
