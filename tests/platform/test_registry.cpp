/*
 * Tests registry::repairDataSource, giving each test a fresh testsupport::ProgramFolder. The
 * repair passes each candidate driver path to a probe and stops at the first path the probe
 * accepts. It then writes the data-source keys, which registry::value reads back. If the probe
 * accepts no path, all thirteen candidates are tried and a path outside the list is written. If it
 * accepts the third, probing stops there and values damaged beforehand are replaced. The keys live
 * in registry.ini in the data folder, where QSettings sees them as "/"-separated groups.
 */
#include "platform/registry.h"

#include "common/paths.h"
#include "tests/support/testsupport.h"

#include <QSettings>
#include <gtest/gtest.h>

namespace {

const QString sources = "software\\odbc\\odbc.ini\\odbc data sources";
const QString source = "software\\odbc\\odbc.ini\\marvistal";
const QString jet = "software\\odbc\\odbc.ini\\marvistal\\engines\\jet";

// Every candidate driver path, in the order the repair must probe them.
const QStringList candidates{
    "c:\\windows\\system32\\odbcjt32.dll", "D:\\windows\\system32\\odbcjt32.dll", "E:\\windows\\system32\\odbcjt32.dll",
    "F:\\windows\\system32\\odbcjt32.dll", "G:\\windows\\system32\\odbcjt32.dll", "H:\\windows\\system32\\odbcjt32.dll",
    "C:\\winNT\\system32\\odbcjt32.dll",   "D:\\winNT\\system32\\odbcjt32.dll",   "E:\\winNT\\system32\\odbcjt32.dll",
    "F:\\winNT\\system32\\odbcjt32.dll",   "G:\\winNT\\system32\\odbcjt32.dll",   "H:\\winNT\\system32\\odbcjt32.dll",
    "I:\\winNT\\system32\\odbcjt32.dll",
};

TEST(Registry, RepairWithoutADriverFileWritesEveryKeyWithTheFallbackDriver) {
    testsupport::ProgramFolder folder;
    QStringList probed;
    // The probe records every path it is asked about and reports none as present, so the repair
    // has to try the whole list.
    registry::repairDataSource([&](const QString& path) {
        probed << path;
        return false;
    });
    EXPECT_EQ(probed, candidates);

    struct Case {
        QString key, name;
        QVariant expected;
    };
    // The driver expected here is an I:\windows path, which is not one of the candidates, so it is
    // the value written when no probe succeeds.
    const Case cases[] = {
        {sources, "marvistal", "Microsoft Access Driver(*.mdb)"},
        {source, "driver", "I:\\windows\\system32\\odbcjt32.dll"},
        {source, "FIL", "Ms Access;"},
        {source, "UID", ""},
        {jet, "implicitcommitsync", "yes"},
        {jet, "maxbuffersize", 512},
        {jet, "pagetimeout", 10},
        {jet, "threeds", 3},
        {jet, "usercommitsync", "yes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.key + " / " + c.name).toStdString());
        const QVariant v = registry::value(c.key, c.name);
        ASSERT_TRUE(v.isValid());
        // Keys whose expected value is an int are compared as numbers; all others are compared as
        // text, so 512 and "512" would both pass the int case.
        if (c.expected.typeId() == QMetaType::Int)
            EXPECT_EQ(v.toInt(), c.expected.toInt());
        else
            EXPECT_EQ(v.toString(), c.expected.toString());
    }
    // DriverID must exist and be an empty QByteArray, which is different from a key that was never
    // written.
    const QVariant driverId = registry::value(source, "DriverID");
    ASSERT_TRUE(driverId.isValid());
    EXPECT_EQ(driverId.typeId(), QMetaType::QByteArray);
    EXPECT_TRUE(driverId.toByteArray().isEmpty());

    // PWD is never written, so reading it gives an invalid QVariant.
    EXPECT_FALSE(registry::value(source, "PWD").isValid());
    // Other readers of the file find the keys under "/"-separated groups.
    QSettings ini(paths::dataFile("registry.ini"), QSettings::IniFormat);
    EXPECT_EQ(ini.value("software/odbc/odbc.ini/marvistal/engines/jet/threeds").toInt(), 3);
}

TEST(Registry, RepairTakesTheFirstDriverThatExistsAndOverwritesADamagedSource) {
    testsupport::ProgramFolder folder;
    {
        QSettings ini(paths::dataFile("registry.ini"), QSettings::IniFormat);
        ini.setValue("software/odbc/odbc.ini/marvistal/FIL", "broken");
        ini.setValue("software/odbc/odbc.ini/marvistal/engines/jet/maxbuffersize", 1);
    }
    QStringList probed;
    registry::repairDataSource([&](const QString& path) {
        probed << path;
        // Two paths are reported present. E:\windows is third in the order and C:\winNT is
        // seventh, so only the first three candidates are ever probed.
        return path == "E:\\windows\\system32\\odbcjt32.dll" || path == "C:\\winNT\\system32\\odbcjt32.dll";
    });
    EXPECT_EQ(probed, candidates.mid(0, 3));
    EXPECT_EQ(registry::value(source, "driver").toString(), "E:\\windows\\system32\\odbcjt32.dll");
    // The damaged FIL and maxbuffersize values from before the repair are overwritten with the
    // standard ones.
    EXPECT_EQ(registry::value(source, "FIL").toString(), "Ms Access;");
    EXPECT_EQ(registry::value(jet, "maxbuffersize").toInt(), 512);
}

} // namespace
