/*
 * Builds the window the operator works from after login and routes every command to the window
 * that carries it out. The menus, tool bar and picture panels share the same slots, so each
 * command behaves alike from any of them. The status bar holds eight label panels: captions at
 * even indices and values at odd ones, which refreshStatus fills from Session. The window filters
 * events of its pages, pictures and captions to colour captions on hover and to turn caption
 * clicks into command clicks. Commands pass gate with their menu key before forms::window opens
 * the named class modeless or modal. Closing by any route calls closeChooser once.
 */
#include "modulemainwindow.h"

#include "datamodule.h"
#include "modulerightswindow.h"
#include "modulewindow.h"

#include "platform/dialogs.h"
#include "widgets/formwindow.h"
#include "widgets/helpfile.h"
#include "widgets/windowplacement.h"

#include <QAction>
#include <QCloseEvent>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelmar {
namespace {

// A command on a picture panel: a picture with a bold caption label below it, both clickable.
struct PanelCommand {
    const char* image;
    const char* label;
    const char* text;
    // A null slot gives a picture and caption that run nothing; the bbdy page's two entries are
    // built this way.
    void (Tform_main_scgl::*slot)();
    QStyle::StandardPixmap picture;
};

void setLabelColour(QLabel* label, const QColor& colour) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
}

} // namespace

