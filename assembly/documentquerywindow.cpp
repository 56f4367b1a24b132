#include "documentquerywindow.h"

#include "datamodule.h"
#include "docwindow.h"
#include "gridrows.h"
#include "modulewidgets.h"
#include "scmodelschema.h"

#include "common/dates.h"
#include "common/sql.h"
#include "platform/columnfit.h"
#include "platform/dialogs.h"
#include "widgets/aboutbox.h"
#include "widgets/foldertree.h"
#include "widgets/formkit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zelmar {
namespace {

Tform_data& dm() {
    return Tform_data::instance();
}

void plainBox(QWidget* parent, const QString& text) {
    dialogs::show(parent, applicationTitle(), text, dialogs::Icon::None, dialogs::Buttons::Ok);
}

filecopy::Progress progressOn(QProgressBar* bar) {
    return [bar](qint64 done, qint64 total) {
        bar->setRange(0, int(std::min<qint64>(total, INT_MAX)));
        bar->setValue(int(std::min<qint64>(done, INT_MAX)));
    };
}

std::function<QString(QWidget*)>& fileChooser() {
    static std::function<QString(QWidget*)> chooser;
    return chooser;
}

} // namespace

// ---------------------------------------------------------------- queries

QueryWindow::QueryWindow(DocKind::Id id, QWidget* parent) : widgets::FormWindow(parent), m_kind(DocKind::of(id)) {
    const QString& v = m_kind.verb;
    setObjectName(id == DocKind::Assembly ? QStringLiteral("Tform_zzcx") : QStringLiteral("Tform_cxcx"));
    resize(980, 600);
    auto* bar = new QHBoxLayout;
    const QList<QPair<const char*, QString>> buttons{
        {"ToolButton12", QStringLiteral("查询&F")}, {"ToolButton9", QStringLiteral("查看详细&O")},
        {"ToolButton13", QStringLiteral("刷新&R")}, {"ToolButton3", QStringLiteral("删除&D")},
        {"ToolButton1", QStringLiteral("第一&A")},  {"ToolButton5", QStringLiteral("上一&M")},
        {"ToolButton6", QStringLiteral("下一&N")},  {"ToolButton16", QStringLiteral("最后&L")},
        {"ToolButton11", QStringLiteral("退出&X")}};
    for (const auto& [name, text] : buttons) {
        QPushButton* b = makeButton(text, QString::fromLatin1(name), this);
        bar->addWidget(b);
        const QString n = QString::fromLatin1(name);
        if (n == QLatin1String("ToolButton12"))
            connect(b, &QPushButton::clicked, this, &QueryWindow::ToolButton12Click);
        else if (n == QLatin1String("ToolButton9"))
            connect(b, &QPushButton::clicked, this, &QueryWindow::ToolButton9Click);
        else if (n == QLatin1String("ToolButton13"))
            connect(b, &QPushButton::clicked, this, &QueryWindow::ToolButton13Click);
        else if (n == QLatin1String("ToolButton3"))
            connect(b, &QPushButton::clicked, this, &QueryWindow::ToolButton3Click);
        else if (n == QLatin1String("ToolButton1"))
            connect(b, &QPushButton::clicked, this, &QueryWindow::ToolButton1Click);
        else if (n == QLatin1String("ToolButton5"))
            connect(b, &QPushButton::clicked, this, &QueryWindow::ToolButton5Click);
        else if (n == QLatin1String("ToolButton6"))
            connect(b, &QPushButton::clicked, this, &QueryWindow::ToolButton6Click);
        else if (n == QLatin1String("ToolButton16"))
            connect(b, &QPushButton::clicked, this, &QueryWindow::ToolButton16Click);
        else
            connect(b, &QPushButton::clicked, this, &QWidget::close);
        if (n != QLatin1String("ToolButton12") && n != QLatin1String("ToolButton13") &&
            n != QLatin1String("ToolButton11"))
            m_rowButtons << b;
    }
    bar->addStretch();

    auto* criteria = new QGridLayout;
    const auto checkBox = [&](const char* name, const QString& text) {
        auto* c = new QCheckBox(text, this);
        c->setObjectName(QString::fromLatin1(name));
        m_checks << c;
        return c;
    };
    m_number = new QLineEdit(this);
    m_number->setObjectName(QStringLiteral("Edit1"));
    m_outbound = new QComboBox(this);
    m_outbound->setObjectName(QStringLiteral("ComboBox1"));
    m_outbound->setEditable(true);
    m_inbound = new QComboBox(this);
    m_inbound->setObjectName(QStringLiteral("ComboBox3"));
    m_inbound->setEditable(true);
    // A warehouse name reads whole in the box.
    for (QComboBox* c : {m_outbound, m_inbound}) {
        c->setMinimumContentsLength(10);
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    }
    m_from = new QDateEdit(this);
    m_from->setObjectName(QStringLiteral("DateTimePicker1"));
    m_to = new QDateEdit(this);
    m_to->setObjectName(QStringLiteral("DateTimePicker2"));
    for (QDateEdit* d : {m_from, m_to}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    criteria->addWidget(checkBox("CheckBox1", v + QStringLiteral("单编号")), 0, 0);
    criteria->addWidget(m_number, 0, 1);
    criteria->addWidget(checkBox("CheckBox2", QStringLiteral("出货仓库")), 0, 2);
    criteria->addWidget(m_outbound, 0, 3);
    criteria->addWidget(checkBox("CheckBox4", QStringLiteral("收货仓库")), 0, 4);
    criteria->addWidget(m_inbound, 0, 5);
    criteria->addWidget(checkBox("CheckBox5", v + QStringLiteral("日期")), 1, 0);
    auto* range = new QHBoxLayout;
    range->addWidget(new QLabel(QStringLiteral("从"), this));
    range->addWidget(m_from);
    range->addWidget(new QLabel(QStringLiteral("到"), this));
    range->addWidget(m_to);
    range->addStretch();
    criteria->addLayout(range, 1, 1, 1, 5);

    m_model = new QSqlQueryModel(this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    // The widths a listing sets are the least: a longer title or value widens its column.
    platform::keepColumnsFitted(m_grid);
    connect(m_grid, &QTableView::doubleClicked, this, &QueryWindow::ToolButton9Click);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("StatusBar1"));
    auto* statusRow = new QHBoxLayout;
    statusRow->addWidget(new QLabel(QStringLiteral("统计"), this));
    statusRow->addWidget(m_status, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addLayout(criteria);
    layout->addWidget(m_grid, 1);
    layout->addLayout(statusRow);
}

QString QueryWindow::totals() const {
    return m_status->text();
}

QCheckBox* QueryWindow::check(const QString& name) const {
    for (QCheckBox* c : m_checks)
        if (c->objectName() == name)
            return c;
    return nullptr;
}

void QueryWindow::setRowButtons(bool on) {
    for (QPushButton* b : std::as_const(m_rowButtons))
        b->setEnabled(on);
}

int QueryWindow::rowCount() const {
    while (m_model->canFetchMore())
        m_model->fetchMore();
    return m_model->rowCount();
}

QString QueryWindow::cellText(int row, int column) const {
    return m_model->index(row, column + 1).data().toString();
}

QString QueryWindow::headerText(int column) const {
    return m_model->headerData(column + 1, Qt::Horizontal).toString();
}

int QueryWindow::currentRow() const {
    return m_grid->currentIndex().isValid() ? m_grid->currentIndex().row() : -1;
}

std::optional<QueryRow> QueryWindow::current() const {
    const int r = currentRow();
    if (r < 0 || r >= m_model->rowCount())
        return std::nullopt;
    return DocumentQuery::rowOf(m_model->record(r));
}

void QueryWindow::list(const QueryCriteria* criteria) {
    const DocumentQuery query(m_kind, dm().sc(), Session::instance().set());
    m_status->setText(query.totals(criteria));
    m_model->setQuery(query.listQuery(criteria));
    const QString& v = m_kind.verb;
    // The eleventh column shows the loss/gain amount, titled for what it shows.
    const QStringList titles{
        v + QStringLiteral("单编号"),   v + QStringLiteral("日期"),     QStringLiteral("收货仓库"),
        QStringLiteral("出货仓库"),     v + QStringLiteral("货品编号"), v + QStringLiteral("货品简名"),
        v + QStringLiteral("数量"),     v + QStringLiteral("单价"),     v + QStringLiteral("金额"),
        v + QStringLiteral("损溢金额"), QStringLiteral("摘要")};
    const int widths[] = {150, 80, 90, 100, 95, 90, 70, 60, 70, 90, 100};
    for (int c = 0; c < titles.size(); ++c) {
        m_model->setHeaderData(c + 1, Qt::Horizontal, titles.at(c));
        m_grid->setColumnWidth(c + 1, widths[c]);
    }
    m_grid->setColumnHidden(0, true);
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, 1));
}

