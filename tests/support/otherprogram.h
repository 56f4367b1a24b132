#pragma once
#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Other programs on the same files, and a disk that is full: what clerks sharing a set meet.
namespace testsupport {

// Another program: this test program started again to run one test of its own (a child test, which skips unless
// it was started so) with `arguments` handed over through its environment. The child reports lines (report());
// the parent waits for them and tells it lines on its standard input (heard()).
// The child test OtherProgram.Child (clerk()) does what a clerk's program does to a file:
//   "saves" path table column: saves one row (column = "save-<n>") every 20 ms, reporting "done <n>" or
//       "failed <n> <text>", until told anything;
//   "holds" path: opens the file and begins a save, reports "holding", and ends the save when told;
//   "idle" path: opens the file, reports "open", and closes it when told;
//   "pending" folder: a copy into the folder under way: reports "pending <path>" and ends when told;
//   "dies" path table column: a long save that has begun writing into the file: reports "writing" and waits to
//       be killed, which leaves a hot journal;
//   "previous" path table column: the previous version's program, which kept the file in the write-ahead log:
//       commits rows, reports "writing" and waits to be killed, which leaves its log.
class OtherProgram {
public:
    OtherProgram(const QString& childTest, const QStringList& arguments);
    // OtherProgram.Child with `arguments`.
    static QString clerk() { return QStringLiteral("OtherProgram.Child"); }
    ~OtherProgram(); // a child still running is killed
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    // Waits for the next report that starts with `prefix` and returns the rest of it; a null string (and a test
    // failure) when none comes within `ms` or the child ends first.
    QString waitFor(const QString& prefix, int ms = 60000);
    // Every report so far, after reading what the child has written meanwhile.
    QStringList reports();
    void tell(const QString& line);
    // Kills the child at once, as a crash or a switched-off PC would end it.
    void kill();
    // Waits for the child to end; its exit code, or -1 when it did not end normally in time.
    int finish(int ms = 60000);
    qint64 pid() const { return m_process.processId(); }

private:
    void readReports();
    // The child's temporary files, kept under a folder this side removes: a child that is killed leaves none.
    QTemporaryDir m_temp;
    QProcess m_process;
    QByteArray m_buffer;
    QStringList m_reports;
    int m_seen = 0;
};

// A clerk's program saving into a file every 20 ms (OtherProgram "saves") while the test tries to restore the file.
class SavingClerk {
public:
    // Starts it and waits for its first saves.
    SavingClerk(const QString& path, const QString& table, const QString& column);
    // Right after the restore has returned: waits for some more saves, then stops the clerk.
    void restoreReturned();
    // Every save the clerk reported done is in `table` (`db` on the file), and none failed.
    void expectEverySaveKept(const QSqlDatabase& db);

private:
    QList<int> done();
    OtherProgram m_program;
    QString m_table, m_column;
};

// In a child test: the arguments its parent handed over; empty when the test was not started as a child.
QStringList childArguments();
// A line for the parent.
void report(const QString& line);
// The parent's next line; waits for it. Empty when the parent has closed the input.
QString heard();
// Whether the parent has told a line that is not heard yet.
bool told();

// A full disk under `folder` while the object lives: SQLite's writes to the files there fail as on a disk with no
// room left (a file system of that size needs a mount, which the tests cannot count on), and, when `measured`, the
// free room the programs measure there is nothing (else the disk filled after they measured). Reads work as ever.
class FullDisk {
public:
    explicit FullDisk(const QString& folder, bool measured = true);
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
    // SQLite writes refused so far.
    int refusedWrites() const;

private:
    bool m_measured;
};

} // namespace testsupport
