// The start-up benchmark's hand of the same first screen as KORVEX's, in plain Qt and sqlite3: the splash (as the
// bare hand's), then, in the same Fusion style and face, a maximized main window with the menu bar KORVEX shows
// without an open set (its file menu offering 新增帐套, 打开账套 and 退出) over its grey sunken panel, disabled
// under the account-set list: a window of its own, centred, the sets read from the system database given, their
// numbers and names in a two-column grid with the first row selected, and the list's four buttons. Its titles are
// not made bold for the selection and are measured in the face they are painted in, and the menu bar's overflow icon
// is read only when drawn, as KORVEX does, so that neither loads what the first screen does not show.
// Reports as the bare hand does, and before its main window ready the list's rows as KORVEX reports them
// ("set list: number name; ..."), for the benchmark to compare.
//   startup_samework <system database>
#include "startuphand.h"

#include <QAction>
#include <QApplication>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIconEngine>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QStyleFactory>
#include <QStyleOptionHeader>
#include <QTableWidget>
#include <QVBoxLayout>
#include <sqlite3.h>

using namespace startuphand;

namespace {

struct SetRow {
    QString number, name;
};

QList<SetRow> readSets(const QByteArray& file) {
    QList<SetRow> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT ztbh, ztmc FROM 帐套信息表 ORDER BY seq", -1, &st, nullptr) == SQLITE_OK) {
            const auto text = [st](int column) {
                return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, column)),
                                         sqlite3_column_bytes(st, column));
            };
            while (sqlite3_step(st) == SQLITE_ROW)
                rows << SetRow{text(0), text(1)};
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return rows;
}

// A header measured in its own face (Qt measures every header in bold, for the emphasis left out here).
class Titles : public QHeaderView {
public:
    explicit Titles(Qt::Orientation o, QWidget* parent) : QHeaderView(o, parent) {
        setSectionsClickable(true);
        setHighlightSections(false);
    }

protected:
    QSize sectionSizeFromContents(int section) const override {
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        opt.section = section;
        opt.text = model()->headerData(section, orientation()).toString();
        return style()->sizeFromContents(QStyle::CT_HeaderSection, &opt, QSize(), this);
    }
};

