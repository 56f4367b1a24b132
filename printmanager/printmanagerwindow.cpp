/*
 * The print-settings main window, built as four tabs of controls plus a column of action buttons.
 * Every control is registered by object name in m_controls, so control(), text() and ticked() read
 * it by name. On first show it opens the print source, fills the grid from the copied rows, lists
 * the saved templates and loads one. pageSettings() turns the controls into a PageSettings that
 * the paper fitting, the rows note and the print run all use. kColumns maps template columns to
 * controls for saving and loading, and m_loading keeps ComboBox1Change from reloading while code
 * changes the template name box.
 */
#include "printmanagerwindow.h"

#include "app.h"
#include "common/dberror.h"
#include "designerrules.h"
#include "modal.h"
#include "printablegrid.h"
#include "tabledisplaywindow.h"
#include "templates.h"
#include "xlsxexport.h"

#include "common/dates.h"
#include "common/number.h"
#include "common/sql.h"
#include "platform/application.h"
#include "platform/canvas/output.h"
#include "platform/dialogs.h"
#include "platform/launcher.h"
#include "widgets/printcontentwindow.h"
#include "widgets/windowplacement.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSqlRecord>
#include <QTabWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <utility>

namespace qxprinter {
namespace {

// Position choices for the non-editable combos; a stored position text that is not one of these
// leaves the combo as it was, because setControlText only selects existing items.
const QStringList kThree{QStringLiteral("靠左"), QStringLiteral("居中"), QStringLiteral("靠右")};
const QStringList kTwo{QStringLiteral("靠左"), QStringLiteral("靠右")};

// Keeps only digits, "-" and "." of a typed or pasted text.
QString numberCharacters(const QString& text) {
    // Only ASCII digits pass, since isDigit also accepts full-width digits; e.g. "1２.5a" keeps
    // "1", ".", "5" and gives "1.5". How many "-" or "." there are, and where, is not checked
    // here; pageSettings later rejects what parseNumber cannot read.
    QString out;
    for (const QChar c : text)
        if (c.isDigit() && c.unicode() < 0x80)
            out += c;
        else if (c == QLatin1Char('-') || c == QLatin1Char('.'))
            out += c;
    return out;
}

// Drops typed characters other than digits, "-" and "."; keys without text (arrows, Delete, Home/End) and control
// characters (backspace, Tab) pass.
class NumberKeys : public QObject {
public:
    using QObject::QObject;

protected:
    // Returning true swallows the key press; every other event type goes on to the base filter
    // unchanged.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const QString text = static_cast<QKeyEvent*>(event)->text();
            // Only the first character decides: text below 0x20, such as backspace (0x08) or Tab
            // (0x09), is a control key and is let through.
            const bool control = !text.isEmpty() && text.at(0).unicode() < 0x20;
            // Typing "a" gives numberCharacters("a") == "", which differs from "a", so the key is
            // dropped; typing "7" matches itself and passes.
            if (!text.isEmpty() && !control && numberCharacters(text) != text)
                return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

// ---- colour box ----

ColorBox::ColorBox(QWidget* parent) : QWidget(parent), m_combo(new QComboBox(this)) {
    // Sixteen named colours; each item's data is the platform integer, not the QRgb. E.g. 褐红
    // 0x800000 has red 128 and is stored as 128, while 深蓝 0x000080 has blue 128 and is stored as
    // 128 << 16.
    const struct {
        const char* name;
        int rgb;
    } colours[] = {{"黑色", 0x000000}, {"褐红", 0x800000}, {"绿色", 0x008000}, {"橄榄", 0x808000},
                   {"深蓝", 0x000080}, {"紫色", 0x800080}, {"蓝绿", 0x008080}, {"灰色", 0x808080},
                   {"银色", 0xC0C0C0}, {"红色", 0xFF0000}, {"亮绿", 0x00FF00}, {"黄色", 0xFFFF00},
                   {"蓝色", 0x0000FF}, {"紫红", 0xFF00FF}, {"浅蓝", 0x00FFFF}, {"白色", 0xFFFFFF}};
    for (const auto& c : colours) {
        const QColor colour(QRgb(c.rgb));
        // A 16×12 filled pixmap serves as the item's swatch icon.
        QPixmap swatch(16, 12);
        swatch.fill(colour);
        // The platform's colour integer keeps red in the low byte.
        m_combo->addItem(QIcon(swatch), QString::fromUtf8(c.name),
                         colour.red() | colour.green() << 8 | colour.blue() << 16);
    }
    // Zero margins let the combo fill the whole widget, so the box lines up with the other form
    // controls.
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(m_combo);
}

// Returns the selected item's platform integer (red in the low byte), the value saved as bkys and
// decoded by pageSettings.
int ColorBox::selected() const {
    return m_combo->currentData().toInt();
}

// Looks the value up among the item data. E.g. select(255) finds 红色, whose 0xFF0000 was stored as
// 255.
void ColorBox::select(int color) {
    int i = m_combo->findData(color);
    // An unknown value gets its own item, named by the colour's #rrggbb text. A later select of
    // the same value finds that item, so each value is added only once.
    if (i < 0) {
        const QColor c(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
        QPixmap swatch(16, 12);
        swatch.fill(c);
        m_combo->addItem(QIcon(swatch), c.name(), color);
        i = m_combo->count() - 1;
    }
    m_combo->setCurrentIndex(i);
}

// ---- main window ----

QStringList fontSizeItems() {
    // Point sizes offered by the editable size combos; any other typed number is kept as typed.
    return {"6", "8", "10", "12", "14", "16", "18", "20", "24", "28", "32", "36", "48", "72"};
}

QString appTitle() {
    return QStringLiteral("Vorda仓管系统打印管理器");
}

// The controls are built before the window is sized and placed, so placement sees the finished
// layout.
Tform_dysz::Tform_dysz(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("form_dysz"));
    setWindowTitle(appTitle());
    buildControls();
    resize(720, 480);
    widgets::placeOnScreen(this);
}

Tform_dysz::~Tform_dysz() = default;

// Registers the edit under its name; a second control with the same name would replace the first
// in m_controls.
QLineEdit* Tform_dysz::edit(const QString& name, const QString& value, QWidget* parent) {
    auto* e = new QLineEdit(value, parent);
    e->setObjectName(name);
    m_controls.insert(name, e);
    return e;
}

// An editable combo shows `value` even when it is not among the items. A non-editable one selects
// `value`'s index, or the first item when `value` is absent (indexOf gives -1, raised to 0).
QComboBox* Tform_dysz::combo(const QString& name, const QStringList& items, const QString& value, bool editable,
                             QWidget* parent) {
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->setEditable(editable);
    c->addItems(items);
    if (editable)
        c->setEditText(value);
    else
        c->setCurrentIndex(std::max(0, int(items.indexOf(value))));
    m_controls.insert(name, c);
    return c;
}

// A check box registered by name, so ticked() and templateSettings can read it.
QCheckBox* Tform_dysz::check(const QString& name, const QString& caption, bool on, QWidget* parent) {
    auto* b = new QCheckBox(caption, parent);
    b->setObjectName(name);
    b->setChecked(on);
    m_controls.insert(name, b);
    return b;
}

// Keys are filtered by NumberKeys, and whole edits (pastes) by the textEdited handler. textEdited
// fires only for user edits, so the handler's own setText does not call it again.
void Tform_dysz::numberFilter(QLineEdit* e) {
    e->installEventFilter(new NumberKeys(e));
    // Pasted text is filtered alike.
    connect(e, &QLineEdit::textEdited, e, [e](const QString& text) {
        const QString kept = numberCharacters(text);
        if (kept == text)
            return;
        // The cursor moves back by the characters dropped before it. E.g. "1a2b" with the cursor
        // at 4: the left part "1a2b" keeps "12", two are dropped, so the cursor goes to 2.
        const int cursor = e->cursorPosition() - int(text.left(e->cursorPosition()).size() -
                                                     numberCharacters(text.left(e->cursorPosition())).size());
        e->setText(kept);
        e->setCursorPosition(cursor);
    });
}

// The fields whose line edits get the number filter; the two combos here are editable, so each of
// these has a line edit.
QStringList Tform_dysz::numericFields() const {
    return {"ComboBox3", "ComboBox6", "Edit1", "Edit2", "Edit3", "Edit4", "Edit5", "Edit6", "Edit7"};
}

// Builds the four tabs, then the wiring, then the buttons. The connections come after every named
// control exists, because they look controls up by name.
void Tform_dysz::buildControls() {
    auto* central = new QWidget(this);
    setCentralWidget(central);
    m_tabs = new QTabWidget(central);
    m_tabs->setObjectName(QStringLiteral("TabbedNotebook1"));
    // One family list is shared by the four font combos.
    const QStringList fonts = QFontDatabase::families();

    // 页眉页脚
    auto* page1 = new QWidget(m_tabs);
    auto* g1 = new QGridLayout(page1);
    g1->addWidget(new QLabel(QStringLiteral("报表模板："), page1), 0, 0);
    // The template name box: editable, filled by fillTemplateList; each text change loads that
    // template through ComboBox1Change.
    g1->addWidget(combo("ComboBox1", {}, QStringLiteral("VordaKorvex报表模板"), true, page1), 0, 1, 1, 3);
    g1->addWidget(new QLabel(QStringLiteral("报表名称："), page1), 1, 0);
    g1->addWidget(edit("Edit8", QStringLiteral("Vorda仓管系列打印报表"), page1), 1, 1, 1, 3);
    g1->addWidget(new QLabel(QStringLiteral("页头字体："), page1), 2, 0);
    g1->addWidget(combo("ComboBox2", fonts, QStringLiteral("宋体"), true, page1), 2, 1);
    g1->addWidget(new QLabel(QStringLiteral("字体大小："), page1), 2, 2);
    g1->addWidget(combo("ComboBox3", fontSizeItems(), QStringLiteral("20"), true, page1), 2, 3);
    auto* titleStyle = new QHBoxLayout;
    titleStyle->addWidget(check("CheckBox1", QStringLiteral("加粗"), false, page1));
    titleStyle->addWidget(check("CheckBox2", QStringLiteral("下划线"), false, page1));
    titleStyle->addWidget(check("CheckBox3", QStringLiteral("斜体"), false, page1));
    titleStyle->addStretch();
    g1->addLayout(titleStyle, 3, 1, 1, 3);
    g1->addWidget(new QLabel(QStringLiteral("页脚备注一："), page1), 4, 0);
    g1->addWidget(combo("ComboBox4", {}, QStringLiteral("VordaKorvex-打印"), true, page1), 4, 1, 1, 2);
    g1->addWidget(combo("ComboBox7", kThree, QStringLiteral("靠左"), false, page1), 4, 3);
    g1->addWidget(new QLabel(QStringLiteral("页脚备注二："), page1), 5, 0);
    g1->addWidget(combo("ComboBox17", {}, QStringLiteral("Vorda打印管理器备注二"), true, page1), 5, 1, 1, 2);
    g1->addWidget(combo("ComboBox19", kThree, QStringLiteral("靠左"), false, page1), 5, 3);
    g1->addWidget(new QLabel(QStringLiteral("页脚字体："), page1), 6, 0);
    g1->addWidget(combo("ComboBox5", fonts, QStringLiteral("宋体"), true, page1), 6, 1);
    g1->addWidget(new QLabel(QStringLiteral("字体大小："), page1), 6, 2);
    g1->addWidget(combo("ComboBox6", fontSizeItems(), QStringLiteral("10"), true, page1), 6, 3);
    auto* footStyle = new QHBoxLayout;
    footStyle->addWidget(check("CheckBox6", QStringLiteral("加粗"), false, page1));
    footStyle->addWidget(check("CheckBox5", QStringLiteral("下划线"), false, page1));
    footStyle->addWidget(check("CheckBox4", QStringLiteral("斜体"), false, page1));
    footStyle->addStretch();
    g1->addLayout(footStyle, 7, 1, 1, 3);
    // Hidden; FormShow puts the source's name fragment here.
    m_server = new QLineEdit(page1);
    m_server->setObjectName(QStringLiteral("server"));
    m_server->hide();
    // The stretch row under the controls keeps them at the top of the page.
    g1->setRowStretch(8, 1);
    m_tabs->addTab(page1, QStringLiteral("页眉页脚"));

    // 页眉页脚边距
    auto* page2 = new QWidget(m_tabs);
    auto* f2 = new QFormLayout(page2);
    auto* headGroup = new QGroupBox(QStringLiteral("页眉"), page2);
    auto* hf = new QFormLayout(headGroup);
    // Margins are print measures in the same units the print code reads; each passes through the
    // number filter and is parsed by pageSettings.
    hf->addRow(QStringLiteral("距上边："), edit("Edit1", "0.75", headGroup));
    hf->addRow(QStringLiteral("距左边："), edit("Edit3", "0.4", headGroup));
    hf->addRow(QStringLiteral("距右边："), edit("Edit6", "7.75", headGroup));
    auto* footGroup = new QGroupBox(QStringLiteral("页脚"), page2);
    auto* ff = new QFormLayout(footGroup);
    ff->addRow(QStringLiteral("距上边："), edit("Edit2", "10.75", footGroup));
    f2->addRow(headGroup);
    f2->addRow(footGroup);
    m_tabs->addTab(page2, QStringLiteral("页眉页脚边距"));

    // 表格设置
    auto* page3 = new QWidget(m_tabs);
    auto* g3 = new QGridLayout(page3);
    g3->addWidget(new QLabel(QStringLiteral("距上边："), page3), 0, 0);
    g3->addWidget(edit("Edit4", "0.95", page3), 0, 1);
    g3->addWidget(new QLabel(QStringLiteral("距左边："), page3), 0, 2);
    g3->addWidget(edit("Edit5", "0.4", page3), 0, 3);
    g3->addWidget(new QLabel(QStringLiteral("标题字体:"), page3), 1, 0);
    g3->addWidget(combo("ComboBox10", fonts, QStringLiteral("宋体"), true, page3), 1, 1);
    g3->addWidget(new QLabel(QStringLiteral("字体大小:"), page3), 1, 2);
    g3->addWidget(combo("ComboBox11", fontSizeItems(), QStringLiteral("10"), true, page3), 1, 3);
    g3->addWidget(combo("ComboBox12", kThree, QStringLiteral("居中"), false, page3), 1, 4);
    g3->addWidget(new QLabel(QStringLiteral("表内字体:"), page3), 2, 0);
    g3->addWidget(combo("ComboBox8", fonts, QStringLiteral("宋体"), true, page3), 2, 1);
    g3->addWidget(new QLabel(QStringLiteral("字体大小:"), page3), 2, 2);
    g3->addWidget(combo("ComboBox9", fontSizeItems(), QStringLiteral("10"), true, page3), 2, 3);
    g3->addWidget(combo("ComboBox13", kThree, QStringLiteral("居中"), false, page3), 2, 4);
    // Opens the header designer; see SpeedButton1Click.
    auto* speed = new QToolButton(page3);
    speed->setObjectName(QStringLiteral("SpeedButton1"));
    speed->setText(QStringLiteral("设置表格"));
    speed->setToolTip(QStringLiteral("放大设置表格"));
    connect(speed, &QToolButton::clicked, this, &Tform_dysz::SpeedButton1Click);
    m_controls.insert(QStringLiteral("SpeedButton1"), speed);
    g3->addWidget(speed, 0, 4);
    m_grid = new PrintableGrid(page3);
    m_grid->setObjectName(QStringLiteral("stringdysz"));
    // 20 units is two inches at the grid's 10 units to the inch.
    m_grid->grid().setDefaultColumnWidth(20);
    // The widths are print measures, 10 to the inch: the grid shows them at the screen's inch, in the CJK family at
    // the body's default size, one line to a row, so that it reads as the page will print.
    QFont gridFont(canvas::cjkFamily());
    gridFont.setPointSize(10);
    m_grid->setFont(gridFont);
    // At 96 dpi a unit is 9.6 pixels, so a column 20 wide shows as 192 pixels.
    m_grid->setUnitPixels(m_grid->logicalDpiX() / 10.0);
    // One text line plus 4 pixels of room, so each row holds a single line.
    m_grid->grid().setDefaultRowHeight(QFontMetrics(gridFont).height() + 4);
    // An empty 1×1 grid without title rows until FormShow fills it; refresh shows the new shape.
    m_grid->grid().setSize(1, 1);
    m_grid->grid().setFixed(0, 0);
    m_grid->refresh();
    // The request position is in viewport coordinates, so it is mapped from the viewport, not from
    // the grid.
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    m_gridMenu = new QMenu(m_grid);
    QAction* n1 = m_gridMenu->addAction(QStringLiteral("设置打印列"));
    n1->setObjectName(QStringLiteral("N1"));
    QAction* n2 = m_gridMenu->addAction(QStringLiteral("自动列宽"));
    n2->setObjectName(QStringLiteral("N2"));
    connect(n1, &QAction::triggered, this, &Tform_dysz::N1Click);
    connect(n2, &QAction::triggered, this, &Tform_dysz::N2Click);
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_gridMenu->popup(m_grid->viewport()->mapToGlobal(at)); });
    g3->addWidget(m_grid, 3, 0, 1, 5);
    // Hidden until fitGridToPaper leaves columns out for want of paper width.
    m_columnsNote = new QLabel(page3);
    m_columnsNote->setObjectName(QStringLiteral("columnsNote"));
    m_columnsNote->setStyleSheet(QStringLiteral("color: #b00000"));
    m_columnsNote->setWordWrap(true);
    m_columnsNote->hide();
    g3->addWidget(m_columnsNote, 4, 0, 1, 5);
    g3->setRowStretch(3, 1);
    m_tabs->addTab(page3, QStringLiteral("表格设置"));

