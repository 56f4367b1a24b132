/*
 * Gives each test its own program folder, filled from shipped files that are built once for the
 * whole suite, and points the program's paths at it. It then creates every window, so tests start
 * from the state after start-up. Teardown destroys the windows, flushes their deferred deletions
 * and resets the login state, so nothing carries over into the next test.
 */
#pragma once
#include "korvex/startup.h"
#include "shell/datamodule.h"
#include "shell/loginstate.h"
#include "shell/loginwindow.h"
#include "shell/mainwindow.h"
#include "shell/setlistwindow.h"
#include "widgets/windowregistry.h"

#include "common/paths.h"
#include "scripts/datagen/datagen.h"
#include "tests/support/testsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <gtest/gtest.h>

// A program folder with the shipped files and every KORVEX window created, as after start-up.
class KorvexFixture : public ::testing::Test {
protected:
    // Built once per suite; each test's SetUp installs from this folder into its own m_folder.
    static void SetUpTestSuite() {
        s_shipped = new QTemporaryDir;
        datagen::buildShipped(s_shipped->path());
    }
    static void TearDownTestSuite() {
        delete s_shipped;
        s_shipped = nullptr;
    }
    void SetUp() override {
        datagen::installMissing(s_shipped->path(), m_folder.path());
        paths::setProgramFolder(m_folder.path());
        LoginState::instance().reset();
        forms::createAll(korvexstart::entries());
    }
    void TearDown() override {
        forms::clear();
        // Posted DeferredDelete events are handled now, so objects scheduled for deletion are gone
        // before the next test creates its windows.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        LoginState::instance().reset();
    }

    Tform_main* main() const { return forms::get<Tform_main>(); }
    Tform_ztgl* list() const { return forms::get<Tform_ztgl>(); }
    Tform_user* login() const { return forms::get<Tform_user>(); }
    Tform_data* data() const { return Tform_data::current(); }

    // Opens the built-in set through the list and logs in as the super administrator.
    void loginAsAdministrator() {
        main()->show();
        ASSERT_TRUE(list()->isVisible());
        list()->selectRow(0);
        list()->BitBtn1Click();
        ASSERT_TRUE(login()->isVisible());
        login()->findChild<QComboBox*>("ComboBox1")->setEditText("超级管理员");
        login()->findChild<QLineEdit*>("Edit1")->setText("8888");
        login()->BitBtn1Click();
        // The login window hiding itself is the sign that the login succeeded.
        ASSERT_FALSE(login()->isVisible());
        ASSERT_TRUE(main()->setOpen());
    }

    testsupport::ProgramFolder m_folder;
    testsupport::Boxes m_boxes;
    static QTemporaryDir* s_shipped;
};
// An inline definition lets several test files include this header without defining the static
// twice.
inline QTemporaryDir* KorvexFixture::s_shipped = nullptr;