void QueryWindow::FormShow() {
    m_number->clear();
    m_outbound->setEditText(QString());
    m_inbound->setEditText(QString());
    m_to->setDate(dates::Clock::today());
    m_from->setDate(dates::Clock::today().addDays(-30));
    ToolButton13Click();
    setRowButtons(m_model->rowCount() > 0);
    try {
        QStringList warehouses;
        for (const QSqlRecord& r : sql::rows(dm().conn(), QStringLiteral("SELECT ckmc FROM 仓库信息表 ORDER BY seq")))
            warehouses << r.value(0).toString();
        for (QComboBox* c : {m_outbound, m_inbound}) {
            c->clear();
            c->addItems(warehouses);
            c->setEditText(QString());
        }
    } catch (const sql::Error& e) {
        dialogs::error(this, e.text());
    }
}

void QueryWindow::ToolButton13Click() {
    m_last.reset();
    try {
        list(nullptr);
    } catch (const sql::Error& e) {
        dialogs::error(this, e.text());
    }
}

void QueryWindow::ToolButton12Click() {
    QueryCriteria c;
    c.byNumber = check(QStringLiteral("CheckBox1"))->isChecked();
    c.number = m_number->text();
    c.byOutbound = check(QStringLiteral("CheckBox2"))->isChecked();
    c.outbound = m_outbound->currentText();
    c.byInbound = check(QStringLiteral("CheckBox4"))->isChecked();
    c.inbound = m_inbound->currentText();
    c.byDate = check(QStringLiteral("CheckBox5"))->isChecked();
    c.from = m_from->date();
    c.to = m_to->date();
    if (!c.anyTicked()) {
        dialogs::beep();
        dialogs::information(this, QStringLiteral("请选择要查询的字段。（注：在要选择的字段前打√）！"));
        return;
    }
    m_last = c;
    try {
        list(&c);
    } catch (const sql::Error& e) {
        dialogs::error(this, e.text());
    }
}