Tform_main_scgl::Tform_main_scgl(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("form_main_scgl"));
    resize(860, 600);
    widgets::placeOnScreen(this);

    struct Item {
        const char* name;
        const char* text;
        void (Tform_main_scgl::*slot)();
    };
    // An item with a null name becomes a separator, as the {nullptr, nullptr, nullptr} entry of
    // the 系统 menu shows.
    const auto addMenu = [this](const QString& title, const QList<Item>& items) {
        QMenu* menu = menuBar()->addMenu(title);
        for (const Item& item : items) {
            if (!item.name) {
                menu->addSeparator();
                continue;
            }
            QAction* a = menu->addAction(QString::fromUtf8(item.text));
            // The object name is the same string the slot later passes to gate, for example N22
            // for 数据备份.
            a->setObjectName(QString::fromLatin1(item.name));
            connect(a, &QAction::triggered, this, item.slot);
        }
        return menu;
    };
    addMenu(QStringLiteral("【系统&S】"), {{"N1", "用户授权", &Tform_main_scgl::N1Click},
                                           {"N19", "系统配置", &Tform_main_scgl::N19Click},
                                           {"N20", "帐套转换", &Tform_main_scgl::N20Click},
                                           {"N22", "数据备份", &Tform_main_scgl::N22Click},
                                           {"N23", "数据恢复", &Tform_main_scgl::N23Click},
                                           {nullptr, nullptr, nullptr},
                                           {"N2", "退    出", &Tform_main_scgl::N2Click}});
    addMenu(QStringLiteral("【生产管理&P】"), {{"N4", "生产配料单", &Tform_main_scgl::N4Click},
                                               {"N6", "商品组装单", &Tform_main_scgl::N6Click},
                                               {"N7", "商品拆卸单", &Tform_main_scgl::N7Click}});
    addMenu(QStringLiteral("【生产查询&F】"), {{"N12", "商品组装单查询", &Tform_main_scgl::N12Click},
                                               {"N13", "商品拆卸单查询", &Tform_main_scgl::N13Click}});
    QMenu* about = addMenu(QStringLiteral("【关于】"),
                           {{"N17", "帮助", &Tform_main_scgl::N17Click}, {"N18", "关于", &Tform_main_scgl::N18Click}});
    // The first action of 关于 is 帮助, so F1 opens help, as the tool button captioned 帮助F1 says.
    about->actions().first()->setShortcut(QKeySequence(Qt::Key_F1));

    QStyle* st = style();
    QToolBar* bar = addToolBar(QStringLiteral("ToolBar1"));
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar->setMovable(false);
    // Tool buttons connect to the menu's own slots, so a tool button and its menu item run one
    // command.
    const auto tool = [&](const char* name, const QString& text, QStyle::StandardPixmap pic,
                          void (Tform_main_scgl::*slot)()) {
        QAction* a = bar->addAction(st->standardIcon(pic), text);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, slot);
    };
    tool("ToolButton5", QStringLiteral("生产配料单"), QStyle::SP_FileDialogDetailedView, &Tform_main_scgl::N4Click);
    tool("ToolButton6", QStringLiteral("商品组装单"), QStyle::SP_FileDialogNewFolder, &Tform_main_scgl::N6Click);
    tool("ToolButton21", QStringLiteral("商品拆卸单"), QStyle::SP_TrashIcon, &Tform_main_scgl::N7Click);
    bar->addSeparator();
    tool("ToolButton8", QStringLiteral("组装单查询"), QStyle::SP_FileDialogContentsView, &Tform_main_scgl::N12Click);
    tool("ToolButton11", QStringLiteral("拆卸单查询"), QStyle::SP_FileDialogInfoView, &Tform_main_scgl::N13Click);
    bar->addSeparator();
    tool("ToolButton28", QStringLiteral("帮助F1"), QStyle::SP_DialogHelpButton, &Tform_main_scgl::N17Click);

    // Side bar and picture panels.
    auto* central = new QWidget(this);
    auto* row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    auto* side = new QWidget(central);
    side->setObjectName(QStringLiteral("sidebar"));
    side->setAutoFillBackground(true);
    QPalette sp = side->palette();
    sp.setColor(QPalette::Window, QColor(0x2f, 0x55, 0x8a));
    side->setPalette(sp);
    auto* sideLayout = new QVBoxLayout(side);
    const auto sideButton = [&](const char* name, const QString& tip, QStyle::StandardPixmap pic,
                                void (Tform_main_scgl::*slot)()) {
        auto* b = new QToolButton(side);
        b->setObjectName(QString::fromLatin1(name));
        b->setIcon(st->standardIcon(pic));
        b->setIconSize(QSize(40, 40));
        b->setToolTip(tip);
        b->setAutoRaise(true);
        sideLayout->addWidget(b);
        // A null slot leaves the button unconnected; only 报表打印 is built this way, and it is hidden
        // straight away.
        if (slot)
            connect(b, &QToolButton::clicked, this, slot);
        return b;
    };
    sideButton("SeSkinButton2", QStringLiteral("生产管理"), QStyle::SP_DirHomeIcon,
               &Tform_main_scgl::SeSkinButton2Click);
    sideButton("SeSkinButton3", QStringLiteral("生产查询"), QStyle::SP_FileDialogContentsView,
               &Tform_main_scgl::SeSkinButton3Click);
    sideButton("SeSkinButton1", QStringLiteral("系统维护"), QStyle::SP_ComputerIcon,
               &Tform_main_scgl::SeSkinButton1Click);
    sideButton("SeSkinButton5", QStringLiteral("报表打印"), QStyle::SP_FileIcon, nullptr)->hide();
    sideButton("SeSkinButton6", QStringLiteral("退出"), QStyle::SP_DialogCloseButton, &Tform_main_scgl::N2Click);
    sideLayout->addStretch();
    row->addWidget(side);

    m_pages = new QStackedWidget(central);
    const auto addPage = [&](const char* name, const QList<PanelCommand>& commands) {
        auto* page = new QWidget(m_pages);
        page->setObjectName(QString::fromLatin1(name));
        page->setAutoFillBackground(true);
        QPalette pp = page->palette();
        pp.setColor(QPalette::Window, Qt::white);
        page->setPalette(pp);
        // Mouse tracking lets the page receive MouseMove without a pressed button; eventFilter
        // needs this to turn captions back to black.
        page->setMouseTracking(true);
        page->installEventFilter(this);
        auto* grid = new QGridLayout(page);
        int i = 0;
        for (const PanelCommand& c : commands) {
            auto* image = new QToolButton(page);
            image->setObjectName(QString::fromLatin1(c.image));
            image->setIcon(st->standardIcon(c.picture));
            image->setIconSize(QSize(56, 56));
            image->setAutoRaise(true);
            auto* label = new QLabel(QString::fromUtf8(c.text), page);
            label->setObjectName(QString::fromLatin1(c.label));
            QFont f = label->font();
            f.setBold(true);
            label->setFont(f);
            label->setAlignment(Qt::AlignCenter);
            label->installEventFilter(this);
            image->installEventFilter(this);
            // The picture and the caption both point at the caption. This lets eventFilter find
            // the caption to colour whichever of the two the mouse entered.
            image->setProperty("label", QVariant::fromValue(static_cast<QObject*>(label)));
            label->setProperty("label", QVariant::fromValue(static_cast<QObject*>(label)));
            if (c.slot) {
                connect(image, &QToolButton::clicked, this, c.slot);
                // Only captions whose picture has a slot are marked as commands, so clicks on the
                // bbdy captions do nothing.
                label->setProperty("command", true);
            }
            m_commandLabels << label;
            // Command i takes column i: the picture sits in row 0, aligned to the bottom, and its
            // caption in row 1, aligned to the top.
            grid->addWidget(image, 0, i, Qt::AlignHCenter | Qt::AlignBottom);
            grid->addWidget(label, 1, i, Qt::AlignHCenter | Qt::AlignTop);
            ++i;
        }
        // The stretch in row 2 and in the column after the last command pushes the panel to the
        // top left of the page.
        grid->setRowStretch(2, 1);
        grid->setColumnStretch(i, 1);
        m_pages->addWidget(page);
        return page;
    };
    addPage("scgl", {{"Image1", "Label1", "生产配料单", &Tform_main_scgl::N4Click, QStyle::SP_FileDialogDetailedView},
                     {"Image7", "Label6", "商品组装单", &Tform_main_scgl::N6Click, QStyle::SP_FileDialogNewFolder},
                     {"Image5", "Label3", "商品拆卸单", &Tform_main_scgl::N7Click, QStyle::SP_TrashIcon}});
    addPage("sccx",
            {{"rkfx6", "rkfx06", "商品组装单查询", &Tform_main_scgl::N12Click, QStyle::SP_FileDialogContentsView},
             {"rkfx2", "rkfx02", "商品拆卸单查询", &Tform_main_scgl::N13Click, QStyle::SP_FileDialogInfoView}});
    addPage("xtwh", {{"Image8", "Label5", "帐套转换", &Tform_main_scgl::N20Click, QStyle::SP_BrowserReload},
                     {"Image9", "Label7", "系统配置", &Tform_main_scgl::N19Click, QStyle::SP_FileDialogListView},
                     {"Image12", "Label11", "数据备份", &Tform_main_scgl::N22Click, QStyle::SP_DialogSaveButton},
                     {"Image10", "Label9", "数据恢复", &Tform_main_scgl::N23Click, QStyle::SP_DialogOpenButton},
                     {"Image11", "Label10", "用户授权", &Tform_main_scgl::N1Click, QStyle::SP_DialogYesButton}});
    addPage("bbdy", {{"Imagedy1", "Labdy1", "日报表打印", nullptr, QStyle::SP_FileIcon},
                     {"Imagedy2", "Labdy2", "月报表打印", nullptr, QStyle::SP_FileIcon}});
    row->addWidget(m_pages, 1);
    setCentralWidget(central);

    QStatusBar* status = statusBar();
    status->setObjectName(QStringLiteral("StatusBar1"));
    status->setSizeGripEnabled(false);
    // Each panel gets a minimum width: captions get 60, the user panel 100, the set name 100 and
    // the date 80. The server path at index 3 gets 230 and, at the addWidget below, the only
    // stretch.
    const int widths[] = {60, 100, 60, 230, 60, 100, 60, 80};
    // A null caption makes an empty value panel at an odd index; refreshStatus fills it.
    const char* captions[] = {"用户名称", nullptr, "帐套路径", nullptr, "帐套名称", nullptr, "系统日期", nullptr};
    for (int i = 0; i < 8; ++i) {
        auto* panel = new QLabel(captions[i] ? QString::fromUtf8(captions[i]) : QString(), status);
        panel->setObjectName(QStringLiteral("StatusBar1_%1").arg(i));
        panel->setMinimumWidth(widths[i]);
        panel->setFrameShape(QFrame::StyledPanel);
        if (captions[i])
            panel->setAlignment(Qt::AlignCenter);
        status->addWidget(panel, i == 3 ? 1 : 0);
        m_panels << panel;
    }
    // The production page is the one shown first.
    showPanel(QStringLiteral("scgl"));
}

