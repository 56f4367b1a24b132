#include "tests/support/testsupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

// The print faces the build derives (platform/canvas/printface.py): the same sources give the same bytes, and the
// build declares every face it writes.
namespace {

// The source faces the build derives from, as the build passes them to the script.
QStringList sources() {
    return QString::fromUtf8(PRINT_FACE_SOURCES).split(QLatin1Char('|'), Qt::SkipEmptyParts);
}

struct ScriptRun {
    int exitCode = -1;
    QString out, err;
};

// The script at work: started by start(), waited for by finish().
class Script {
public:
    explicit Script(const QStringList& arguments, const QString& sourceDateEpoch = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("SOURCE_DATE_EPOCH"));
        if (!sourceDateEpoch.isEmpty())
            env.insert(QStringLiteral("SOURCE_DATE_EPOCH"), sourceDateEpoch);
        m_process.setProcessEnvironment(env);
        m_process.start(QStringLiteral(PRINT_FACE_PYTHON), QStringList{QStringLiteral(PRINT_FACE_SCRIPT)} + arguments);
    }
    ScriptRun finish() {
        ScriptRun r;
        if (!m_process.waitForFinished(-1))
            return r;
        r.exitCode = m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
        r.out = QString::fromUtf8(m_process.readAllStandardOutput());
        r.err = QString::fromUtf8(m_process.readAllStandardError());
        return r;
    }

private:
    QProcess m_process;
};

ScriptRun script(const QStringList& arguments) {
    return Script(arguments).finish();
}

QStringList deriving(const QString& folder, const QStringList& faces) {
    return QStringList{QStringLiteral(PRINT_FACE_LICENCE), folder, QStringLiteral("Vorda Print"),
                       QStringLiteral("VordaPrint")} +
           faces;
}

ScriptRun derive(const QString& folder, const QStringList& faces) {
    return script(deriving(folder, faces));
}

// The file names `--list` declares for the faces, in the order given.
QStringList declared(const QStringList& faces, QString* warnings = nullptr) {
    const ScriptRun r = script(QStringList{QStringLiteral("--list"), QStringLiteral("VordaPrint")} + faces);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    if (warnings)
        *warnings = r.err;
    QStringList files;
    for (const QString& line : r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        files += line.split(QLatin1Char('|')).mid(1);
    return files;
}

QStringList facesIn(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("VordaPrint*.otf")}, QDir::Files, QDir::Name);
}

// head.modified of an OpenType file: seconds since 1904-01-01 (0 when the file holds no head table).
qint64 headModified(const QByteArray& font) {
    if (font.size() < 12)
        return 0;
    const auto* data = reinterpret_cast<const uchar*>(font.constData());
    const int tables = qFromBigEndian<quint16>(data + 4);
    for (int i = 0; i < tables && 12 + 16 * (i + 1) <= font.size(); ++i) {
        const uchar* record = data + 12 + 16 * i;
        if (QByteArray(reinterpret_cast<const char*>(record), 4) != "head")
            continue;
        const quint32 offset = qFromBigEndian<quint32>(record + 8);
        if (offset + 36 > quint32(font.size()))
            return 0;
        return qFromBigEndian<qint64>(data + offset + 28);
    }
    return 0;
}

QByteArray bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

constexpr qint64 kSecondsFrom1904To1970 = 2082844800;

class PrintFaces : public ::testing::Test {
protected:
    void SetUp() override {
        if (sources().isEmpty())
            GTEST_SKIP() << "this build derives no print faces (python3-fonttools or fonts-noto-cjk missing)";
    }
};

// Two derivations of one source face, a few seconds apart, give the same files byte for byte: no build time inside.
// With SOURCE_DATE_EPOCH set, that is the faces' modification date.
TEST_F(PrintFaces, TheSameSourceGivesTheSameBytes) {
    const QStringList face{sources().first()}; // one source face: it shows the same as all of them, in half the time
    QTemporaryDir first, second, epoch;
    const ScriptRun a = derive(first.path(), face);
    ASSERT_EQ(a.exitCode, 0) << a.err.toStdString();
    // The second run starts after the first has written its faces; the one with a date set beside it.
    const qint64 when = 1797206400; // 2026-12-14
    Script dated(deriving(epoch.path(), face), QString::number(when));
    const ScriptRun b = derive(second.path(), face);
    ASSERT_EQ(b.exitCode, 0) << b.err.toStdString();
    const ScriptRun c = dated.finish();
    ASSERT_EQ(c.exitCode, 0) << c.err.toStdString();
    const QStringList made = facesIn(first.path());
    ASSERT_GE(made.size(), 2);
    EXPECT_EQ(facesIn(second.path()), made);
    EXPECT_EQ(made, [&] {
        QStringList d = declared(face);
        d.sort();
        return d;
    }()) << "every face written is one the build declares";
    for (const QString& name : made + QStringList{QStringLiteral("OFL.txt")})
        EXPECT_TRUE(bytes(first.filePath(name)) == bytes(second.filePath(name))) << name.toStdString();
    const qint64 oneDayAgo = QDateTime::currentSecsSinceEpoch() + kSecondsFrom1904To1970 - 86400;
    EXPECT_LT(headModified(bytes(first.filePath(made.first()))), oneDayAgo) << "the source's date, not today's";

    for (const QString& name : made)
        EXPECT_EQ(headModified(bytes(epoch.filePath(name))), when + kSecondsFrom1904To1970) << name.toStdString();
}

// The build declares exactly the faces it put in the program folder; a source face that is not there is named
// once and left out, and the others are still derived.
TEST_F(PrintFaces, EveryFaceIsDeclaredAndAMissingOneOnlyWarns) {
    QStringList built = facesIn(QStringLiteral(PROGRAM_DIR "/fonts"));
    QStringList all = declared(sources());
    all.sort();
    EXPECT_EQ(built, all);

    QString warnings;
    const QString source = sources().first().section(QLatin1Char(':'), 0, -3);
    const QStringList listed = declared({sources().first(), source + QStringLiteral(":NoSuchFace-Regular:Bold"),
                                         QStringLiteral("/nonexistent/NoSuch.ttc:NoSuchFace-Regular:Bold")},
                                        &warnings);
    EXPECT_EQ(listed, declared({sources().first()}));
    EXPECT_EQ(warnings.count(QStringLiteral("warning:")), 2) << warnings.toStdString();
    EXPECT_TRUE(warnings.contains(QStringLiteral("NoSuchFace-Regular"))) << warnings.toStdString();

    // Asked for a face that is not there, the derivation says so and finishes.
    QTemporaryDir folder;
    const ScriptRun r = derive(folder.path(), {source + QStringLiteral(":NoSuchFace-Regular:Bold")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.err.count(QStringLiteral("warning:")), 1) << r.err.toStdString();
    EXPECT_TRUE(facesIn(folder.path()).isEmpty());
}

} // namespace