void QueryWindow::ToolButton9Click() {
    const auto row = current();
    if (!row) {
        dialogs::beep();
        dialogs::information(this, QStringLiteral("当前没有记录可以查看！"));
        return;
    }
    const QString doc = m_kind.id == DocKind::Assembly ? QStringLiteral("Tform_sczzd") : QStringLiteral("Tform_sccxd");
    if (auto* w = qobject_cast<DocWindow*>(forms::window(doc)))
        w->openView(this, row->zzbh);
}

void QueryWindow::ToolButton3Click() {
    const auto row = current();
    if (!row) {
        dialogs::beep();
        dialogs::information(this, QStringLiteral("当前没有记录可以删除！"));
        return;
    }
    dialogs::beep();
    if (!dialogs::ask(this, QStringLiteral("你确定要删除此张单据,单据删除后不可恢复。你确定要删除？")))
        return;
    try {
        const int at = currentRow();
        DocumentQuery query(m_kind, dm().sc(), Session::instance().set());
        query.remove(*row);
        // The list without the deleted row; the totals stay those of the last listing.
        m_model->setQuery(query.listQuery(m_last ? &*m_last : nullptr));
        if (m_model->rowCount() > 0)
            m_grid->setCurrentIndex(m_model->index(std::min(at, m_model->rowCount() - 1), 1));
    } catch (const sql::Error& e) {
        dialogs::error(this, e.text());
        return;
    }
    dialogs::information(this, QStringLiteral("此张单据已成功被删除！"));
    if (m_model->rowCount() == 0)
        setRowButtons(false);
}

