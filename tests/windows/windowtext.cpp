/*
 * Reads a shown window for text that does not fit and controls that overlap. Checker walks the
 * widget tree depth first and hands each visible control to a check for its kind. The check
 * compares the room the style or layout gives it with what its text needs, allowing kSlack, and
 * records an Offence on failure. Controls counted as content are collected during the walk and
 * compared pairwise afterwards, so the walk must finish before overlaps runs. rowsInView
 * separately measures the largest grid, and describe turns findings into one line each.
 */
#include "windowtext.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSet>
#include <QSlider>
#include <QStyle>
#include <QStyleOption>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTableView>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>

namespace windowtext {

namespace {

// A pixel of slack for rounding in the style's own arithmetic.
constexpr int kSlack = 1;
// Grids of at most this many columns are expected to show them all.
constexpr int kFewColumns = 4;

// Falls back to the class name, so every offence names some control.
QString nameOf(const QWidget* w) {
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

// Controls Qt creates for itself carry object names starting with "qt_"; walk skips them together
// with everything beneath them.
bool isInternal(const QWidget* w) {
    return w->objectName().startsWith(QLatin1String("qt_"));
}

// The widest of the lines split on '\n' gives the width, so "ab\nabcd" is measured by "abcd".
int widestLine(const QFontMetrics& fm, const QString& text) {
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = qMax(widest, fm.horizontalAdvance(line));
    return widest;
}

QString quoted(const QString& text) {
    return QStringLiteral("「%1」").arg(text);
}

// State for one run over one window. m_content is filled by walk and read by overlaps, and m_out
// gathers the offences in the order they are found.
class Checker {
public:
    Checker(QWidget* window, const QString& windowName) : m_window(window), m_windowName(windowName) {}

    // Order matters: overlaps reads the content list that walk fills.
    QList<Offence> run() {
        walk(m_window);
        overlaps();
        return m_out;
    }

private:
    void add(const QWidget* w, const QString& what) { m_out << Offence{m_windowName, nameOf(w), what}; }

    // Depth first over the visible controls; composite controls (grids, combo boxes, spin boxes) are read as one.
    void walk(QWidget* parent) {
        for (QObject* o : parent->children()) {
            auto* w = qobject_cast<QWidget*>(o);
            // Child windows such as dialogs and popups are checked on their own and are not part
            // of this one. Hidden or zero-sized controls show nothing.
            if (!w || w->isWindow() || !w->isVisible() || isInternal(w) || w->width() <= 0 || w->height() <= 0)
                continue;
            // A control checked here still goes through the content test below, which decides
            // whether its children are walked.
            if (auto* l = qobject_cast<QLabel*>(w))
                label(l);
            else if (auto* b = qobject_cast<QAbstractButton*>(w))
                button(b);
            else if (auto* g = qobject_cast<QGroupBox*>(w))
                groupBox(g);
            else if (auto* t = qobject_cast<QToolBar*>(w))
                toolBar(t);
            else if (auto* v = qobject_cast<QAbstractItemView*>(w))
                itemView(v);
            // Content controls are recorded for the overlap test and not descended into. Their own
            // children, such as a combo box's editor or a grid's viewport, are read as part of
            // them.
            if (isContent(w)) {
                m_content << w;
                continue;
            }
            // The scroll area's viewport has a "qt_" name that walk would skip, so the scrolled
            // widget is walked directly.
            if (auto* area = qobject_cast<QScrollArea*>(w)) {
                if (area->widget() && area->widget()->isVisible())
                    walk(area->widget());
                continue;
            }
            walk(w);
        }
    }

    static bool isContent(const QWidget* w) {
        // A QScrollArea is also a QAbstractScrollArea. It is excluded first so that its contents
        // are compared one by one, not as one block.
        if (qobject_cast<const QScrollArea*>(w))
            return false;
        return qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w) ||
               qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
               qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QAbstractScrollArea*>(w) ||
               qobject_cast<const QProgressBar*>(w) || qobject_cast<const QSlider*>(w) ||
               qobject_cast<const QTabBar*>(w) || qobject_cast<const QMenuBar*>(w);
    }

    void label(QLabel* l) {
        // Empty labels and picture labels have no text to measure.
        if (l->text().isEmpty() || !l->pixmap().isNull())
            return;
        const QFontMetrics fm = l->fontMetrics();
        // The room is the contents rectangle shrunk by the margin on all four sides.
        QRect room = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
        int indent = l->indent();
        // A negative indent follows QLabel's own rule: half the width of 'x' when the label has a
        // frame, otherwise none.
        if (indent < 0)
            indent = l->frameWidth() > 0 ? fm.horizontalAdvance(QLatin1Char('x')) / 2 : 0;
        room.setWidth(room.width() - indent);
        const bool rich =
            l->textFormat() == Qt::RichText || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text()));
        // A wrapping label cannot run out of width. Only the height it needs at its current width
        // is compared with its height.
        if (l->wordWrap()) {
            const int needed = l->heightForWidth(l->width());
            if (needed > l->height() + kSlack)
                add(l,
                    QStringLiteral("换行文字需高 %1，只有 %2：%3").arg(needed).arg(l->height()).arg(quoted(l->text())));
            return;
        }
        QString text = l->text();
        int width = 0;
        int lines = 1;
        // Rich text is laid out in a QTextDocument with the label's font and no margin, and the
        // ideal width is rounded up. The plain text is kept for the height test, and lines stays
        // 1. Plain text drops mnemonic ampersands only when the label has a buddy.
        if (rich) {
            QTextDocument doc;
            doc.setDefaultFont(l->font());
            doc.setDocumentMargin(0);
            doc.setHtml(text);
            text = doc.toPlainText();
            width = qCeil(doc.idealWidth());
        } else {
            if (l->buddy())
                text = shownCaption(text);
            width = widestLine(fm, text);
            lines = int(text.count(QLatin1Char('\n'))) + 1;
        }
        if (width > room.width() + kSlack)
            add(l, QStringLiteral("文字需宽 %1，只有 %2：%3").arg(width).arg(room.width()).arg(quoted(text)));
        // Glyphs, not the face's generous line box, must fit in height.
        const int inkHeight = fm.tightBoundingRect(text.section(QLatin1Char('\n'), 0, 0)).height();
        // A single line is measured by its ink only. Several lines take line spacing each: 3 lines
        // at a spacing of 17 need 51.
        const int height = lines == 1 ? inkHeight : lines * fm.lineSpacing();
        if (height > room.height() + kSlack)
            add(l, QStringLiteral("文字需高 %1，只有 %2：%3").arg(height).arg(room.height()).arg(quoted(text)));
    }

