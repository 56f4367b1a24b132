/*
 * Lets the user pick, for each print list in the print catalogue, which fields it prints. The
 * chooser names a list; a change shows that list's group box of check boxes in a stacked area and
 * triggers the list's load action, which clears the boxes and then reads the stored ticks over the
 * given connection. The buttons save the shown list's ticks after a confirmation, or set them to
 * the defaults, to all or to none. Each box list keeps the catalogue's order, so ticks map to
 * boxes by index.
 */
#include "printcontentwindow.h"
#include "windowplacement.h"

#include "common/printcontentsettings.h"

#include "common/sql.h"
#include "platform/dialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The object names one print list's widgets carry: its catalogue key, its group box, and its save
// and load actions.
struct ListNames {
    const char* key;
    const char* group;
    const char* save;
    const char* load;
};

// Group boxes and actions per print key; four save actions carry other lists' names.
const ListNames kNames[] = {
    {"wldw", "Groupgys", "Actgys", "Actgysdisplay"},    {"hpzl", "Grouphp", "Acthp", "Acthpdisplay"},
    {"hprk", "Grouphprk", "Acthprk", "Acthprkdisplay"}, {"hpck", "Grouphpck", "Acthpck", "Acthpckdisplay"},
    {"hptk", "Grouphptk", "Acthptk", "Acthptkdisplay"}, {"hpsh", "Grouphpsh", "Acthpsh", "Acthpshdisplay"},
    {"hppd", "Grouphppd", "Acthppd", "Acthppddisplay"}, {"rkcx", "Grouprkcx", "Actthck", "Actthckdisplay"},
    {"ckcx", "Groupckcx", "Actthrk", "Actthrkdisplay"}, {"tkcx", "Grouptkcx", "Acthphr", "Acthphrdisplay"},
    {"shcx", "Groupshcx", "Acthpjc", "Acthpjcdisplay"}, {"kccx", "Groupkccx", "Actkccx", "Actkccxdisplay"},
    {"kcjjx", "Groupjjx", "Actjjx", "Actjjxdisplay"},   {"pdcx", "Grouppdcx", "Actpdcx", "Actpdcxdisplay"},
    {"wplx", "Groupwplx", "Actwplx", "Actwplxdisplay"},
};

// Searches the table linearly by key and returns nullptr for a key it lacks.
const ListNames* namesOf(const QString& key) {
    for (const ListNames& n : kNames)
        if (key == QLatin1String(n.key))
            return &n;
    return nullptr;
}

// Help text on the stack's first page, shown until a list is first chosen.
const QString kMemo = QStringLiteral("              打印设置说明\n\n"
                                     "1、先在《选择打印表单》框中选择要打印的\n"
                                     "表单信息。将会出现可以打印的字段名称。\n\n"
                                     "2、选择需要打印的字段名称，选择以后按‘保\n"
                                     "存’按钮，则此表单需要打印的字段就设置成功\n"
                                     "。\n\n"
                                     "注：重新设置以后，则以前的表单置将被现在\n"
                                     "的设置所取代。");

} // namespace

