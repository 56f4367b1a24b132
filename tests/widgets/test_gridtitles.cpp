#include "widgets/gridtitles.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

// A grid's column titles, as the table's headers measure them: each fits its text in the face it is painted in (the
// header's own, or the one the model names for that title), and a size the model names is kept as named.
TEST(GridTitles, EachTitleFitsTheFaceItIsPaintedIn) {
    QFont large;
    large.setPixelSize(40);
    struct Case {
        const char* what;
        QString text;
        QVariant face; // Qt::FontRole
        QVariant size; // Qt::SizeHintRole
    } cases[] = {
        {"the header's face", QStringLiteral("账套编号"), {}, {}},
        {"a face named by the model", QStringLiteral("账套名称"), large, {}},
        {"a size named by the model", QStringLiteral("备注"), {}, QSize(77, 33)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QStandardItemModel model(1, 1);
        model.setHeaderData(0, Qt::Horizontal, c.text);
        if (c.face.isValid())
            model.setHeaderData(0, Qt::Horizontal, c.face, Qt::FontRole);
        if (c.size.isValid())
            model.setHeaderData(0, Qt::Horizontal, c.size, Qt::SizeHintRole);
        QTableView table;
        widgets::GridTitles::setOn(&table);
        table.setModel(&model);
        QHeaderView* titles = table.horizontalHeader();
        EXPECT_FALSE(titles->highlightSections());
        EXPECT_TRUE(titles->sectionsClickable());
        if (c.size.isValid()) {
            EXPECT_EQ(titles->sectionSizeHint(0), 77);
            EXPECT_EQ(titles->sizeHint().height(), 33);
            continue;
        }
        const QFontMetrics painted(c.face.isValid() ? c.face.value<QFont>() : titles->font());
        EXPECT_GE(titles->sectionSizeHint(0), painted.horizontalAdvance(c.text));
        EXPECT_GE(titles->sizeHint().height(), painted.height());
    }
}

} // namespace