void Tform_main_scgl::showLoggedIn() {
    refreshStatus();
    show();
    raise();
}

QString Tform_main_scgl::panelText(int index) const {
    // An index outside 0..7 gives an empty string instead of an assertion, for example
    // panelText(8).
    return index >= 0 && index < m_panels.size() ? m_panels.at(index)->text() : QString();
}

void Tform_main_scgl::refreshStatus() {
    const Session& s = Session::instance();
    // Values go at 1, 3, 5 and 7, beside the captions 用户名称, 帐套路径, 帐套名称 and 系统日期.
    m_panels.at(1)->setText(s.user());
    m_panels.at(3)->setText(s.server());
    m_panels.at(5)->setText(s.set());
    m_panels.at(7)->setText(s.date());
}

void Tform_main_scgl::showEvent(QShowEvent* event) {
    // The title is set again on each show.
    setWindowTitle(applicationTitle());
    QMainWindow::showEvent(event);
}

void Tform_main_scgl::showPanel(const QString& name) {
    // Every page is checked; the last page with a matching name becomes current, and an unknown
    // name leaves the current page as it was.
    for (int i = 0; i < m_pages->count(); ++i)
        if (m_pages->widget(i)->objectName() == name)
            m_pages->setCurrentIndex(i);
}

void Tform_main_scgl::SeSkinButton1Click() {
    showPanel(QStringLiteral("xtwh"));
}

