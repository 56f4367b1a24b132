/*
 * Builds the rights tabs: one page per RightsPage, its check boxes laid out in a grid of
 * shape.columns columns, and 全选 and 全清 buttons that call tick() for their own page. Every box is
 * kept three ways: in m_boxes in creation order, in its Page's list, and in m_byKey, which holds
 * the first box made for each key. tickedKeys() and setTicked() read the "rightKey" property set
 * on each box. The Shape chooses between two page layouts, and addBelow() tells them apart by
 * whether the page has a column. passwordGroup builds a separate group box that starts hidden.
 */
#include "rightsgrid.h"

#include "formkit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace widgets {

RightsGrid::RightsGrid(const QList<RightsPage>& pages, const Shape& shape, QWidget* parent)
    : QTabWidget(parent), m_shape(shape) {
    // A zero or negative count becomes 1, so placeBoxes never divides by zero.
    const int columns = qMax(1, shape.columns);
    // p is captured by value, so each page's buttons tick only that page. Without buttonName the
    // buttons stay unnamed.
    const auto pageButtons = [this](int p, QWidget* page) {
        auto* all = new QPushButton(QStringLiteral("全选"), page);
        auto* none = new QPushButton(QStringLiteral("全清"), page);
        if (m_shape.buttonName) {
            all->setObjectName(m_shape.buttonName(p, true));
            none->setObjectName(m_shape.buttonName(p, false));
        }
        connect(all, &QPushButton::clicked, this, [this, p] { tick(true, p); });
        connect(none, &QPushButton::clicked, this, [this, p] { tick(false, p); });
        return std::pair{all, none};
    };
    // Makes the box; false when it is hidden.
    const auto makeBox = [this](const RightBox& b, Page& page) {
        auto* check = new QCheckBox(b.caption, page.widget);
        check->setObjectName(b.objectName.isEmpty() ? b.key : b.objectName);
        // The key is read back from this property by tickedKeys() and setTicked().
        check->setProperty("rightKey", b.key);
        if (b.blue)
            check->setStyleSheet(QStringLiteral("color: blue;"));
        m_boxes << check;
        page.boxes << check;
        // With a repeated key, box(key) gives the first box, while setTicked() sets all of them
        // alike and tickedKeys() lists the key once per ticked box.
        if (!m_byKey.contains(b.key))
            m_byKey.insert(b.key, check);
        if (b.hidden)
            check->hide();
        return !b.hidden;
    };
    // The page's boxes on its grid, row by row; a hidden box takes no place. Gives the number of places taken.
    const auto placeBoxes = [&](const RightsPage& from, Page& page) {
        int placed = 0;
        for (const RightBox& b : from.boxes)
            if (makeBox(b, page)) {
                // With 4 columns, the sixth box shown (placed 5) goes to row 1, column 1; hidden
                // boxes are skipped, so they leave no gap.
                page.grid->addWidget(page.boxes.last(), placed / columns, placed % columns);
                ++placed;
            }
        return placed;
    };

    if (shape.buttons == PageButtons::Foot) {
        // Every page with its buttons first, then the boxes, page by page.
        for (int p = 0; p < pages.size(); ++p) {
            // The grid gets no parent here; it comes to belong to the page when it is added to the
            // column.
            Page page{new QWidget(this), new QGridLayout, nullptr, 0, {}};
            if (!pages.at(p).objectName.isEmpty())
                page.widget->setObjectName(pages.at(p).objectName);
            page.column = new QVBoxLayout(page.widget);
            page.column->addLayout(page.grid);
            // The stretch pushes the buttons to the foot. addBelow() inserts at index 1, between
            // the grid and this stretch.
            page.column->addStretch();
            const auto [all, none] = pageButtons(p, page.widget);
            auto* row = new QHBoxLayout;
            row->addWidget(all);
            row->addWidget(none);
            row->addStretch();
            page.column->addLayout(row);
            addTab(page.widget, pages.at(p).caption);
            m_pages << page;
        }
        for (int p = 0; p < pages.size(); ++p)
            placeBoxes(pages.at(p), m_pages[p]);
        return;
    }

    // The boxes, then the buttons as the grid's next row, page by page.
    for (int p = 0; p < pages.size(); ++p) {
        Page page{new QWidget(this), nullptr, nullptr, 0, {}};
        if (!pages.at(p).objectName.isEmpty())
            page.widget->setObjectName(pages.at(p).objectName);
        // Here the grid is the page's own layout and column stays null, which is how addBelow()
        // knows the layout.
        page.grid = new QGridLayout(page.widget);
        const int placed = placeBoxes(pages.at(p), page);
        const auto [all, none] = pageButtons(p, page.widget);
        // With 5 shown boxes in 4 columns: (5+3)/4 = 2 rows of boxes (rows 0 and 1), so the
        // buttons go to row 3 and row 2 stays empty as a gap. With no boxes, the buttons go to row
        // 1.
        const int last = (placed + columns - 1) / columns + 1;
        page.grid->addWidget(all, last, 0);
        page.grid->addWidget(none, last, 1);
        // The stretch row under the buttons keeps everything packed at the top. Widgets from
        // addBelow() start two rows below the buttons.
        page.grid->setRowStretch(last + 1, 1);
        page.nextRow = last + 2;
        m_pages << page;
        addTab(page.widget, pages.at(p).caption);
    }
}

// Boxes are taken in m_boxes order, page by page as given, hidden boxes included.
QStringList RightsGrid::tickedKeys() const {
    QStringList out;
    for (const QCheckBox* b : m_boxes)
        if (b->isChecked())
            out << b->property("rightKey").toString();
    return out;
}

// A negative page ticks every box; an index past the last page does nothing. Hidden boxes are
// ticked as well.
void RightsGrid::tick(bool on, int page) {
    if (page >= 0 && page < m_pages.size()) {
        for (QCheckBox* b : std::as_const(m_pages[page].boxes))
            b->setChecked(on);
        return;
    }
    if (page < 0)
        for (QCheckBox* b : std::as_const(m_boxes))
            b->setChecked(on);
}

// Every box whose key is missing from keys is cleared, hidden ones included.
void RightsGrid::setTicked(const QSet<QString>& keys) {
    for (QCheckBox* b : std::as_const(m_boxes))
        b->setChecked(keys.contains(b->property("rightKey").toString()));
}

void RightsGrid::addBelow(int page, QWidget* widget) {
    // page must be the index of an existing page.
    Page& p = m_pages[page];
    widget->setParent(p.widget);
    if (p.column)
        p.column->insertWidget(1, widget);
    else
        p.grid->addWidget(widget, p.nextRow++, 0, 1, qMax(1, m_shape.columns));
}

// The group's title is fixed; names give only the control names. The caller must show the group
// when it is wanted.
PasswordGroup passwordGroup(QWidget* parent, const PasswordGroupNames& names, const QString& label, bool bold) {
    PasswordGroup g;
    g.group = new QGroupBox(QStringLiteral("删除口令"), parent);
    g.group->setObjectName(names.group);
    g.password = passwordEdit(names.password, g.group, bold);
    g.ok = new QPushButton(QStringLiteral("确定"), g.group);
    g.ok->setObjectName(names.ok);
    g.cancel = new QPushButton(QStringLiteral("取消"), g.group);
    g.cancel->setObjectName(names.cancel);
    auto* row = new QHBoxLayout(g.group);
    if (!label.isEmpty())
        row->addWidget(new QLabel(label, g.group));
    row->addWidget(g.password, 1);
    row->addWidget(g.ok);
    row->addWidget(g.cancel);
    g.group->hide();
    return g;
}

} // namespace widgets