    // 其它设置
    auto* page4 = new QWidget(m_tabs);
    auto* g4 = new QGridLayout(page4);
    g4->addWidget(check("CheckBox7", QStringLiteral("打印公司名称"), false, page4), 0, 0);
    g4->addWidget(combo("ComboBox14", kTwo, QStringLiteral("靠右"), false, page4), 0, 1);
    // Hidden, but still saved and loaded as gswz.
    control("ComboBox14")->hide();
    g4->addWidget(check("CheckBox12", QStringLiteral("打印用户名称"), true, page4), 1, 0);
    g4->addWidget(combo("ComboBox15", kTwo, QStringLiteral("靠左"), false, page4), 1, 1);
    g4->addWidget(check("CheckBox8", QStringLiteral("打印当前页码"), true, page4), 2, 0);
    g4->addWidget(combo("ComboBox16", kThree, QStringLiteral("居中"), false, page4), 2, 1);
    g4->addWidget(check("CheckBox11", QStringLiteral("打印表格日期"), false, page4), 3, 0);
    g4->addWidget(combo("ComboBox18", kTwo, QStringLiteral("靠右"), false, page4), 3, 1);
    g4->addWidget(check("CheckBox13", QStringLiteral("表头字体加粗"), false, page4), 4, 0);
    g4->addWidget(new QLabel(QStringLiteral("每页打印最多行数:"), page4), 0, 2);
    g4->addWidget(edit("Edit7", "55", page4), 0, 3);
    g4->addWidget(new QLabel(QStringLiteral("表框颜色:"), page4), 1, 2);
    m_colorBox = new ColorBox(page4);
    m_colorBox->setObjectName(QStringLiteral("ColorBox1"));
    // Value 0 selects 黑色, whose 0x000000 is stored as 0.
    m_colorBox->select(0);
    m_controls.insert(QStringLiteral("ColorBox1"), m_colorBox);
    g4->addWidget(m_colorBox, 1, 3);
    g4->addWidget(check("CheckBox9", QStringLiteral("表尾跟随"), false, page4), 2, 2);
    // Said when the paper holds fewer rows than 每页打印最多行数 asks for.
    m_rowsNote = new QLabel(page4);
    m_rowsNote->setObjectName(QStringLiteral("rowsNote"));
    m_rowsNote->setStyleSheet(QStringLiteral("color: #b00000"));
    m_rowsNote->setWordWrap(true);
    // Spans two rows beside the check boxes so the wrapped note has room.
    g4->addWidget(m_rowsNote, 3, 2, 2, 2);
    g4->setRowStretch(5, 1);
    m_tabs->addTab(page4, QStringLiteral("其它设置"));
    // Hidden, but still saved and loaded through kColumns (ytxt and ywxt).
    control("CheckBox3")->hide();
    control("CheckBox4")->hide();