void Tform_main_scgl::SeSkinButton2Click() {
    showPanel(QStringLiteral("scgl"));
}

void Tform_main_scgl::SeSkinButton3Click() {
    showPanel(QStringLiteral("sccx"));
}

bool Tform_main_scgl::eventFilter(QObject* watched, QEvent* event) {
    // Only pictures and captions carry the "label" property, so for a page this gives null.
    const QObject* labelObject = watched->property("label").value<QObject*>();
    auto* label = qobject_cast<QLabel*>(const_cast<QObject*>(labelObject));
    // Entering a picture or a caption turns that caption red; it stays red until the mouse moves
    // over bare page.
    if (label && event->type() == QEvent::Enter)
        setLabelColour(label, Qt::red);
    // Only a release on the caption itself is handled here, since a picture runs its command
    // through its clicked signal.
    if (label && watched == label && label->property("command").toBool() &&
        event->type() == QEvent::MouseButtonRelease) {
        // A click on the caption runs the picture's command.
        const QString image = label->objectName();
        // The caption's sibling button whose "label" property is this caption is clicked, which
        // emits clicked and runs the connected slot.
        for (QToolButton* b : label->parentWidget()->findChildren<QToolButton*>())
            if (b->property("label").value<QObject*>() == label)
                b->click();
        Q_UNUSED(image);
        // Returning true consumes the release so it goes no further.
        return true;
    }
    // With no caption, the watched object is one of the stacked pages; a move over it turns every
    // caption on that page black again.
    if (!label && event->type() == QEvent::MouseMove && m_pages->indexOf(qobject_cast<QWidget*>(watched)) >= 0) {
        for (QLabel* l : watched->findChildren<QLabel*>())
            setLabelColour(l, Qt::black);
    }
    return QMainWindow::eventFilter(watched, event);
}