void QueryWindow::ToolButton1Click() {
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, 1));
}

void QueryWindow::ToolButton5Click() {
    if (currentRow() > 0)
        m_grid->setCurrentIndex(m_model->index(currentRow() - 1, 1));
}

void QueryWindow::ToolButton6Click() {
    if (currentRow() + 1 >= m_model->rowCount() && m_model->canFetchMore())
        m_model->fetchMore();
    if (currentRow() + 1 < m_model->rowCount())
        m_grid->setCurrentIndex(m_model->index(currentRow() + 1, 1));
}

void QueryWindow::ToolButton16Click() {
    const int rows = rowCount();
    if (rows > 0)
        m_grid->setCurrentIndex(m_model->index(rows - 1, 1));
}

// ---------------------------------------------------------------- transfer

Tform_ztzh::Tform_ztzh(QWidget* parent) : widgets::FormWindow(parent) {
    setObjectName(QStringLiteral("Tform_ztzh"));
    resize(460, 380);
    m_grid = listGrid(this, {QStringLiteral("账套编号"), QStringLiteral("账套名称")}, {120, 222});
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* menu = new QMenu(this);
    QAction* n1 = menu->addAction(QStringLiteral("作为转出帐套"));
    n1->setObjectName(QStringLiteral("N1"));
    QAction* n2 = menu->addAction(QStringLiteral("作为转入帐套"));
    n2->setObjectName(QStringLiteral("N2"));
    connect(n1, &QAction::triggered, this, &Tform_ztzh::BitBtn7Click);
    connect(n2, &QAction::triggered, this, &Tform_ztzh::BitBtn8Click);
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint& pos) { menu->popup(m_grid->viewport()->mapToGlobal(pos)); });
    m_from = new QLineEdit(this);
    m_from->setObjectName(QStringLiteral("Edit2"));
    m_from->setReadOnly(true);
    m_to = new QLineEdit(this);
    m_to->setObjectName(QStringLiteral("Edit3"));
    m_to->setReadOnly(true);
    auto* out = makeButton(QStringLiteral("数据转出帐套&G"), QStringLiteral("BitBtn7"), this);
    auto* in = makeButton(QStringLiteral("数据转入帐套&R"), QStringLiteral("BitBtn8"), this);
    m_convert = makeButton(QStringLiteral("转换&A"), QStringLiteral("BitBtn1"), this);
    auto* cancel = makeButton(QStringLiteral("取消&C"), QStringLiteral("BitBtn2"), this);
    auto* fields = new QGridLayout;
    fields->addWidget(m_from, 0, 0);
    fields->addWidget(out, 0, 1);
    fields->addWidget(m_to, 1, 0);
    fields->addWidget(in, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_convert);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    connect(out, &QPushButton::clicked, this, &Tform_ztzh::BitBtn7Click);
    connect(in, &QPushButton::clicked, this, &Tform_ztzh::BitBtn8Click);
    connect(m_convert, &QPushButton::clicked, this, &Tform_ztzh::BitBtn1Click);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
}

QString Tform_ztzh::currentName() const {
    const int r = m_grid->currentRow();
    return r >= 0 && r < m_rows.size() ? m_rows.at(r).ztmc : QString();
}