    // Loads the named template on every text change, unless m_loading is set.
    connect(qobject_cast<QComboBox*>(control("ComboBox1")), &QComboBox::currentTextChanged, this,
            &Tform_dysz::ComboBox1Change);
    // A combo contributes its line edit; the plain edits are used as they are.
    for (const QString& name : numericFields()) {
        QWidget* w = control(name);
        auto* e = qobject_cast<QLineEdit*>(w);
        if (auto* c = qobject_cast<QComboBox*>(w))
            e = c->lineEdit();
        numberFilter(e);
    }
    // textChanged also fires for setText from code, so writing a footer line into Edit2
    // (BitBtn1Click, ActyyssExecute, a loaded template) also clears CheckBox9.
    connect(qobject_cast<QLineEdit*>(control("Edit2")), &QLineEdit::textChanged, this,
            [this] { qobject_cast<QCheckBox*>(control("CheckBox9"))->setChecked(false); });
    // Fields that change how many rows a page holds; each edit says the note afresh. A combo
    // without a line edit is skipped.
    for (const char* name :
         {"ComboBox3", "ComboBox6", "ComboBox9", "ComboBox11", "ComboBox4", "Edit2", "Edit4", "Edit7"}) {
        QWidget* w = control(QString::fromLatin1(name));
        auto* e = qobject_cast<QLineEdit*>(w);
        if (auto* c = qobject_cast<QComboBox*>(w))
            e = c->lineEdit();
        if (e)
            connect(e, &QLineEdit::textChanged, this, &Tform_dysz::updateRowsNote);
    }
    // These ticks add or remove lines on the page, so they too change the rows that fit.
    for (const char* name : {"CheckBox8", "CheckBox9", "CheckBox12", "CheckBox13"})
        connect(qobject_cast<QCheckBox*>(control(QString::fromLatin1(name))), &QCheckBox::toggled, this,
                &Tform_dysz::updateRowsNote);
    // The designer's header changes the rows a page holds: the note is said afresh when its page is shown.
    connect(m_tabs, &QTabWidget::currentChanged, this, &Tform_dysz::updateRowsNote);
    // Says the note once for the default values.
    updateRowsNote();