    void button(QAbstractButton* b) {
        if (b->text().isEmpty())
            return;
        const QString text = shownCaption(b->text());
        // The push-button option is filled as the button itself would fill it, so the style
        // returns the same contents rectangle it paints in. The icon adds its width plus 4, and a
        // menu adds the indicator width.
        if (auto* p = qobject_cast<QPushButton*>(b)) {
            QStyleOptionButton opt;
            opt.initFrom(p);
            opt.text = p->text();
            opt.icon = p->icon();
            opt.iconSize = p->iconSize();
            if (p->isFlat())
                opt.features |= QStyleOptionButton::Flat;
            if (p->menu())
                opt.features |= QStyleOptionButton::HasMenu;
            if (p->autoDefault() || p->isDefault())
                opt.features |= QStyleOptionButton::AutoDefaultButton;
            const QRect room = p->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, p);
            int needed = widestLine(p->fontMetrics(), text);
            if (!p->icon().isNull())
                needed += p->iconSize().width() + 4;
            if (p->menu())
                needed += p->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &opt, p);
            if (needed > room.width() + kSlack)
                add(b, QStringLiteral("按钮文字需宽 %1，只有 %2：%3").arg(needed).arg(room.width()).arg(quoted(text)));
            return;
        }
        // Icon-only tool buttons show no text, so there is nothing to cut.
        if (auto* t = qobject_cast<QToolButton*>(b))
            if (t->toolButtonStyle() == Qt::ToolButtonIconOnly && !t->icon().isNull())
                return;
        // Check boxes, radio buttons and tool buttons ask exactly for the room their text needs.
        const QSize hint = b->sizeHint();
        if (hint.width() > b->width() + kSlack)
            add(b, QStringLiteral("文字需宽 %1，只有 %2：%3").arg(hint.width()).arg(b->width()).arg(quoted(text)));
    }

    // The style is asked where the title label falls. The title is cut when it starts left of 0 or
    // ends past the last pixel. The reported need is right + 1, the first pixel past the title.
    void groupBox(QGroupBox* g) {
        if (g->title().isEmpty())
            return;
        QStyleOptionGroupBox opt;
        opt.initFrom(g);
        opt.text = g->title();
        opt.lineWidth = 1;
        opt.midLineWidth = 0;
        opt.textAlignment = Qt::Alignment(g->alignment());
        opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        if (g->isCheckable())
            opt.subControls |= QStyle::SC_GroupBoxCheckBox;
        if (g->isFlat())
            opt.features |= QStyleOptionFrame::Flat;
        const QRect label = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
        if (label.left() < 0 || label.right() > g->width() - 1 + kSlack)
            add(g, QStringLiteral("标题需宽 %1，只有 %2：%3")
                       .arg(label.right() + 1)
                       .arg(g->width())
                       .arg(quoted(shownCaption(g->title()))));
    }

    // One offence is added for each visible extension button; normally there is at most one.
    void toolBar(QToolBar* t) {
        // Buttons that do not fit go behind the tool bar's extension arrow, out of sight.
        for (auto* b :
             t->findChildren<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"), Qt::FindDirectChildrenOnly))
            if (b->isVisible())
                add(t, QStringLiteral("工具栏放不下它的按钮"));
    }

    // Table views get header, cell and column checks. Other views get only a header that is their
    // direct child, as in a tree view.
    void itemView(QAbstractItemView* v) {
        if (!v->model())
            return;
        if (auto* table = qobject_cast<QTableView*>(v)) {
            header(table->horizontalHeader());
            cells(table);
            allColumnsInView(table);
        } else if (auto* header = v->findChild<QHeaderView*>(QString(), Qt::FindDirectChildrenOnly)) {
            this->header(header);
        }
    }

    // Only horizontal headers are read. Hidden or zero-width sections and blank titles are
    // skipped. A FontRole font replaces the header's metrics, and the sort indicator is set so the
    // style counts its room.
    void header(QHeaderView* h) {
        if (!h || !h->isVisible() || h->orientation() != Qt::Horizontal || !h->model())
            return;
        QAbstractItemModel* model = h->model();
        const bool lastStretches = h->stretchLastSection();
        for (int i = 0; i < h->count(); ++i) {
            if (h->isSectionHidden(i) || h->sectionSize(i) <= 0)
                continue;
            const QString text = model->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
            if (text.trimmed().isEmpty())
                continue;
            QStyleOptionHeader opt;
            opt.initFrom(h);
            const QVariant font = model->headerData(i, Qt::Horizontal, Qt::FontRole);
            if (font.isValid())
                opt.fontMetrics = QFontMetrics(font.value<QFont>());
            opt.section = i;
            opt.orientation = Qt::Horizontal;
            opt.text = text;
            if (h->isSortIndicatorShown() && h->sortIndicatorSection() == i)
                opt.sortIndicator = h->sortIndicatorOrder() == Qt::AscendingOrder ? QStyleOptionHeader::SortDown
                                                                                  : QStyleOptionHeader::SortUp;
            const QSize needed = h->style()->sizeFromContents(QStyle::CT_HeaderSection, &opt, QSize(), h);
            int size = h->sectionSize(i);
            // The last column that stretches to the edge shows what the view's width gives it.
            if (lastStretches && h->visualIndex(i) == h->count() - 1)
                size = qMax(size, h->viewport()->width() - h->sectionViewportPosition(i));
            // Header offences name the view and the logical column index, not the window's
            // control.
            const QString column = QStringLiteral("%1 列%2").arg(nameOf(h->parentWidget())).arg(i);
            if (needed.width() > size + kSlack)
                m_out << Offence{
                    m_windowName, column,
                    QStringLiteral("列头需宽 %1，只有 %2：%3").arg(needed.width()).arg(size).arg(quoted(text))};
            if (needed.height() > h->height() + kSlack)
                m_out << Offence{
                    m_windowName, column,
                    QStringLiteral("列头需高 %1，只有 %2：%3").arg(needed.height()).arg(h->height()).arg(quoted(text))};
        }
    }

    // A grid of a few columns (a side panel, a small list) shows all of them without scrolling sideways.
    void allColumnsInView(QTableView* t) {
        // Visible widths are summed and checked only for 1 to 4 columns. Three columns of 120 make
        // 360, which in a 340-wide viewport is an offence. Five columns are never checked here.
        QHeaderView* h = t->horizontalHeader();
        int columns = 0;
        int width = 0;
        for (int c = 0; c < h->count(); ++c)
            if (!h->isSectionHidden(c) && h->sectionSize(c) > 0) {
                ++columns;
                width += h->sectionSize(c);
            }
        if (columns == 0 || columns > kFewColumns || width <= t->viewport()->width() + kSlack)
            return;
        add(t, QStringLiteral("%1 列需宽 %2，表格只显示 %3").arg(columns).arg(width).arg(t->viewport()->width()));
    }

    // The cells in view: a value cut to "1322.5…" is as unreadable as a cut caption.
    void cells(QTableView* t) {
        QAbstractItemModel* model = t->model();
        const int rows = model->rowCount(t->rootIndex());
        if (rows == 0)
            return;
        // The rows in view are the rows at the top pixel and the bottom pixel of the viewport. A
        // negative first row means nothing is in view. A negative last row means the rows end
        // above the bottom, so the check runs to the final row.
        int first = t->rowAt(0);
        int last = t->rowAt(t->viewport()->height() - 1);
        if (first < 0)
            return;
        if (last < 0)
            last = rows - 1;
        // The focus-frame margin plus one pixel is allowed on each side of the text.
        const int margin = t->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, t) + 1;
        for (int c = 0; c < model->columnCount(t->rootIndex()); ++c) {
            if (t->isColumnHidden(c) || t->columnWidth(c) <= 0)
                continue;
            int width = t->columnWidth(c);
            if (t->horizontalHeader()->stretchLastSection() &&
                t->horizontalHeader()->visualIndex(c) == t->horizontalHeader()->count() - 1)
                width = qMax(width, t->viewport()->width() - t->columnViewportPosition(c));
            for (int r = first; r <= last; ++r) {
                // Spanned cells are skipped, since their width is not one column's.
                if (t->isRowHidden(r) || t->columnSpan(r, c) > 1)
                    continue;
                const QModelIndex index = model->index(r, c, t->rootIndex());
                const QVariant value = index.data(Qt::DisplayRole);
                if (!value.isValid())
                    continue;
                QString text = value.toString();
                // A styled delegate's displayText gives the text actually painted, for example a
                // number formatted for the view's locale.
                if (auto* d = qobject_cast<QStyledItemDelegate*>(t->itemDelegateForIndex(index)))
                    text = d->displayText(value, t->locale());
                if (text.isEmpty())
                    continue;
                const QVariant font = index.data(Qt::FontRole);
                const QFontMetrics fm(font.isValid() ? font.value<QFont>() : t->font());
                // Cells tall enough for two lines wrap their text instead of cutting it.
                if (t->wordWrap() && t->rowHeight(r) >= 2 * fm.lineSpacing())
                    continue;
                int needed = widestLine(fm, text) + 2 * margin;
                // A checkable cell also needs room for the check indicator and one more margin.
                if (index.data(Qt::CheckStateRole).isValid())
                    needed += t->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, t) + margin;
                if (needed > width + kSlack) {
                    const QString head = model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
                    m_out << Offence{m_windowName, QStringLiteral("%1 列%2").arg(nameOf(t)).arg(c),
                                     QStringLiteral("%1 列的内容需宽 %2，只有 %3：%4")
                                         .arg(quoted(head))
                                         .arg(needed)
                                         .arg(width)
                                         .arg(quoted(text))};
                    // One offence per column is enough: the first cut cell found.
                    break;
                }
            }
        }
    }

    // The part of a control the clerk sees, in window coordinates: its rectangle clipped by every parent.
    QRect visibleRect(const QWidget* w) const {
        // The rectangle is intersected with each ancestor up to the window. A 200-wide label at x
        // 150 inside a 300-wide panel at 0 keeps only 150.
        QRect r(w->mapTo(m_window, QPoint(0, 0)), w->size());
        for (const QWidget* p = w->parentWidget(); p && p != m_window; p = p->parentWidget())
            r &= QRect(p->mapTo(m_window, QPoint(0, 0)), p->size());
        return r;
    }

    // Every pair of content controls is compared once. Pairs where one contains the other are
    // skipped, and the offence is recorded on the earlier control of the pair.
    void overlaps() {
        QList<QRect> rects;
        for (const QWidget* w : m_content)
            rects << visibleRect(w);
        for (int i = 0; i < m_content.size(); ++i)
            for (int j = i + 1; j < m_content.size(); ++j) {
                const QRect both = rects.at(i) & rects.at(j);
                if (both.width() <= 0 || both.height() <= 0)
                    continue;
                const QWidget* a = m_content.at(i);
                const QWidget* b = m_content.at(j);
                if (a->isAncestorOf(b) || b->isAncestorOf(a))
                    continue;
                add(a, QStringLiteral("与 %1 重叠 %2×%3").arg(nameOf(b)).arg(both.width()).arg(both.height()));
            }
    }

    QWidget* m_window;
    QString m_windowName;
    QList<QWidget*> m_content;
    QList<Offence> m_out;
};

} // namespace