void Tform_main_scgl::openModeless(const QString& key, const QString& className, const QString& caption) {
    // When gate refuses the key, nothing opens.
    if (!gate(this, key))
        return;
    QWidget* w = forms::window(className);
    // A FormWindow opens through openFrom with the caption. Any other widget is shown directly.
    if (auto* m = qobject_cast<widgets::FormWindow*>(w))
        m->openFrom(this, caption);
    else if (w) {
        // The main window is disabled while such a window is shown, and nameOpener records this
        // window as its opener.
        setEnabled(false);
        widgets::nameOpener(w, this);
        w->show();
    }
}

void Tform_main_scgl::openModal(const QString& key, const QString& className, const QString& caption) {
    // An empty key skips gate; 关于 opens this way.
    if (!key.isEmpty() && !gate(this, key))
        return;
    // A class that forms::window cannot give as a FormWindow opens nothing.
    if (auto* m = qobject_cast<widgets::FormWindow*>(forms::window(className))) {
        m->setOwnedBy(this);
        m->openModal(caption);
    }
}

void Tform_main_scgl::N1Click() {
    if (!gate(this, QStringLiteral("N1")))
        return;
    // When rightsWindow returns null, N1 does nothing beyond the gate check.
    if (Tform_yhsq* w = rightsWindow())
        w->openFrom(this, QString());
}

void Tform_main_scgl::N19Click() {
    // An empty caption is passed, unlike the other modeless commands.
    openModeless(QStringLiteral("N19"), QStringLiteral("Tform_bghs"), QString());
}

void Tform_main_scgl::N20Click() {
    openModeless(QStringLiteral("N20"), QStringLiteral("Tform_ztzh"), QStringLiteral("帐套转换"));
}

void Tform_main_scgl::N22Click() {
    openModal(QStringLiteral("N22"), QStringLiteral("Tform_sjbf"), QStringLiteral("数据备份"));
}

void Tform_main_scgl::N23Click() {
    openModal(QStringLiteral("N23"), QStringLiteral("Tform_sjhf"), QStringLiteral("数据恢复"));
}

void Tform_main_scgl::N4Click() {
    openModeless(QStringLiteral("N4"), QStringLiteral("Tform_hpzl"), QStringLiteral("生产配料单管理"));
}

void Tform_main_scgl::N6Click() {
    openModeless(QStringLiteral("N6"), QStringLiteral("Tform_sczzd"), QStringLiteral("商品组装单"));
}

void Tform_main_scgl::N7Click() {
    openModeless(QStringLiteral("N7"), QStringLiteral("Tform_sccxd"), QStringLiteral("商品拆卸单"));
}

void Tform_main_scgl::N12Click() {
    openModeless(QStringLiteral("N12"), QStringLiteral("Tform_zzcx"), QStringLiteral("商品组装单查询"));
}

void Tform_main_scgl::N13Click() {
    openModeless(QStringLiteral("N13"), QStringLiteral("Tform_cxcx"), QStringLiteral("商品拆卸单查询"));
}

void Tform_main_scgl::N17Click() {
    widgets::openHelp(this);
}

void Tform_main_scgl::N18Click() {
    openModal(QString(), QStringLiteral("Tform_bqxx"), QString());
}

void Tform_main_scgl::N2Click() {
    dialogs::beep();
    // Answering no leaves the program running.
    if (!dialogs::ask(this, QStringLiteral("你确定要退出Vorda通用组装拆卸模块V1.0.0吗?")))
        return;
    // m_ending is set before close, so closeEvent returns early and closeChooser runs just once,
    // on the next line.
    m_ending = true;
    close();
    closeChooser();
}

void Tform_main_scgl::closeEvent(QCloseEvent* event) {
    QMainWindow::closeEvent(event);
    // A close begun by N2 has already set m_ending and calls closeChooser itself.
    if (m_ending)
        return;
    // The close box ends the program without the question.
    m_ending = true;
    closeChooser();
}

Tform_main_scgl* mainWindow() {
    return forms::get<Tform_main_scgl>();
}

} // namespace zelmar