void Tform_ztzh::FormShow() {
    m_from->clear();
    m_to->clear();
    setWindowTitle(applicationTitle() + QStringLiteral("【帐套管理】"));
    try {
        m_rows = SetTransfer::listSets(dm().system());
    } catch (const sql::Error&) {
        setListUnreadable(this);
        return;
    }
    m_grid->setRowCount(int(m_rows.size()));
    for (int i = 0; i < m_rows.size(); ++i) {
        m_grid->setItem(i, 0, new QTableWidgetItem(m_rows.at(i).ztbh));
        m_grid->setItem(i, 1, new QTableWidgetItem(m_rows.at(i).ztmc));
    }
    if (!m_rows.isEmpty())
        m_grid->setCurrentCell(0, 0);
    const bool usable = !m_rows.isEmpty() && !m_rows.first().bclj.isEmpty();
    m_convert->setEnabled(usable);
    if (!usable) {
        dialogs::beep();
        dialogs::information(this, QStringLiteral("系统现在无可用帐套，请先创建帐套以后再进行帐套转换!"),
                             QStringLiteral("系统提示"));
    }
}

void Tform_ztzh::BitBtn7Click() {
    m_from->setText(currentName());
}

void Tform_ztzh::BitBtn8Click() {
    m_to->setText(currentName());
}

void Tform_ztzh::BitBtn1Click() {
    if (const auto why = SetTransfer::refusal(m_from->text(), m_to->text())) {
        plainBox(this, *why);
        return;
    }
    if (!dialogs::ask(this, QStringLiteral("帐套转换后，原帐套内容将不存在，你确定要转换当前帐套吗？")))
        return;
    try {
        SetTransfer(dm().sc()).transfer(m_from->text(), m_to->text());
        plainBox(this, QStringLiteral("帐套数据转换成功！"));
    } catch (const Failure&) {
        dialogs::beep();
        dialogs::error(this, QStringLiteral("帐套数据转换出错!!"));
    }
}

// ---------------------------------------------------------------- grid rows

Tform_bghs::Tform_bghs(QWidget* parent) : widgets::FormWindow(parent) {
    setObjectName(QStringLiteral("Tform_bghs"));
    setWindowTitle(QStringLiteral("系统配置"));
    resize(340, 150);
    m_rows = new QLineEdit(this);
    m_rows->setObjectName(QStringLiteral("Edit1"));
    auto* note = new QLabel(QStringLiteral("为保证系统正常运行，表格行\n数最少不少于15行。"), this);
    note->setEnabled(false);
    auto* ok = makeButton(QStringLiteral("确定&S"), QStringLiteral("BitBtn1"), this);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("配料单表格行数:"), this), 0, 0);
    grid->addWidget(m_rows, 0, 1);
    grid->addWidget(note, 1, 0, 1, 2);
    grid->addWidget(ok, 2, 1, Qt::AlignRight);
    connect(ok, &QPushButton::clicked, this, &Tform_bghs::BitBtn1Click);
}

void Tform_bghs::FormShow() {
    setWindowTitle(QStringLiteral("系统配置"));
    try {
        const auto v = GridRows(dm().sc()).value();
        m_rows->setText(v ? QString::number(*v) : QStringLiteral("15"));
    } catch (const sql::Error& e) {
        dialogs::error(this, e.text());
    }
}

void Tform_bghs::BitBtn1Click() {
    if (const auto why = gridRowsRefusal(m_rows->text())) {
        plainBox(this, *why);
        return;
    }
    try {
        GridRows(dm().sc()).set(m_rows->text().trimmed().toInt());
        plainBox(this, QStringLiteral("配料单表格行数配置成功！"));
    } catch (const sql::Error& e) {
        dialogs::error(this, e.text());
    }
}

// ---------------------------------------------------------------- backup and restore

BackupFileWindow::BackupFileWindow(QWidget* parent) : widgets::FormWindow(parent) {
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("Edit2"));
    m_path = new QLabel(this);
    m_path->setObjectName(QStringLiteral("Label6"));
    QPalette p = m_path->palette();
    p.setColor(QPalette::WindowText, Qt::blue);
    m_path->setPalette(p);
    m_browse = makeButton(QStringLiteral("…"), QStringLiteral("SpeedButton1"), this);
    m_browse->setFixedWidth(28);
}

