#include "common/sql.h"
#include "common/sqlitefile.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(SqliteJournal, NetworkFileSystemsAreKnownByTheirType) {
    const QList<std::pair<long, bool>> types{
        {0x6969, true},            // NFS
        {0x517B, true},            // SMB
        {long(0xFF534D42), true},  // CIFS
        {long(0xFE534D42), true},  // SMB2
        {0x65735546, true},        // FUSE
        {0xEF53, false},           // ext2/3/4
        {0x58465342, false},       // XFS
        {long(0x9123683E), false}, // Btrfs
        {0x01021994, false},       // tmpfs
    };
    for (const auto& [type, network] : types)
        EXPECT_EQ(isNetworkFileSystemType(type), network) << std::hex << type;
}

TEST(SqliteJournal, ALocalFileUsesTheLogAndIsOneFileOnceClosed) {
    QTemporaryDir dir;
    const QString path = dir.filePath("帐套 #1.mdb");
    ASSERT_FALSE(onNetworkFileSystem(dir.path()));
    SqliteFile a = SqliteFile::create(path);
    EXPECT_EQ(sql::scalar(a.db(), "PRAGMA journal_mode").toString(), "wal");
    EXPECT_EQ(sql::scalar(a.db(), "PRAGMA synchronous").toInt(), 2); // FULL
    EXPECT_EQ(sql::scalar(a.db(), "PRAGMA cache_size").toInt(), -65536);
    sql::exec(a.db(), "CREATE TABLE t (v TEXT)");
    SqliteFile b = SqliteFile::open(path);
    sql::exec(a.db(), "INSERT INTO t VALUES ('x')");
    ASSERT_GT(QFileInfo(path + "-wal").size(), 0);
    // Closing one connection while another still reads moves the log into the file.
    a.close();
    EXPECT_EQ(QFileInfo(path + "-wal").size(), 0);
    EXPECT_EQ(sql::scalar(b.db(), "SELECT v FROM t").toString(), "x");
    b.close();
    EXPECT_FALSE(QFileInfo::exists(path + "-wal"));
    EXPECT_FALSE(QFileInfo::exists(path + "-shm"));
}

} // namespace
