#include "startup.h"

#include "documents/startupwindows.h"
#include "masterdata/startupwindows.h"
#include "printing/startupwindows.h"
#include "queries/startupwindows.h"
#include "shell/korvextitle.h"
#include "shell/mainwindow.h"
#include "shell/setlistwindow.h"
#include "shell/splashwindow.h"
#include "shell/startupwindows.h"

#include "platform/application.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QPointer>
#include <QScopeGuard>
#include <QSet>
#include <QTableWidget>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

namespace korvexstart {

Q_LOGGING_CATEGORY(startupLog, "korvex.startup", QtWarningMsg)

QStringList creationOrder() {
    return {
        "Tform_main", "Tform_ztgl",    "Tform_xzzt",  "Tform_wjlj",    "Tform_user",  "Tform_data",    "Tform_xzyh",
        "Tform_yhkl", "Tform_yhsq",    "Tform_sjbf",  "TForm_sjhf",    "Tform_gyszl", "Tform_bcdw",    "Tform_gyscx",
        "TForm_ckzl", "Tform_bcck",    "Tform_hwzl",  "Tform_yglb",    "Tform_jldw",  "Tform_ygzl",    "Tform_bcyg",
        "Tform_dyty", "Tform_dysz_01", "Tform_hplb",  "Tform_hpzl",    "Tform_bchp",  "Tform_hprk",    "Tform_shzx",
        "Tform_hpck", "Tform_hptk",    "Tform_hpjc",  "Tform_hpsh",    "Tform_hphr",  "Tform_rkcx",    "Tform_rkcx_qb",
        "Tform_ckcx", "Tform_ckcx_qb", "Tform_tkcx",  "Tform_tkcx_qb", "Tform_shcx",  "Tform_shcx_qb", "Tform_djlx",
        "Tform_kccx", "Tform_kcjjx",   "Tform_lkccx", "Tform_bqxx",    "Tform_rbb",   "Tform_wbb",     "Tform_xtxx",
        "Tform_rkfx", "Tform_ckfx",    "Tform_tkfx",  "Tform_shfx",    "Tform_kcfx",  "Tform_chfx",    "Tform_pddj",
        "Tform_pdcx", "Tform_pdcx_qb", "Tform_wplx",  "Tform_csrk",    "Tform_sjkwh", "Tform_system",  "Tform_csrkcx",
        "Tform_dwzh", "Tform_kchz",    "Tform_hpbxb", "Tform_pjdjxg",  "Tform_kctjb", "Tform_jylc",    "Tform_jxchz"};
}

QObject* createWindow(const QString& className) {
    for (auto make :
         {createShellWindow, createMasterdataWindow, createDocumentsWindow, createQueriesWindow, createPrintingWindow})
        if (QObject* o = make(className))
            return o;
    return nullptr;
}

QList<forms::Entry> entries() {
    forms::setMaker(createWindow);
    QList<forms::Entry> out;
    for (const QString& name : creationOrder())
        out << forms::Entry{name, [name] { return createWindow(name); }};
    return out;
}

namespace {

// The start-up benchmark's mark of the first screen ready: said once, on the turn of the event loop after the main
// window and the windows shown over it at the start have all painted (one closed or gone unpainted no longer counts),
// when what follows it is started.
class ReadyMark : public QObject {
public:
    ReadyMark(QWidget* main, const QList<QWidget*>& over, std::function<void()> then)
        : QObject(main), m_main(main), m_then(std::move(then)) {
        for (QWidget* w : QList<QWidget*>{main} + over) {
            if (!w || m_waiting.contains(w))
                continue;
            m_waiting << w;
            w->installEventFilter(this);
            connect(w, &QObject::destroyed, this, [this, w] { done(w); });
        }
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint || event->type() == QEvent::Hide) {
            if (watched == m_main) // a window not shown by the time the main window paints is not on this screen
                for (QObject* w : std::as_const(m_waiting))
                    if (w != m_main && !static_cast<QWidget*>(w)->isVisible())
                        QTimer::singleShot(0, this, [this, w] { done(w); });
            done(watched);
        }
        return false;
    }

private:
    void done(QObject* w) {
        if (!m_waiting.remove(w))
            return;
        w->removeEventFilter(this);
        if (m_waiting.isEmpty())
            QTimer::singleShot(0, this, [this] {
                m_then();
                deleteLater();
            });
    }

    QObject* m_main;
    QSet<QObject*> m_waiting;
    std::function<void()> m_then;
};

// What the account-set list shows, row by row ("number name; ..."), for the benchmark to compare with its own.
QString shownSets(QWidget* list) {
    QStringList rows;
    if (const auto* grid = list ? list->findChild<QTableWidget*>(QStringLiteral("DBGrid1")) : nullptr)
        for (int r = 0; r < grid->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < grid->columnCount(); ++c)
                cells << (grid->item(r, c) ? grid->item(r, c)->text() : QString());
            rows << cells.join(QLatin1Char(' '));
        }
    return rows.join(QStringLiteral("; "));
}

// The windows not yet made, one a turn of the event loop, so that the clerk's input is never held for more than one.
void createTheRest() {
    if (forms::createNext())
        QTimer::singleShot(0, qApp, createTheRest);
}

} // namespace

int run(int& argc, char** argv) {
    // The splash first, as soon as there is an application: the rest of the start is done while it shows.
    std::unique_ptr<Tform_plash> splash;
    platform::Application app(argc, argv, korvexTitle(), [&splash] {
        splash = std::make_unique<Tform_plash>();
        splash->showPainted();
        qCDebug(startupLog) << "first window shown";
    });
    const auto splashGone = qScopeGuard([&splash] { splash.reset(); }); // before the application, whatever happens
    // While the splash shows, what the first screen needs is made: the main window and the account-set list that
    // opens over it, readied (its system database open). The splash's timer counts from its start, so
    // what is left of its second is waited out after them. The other windows are made, in their order, once the main
    // window is painted; one reached before that is made at once, with those before it.
    forms::registerAll(entries());
    if (auto* list = forms::get<Tform_ztgl>())
        list->prepareFirstShowing();
    QElapsedTimer waited;
    waited.start();
    splash->waitOut();
    qCDebug(startupLog).noquote() << QStringLiteral("splash waited %1 ms").arg(waited.nsecsElapsed() / 1e6, 0, 'f', 1);
    splash.reset();
    QWidget* main = forms::window(QStringLiteral("Tform_main"));
    QWidget* list = forms::window(QStringLiteral("Tform_ztgl"));
    new ReadyMark(main, {list}, [list = QPointer<QWidget>(list)] {
        qCDebug(startupLog).noquote() << QStringLiteral("set list: ") + shownSets(list);
        qCDebug(startupLog) << "main window ready";
        createTheRest();
    });
    main->showMaximized();
    const int code = app.exec();
    forms::clear();
    return code;
}

} // namespace korvexstart
