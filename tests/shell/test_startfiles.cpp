#include "tests/support/korvexfixture.h"

#include "common/dberror.h"
#include "common/sql.h"
#include "common/sqlitefile.h"
#include "shell/accountsets.h"
#include "tests/support/otherprogram.h"

#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QSqlRecord>
#include <QTest>
#include <unistd.h>

namespace {

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

class StartFiles : public KorvexFixture {
protected:
    // KORVEX as it starts: every window anew, each made when first reached, the main window shown, the queued work
    // done.
    void start() {
        forms::clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        forms::registerAll(korvexstart::entries());
        main()->show();
        QCoreApplication::processEvents();
    }
    // Opens the list's current set and presses 确定 of the login with the super administrator's password; the
    // boxes recorded are the login's own.
    void logInto() {
        list()->BitBtn1Click();
        ASSERT_TRUE(login()->isVisible());
        login()->findChild<QComboBox*>("ComboBox1")->setEditText("超级管理员");
        login()->findChild<QLineEdit*>("Edit1")->setText("8888");
        m_boxes.clear();
        login()->BitBtn1Click();
    }
};

TEST_F(StartFiles, AMissingOrDamagedSystemDatabaseLeavesAUsableMainWindow) {
    const QString system = paths::systemDatabase();
    const QByteArray good = bytesOf(system);
    ASSERT_GT(good.size(), 4096);
    struct Case {
        const char* name;
        std::optional<QByteArray> bytes; // no bytes: the file is missing
    };
    const QList<Case> cases = {
        {"missing", std::nullopt},
        {"empty", QByteArray()},
        {"truncated", good.left(good.size() / 3)},
        {"not SQLite", QByteArray("KORVEX system database\n").repeated(300)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(system);
        if (c.bytes)
            writeBytes(system, *c.bytes);
        m_boxes.clear();
        start();

        EXPECT_EQ(m_boxes.texts(), QStringList{"系统无法预知的错误,请重新启动本系统，如有问题请联系Vorda软件开发商！"});
        EXPECT_TRUE(main()->isEnabled());
        EXPECT_FALSE(list()->isVisible());
        if (const QString shots = qEnvironmentVariable("VORDA_SCREENSHOTS"); !shots.isEmpty())
            main()->grab().save(shots + "/start-" + QString(c.name).replace(' ', '-') + ".png");
        // Nothing is made in place of the file, and a damaged file is left as it was.
        EXPECT_EQ(QFileInfo::exists(system), c.bytes.has_value());
        if (c.bytes) {
            EXPECT_EQ(bytesOf(system), *c.bytes);
        }

        // Keyboard: 打开账套 (Ctrl+O) tries again and gives the window back again; 退出 (Ctrl+E) asks.
        m_boxes.clear();
        QApplication::setActiveWindow(main());
        QTest::keyClick(main(), Qt::Key_O, Qt::ControlModifier);
        QCoreApplication::processEvents();
        EXPECT_EQ(m_boxes.texts().size(), 1);
        EXPECT_TRUE(main()->isEnabled());
        m_boxes.clear();
        m_boxes.script(dialogs::Button::Cancel);
        QApplication::setActiveWindow(main());
        QTest::keyClick(main(), Qt::Key_E, Qt::ControlModifier);
        EXPECT_EQ(m_boxes.texts(), QStringList{"你确定要退出Vorda仓库管理系统吗？"});
        EXPECT_TRUE(main()->isVisible());

        // Mouse: 文件 → 新增帐套 opens the new-set window.
        QMenuBar* bar = main()->menuBar();
        QAction* file = main()->menu("N1")->menuAction();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(file).center());
        QMenu* menu = main()->menu("N1");
        ASSERT_TRUE(menu->isVisible());
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(main()->action("N2")).center());
        QWidget* newSet = forms::window("Tform_xzzt");
        EXPECT_TRUE(newSet->isVisible());
        newSet->close();
        EXPECT_TRUE(main()->isEnabled());
    }
}

