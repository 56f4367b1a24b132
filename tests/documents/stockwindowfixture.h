#pragma once
#include "documents/entrywindow.h"
#include "documents/linegridwidgets.h"
#include "tests/support/korvexfixture.h"

#include "common/dates.h"
#include "common/sql.h"
#include "platform/launcher.h"

#include <QAction>
#include <QLabel>
#include <QRadioButton>
#include <QTest>

// The demo set opened by the administrator on a fixed day; helpers that drive an entry window as a user does.
class StockWindowFixture : public KorvexFixture {
protected:
    void SetUp() override {
        KorvexFixture::SetUp();
        dates::Clock::set(QDateTime(QDate(2026, 3, 10), QTime(9, 30)));
        loginAsAdministrator();
        launcher::setStarter([](const launcher::Start&) { return true; });
    }
    void TearDown() override {
        launcher::setStarter({});
        dates::Clock::reset();
        KorvexFixture::TearDown();
    }

    QSqlDatabase db() const { return data()->conn(); }
    int count(const QString& statement, const QVariantList& values = {}) const {
        return sql::scalar(db(), statement, values).toInt();
    }
    double stockOf(const QString& warehouse, const QString& code, const char* column = "sl") const {
        return sql::scalar(db(), QStringLiteral("SELECT %1 FROM 库存信息表 WHERE ckmc=? AND bm=?").arg(column),
                           {warehouse, code})
            .toDouble();
    }

    template <class T = QWidget> static T* control(QWidget* w, const char* name) { return w->findChild<T*>(name); }
    static bool toolEnabled(QWidget* w, const char* name) { return control(w, name)->isEnabled(); }
    static bool toolVisible(QWidget* w, const char* name) {
        auto* a = qobject_cast<QAction*>(control(w, name)->property("toolAction").value<QObject*>());
        return a && a->isVisible();
    }

    // Keys go where the user's keys go: to the open editor, else to the grid; the echo runs after each.
    static QWidget* keyTarget(documents::EntryWindow* w) {
        return w->grid()->editor() ? w->grid()->editor() : w->grid();
    }
    static void key(documents::EntryWindow* w, Qt::Key k) {
        QTest::keyClick(keyTarget(w), k);
        QCoreApplication::processEvents();
    }
    static void type(documents::EntryWindow* w, const QString& text) {
        for (QChar ch : text) {
            QTest::keyClick(keyTarget(w), ch.toLatin1());
            QCoreApplication::processEvents();
        }
    }
    // A line as the user enters it: the code typed into the name cell and taken from the drop-down with Enter,
    // then the quantity and (when given) the price, each closed with Enter.
    static void enterLine(documents::EntryWindow* w, int line, const QString& code, const QString& quantity,
                          const QString& price = {}) {
        w->grid()->setCurrent(line, 0);
        type(w, code);
        key(w, Qt::Key_Return);
        type(w, quantity);
        key(w, Qt::Key_Return);
        if (!price.isEmpty())
            type(w, price); // replaces the picked price
        key(w, Qt::Key_Return);
    }
};