// Builds the chooser, the memo, one group box and one pair of actions per catalogue list, and the
// operation buttons, then fixes the size and centres the window.
Tform_dysz_01::Tform_dysz_01(Connection connection, QWidget* parent)
    : FormWindow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                             Qt::MSWindowsFixedSizeDialogHint),
      m_connection(std::move(connection)) {
    setObjectName(QStringLiteral("form_dysz_01"));
    setWindowTitle(QStringLiteral("打印内容设置"));

    auto* root = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* chooserRow = new QHBoxLayout;
    chooserRow->addWidget(new QLabel(QStringLiteral("选择打印表单："), this));
    m_chooser = new QComboBox(this);
    m_chooser->setObjectName(QStringLiteral("ComboBox1"));
    m_chooser->setEditable(true);
    for (const printcat::PrintList& list : printcat::printLists())
        m_chooser->addItem(list.title);
    // An empty last entry lets the chooser be set back to no list; with no index and no text,
    // nothing is chosen when the window opens.
    m_chooser->addItem(QString());
    m_chooser->setCurrentIndex(-1);
    m_chooser->setEditText(QString());
    chooserRow->addWidget(m_chooser, 1);
    left->addLayout(chooserRow);

    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("Memo1"));
    m_memo->setReadOnly(true);
    m_memo->setFrameShape(QFrame::NoFrame);
    QFont memoFont = m_memo->font();
    memoFont.setPointSizeF(memoFont.pointSizeF() * 1.1);
    m_memo->setFont(memoFont);
    m_memo->setPlainText(kMemo);
    // The memo, an empty page and the fifteen group boxes share one place; at most one shows.
    m_stack = new QStackedWidget(this);
    m_stack->addWidget(m_memo);
    // Page 1 is a blank page, shown in place of the memo when the chooser's text names no list.
    m_stack->addWidget(new QWidget(m_stack));
    left->addWidget(m_stack, 1);

    auto* actions = new QObject(this);
    actions->setObjectName(QStringLiteral("ActionList1"));
    for (const printcat::PrintList& list : printcat::printLists()) {
        const ListNames* names = namesOf(list.key);
        auto* group = new QGroupBox(QStringLiteral("表内字段名称"), this);
        group->setObjectName(QLatin1String(names->group));
        auto* grid = new QGridLayout(group);
        grid->setVerticalSpacing(2);
        // Boxes fill two columns from top to bottom: with 7 boxes, half is 4, so boxes 0-3 go in
        // column 0, rows 0-3, and boxes 4-6 in column 1, rows 0-2.
        const qsizetype half = (list.boxes.size() + 1) / 2;
        QList<QCheckBox*> boxes;
        for (qsizetype i = 0; i < list.boxes.size(); ++i) {
            const printcat::Box& b = list.boxes.at(i);
            auto* box = new QCheckBox(b.label, group);
            // Named by the list key and the box's pos from the catalogue, not by its index in the
            // list.
            box->setObjectName(QStringLiteral("CheckBox_%1_%2").arg(list.key).arg(b.pos));
            // A fixed field starts ticked and the user cannot untick it; setTicks still sets it
            // like any other box.
            if (b.fixed) {
                box->setChecked(true);
                box->setEnabled(false);
            }
            grid->addWidget(box, int(i % half), int(i / half));
            boxes << box;
        }
        // Stored in catalogue order, the order ticksOf reads and setTicks writes by index.
        m_boxes.insert(list.key, boxes);
        m_stack->addWidget(group);
        m_groups.insert(list.key, group);

        const QString key = list.key;
        auto* save = new QAction(actions);
        save->setObjectName(QLatin1String(names->save));
        connect(save, &QAction::triggered, this, [this, key] { saveList(key); });
        m_saveActions.insert(key, save);
        auto* load = new QAction(actions);
        load->setObjectName(QLatin1String(names->load));
        connect(load, &QAction::triggered, this, [this, key] { loadList(key); });
        m_loadActions.insert(key, load);
    }
    root->addLayout(left, 1);

    auto* operations = new QGroupBox(QStringLiteral("操作"), this);
    auto* ops = new QVBoxLayout(operations);
    // Each button goes into the operations column in the order it is made, named so it can be
    // found by object name.
    const auto button = [&](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromUtf8(caption), operations);
        b->setObjectName(QLatin1String(name));
        ops->addWidget(b);
        return b;
    };
    connect(button("BitBtn1", "保存&S"), &QPushButton::clicked, this, &Tform_dysz_01::BitBtn1Click);
    connect(button("BitBtn6", "默认值"), &QPushButton::clicked, this, &Tform_dysz_01::BitBtn6Click);
    connect(button("BitBtn2", "全选&A"), &QPushButton::clicked, this, &Tform_dysz_01::BitBtn2Click);
    connect(button("BitBtn3", "全清&D"), &QPushButton::clicked, this, &Tform_dysz_01::BitBtn3Click);
    ops->addStretch(1);
    connect(button("BitBtn4", "退出&X"), &QPushButton::clicked, this, &Tform_dysz_01::BitBtn4Click);
    root->addWidget(operations);

    // Connected only after the chooser has been filled and cleared, so building the window shows
    // no list and loads nothing.
    connect(m_chooser, &QComboBox::currentTextChanged, this, &Tform_dysz_01::ComboBox1Change);

    // The given size is the least; text in the installed faces that needs more room gets it.
    setFixedSize(QSize(467, 313).expandedTo(sizeHint()));
    widgets::placeOnScreen(this, widgets::Placement::Centred);
}