// On a full disk the clerk still opens a set to look and print: the start and the login say that the disk is full,
// and nothing is written. Whether the disk is seen full before the login writes or only when it does.
TEST_F(StartFiles, AFullDiskLetsTheClerkInToReadAndSaysSo) {
    const QString full = dberror::causeText(sql::Error::Cause::DiskFull);
    for (const bool measured : {true, false}) {
        SCOPED_TRACE(measured ? "measured full" : "filled meanwhile");
        const QByteArray system = bytesOf(paths::systemDatabase());
        const QByteArray set = bytesOf(paths::builtinSetPath());
        {
            testsupport::FullDisk disk(m_folder.path(), measured);
            m_boxes.clear();
            start();
            EXPECT_EQ(m_boxes.texts(), measured ? QStringList{full} : QStringList());
            ASSERT_TRUE(list()->isVisible());
            ASSERT_GT(list()->rowCount(), 0);
            list()->selectRow(0);
            logInto();
            EXPECT_EQ(m_boxes.texts(), QStringList{full});
            EXPECT_FALSE(login()->isVisible());
            EXPECT_TRUE(main()->setOpen());
            EXPECT_EQ(LoginState::instance().operatorName(), "超级管理员");
            EXPECT_FALSE(login::userNames(data()->conn()).isEmpty());
            forms::clear(); // closes the set while the disk is still full
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            LoginState::instance().reset();
        }
        EXPECT_EQ(bytesOf(paths::systemDatabase()), system);
        EXPECT_EQ(bytesOf(paths::builtinSetPath()), set);
    }
}

// The columns of the kept book, which a set made by an earlier version lacks.
void madeBeforeTheKeptBook(const QString& path) {
    const SqliteFile set = SqliteFile::open(path);
    for (const char* column : {"zmsl", "zmdj", "zmje"})
        sql::exec(set.db(), QStringLiteral("ALTER TABLE 库存信息表 DROP COLUMN %1").arg(QLatin1String(column)));
}

// A set made by an earlier version gains the columns of this one when the clerk's login opens it for writing, so
// that no save or count of the clerk's changes a table later.
TEST_F(StartFiles, ALoginGivesASetOfAnEarlierVersionItsLaterColumns) {
    madeBeforeTheKeptBook(paths::builtinSetPath());
    start();
    ASSERT_TRUE(list()->isVisible());
    list()->selectRow(0);
    logInto();
    EXPECT_TRUE(m_boxes.texts().isEmpty()) << m_boxes.texts().join(" / ").toStdString();
    EXPECT_TRUE(main()->setOpen());
    EXPECT_TRUE(data()->conn().record("库存信息表").contains("zmsl"));
    EXPECT_TRUE(data()->conn().record("库存信息表").contains("zmje"));
}

// A set on a read-only medium admits the clerk to look and print, as a full disk does, and the login says why
// nothing can be saved; nothing is written, neither the login nor the columns a set of an earlier version lacks.
TEST_F(StartFiles, ASetOnAReadOnlyMediumLetsTheClerkInToReadAndSaysSo) {
    main()->show();
    const QString folder = m_folder.file("ro");
    QDir().mkpath(folder);
    // Root writes any file whatever its mode; a read-only mount is what a clerk's shared folder would be then.
    const bool root = geteuid() == 0;
    bool mounted = false;
    if (root) {
        mounted = QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=8m", "tmpfs", folder}) == 0;
        if (!mounted)
            GTEST_SKIP() << "cannot make a read-only folder as root without a mount";
    }
    const QString set = folder + "/只读帐套.mdb";
    ASSERT_TRUE(QFile::copy(paths::builtinSetPath(), set));
    madeBeforeTheKeptBook(set);
    {
        SqliteFile system = SqliteFile::open(paths::systemDatabase());
        sql::exec(system.db(), "INSERT INTO 帐套信息表 (ztbh, ztmc, bclj) VALUES (?,?,?)", {"009", "只读帐套", set});
    }
    const QByteArray before = bytesOf(set);
    if (mounted)
        ASSERT_EQ(QProcess::execute("mount", {"-o", "remount,ro", folder}), 0);
    else
        QFile::setPermissions(set, QFileDevice::ReadOwner);

    list()->close();
    list()->show();
    list()->selectRow(list()->rowCount() - 1);
    ASSERT_EQ(list()->currentPath(), set);
    logInto();

    EXPECT_EQ(m_boxes.texts(), QStringList{dberror::causeText(dberror::Cause::ReadOnly)});
    EXPECT_FALSE(login()->isVisible());
    EXPECT_TRUE(main()->isEnabled());
    EXPECT_TRUE(main()->setOpen());
    EXPECT_EQ(LoginState::instance().operatorName(), "超级管理员");
    EXPECT_FALSE(login::userNames(data()->conn()).isEmpty());
    EXPECT_EQ(bytesOf(set), before);
    EXPECT_FALSE(data()->conn().record("库存信息表").contains("zmsl"));

    forms::clear(); // closes the set before the mount goes
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    LoginState::instance().reset();
    if (mounted)
        QProcess::execute("umount", {"-l", folder});
}

} // namespace