    // 操作
    auto* ops = new QGroupBox(QStringLiteral("操作"), central);
    auto* ol = new QVBoxLayout(ops);
    // Each button: object name, caption with an & mnemonic, tooltip and the slot its click calls.
    const struct {
        const char* name;
        const char* caption;
        const char* hint;
        void (Tform_dysz::*slot)();
    } buttons[] = {
        {"BitBtn1", "打印&P", "预览报表、打印报表、报表文件输出、打印机设置。", &Tform_dysz::BitBtn1Click},
        {"BitBtn2", "保存&S", "保存新的报表格式", &Tform_dysz::BitBtn2Click},
        {"BitBtn5", "删除&D", "删除已经保存的报表格式", &Tform_dysz::BitBtn5Click},
        {"BitBtn3", "&EXCEL", "调用EXCEL进行表格调整", &Tform_dysz::BitBtn3Click},
        {"BitBtn6", "打印内容", "", &Tform_dysz::BitBtn6Click},
        {"BitBtn4", "退出&X", "", &Tform_dysz::BitBtn4Click},
    };
    for (const auto& b : buttons) {
        auto* button = new QPushButton(QString::fromUtf8(b.caption), ops);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setToolTip(QString::fromUtf8(b.hint));
        // Connected through the member-function pointer in the table.
        connect(button, &QPushButton::clicked, this, b.slot);
        m_controls.insert(button->objectName(), button);
        ol->addWidget(button);
    }
    // Hidden but still built and registered, so BitBtn6Click stays reachable by code.
    control("BitBtn6")->hide();
    ol->addStretch();

    // The tabs take all spare width; the button column keeps its own.
    auto* root = new QHBoxLayout(central);
    root->addWidget(m_tabs, 1);
    root->addWidget(ops);
}

// Null for a name that was never registered.
QWidget* Tform_dysz::control(const QString& name) const {
    return m_controls.value(name);
}

// A line edit's text or a combo's current text; any other widget, or none, gives an empty string.
QString Tform_dysz::text(const QString& name) const {
    QWidget* w = control(name);
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentText();
    return {};
}

// False when the name is unknown or is not a check box.
bool Tform_dysz::ticked(const QString& name) const {
    auto* b = qobject_cast<QCheckBox*>(control(name));
    return b && b->isChecked();
}

// FormShow runs only on the first show; later shows (after a minimise, say) change nothing.
void Tform_dysz::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
        updateRowsNote(); // the template and the designer's header are known now
    }
}