void BackupFileWindow::addActions(const QString& pathCaption, const QList<QPair<QString, QWidget*>>& rows,
                                  const QString& action) {
    m_progress = new QProgressBar(this);
    m_progress->hide();
    m_ok = makeButton(action, QStringLiteral("BitBtn1"), this);
    auto* quit = makeButton(QStringLiteral("退出&X"), QStringLiteral("BitBtn3"), this);
    widgets::FormGrid form(new QGridLayout(this), this, 3);
    form.row(QStringLiteral("备份名称："), m_name);
    form.row(pathCaption, m_path, m_browse);
    for (const auto& [caption, field] : rows)
        form.row(caption, field);
    form.across(m_progress);
    form.grid()->setColumnStretch(1, 1);
    form.across(widgets::buttonRow({m_ok, quit}));
    connect(m_browse, &QPushButton::clicked, this, &BackupFileWindow::SpeedButton1Click);
    connect(m_ok, &QPushButton::clicked, this, &BackupFileWindow::BitBtn1Click);
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
}

Tform_sjbf::Tform_sjbf(QWidget* parent) : BackupFileWindow(parent) {
    setObjectName(QStringLiteral("Tform_sjbf"));
    resize(600, 200);
    m_date = new QLineEdit(this);
    m_date->setObjectName(QStringLiteral("Edit3"));
    m_date->setReadOnly(true);
    addActions(QStringLiteral("保存路径："), {{QStringLiteral("备份日期："), m_date}}, QStringLiteral("备份&A"));
    m_path->setToolTip(QStringLiteral("保存路径"));
}

void Tform_sjbf::FormShow() {
    m_name->clear();
    m_path->setText(ModuleBackup::defaultFolder());
    m_date->setText(dates::shortDate(dates::Clock::today()));
    m_progress->hide();
}

void Tform_sjbf::SpeedButton1Click() {
    if (auto* chooser = forms::get<Tform_wjlj>())
        chooser->openFor(this, m_path);
}

void Tform_sjbf::BitBtn1Click() {
    const QString title = QStringLiteral("备份数据");
    if (const auto refusal = ModuleBackup::check(m_path->text(), m_name->text())) {
        if (refusal->beep)
            dialogs::beep();
        if (refusal->kind == Message::Plain)
            plainBox(this, refusal->text);
        else
            dialogs::information(this, refusal->text, title);
        if (!refusal->focus.isEmpty())
            m_name->setFocus();
        return;
    }
    try {
        BusyCursor busy(m_ok);
        m_progress->show();
        ModuleBackup(dm().sc()).backup(m_path->text(), m_name->text(), progressOn(m_progress));
    } catch (const std::exception&) {
        m_progress->hide();
        dialogs::beep();
        dialogs::information(this, QStringLiteral("备份数据失败,请重新备份！）"), title);
        return;
    }
    dialogs::information(this, QStringLiteral("备份数据成功"), title);
    m_name->clear();
    m_name->setFocus();
    m_progress->hide();
}

Tform_wjlj::Tform_wjlj(QWidget* parent) : widgets::FormWindow(parent) {
    setObjectName(QStringLiteral("Tform_wjlj"));
    resize(420, 420);
    m_tree = new widgets::FolderTree(this);
    auto* ok = makeButton(QStringLiteral("确定&S"), QStringLiteral("BitBtn1"), this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tree, 1);
    layout->addWidget(ok, 0, Qt::AlignRight);
    connect(m_tree, &widgets::FolderTree::folderChanged, this, &Tform_wjlj::choose);
    connect(ok, &QPushButton::clicked, this, &Tform_wjlj::BitBtn1Click);
}

void Tform_wjlj::openFor(QWidget* backup, QLabel* target) {
    m_target = target;
    m_chosen = target ? target->text() : QString();
    openFrom(backup, applicationTitle() + QStringLiteral("【选择保存路径】"));
    const QModelIndex start = m_tree->indexOf(QDir::homePath());
    if (start.isValid())
        m_tree->setCurrentIndex(start);
}