// Matches the current text against the catalogue titles, and the first match wins, so a typed
// title chooses its list just as the drop-down does.
const printcat::PrintList* Tform_dysz_01::chosenList() const {
    const QString text = m_chooser->currentText();
    for (const printcat::PrintList& list : printcat::printLists())
        if (list.title == text)
            return &list;
    return nullptr;
}

QList<bool> Tform_dysz_01::ticksOf(const QString& key) const {
    QList<bool> ticks;
    for (QCheckBox* box : m_boxes.value(key))
        ticks << box->isChecked();
    return ticks;
}

// Sets as many boxes as both lists cover: extra ticks or extra boxes are left alone, and an
// unknown key has no boxes, so nothing changes.
void Tform_dysz_01::setTicks(const QString& key, const QList<bool>& ticks) {
    const QList<QCheckBox*> boxes = m_boxes.value(key);
    for (qsizetype i = 0; i < boxes.size() && i < ticks.size(); ++i)
        boxes.at(i)->setChecked(ticks.at(i));
}

void Tform_dysz_01::ComboBox1Change() {
    const printcat::PrintList* list = chosenList();
    if (!list) {
        // Only the memo goes; a group box shown before stays as it is.
        if (m_stack->currentWidget() == m_memo)
            m_stack->setCurrentIndex(1);
        return;
    }
    // The group is shown and then reloaded from storage, so each choice discards any unsaved ticks
    // for that list.
    m_stack->setCurrentWidget(m_groups.value(list->key));
    m_loadActions.value(list->key)->trigger();
}

void Tform_dysz_01::loadList(const QString& key) {
    const printcat::PrintList* list = printcat::findPrintList(key);
    // Cleared first, so when the read throws, the boxes show nothing ticked rather than the
    // previous ticks.
    setTicks(key, PrintContentSettings::cleared(*list));
    try {
        // The connection function is called for each load, so each load uses whatever database it
        // returns at that moment.
        setTicks(key, PrintContentSettings(m_connection()).load(*list));
    } catch (const sql::Error& e) {
        dialogs::error(this, e.text());
    }
}

// Errors from the write are not caught here; BitBtn1Click reports them to the user.
void Tform_dysz_01::saveList(const QString& key) {
    const printcat::PrintList* list = printcat::findPrintList(key);
    PrintContentSettings(m_connection()).save(*list, ticksOf(key));
}

void Tform_dysz_01::BitBtn1Click() {
    dialogs::beep();
    if (!dialogs::confirm(this, QStringLiteral("以前保存的打印设置将被修改，你确定要保存当前的打印设置吗？")))
        return;
    if (const printcat::PrintList* list = chosenList()) {
        try {
            saveList(list->key);
        } catch (const sql::Error& e) {
            // Both rows stay as they were; the database says why.
            dialogs::error(this, e.text());
            return;
        }
    }
    dialogs::beep();
    dialogs::information(this, QStringLiteral("打印设置修改成功！"));
}

// Like 全选 and 全清, this does nothing when the chooser names no list, and it changes only the boxes,
// not storage, until 保存 is pressed.
void Tform_dysz_01::BitBtn6Click() {
    if (const printcat::PrintList* list = chosenList())
        setTicks(list->key, PrintContentSettings::defaults(*list));
}

void Tform_dysz_01::BitBtn2Click() {
    if (const printcat::PrintList* list = chosenList())
        setTicks(list->key, PrintContentSettings::all(*list));
}

void Tform_dysz_01::BitBtn3Click() {
    if (const printcat::PrintList* list = chosenList())
        setTicks(list->key, PrintContentSettings::cleared(*list));
}

void Tform_dysz_01::BitBtn4Click() {
    close();
}