// The first try only reports a failed open and goes on, so the window still fills what it can.
// Every later SQL failure ends the rest of the filling and is reported with its text.
void Tform_dysz::FormShow() {
    setWindowTitle(appTitle());
    try {
        m_source.open();
    } catch (const sql::Error&) {
        dialogs::beep();
        dialogs::information(this, QStringLiteral("打印系统出错！"));
    }
    m_server->setText(m_source.names().fragment);
    try {
        // The grid is filled before any template is loaded, so the template's column widths apply
        // to the copied columns.
        fillGrid(m_source.takeCopied());
        fillTemplateList();
        const PrintTemplates templates(m_source.setDb());
        // The note lists are refilled from saved templates while the typed note text is kept,
        // because clear() also empties the edit text.
        const auto fillNotes = [&](const QString& name, const QString& column) {
            auto* box = qobject_cast<QComboBox*>(control(name));
            const QString keep = box->currentText();
            box->clear();
            box->addItems(templates.notes(column));
            box->setEditText(keep);
        };
        fillNotes(QStringLiteral("ComboBox4"), QStringLiteral("ywmc"));
        fillNotes(QStringLiteral("ComboBox17"), QStringLiteral("ywbz"));
        // Loads the first report's template last, after the template list and note lists exist.
        Actshow_MCExecute();
    } catch (const sql::Error& e) {
        platform::Application::reportError(e.text());
    }
}

// At least one column. Title rows are cleared before the new cells go in; one title row is set
// only when more than one row exists, so a single row stays a data row.
void Tform_dysz::fillGrid(const QList<QStringList>& rows) {
    const int n = std::max(PrintSource::printedColumns(rows), 1);
    GridModel& g = m_grid->grid();
    g.setFixed(0, 0);
    g.setCells(rows, n);
    g.setFixed(0, rows.size() > 1 ? 1 : 0);
    m_grid->refresh();
    // Widths follow the contents until a template gives its own.
    fitGridToPaper(n - 1);
}

// Fits the columns to their texts, then narrows them to the paper. Columns that get no room are
// set to width 0 and remembered in m_paperHidden.
void Tform_dysz::fitGridToPaper(int extra) {
    GridModel& g = m_grid->grid();
    // The columns the last fitting left out for want of paper are fitted again, to paper that may hold them now.
    for (const int c : std::as_const(m_paperHidden))
        if (c < g.columnCount() && g.columnWidth(c) == 0)
            g.setColumnWidth(c, 1);
    m_paperHidden.clear();
    m_grid->fitAllColumns(true, extra);
    // The table is no wider than the paper's printable width from the table's left edge to the footer's right one;
    // wider columns are narrowed together.
    PageSettings s;
    // pageSettings throws Failure on a field that is not a number; the fitting then uses the
    // default page.
    try {
        s = pageSettings();
    } catch (const Failure&) {
        // A field without a number: the default page.
    }
    const double room = tableRoom(s);
    // The loop indexes `widths` for every column, so widthsWithin must give one width per column;
    // a 0 means the column does not fit.
    const QList<int> widths = widthsWithin(s, g, room);
    bool changed = false;
    int kept = 0;
    for (int c = 0; c < g.columnCount(); ++c) {
        // Only columns that were shown and now get 0 count as hidden for paper; columns already at
        // 0 are neither hidden nor kept.
        if (g.columnWidth(c) > 0 && widths[c] == 0)
            m_paperHidden << c;
        kept += widths[c] > 0;
        changed |= widths[c] != g.columnWidth(c);
        g.setColumnWidth(c, widths[c]);
    }
    // The view is refreshed only when a width actually changed.
    if (changed)
        m_grid->refresh();
    // E.g. eight shown columns of which five fit: "只能打印前5列，其余3列不打印".
    m_columnsNote->setText(
        m_paperHidden.isEmpty()
            ? QString()
            : QStringLiteral("纸张宽度只能打印前%1列，其余%2列不打印。").arg(kept).arg(m_paperHidden.size()));
    m_columnsNote->setHidden(m_paperHidden.isEmpty());
}

// The first report3 row by seq names the template. The edit text is set with m_loading on, so no
// load starts; then exactly one ComboBox1Change loads it. std::exchange restores the earlier
// value, so an outer guard stays on.
void Tform_dysz::Actshow_MCExecute() {
    const QList<QSqlRecord> report3 =
        sql::rows(m_source.reportDb(), QStringLiteral("SELECT mc FROM report3 ORDER BY seq LIMIT 1"));
    // With no report3 row, the name already in the box is loaded.
    if (!report3.isEmpty()) {
        const bool loading = std::exchange(m_loading, true);
        qobject_cast<QComboBox*>(control("ComboBox1"))->setEditText(report3.first().value(0).toString());
        m_loading = loading;
    }
    ComboBox1Change();
}

namespace {

// Text is a control's text; Flag goes through PrintTemplates' flag text; Colour is the colour box
// integer. Designer values come from the header designer, and are written back to it in one call,
// not to the named control.
enum class Kind { Text, Flag, Colour, Designer };
// One template column, the control it mirrors, and how its value is read and written.
struct Column {
    const char* column;
    const char* control;
    Kind kind;
};
// The settings row of 打印设置表 and the control each column mirrors, in the order written.
const Column kColumns[] = {
    {"ytmc1", "Edit8", Kind::Text},
    {"ytzt", "ComboBox2", Kind::Text},
    {"ytztdx", "ComboBox3", Kind::Text},
    {"ytjc", "CheckBox1", Kind::Flag},
    {"ytshx", "CheckBox2", Kind::Flag},
    {"ytxt", "CheckBox3", Kind::Flag},
    {"ywmc", "ComboBox4", Kind::Text},
    {"ywzt", "ComboBox5", Kind::Text},
    {"ywztdx", "ComboBox6", Kind::Text},
    {"ywwz", "ComboBox7", Kind::Text},
    {"ywjc", "CheckBox6", Kind::Flag},
    {"ywshx", "CheckBox5", Kind::Flag},
    {"ywxt", "CheckBox4", Kind::Flag},
    {"jsb", "Edit1", Kind::Text},
    {"jzb", "Edit3", Kind::Text},
    {"jyb", "Edit6", Kind::Text},
    {"jxb", "Edit2", Kind::Text},
    {"btybj", "Edit4", Kind::Text},
    {"zbybj", "Edit5", Kind::Text},
    {"ywbz", "ComboBox17", Kind::Text},
    {"ywbzwz", "ComboBox19", Kind::Text},
    {"btzt", "ComboBox10", Kind::Text},
    {"btwz", "ComboBox12", Kind::Text},
    {"btztdx", "ComboBox11", Kind::Text},
    {"brzt", "ComboBox8", Kind::Text},
    {"brwz", "ComboBox13", Kind::Text},
    {"brztdx", "ComboBox9", Kind::Text},
    {"bt_zt", "ComboBox8", Kind::Designer},
    {"bt_ztdx", "ComboBox9", Kind::Designer},
    {"bt_ztwz", "ComboBox13", Kind::Designer},
    {"dygs", "CheckBox7", Kind::Flag},
    {"gswz", "ComboBox14", Kind::Text},
    {"dyyh", "CheckBox12", Kind::Flag},
    {"yhwz", "ComboBox15", Kind::Text},
    {"dyym", "CheckBox8", Kind::Flag},
    {"ymwz", "ComboBox16", Kind::Text},
    {"dyrq", "CheckBox11", Kind::Flag},
    {"rqwz", "ComboBox18", Kind::Text},
    {"btjc", "CheckBox13", Kind::Flag},
    {"myhs", "Edit7", Kind::Text},
    {"bkys", "ColorBox1", Kind::Colour},
};

// Null without an App or without a designer window; every caller checks.
Tform_bgsz* designer() {
    return App::instance() ? App::instance()->bgsz() : nullptr;
}

// Editable combos take any text. A non-editable combo changes only to an existing item; otherwise
// it is left as it was. Other widgets are ignored.
void setControlText(QWidget* w, const QString& text) {
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(text);
    else if (auto* c = qobject_cast<QComboBox*>(w)) {
        if (c->isEditable())
            c->setEditText(text);
        else if (c->findText(text) >= 0)
            c->setCurrentIndex(c->findText(text));
    }
}

// A beep, then a modal error box with one OK button.
void warnWithError(QWidget* parent, const QString& text) {
    dialogs::beep();
    dialogs::show(parent, QStringLiteral("警告"), text, dialogs::Icon::Error, dialogs::Buttons::Ok);
}

} // namespace