// The overflow button's icon, fetched from Fusion on first use.
class LateIcon : public QIconEngine {
public:
    LateIcon(const QStyle* base, QStyle::StandardPixmap which) : m_base(base), m_which(which) {}
    void paint(QPainter* p, const QRect& r, QIcon::Mode mode, QIcon::State state) override {
        get().paint(p, r, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return get().pixmap(size, mode, state);
    }
    QIconEngine* clone() const override { return new LateIcon(m_base, m_which); }

private:
    QIcon get() {
        if (m_icon.isNull())
            m_icon = m_base->standardIcon(m_which);
        return m_icon;
    }
    const QStyle* m_base;
    QStyle::StandardPixmap m_which;
    QIcon m_icon;
};

class Style : public QProxyStyle {
public:
    Style() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    QIcon standardIcon(StandardPixmap which, const QStyleOption* opt, const QWidget* w) const override {
        if (which == SP_ToolBarHorizontalExtensionButton || which == SP_ToolBarVerticalExtensionButton)
            return QIcon(new LateIcon(baseStyle(), which));
        return QProxyStyle::standardIcon(which, opt, w);
    }
};

// Says the set list and the main window ready on the turn after both windows have painted.
class Ready : public QObject {
public:
    Ready(QWidget* main, QTableWidget* grid) : QObject(main), m_grid(grid) {
        for (QWidget* w : {main, static_cast<QWidget*>(grid->window())}) {
            m_waiting << w;
            w->installEventFilter(this);
        }
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && m_waiting.removeOne(watched)) {
            watched->removeEventFilter(this);
            if (m_waiting.isEmpty())
                QTimer::singleShot(0, this, [this] {
                    QStringList rows;
                    for (int r = 0; r < m_grid->rowCount(); ++r)
                        rows << m_grid->item(r, 0)->text() + QLatin1Char(' ') + m_grid->item(r, 1)->text();
                    report(qPrintable(QStringLiteral("set list: ") + rows.join(QStringLiteral("; "))));
                    report(kMainReady);
                });
        }
        return false;
    }

private:
    QTableWidget* m_grid;
    QObjectList m_waiting;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2)
        return 1;
    const QByteArray systemDatabase = argv[1];
    Splash splash;
    splash.show();

    QMainWindow main;
    QWidget list(nullptr, Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    QTableWidget* grid = nullptr;
    splash.whileShowing = [&] {
        app.setStyle(new Style);
        if (QFontDatabase::families().contains(QStringLiteral("Noto Sans CJK SC"))) {
            QFont f(QStringLiteral("Noto Sans CJK SC"));
            f.setPointSize(10);
            app.setFont(f);
        }
        const QString title = QStringLiteral("VordaKorvex3000标准版");
        main.setWindowTitle(title);
        QMenu* file = main.menuBar()->addMenu(QStringLiteral("【文件&F】"));
        file->addAction(QStringLiteral("新增帐套"));
        file->addAction(QStringLiteral("打开账套"))->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
        file->addAction(QStringLiteral("退出"))->setShortcut(QKeySequence(QStringLiteral("Ctrl+E")));
        auto* central = new QWidget(&main);
        auto* centralLayout = new QVBoxLayout(central);
        centralLayout->setContentsMargins(0, 0, 0, 0);
        auto* panel = new QFrame(central);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        panel->setAutoFillBackground(true);
        QPalette grey = panel->palette();
        grey.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
        panel->setPalette(grey);
        centralLayout->addWidget(panel);
        main.setCentralWidget(central);

        list.setWindowTitle(title + QStringLiteral("【帐套管理】"));
        list.resize(560, 360);
        grid = new QTableWidget(&list);
        grid->setHorizontalHeader(new Titles(Qt::Horizontal, grid));
        grid->setVerticalHeader(new Titles(Qt::Vertical, grid));
        grid->setColumnCount(2);
        grid->setHorizontalHeaderLabels({QStringLiteral("账套编号"), QStringLiteral("账套名称")});
        grid->setColumnWidth(0, 120);
        grid->setColumnWidth(1, 222);
        grid->horizontalHeader()->setStretchLastSection(true);
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
        auto* buttons = new QVBoxLayout;
        for (const char* caption : {"确定&A", "取消&C", "新增&A", "删除&D"})
            buttons->addWidget(new QPushButton(QString::fromUtf8(caption), &list));
        buttons->addStretch();
        auto* layout = new QHBoxLayout(&list);
        layout->addWidget(grid, 1);
        layout->addLayout(buttons);
        const QList<SetRow> sets = readSets(systemDatabase);
        grid->setRowCount(int(sets.size()));
        for (int i = 0; i < sets.size(); ++i) {
            auto* number = new QTableWidgetItem(sets.at(i).number);
            number->setTextAlignment(Qt::AlignCenter);
            grid->setItem(i, 0, number);
            grid->setItem(i, 1, new QTableWidgetItem(sets.at(i).name));
        }
        if (!sets.isEmpty()) {
            grid->selectRow(0);
            grid->setCurrentCell(0, 0);
        }
        const QRect screen = list.screen()->availableGeometry();
        list.move(screen.center() - QPoint(list.width() / 2, list.height() / 2));
    };
    QObject::connect(&splash.second, &QTimer::timeout, &main, [&] {
        report(qPrintable(QStringLiteral("%1 %2 ms").arg(kWaited).arg(splash.idle.nsecsElapsed() / 1e6, 0, 'f', 1)));
        splash.close();
        new Ready(&main, grid);
        main.showMaximized();
        main.setEnabled(false);
        list.show();
    });
    return app.exec();
}