// An '&' followed by another character is dropped and that character kept: "&&x" gives "&x". A
// trailing lone '&' stays.
QString shownCaption(const QString& caption) {
    QString out;
    out.reserve(caption.size());
    for (int i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == QLatin1Char('&') && i + 1 < caption.size()) {
            ++i;
        }
        out += caption.at(i);
    }
    return out;
}

QList<Offence> check(QWidget* window, const QString& windowName) {
    return Checker(window, windowName).run();
}

QList<Offence> rowsInView(QWidget* window, const QString& windowName, int least) {
    // The largest visible view by area is taken, counting only views in this window itself and not
    // in child windows.
    QAbstractItemView* largest = nullptr;
    for (QAbstractItemView* v : window->findChildren<QAbstractItemView*>())
        if (v->isVisible() && v->window() == window &&
            (!largest || v->width() * v->height() > largest->width() * largest->height()))
            largest = v;
    if (!largest)
        return {Offence{windowName, QStringLiteral("-"), QStringLiteral("没有可见的表格")}};
    // The row height is the font height, or for a table the vertical header's default section
    // size. A 300-high viewport with 30-high rows holds 10 rows, and any part row is dropped.
    int rowHeight = largest->fontMetrics().height();
    if (auto* t = qobject_cast<QTableView*>(largest))
        rowHeight = t->verticalHeader()->defaultSectionSize();
    const int rows = largest->viewport()->height() / qMax(1, rowHeight);
    if (rows >= least)
        return {};
    return {Offence{windowName, nameOf(largest),
                    QStringLiteral("表格只容 %1 行（窗口 %2×%3），至少应容 %4 行")
                        .arg(rows)
                        .arg(window->width())
                        .arg(window->height())
                        .arg(least)}};
}

// Each offence becomes "window / control: what", and the lines are joined without a trailing
// newline.
QString describe(const QList<Offence>& offences) {
    QStringList lines;
    for (const Offence& o : offences)
        lines << QStringLiteral("%1 / %2: %3").arg(o.window, o.object, o.what);
    return lines.join(QLatin1Char('\n'));
}

} // namespace windowtext