// One entry per kColumns row in table order, except that the three Designer columns are left out
// when no designer exists.
QVariantMap Tform_dysz::templateSettings() const {
    QVariantMap row;
    Tform_bgsz* d = designer();
    for (const Column& col : kColumns) {
        const QString column = QString::fromLatin1(col.column);
        switch (col.kind) {
        case Kind::Text:
            row.insert(column, text(QString::fromLatin1(col.control)));
            break;
        case Kind::Flag:
            row.insert(column, PrintTemplates::flagText(ticked(QString::fromLatin1(col.control))));
            break;
        case Kind::Colour:
            row.insert(column, m_colorBox->selected());
            break;
        // The column name picks which of the designer's three cell values is stored.
        case Kind::Designer:
            if (d)
                row.insert(column, column == QLatin1String("bt_zt")     ? d->cellFont()
                                   : column == QLatin1String("bt_ztdx") ? d->cellSize()
                                                                        : d->cellAlign());
            break;
        }
    }
    return row;
}

// Applies a saved row to the controls, then passes the three designer columns to the designer in
// one call.
void Tform_dysz::showTemplateSettings(const QVariantMap& row) {
    Tform_bgsz* d = designer();
    for (const Column& col : kColumns) {
        const QString column = QString::fromLatin1(col.column);
        const QVariant value = row.value(column);
        QWidget* w = control(QString::fromLatin1(col.control));
        switch (col.kind) {
        case Kind::Text:
            // An empty stored second note or its position keeps what the box shows.
            if ((column == QLatin1String("ywbz") || column == QLatin1String("ywbzwz")) && value.toString().isEmpty())
                break;
            setControlText(w, value.toString());
            break;
        case Kind::Flag:
            // A flag value that PrintTemplates::flag cannot read leaves the box as it is.
            if (const auto on = PrintTemplates::flag(value))
                qobject_cast<QCheckBox*>(w)->setChecked(*on);
            break;
        case Kind::Colour:
            m_colorBox->select(PrintTemplates::colour(value));
            break;
        // Designer columns are applied after the loop, all three together.
        case Kind::Designer:
            break;
        }
    }
    if (d)
        d->setCellFormat(row.value("bt_zt").toString(), row.value("bt_ztdx").toString(),
                         row.value("bt_ztwz").toString());
}

// m_loading stays on through the whole load, so the setEditText inside loadTemplate does not start
// a second load.
void Tform_dysz::ComboBox1Change() {
    if (m_loading)
        return;
    m_loading = true;
    try {
        loadTemplate();
    } catch (const sql::Error&) {
        warnWithError(this, QStringLiteral("调用报表设置时出错！"));
    }
    m_loading = false;
}

// A found template sets the controls, the shown name (its stored ytmc) and the column widths. The
// designer is reset and given the header saved under the name even when no template row exists,
// and the placeholders are filled either way.
void Tform_dysz::loadTemplate() {
    const PrintTemplates templates(m_source.setDb());
    const QString name = text("ComboBox1");
    if (const auto row = templates.find(name)) {
        showTemplateSettings(*row);
        qobject_cast<QComboBox*>(control("ComboBox1"))->setEditText(row->value("ytmc").toString());
        const QStringList widths = templates.widths(name);
        GridModel& g = m_grid->grid();
        // Widths beyond the column count are ignored; empty or unparsable texts leave a column as
        // it is; fractions are cut. E.g. {"12", "", "7.8"} gives 12, unchanged, 7.
        for (int c = 0; c < g.columnCount() && c < widths.size(); ++c)
            if (!widths[c].isEmpty())
                if (const auto w = num::parseNumber(widths[c].trimmed()))
                    g.setColumnWidth(c, int(*w));
        m_grid->refresh();
    }
    if (Tform_bgsz* d = designer()) {
        d->Button2Click();
        d->loadHeader(templates.loadHeader(name));
    }
    fillHeaderPlaceholders();
}

// Gives the designer each of the nine fields twice: its label from the first report3 row and its
// value from the first report2 row, both by seq.
void Tform_dysz::fillHeaderPlaceholders() {
    Tform_bgsz* d = designer();
    if (!d)
        return;
    const QString fields = QStringLiteral("djbh, ckmc, rdrq, dw, jsr, ysdh, zy, xm1, xm2");
    const QList<QSqlRecord> labels =
        sql::rows(m_source.reportDb(), QStringLiteral("SELECT %1 FROM report3 ORDER BY seq LIMIT 1").arg(fields));
    const QList<QSqlRecord> values =
        sql::rows(m_source.reportDb(), QStringLiteral("SELECT %1 FROM report2 ORDER BY seq LIMIT 1").arg(fields));
    // Both rows are needed; without either the designer's header is left as it is.
    if (labels.isEmpty() || values.isEmpty())
        return;
    QMap<QString, QString> l, v;
    // The split uses the same ", " that joins the SELECT list, so the map keys are the column
    // names.
    for (const QString& f : fields.split(QStringLiteral(", "))) {
        l.insert(f, labels.first().value(f).toString());
        v.insert(f, values.first().value(f).toString());
    }
    d->fillHeader(l, v);
}

