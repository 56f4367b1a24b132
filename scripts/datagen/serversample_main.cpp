/*
 * Reads the KEY=value state file left by the test-server script, picks out the socket, port and
 * user, and hands them to buildServerSample to write the sample backup into the shipped folder.
 * The exit code is 2 on wrong usage. It is 1 for a missing state file, absent server binaries or
 * any thrown failure, and 0 once the build returns.
 */
#include "serversample.h"

#include "common/sql.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

// datagen-sample SHIPPED STATEFILE: writes SHIPPED/data/KELTRASQL_Sample.bak on the private server that
// scripts/pg-test-server.sh started and described in STATEFILE.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QTextStream err(stderr);
    if (args.size() != 2) {
        err << "usage: datagen-sample SHIPPED STATEFILE" << Qt::endl;
        return 2;
    }
    QFile state(args.at(1));
    if (!state.open(QIODevice::ReadOnly)) {
        err << "datagen-sample: no server state in " << args.at(1) << Qt::endl;
        return 1;
    }
    QString socket, port, user;
    // Each line is split at its first '=', so a value may itself hold '='. A line with no '='
    // becomes a key with an empty value and matches nothing. When a key repeats, the later value
    // wins, and a missing key leaves its part empty.
    for (const QString& line : QString::fromUtf8(state.readAll()).split(QLatin1Char('\n'))) {
        const QString key = line.section(QLatin1Char('='), 0, 0);
        const QString value = line.section(QLatin1Char('='), 1);
        if (key == QLatin1String("PGTEST_ABSENT")) {
            err << "datagen-sample: the PostgreSQL server binaries are not installed" << Qt::endl;
            return 1;
        }
        if (key == QLatin1String("PGTEST_SOCKET"))
            socket = value;
        else if (key == QLatin1String("PGTEST_PORT"))
            port = value;
        else if (key == QLatin1String("PGTEST_USER"))
            user = value;
    }
    try {
        // The private server trusts its own socket: no password is involved.
        datagen::buildServerSample(args.at(0), socket + QLatin1Char(':') + port,
                                   QStringLiteral("user id=") + user + QLatin1Char(';'));
        return 0;
    } catch (const Failure& e) {
        err << "datagen-sample: " << e.text() << Qt::endl;
    } catch (const std::exception& e) {
        err << "datagen-sample: " << e.what() << Qt::endl;
    }
    return 1;
}
