/*
 * Tests the launcher through replaceable hooks. Recording swaps in a starter and an opener that
 * store each start and each URL and answer a fixed result. The test support's program folder and
 * the settings supply the paths and values that are read. The checks cover the print manager, the
 * calculator setting, files in the program folder and web pages from settings. The last test runs
 * without hooks: the desktop opener asks a script named xdg-mime, placed first on PATH, for a file
 * type's default program.
 */
#include "platform/launcher.h"

#include "common/settings.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Records what would have been started or opened, answering `result`; the real starter and opener come back after.
class Recording {
public:
    // Both hooks answer with result, so Recording(false) acts as a starter or opener that fails.
    explicit Recording(bool result = true) {
        launcher::setStarter([this, result](const launcher::Start& s) {
            starts.push_back(s);
            return result;
        });
        launcher::setOpener([this, result](const QUrl& url) {
            opened << url;
            return result;
        });
    }
    ~Recording() {
        launcher::setStarter({});
        launcher::setOpener({});
    }
    std::vector<launcher::Start> starts;
    QList<QUrl> opened;
};

TEST(Launcher, PrintManagerStartsFromTheProgramFolderWithoutArgumentsAndSaysNothingOnFailure) {
    testsupport::ProgramFolder folder;
    testsupport::Boxes boxes;
    Recording rec(false);
    // The starter reports failure, and the launcher must show no box for it.
    launcher::PrintManagerLauncher::launch();
    ASSERT_EQ(rec.starts.size(), 1u);
    EXPECT_EQ(rec.starts[0].program, QDir(folder.path()).filePath("qxprinter"));
    EXPECT_TRUE(rec.starts[0].args.isEmpty());
    EXPECT_EQ(QDir(rec.starts[0].workingFolder), QDir(folder.path()));
    EXPECT_TRUE(boxes.events().isEmpty());
}

TEST(Launcher, CalculatorIsTheProgramTheSettingNamesTakenWhole) {
    testsupport::ProgramFolder folder;
    Recording rec;
    EXPECT_TRUE(launcher::startCalculator());
    // This is set after the first call, so that call shows the program used before the setting
    // changes.
    settings::setValue("tools/calculator", "/opt/my tools/calc --big");
    EXPECT_TRUE(launcher::startCalculator());
    ASSERT_EQ(rec.starts.size(), 2u);
    EXPECT_EQ(rec.starts[0].program, "gnome-calculator");
    EXPECT_EQ(rec.starts[1].program, "/opt/my tools/calc --big"); // no shell splits it
    for (const auto& s : rec.starts)
        EXPECT_TRUE(s.args.isEmpty());
}

TEST(Launcher, ProgramFilesOpenAsFileUrlsOnlyWhenTheyExist) {
    testsupport::ProgramFolder folder;
    QDir(folder.path()).mkpath("play");
    // Opening for writing creates each file empty, and an existing file is all the check needs.
    for (const char* name : {"KORVEX2000.HLP", "play/play.htm"}) {
        QFile f(folder.file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    struct Case {
        const char* path;
        bool opens;
    };
    const Case cases[] = {
        {"KORVEX2000.HLP", true}, {"play/play.htm", true}, {"play/missing.htm", false}, {"play", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Recording rec;
        EXPECT_EQ(launcher::openProgramFile(c.path), c.opens);
        if (c.opens) {
            ASSERT_EQ(rec.opened.size(), 1);
            EXPECT_TRUE(rec.opened[0].isLocalFile());
            EXPECT_EQ(QFileInfo(rec.opened[0].toLocalFile()), QFileInfo(folder.file(c.path)));
        } else {
            EXPECT_TRUE(rec.opened.isEmpty());
        }
    }
    // A file that exists but whose opener fails also gives false.
    Recording refusing(false);
    EXPECT_FALSE(launcher::openProgramFile("KORVEX2000.HLP"));
}

TEST(Launcher, WebPagesAreTheSettingsValues) {
    testsupport::ProgramFolder folder;
    const std::pair<const char*, const char*> pages[] = {
        {"web/home", "https://www.vorda.example/"},
        {"web/online_demo", "https://www.vorda.example/demo/"},
        {"web/help_download", "https://www.vorda.example/download/help/"},
        {"web/demo_download", "https://www.vorda.example/download/demo/"},
    };
    Recording rec;
    for (const auto& [key, url] : pages)
        EXPECT_TRUE(launcher::openWebPage(key)) << key;
    settings::setValue("web/home", "https://mirror.example/start?x=1");
    EXPECT_TRUE(launcher::openWebPage("web/home"));
    // An unknown key opens nothing, so 5 URLs are kept: the 4 defaults and the changed home page.
    EXPECT_FALSE(launcher::openWebPage("web/nowhere"));

    ASSERT_EQ(rec.opened.size(), 5);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(rec.opened[i], QUrl(pages[i].second));
    EXPECT_EQ(rec.opened[4], QUrl("https://mirror.example/start?x=1"));
}

} // namespace

// The desktop's own opener: a local file whose type has no default program (the desktop's MIME tool names none) is
// not handed over, and open() says so.
TEST(Launcher, AFileNoProgramTakesIsNotOpened) {
    QTemporaryDir bin;
    const QString asked = bin.filePath("asked");
    QFile tool(bin.filePath("xdg-mime"));
    ASSERT_TRUE(tool.open(QIODevice::WriteOnly));
    // The script writes its arguments to asked and prints nothing, so the query names no default
    // program.
    tool.write(QStringLiteral("#!/bin/sh\necho \"$@\" > '%1'\n").arg(asked).toUtf8());
    tool.close();
    // The script is made owner-executable so that a search of PATH can run it.
    tool.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    // Placed first on PATH, the script is found before any installed xdg-mime.
    qputenv("PATH", QFile::encodeName(bin.path()) + ":" + path);
    QFile book(bin.filePath("book.xlsx"));
    ASSERT_TRUE(book.open(QIODevice::WriteOnly));
    book.close();
    const bool opened = launcher::open(QUrl::fromLocalFile(book.fileName()));
    // PATH is put back before the checks, so a failed check cannot leave it changed.
    qputenv("PATH", path);
    EXPECT_FALSE(opened);
    QFile query(asked);
    ASSERT_TRUE(query.open(QIODevice::ReadOnly));
    // The book is empty, so the type queried follows from the .xlsx name.
    EXPECT_EQ(query.readAll().trimmed(), "query default application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
}