// Saves the designer's header under the current template name. Widths and heights start at index
// 1, so the designer's first column and first row are not stored; a 5-column header saves four
// widths with a count of 5.
void Tform_dysz::saveHeaderLayout() {
    Tform_bgsz* d = designer();
    if (!d)
        return;
    const GridModel& h = d->RuvoStringGrid1()->grid();
    QList<int> widths, heights;
    for (int c = 1; c < h.columnCount(); ++c)
        widths << h.columnWidth(c);
    for (int r = 1; r < h.rowCount(); ++r)
        heights << h.rowHeight(r);
    PrintTemplates(m_source.setDb())
        .saveHeader(text("ComboBox1"), h.columnCount(), d->designedRows(), widths, heights, d->cellFont(),
                    d->cellSize(), d->cellAlign());
}

// Refills the template names while keeping the shown name. The guard stops the clear and refill
// from loading a template; the earlier guard value is restored.
void Tform_dysz::fillTemplateList() {
    auto* box = qobject_cast<QComboBox*>(control("ComboBox1"));
    const QString shown = box->currentText();
    const bool loading = std::exchange(m_loading, true);
    box->clear();
    box->addItems(PrintTemplates(m_source.setDb()).names());
    box->setEditText(shown);
    m_loading = loading;
}

// Reads every print setting from the controls. The first field in call order that is not a number
// throws Failure, which names that field by its caption and shows a shortened copy of its text.
PageSettings Tform_dysz::pageSettings() const {
    static const QHash<QString, QString> captions{
        {"ComboBox3", "页头字体大小"}, {"ComboBox6", "页脚字体大小"}, {"Edit1", "页眉距上边"},
        {"Edit3", "页眉距左边"},       {"Edit6", "页眉距右边"},       {"Edit2", "页脚距上边"},
        {"Edit4", "表格距上边"},       {"Edit5", "表格距左边"},       {"ComboBox11", "标题字体大小"},
        {"ComboBox9", "表内字体大小"}, {"Edit7", "每页打印最多行数"}};
    const auto number = [&](const char* name) {
        const QString key = QString::fromLatin1(name);
        const auto value = num::parseNumber(text(key).trimmed());
        if (!value)
            throw Failure(
                QStringLiteral("“%1”不是有效的数字：%2").arg(captions.value(key), dberror::cutForMessage(text(key))));
        return *value;
    };
    // Numbers are parsed in this order, so ComboBox3 is the first that can be reported.
    PageSettings s;
    s.reportName = text("Edit8");
    s.operatorName = m_source.names().operatorName;
    s.today = dates::Clock::today();
    s.titleSize = number("ComboBox3");
    s.titleBold = ticked("CheckBox1");
    s.printCompany = ticked("CheckBox7");
    s.note1 = text("ComboBox4");
    s.note1Pos = text("ComboBox7");
    s.note2 = text("ComboBox17");
    s.note2Pos = text("ComboBox19");
    s.footSize = number("ComboBox6");
    s.footBold = ticked("CheckBox6");
    s.titleUnderline = ticked("CheckBox2");
    s.footUnderline = ticked("CheckBox5");
    // A family this system does not have prints in the CJK family.
    const QStringList installed = QFontDatabase::families();
    // A family not installed becomes an empty string.
    const auto family = [&](const char* key) { return installed.contains(text(key)) ? text(key) : QString(); };
    s.titleFamily = family("ComboBox2");
    s.footFamily = family("ComboBox5");
    s.colTitleFamily = family("ComboBox10");
    s.bodyFamily = family("ComboBox8");
    const int colour = m_colorBox->selected();
    // Decodes the platform integer, red low. E.g. 深蓝 is stored as 0x800000 and becomes blue 128.
    s.tableColour = QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
    s.titleTop = number("Edit1");
    s.left = number("Edit3");
    s.right = number("Edit6");
    s.footLine = number("Edit2");
    s.tableTop = number("Edit4");
    s.tableLeft = number("Edit5");
    s.colTitleSize = number("ComboBox11");
    s.colTitleAlign = text("ComboBox12");
    s.colTitleBold = ticked("CheckBox13");
    s.bodySize = number("ComboBox9");
    s.bodyAlign = text("ComboBox13");
    s.printOperator = ticked("CheckBox12");
    s.printPageNo = ticked("CheckBox8");
    s.printDate = ticked("CheckBox11");
    s.operatorPos = text("ComboBox15");
    s.pageNoPos = text("ComboBox16");
    s.datePos = text("ComboBox18");
    // A fractional row count is cut, e.g. 55.9 gives 55.
    s.rowsPerPage = int(number("Edit7"));
    s.footFollow = ticked("CheckBox9");
    // Without a designer the header fields keep PageSettings' defaults.
    if (Tform_bgsz* d = designer()) {
        s.headerVisible = d->headerVisible();
        s.headerArea = d->headerAreaHeight();
        s.headerGridHeight = headerGridHeight(d->RuvoStringGrid1()->grid());
        s.headerAlign = d->cellAlign();
        s.headerFamily = installed.contains(d->cellFont()) ? d->cellFont() : QString();
    }
    // The company name is queried only when it is to be printed.
    if (s.printCompany)
        s.company = sql::scalar(m_source.setDb(), QStringLiteral("SELECT ksmc FROM 系统信息表 ORDER BY seq LIMIT 1"))
                        .toString();
    return s;
}

// Shows the note only when the paper holds fewer rows than asked for. E.g. 55 asked for and 48
// fitting shows 48; 48 or fewer asked for hides the note.
void Tform_dysz::updateRowsNote() {
    // m_rowsNote is checked because signals can call here before the note label exists.
    if (!m_rowsNote)
        return;
    QString note;
    try {
        PageSettings s = pageSettings();
        const int fit = rowsThatFit(s);
        if (fit < s.rowsPerPage)
            note = QStringLiteral("纸张每页只能打印%1行，超出的行打印在下一页。").arg(fit);
    } catch (const Failure&) {
        // A field without a number: the print run names it.
    }
    m_rowsNote->setText(note);
    m_rowsNote->setVisible(!note.isEmpty());
}

