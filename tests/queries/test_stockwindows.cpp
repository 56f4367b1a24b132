#include "masterdata/hpzl.h"
#include "queries/kchz.h"
#include "queries/pjdjxg.h"
#include "tests/support/korvexfixture.h"

#include "common/dates.h"
#include "common/sql.h"
#include "platform/launcher.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTableWidget>

namespace {

// The stock windows on the demo set, opened through the main window's commands.
class StockWindows : public KorvexFixture {
protected:
    void SetUp() override {
        KorvexFixture::SetUp();
        dates::Clock::set(QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
        loginAsAdministrator();
        launcher::setStarter([this](const launcher::Start& s) {
            m_started << s.program;
            return true;
        });
    }
    void TearDown() override {
        launcher::setStarter({});
        dates::Clock::reset();
        KorvexFixture::TearDown();
    }
    QSqlDatabase db() const { return data()->conn(); }
    template <class T = QWidget> T* control(QWidget* w, const char* name) const {
        T* c = w->findChild<T*>(QLatin1String(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    QStringList gridRow(QTableWidget* grid, int row) const {
        QStringList out;
        for (int c = 0; c < grid->columnCount(); ++c)
            out << (grid->item(row, c) ? grid->item(row, c)->text() : QString());
        return out;
    }
    QList<QStringList> staged() const {
        QList<QStringList> out;
        for (const QSqlRecord& r : sql::rows(db(), "select * from 打印内容表 order by seq")) {
            QStringList row;
            for (int c = 1; c <= 5; ++c)
                row << r.value(QString::number(c)).toString();
            out << row;
        }
        return out;
    }
    // Pictures of the windows for a look by eye: STOCK_GRAB names a folder.
    void grab(QWidget* w, const char* name) const {
        const QString folder = qEnvironmentVariable("STOCK_GRAB");
        if (!folder.isEmpty())
            w->grab().save(folder + "/" + name + ".png");
    }
    QStringList m_started;
};

TEST_F(StockWindows, SummaryByGoodsSumsAndPrints) {
    main()->runCommand("N91");
    auto* w = forms::get<Tform_kchz>();
    ASSERT_TRUE(w->isVisible());
    EXPECT_FALSE(main()->isEnabled());
    auto* grid = control<QTableWidget>(w, "StringGrid1");
    EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), "商品编码");
    EXPECT_EQ(grid->columnWidth(0), 140);

    control<QCheckBox>(w, "CheckBox4")->setChecked(true);
    control<QComboBox>(w, "ComboBox3")->setCurrentText("总仓库");
    w->ToolButton1Click();
    ASSERT_EQ(grid->rowCount(), 9 + 2);
    EXPECT_EQ(gridRow(grid, 0).mid(0, 4), (QStringList{"0001", "A4复印纸", "包", "600"}));
    EXPECT_EQ(gridRow(grid, 10).first(), "合计");
    EXPECT_EQ(gridRow(grid, 9), (QStringList{"", "", "", "", ""}));

    grab(w, "kchz");
    w->ToolButton10Click();
    const QList<QStringList> rows = staged();
    ASSERT_EQ(rows.size(), 1 + 11 + 1);
    EXPECT_EQ(rows.first(), (QStringList{"商品编码", "商品名称", "单位", "数量", "金额"}));
    EXPECT_EQ(rows.at(11).first(), "合计");
    EXPECT_EQ(m_started.size(), 1);

    w->ToolButton11Click();
    EXPECT_TRUE(main()->isEnabled());
}

TEST_F(StockWindows, EmptySummaryByWarehousePrintsCaptionsAndOneEmptyRow) {
    main()->runCommand("N92");
    auto* w = forms::get<Tform_kchz>();
    EXPECT_EQ(control<QTableWidget>(w, "StringGrid1")->horizontalHeaderItem(1)->text(), "仓库地址");
    control<QCheckBox>(w, "CheckBox7")->setChecked(true);
    control<QLineEdit>(w, "Edit3")->setText("没有此货品");
    w->ToolButton1Click();
    EXPECT_EQ(control<QTableWidget>(w, "StringGrid1")->rowCount(), 0);
    w->ToolButton10Click();
    EXPECT_EQ(staged(),
              (QList<QStringList>{{"仓库名称", "仓库地址", "仓库备注", "数量", "金额"}, {"", "", "", "", ""}}));
}

TEST_F(StockWindows, SummaryGoodsPickerNeedsTheGoodsRight) {
    main()->runCommand("N91");
    auto* w = forms::get<Tform_kchz>();
    w->SButtonClick();
    auto* goods = forms::get<Tform_hpzl>();
    ASSERT_TRUE(goods->isVisible());
    EXPECT_EQ(goods->windowTitle(), "库存汇总-选择货品");
    EXPECT_FALSE(w->isEnabled());
    goods->setCurrentRow(2);
    const QString code = goods->currentRecord().value("bm").toString();
    goods->pickCurrent();
    EXPECT_EQ(control<QLineEdit>(w, "Edit3")->text(), code);
    EXPECT_TRUE(w->isEnabled());

    // Without the right the refusal is all that happens.
    sql::exec(db(), "update 用户权限表 set pd='false' where yhqx='N27'");
    m_boxes.clear();
    w->SButtonClick();
    EXPECT_FALSE(goods->isVisible());
    EXPECT_EQ(m_boxes.texts(), QStringList{"你未被授权使用此功能！"});
    EXPECT_TRUE(w->isEnabled());
}

} // namespace
