#pragma once
#include "documents/stocktakemodel.h"
#include "documents/stocktakewindow.h"
#include "tests/support/gridkeys.h"
#include "tests/support/korvexfixture.h"
#include "tests/support/otherprogram.h"

#include "common/dates.h"
#include "common/exactsum.h"
#include "common/number.h"
#include "common/sql.h"

#include <QSqlRecord>
#include <gtest/gtest.h>

// The window opened by 盘点登记 on the demo set, on a fixed day.
class StocktakeWindowFixture : public KorvexFixture {
protected:
    void SetUp() override {
        KorvexFixture::SetUp();
        dates::Clock::set(QDateTime(QDate(2026, 3, 10), QTime(9, 30)));
        loginAsAdministrator();
        open();
    }
    void TearDown() override {
        dates::Clock::reset();
        KorvexFixture::TearDown();
    }
    void open() {
        main()->runCommand("N65");
        w = forms::get<Tform_pddj>();
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->isVisible());
    }
    QSqlDatabase db() const { return data()->conn(); }
    bool enabled(const char* name) const { return w->findChild<QWidget*>(name)->isEnabled(); }
    QString cell(int row, int column) const { return w->grid()->text(row, column); }
    void key(Qt::Key k) { testsupport::pressKey(w->grid(), k); }
    void type(const QString& text) { testsupport::typeText(w->grid(), text); }
    int stockRows() const { return sql::scalar(db(), "SELECT count(*) FROM 库存信息表").toInt(); }
    QSqlRecord stockRow(const QString& code) const {
        return sql::rows(db(), "SELECT * FROM 库存信息表 WHERE ckmc='总仓库' AND bm=?", {code}).value(0);
    }
    // A counted quantity typed into a row, as the grid's echo recomputes it.
    void countRow(int row, const QString& quantity) {
        w->grid()->setCurrent(row, documents::pd::Quantity);
        w->grid()->setText(row, documents::pd::Quantity, quantity);
        w->Edit6Change();
    }
    // Ends the count on screen, answering yes to ending and to posting.
    void endAndPost() {
        m_boxes.script(dialogs::Button::Yes);
        m_boxes.script(dialogs::Button::Yes);
        w->ToolButton15Click();
    }
    // The sums of the grid's book, counted and surplus amount columns, added as on paper, in the amount format: a
    // row not counted (its counted quantity blank) keeps its book, which counts as its counted amount.
    QStringList gridSums() const {
        num::ExactSum sums[3];
        const int columns[3] = {documents::pd::BookAmount, documents::pd::Amount, documents::pd::DiffAmount};
        for (int r = 0; r < w->model()->rowCount(); ++r) {
            const bool counted = !cell(r, documents::pd::Quantity).isEmpty();
            for (int i = 0; i < 3; ++i)
                sums[i].add(QVariant(cell(r, i == 1 && !counted ? documents::pd::BookAmount : columns[i])));
        }
        return {sums[0].fixed(2), sums[1].fixed(2), sums[2].fixed(2)};
    }
    // Another clerk's program saves a goods-in of 5 of 0001 at 19.5 (under the first number of the day: the
    // goods-ins saved before are taken away, their stock kept).
    void otherClerkSavesAGoodsIn() {
        sql::exec(db(), "DELETE FROM 入库信息详表");
        sql::exec(db(), "DELETE FROM 入库信息表");
        testsupport::OtherProgram other("StocktakeOtherClerk.SavesAGoodsIn", {"goods-in", data()->filePath()});
        EXPECT_EQ(other.waitFor("saved"), "");
        EXPECT_EQ(other.finish(), 0) << other.reports().join(" / ").toStdString();
    }
    // Another clerk's program changes the master data (StocktakeOtherClerk.ChangesTheMasters).
    void otherClerkChanges(const QStringList& change) {
        testsupport::OtherProgram other("StocktakeOtherClerk.ChangesTheMasters",
                                        QStringList{change.at(0), data()->filePath()} + change.mid(1));
        EXPECT_EQ(other.waitFor("done"), "");
        EXPECT_EQ(other.finish(), 0) << other.reports().join(" / ").toStdString();
    }
    QSqlRecord lineOf(const QString& code) const {
        return sql::rows(db(), "SELECT * FROM 盘点信息详表 WHERE bm=?", {code}).value(0);
    }
    QString gridTotals() const {
        const QStringList s = gridSums();
        return QString("%1条记录,合计:帐面金额%2元,实际金额%3元,损溢金额%4元")
            .arg(w->model()->rowCount())
            .arg(s[0], s[1], s[2]);
    }
    Tform_pddj* w = nullptr;
};