// Works out the footer line that follows the grid's rows and writes it into Edit2. A Failure from
// pageSettings goes to the caller.
void Tform_dysz::ActyyssExecute() {
    const PageSettings s = pageSettings();
    qobject_cast<QLineEdit*>(control("Edit2"))
        ->setText(num::plainNumber(followedFootLine(s, m_grid->grid().rowCount())));
}

// Draws the pages from the current settings, grid and header, then hands the document to the
// output dialog. A field without a number is reported and nothing is drawn.
void Tform_dysz::BitBtn1Click() {
    WaitCursor wait(control("BitBtn1"));
    DrawnPages pages;
    try {
        const PageSettings s = pageSettings();
        Tform_bgsz* d = designer();
        // A 1×1 grid without title rows stands in for the header when no designer exists.
        const GridModel none(1, 1, 0, 0);
        pages = drawPages(s, m_grid->grid(), d ? d->RuvoStringGrid1()->grid() : none);
    } catch (const Failure& e) {
        platform::Application::reportError(e.text());
        return;
    }
    // A footer line moved by the drawing is written back into Edit2, which also clears CheckBox9.
    if (pages.movedFootLine)
        qobject_cast<QLineEdit*>(control("Edit2"))->setText(num::plainNumber(*pages.movedFootLine));
    canvas::output(this, pages.document, widgets::centreOnScreen);
}

// Saves the settings and every column width, hidden ones included, under the shown name. An
// existing name is overwritten only after a confirm; a refusal saves nothing.
void Tform_dysz::BitBtn2Click() {
    WaitCursor wait(control("BitBtn2"));
    const QString name = text("ComboBox1");
    try {
        const PrintTemplates templates(m_source.setDb());
        const bool exists = templates.find(name).has_value();
        if (exists) {
            dialogs::beep();
            if (!dialogs::confirm(
                    this, QStringLiteral("此报表模板已经存在，你可以修改模板名称或重新保存。或者修改原来保存的报表"
                                         "设置,你确定要修改原来保存的报表设置吗？")))
                return;
        }
        QList<int> widths;
        for (int c = 0; c < m_grid->grid().columnCount(); ++c)
            widths << m_grid->grid().columnWidth(c);
        templates.save(name, templateSettings(), widths);
        dialogs::beep();
        dialogs::information(this,
                             exists ? QStringLiteral("打印设置修改成功！") : QStringLiteral("打印设置保存成功！"));
    } catch (const sql::Error&) {
        warnWithError(this, QStringLiteral("打印设置保存错误！"));
    }
}

// The text shared by both workbook failures in BitBtn3Click.
QString excelErrorMessage() {
    return QStringLiteral("调用EXCEL出错！请确认你系统中已经安装了EXCEL2000，或者数据连接出现异常。");
}

// Writes report1's rows to a workbook and opens it with the system's handler. An empty report is
// only announced.
void Tform_dysz::BitBtn3Click() {
    WaitCursor wait(control("BitBtn3"));
    try {
        const QList<QStringList> rows = m_source.report1();
        if (rows.isEmpty()) {
            dialogs::beep();
            dialogs::information(this, QStringLiteral("报表内没有打印内容！"));
            return;
        }
        const QString path = XlsxExport::write(rows, text("ComboBox1"), XlsxExport::workbookFolder());
        // When no program opens it, keepWorkbook keeps the file and returns the path that the box
        // then shows.
        if (!launcher::open(QUrl::fromLocalFile(path))) {
            // No program opens the workbook: it stays, and the box says where.
            const QString kept = XlsxExport::keepWorkbook(path, text("ComboBox1"));
            dialogs::beep();
            dialogs::information(this, excelErrorMessage() + QLatin1Char('\n') +
                                           QStringLiteral("没有打开 .xlsx 文件的程序，工作簿已保存在：") + kept);
        }
    } catch (const Failure&) {
        dialogs::beep();
        dialogs::information(this, excelErrorMessage());
    }
}

// Deletes the shown template after a confirm. The template list is refreshed whether or not the
// user confirmed.
void Tform_dysz::BitBtn5Click() {
    dialogs::beep();
    if (dialogs::confirm(this,
                         QStringLiteral("你确定要删除此页头名称的打印设置，删除以后不可恢复。你确定要删除吗？"))) {
        try {
            PrintTemplates(m_source.setDb()).remove(text("ComboBox1"));
            dialogs::information(this, QStringLiteral("此报表设置已成功被删除。"));
            // The name box is emptied with the guard on, so no template is loaded for the empty
            // name.
            const bool loading = std::exchange(m_loading, true);
            qobject_cast<QComboBox*>(control("ComboBox1"))->setEditText(QString());
            m_loading = loading;
        } catch (const sql::Error&) {
            warnWithError(this, QStringLiteral("删除报表出错！"));
        }
    }
    try {
        fillTemplateList();
    } catch (const sql::Error& e) {
        platform::Application::reportError(e.text());
    }
}

// Does nothing without the app or its dysz01 window. Otherwise this window stays disabled while
// dysz01 is shown, and is handed to it through setMode.
void Tform_dysz::BitBtn6Click() {
    App* app = App::instance();
    if (!app || !app->dysz01())
        return;
    app->dysz01()->setMode(QStringLiteral("打印内容设置"), this);
    setEnabled(false);
    app->dysz01()->show();
}

// Resets the designer, puts it in its mode with its own title and this window, then disables this
// window while the designer is shown.
void Tform_dysz::SpeedButton1Click() {
    Tform_bgsz* d = designer();
    if (!d)
        return;
    d->Button2Click();
    d->setMode(d->windowTitle(), this);
    setEnabled(false);
    d->show();
}

void Tform_dysz::N1Click() {
    m_grid->chooseColumns();
}

// Fits to the paper with the column count less one as the extra, as fillGrid does for its own
// column count.
void Tform_dysz::N2Click() {
    fitGridToPaper(m_grid->grid().columnCount() - 1);
}

void Tform_dysz::BitBtn4Click() {
    close();
}

// The loaded rows are deleted only on the first close; an SQL failure is reported but does not
// stop the close.
void Tform_dysz::closeEvent(QCloseEvent* event) {
    if (!m_closed) {
        m_closed = true;
        try {
            m_source.deleteLoaded();
        } catch (const sql::Error& e) {
            platform::Application::reportError(e.text());
        }
    }
    // Every close is accepted, so closing cannot be refused here.
    event->accept();
    QCoreApplication::quit(); // closing the main window ends the program, designer or settings window open or not
}

} // namespace qxprinter