void Tform_wjlj::choose(const QString& folder) {
    m_chosen = folder;
    if (m_target)
        m_target->setText(folder);
}

void Tform_wjlj::BitBtn1Click() {
    if (m_target && !m_chosen.isEmpty())
        m_target->setText(m_chosen);
    close();
}

// ---------------------------------------------------------------- restore

Tform_sjhf::Tform_sjhf(QWidget* parent) : BackupFileWindow(parent) {
    setObjectName(QStringLiteral("Tform_sjhf"));
    resize(600, 180);
    addActions(QStringLiteral("备份文件："), {}, QStringLiteral("恢复&A"));
}

void Tform_sjhf::setFileChooser(std::function<QString(QWidget*)> chooser) {
    fileChooser() = std::move(chooser);
}

void Tform_sjhf::FormShow() {
    m_progress->hide();
    try {
        const auto latest = ModuleBackup(dm().sc()).latest();
        m_name->setText(latest ? latest->bfmc : QString());
        m_path->setText(latest ? latest->bflj : QString());
    } catch (const sql::Error&) {
        dialogs::beep();
        dialogs::error(this, QStringLiteral("系统无法预知的错误！！"));
    }
}

void Tform_sjhf::SpeedButton1Click() {
    const QString chosen = fileChooser()
                               ? fileChooser()(this)
                               : QFileDialog::getOpenFileName(this, windowTitle(), ModuleBackup::defaultFolder(),
                                                              QStringLiteral("(*.scBF *.SCBF *.scbf *.ScBF)"), nullptr,
                                                              QFileDialog::DontUseNativeDialog);
    if (chosen.isEmpty())
        return;
    m_path->setText(chosen);
    m_name->setText(chosen);
}

void Tform_sjhf::BitBtn1Click() {
    const QString title = QStringLiteral("恢复数据");
    if (m_path->text().isEmpty()) {
        dialogs::beep();
        dialogs::information(this, QStringLiteral("请选择备份集保存的路径"), title);
        return;
    }
    if (!dialogs::confirm(this,
                          QStringLiteral("你确定要恢复备份集为【") + m_path->text() + QStringLiteral("】的备份吗？")))
        return;
    Tform_data& data = dm();
    try {
        BusyCursor busy(m_ok);
        m_progress->show();
        // The module ends after a restore; its own connection has nothing more to read.
        data.closeScModel();
        ModuleBackup::restore(m_path->text(), progressOn(m_progress));
    } catch (const std::exception& e) {
        m_progress->hide();
        try {
            data.openScModel();
        } catch (const sql::Error&) {
        }
        const QString why = filecopy::reason(e);
        dialogs::beep();
        dialogs::information(this, QStringLiteral("恢复数据失败,请重新恢复！）") + (why.isEmpty() ? QString() : '\n' + why),
                             title);
        return;
    }
    dialogs::information(this, QStringLiteral("恢复数据成功，现在系统将退出,请重新启动您的系统！"), title);
    close();
    closeChooser();
}

// ---------------------------------------------------------------- about

Tform_bqxx::Tform_bqxx(QWidget* parent) : widgets::FormWindow(parent) {
    setObjectName(QStringLiteral("Tform_bqxx"));
    setWindowTitle(QStringLiteral("版本信息"));
    resize(380, 220);
    widgets::AboutLook look;
    look.okText = QStringLiteral("确定");
    look.titleFont = font();
    look.titleFont.setPointSize(look.titleFont.pointSize() + 4);
    look.titleFont.setBold(true);
    look.background = QColor(0x2f, 0x55, 0x8a);
    look.lines = {{QStringLiteral("V1.0.0"), QString(), QString(), QString()}};
    const widgets::AboutParts parts = widgets::buildAbout(this, look);
    m_title = parts.title;
    connect(parts.ok, &QPushButton::clicked, this, &QWidget::close);
}

void Tform_bqxx::FormShow() {
    setWindowTitle(QStringLiteral("版本信息"));
    m_title->setText(applicationTitle());
}

} // namespace zelmar
