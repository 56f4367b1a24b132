#include "listmodel.h"

#include <QSqlField>
#include <algorithm>
#include <optional>

namespace sql {

ListModel::ListModel(QObject* parent)
    : QAbstractTableModel(parent), m_reader(m_cells, [this] { emit changedSinceListed(); }) {}

ListModel::~ListModel() = default;

void ListModel::dropRows(bool keepRoom) {
    m_reader.drop(keepRoom);
    m_cells.drop(keepRoom);
    m_rows = 0;
    m_error.clear();
}

void ListModel::clear() {
    beginResetModel();
    dropRows();
    m_titles.clear();
    endResetModel();
}

void ListModel::open(const QSqlDatabase& db, const QString& statement, const QVariantList& values, bool lazy) {
    Cursor read(db, statement, values); // a statement that fails leaves the rows held
    beginResetModel();
    dropRows(true); // the rows read again mostly need the room the last ones had
    try {
        m_reader.readWhole(read);
    } catch (...) {
        dropRows();
        endResetModel();
        throw;
    }
    m_rows = lazy ? std::min(m_cells.held(), kBatch) : m_cells.held();
    m_cells.fitRoom();
    endResetModel();
}

ListTotals ListModel::open(const QSqlDatabase& db, const List& list) {
    // Listed first, the rows shown left as they are: a list that cannot be listed leaves them.
    const ListReader::Listing listing = m_reader.list(db, list);
    beginResetModel();
    dropRows(true); // a list listed again mostly needs the room its rows had
    qint64 listed = 0;
    try {
        listed = m_reader.readFirst(*listing);
    } catch (...) {
        dropRows();
        endResetModel();
        throw;
    }
    // A list read whole is still shown a batch at a time where it is longer, so that its end is a fetch of its own:
    // the rows are looked at again there.
    m_rows = m_reader.checking() ? std::min(m_cells.held(), kBatch) : m_cells.held();
    m_cells.fitRoom(listed);
    endResetModel();
    ListReader::end(*listing);
    return totals();
}

QVariant ListModel::value(int row, int column) const {
    if (row < 0 || row >= m_rows || column < 0 || column >= m_cells.columns())
        return {};
    return m_cells.value(row, column);
}

QSqlRecord ListModel::record(int row) const {
    if (row < 0 || row >= m_rows)
        return m_cells.fields();
    QSqlRecord out = m_cells.fields();
    for (int c = 0; c < m_cells.columns(); ++c)
        out.setValue(c, value(row, c));
    return out;
}

int ListModel::fieldIndex(const QString& name) const {
    return m_cells.fields().indexOf(name);
}

int ListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows;
}

int ListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_cells.columns();
}

QVariant ListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return value(index.row(), index.column());
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal) {
        const auto titles = m_titles.constFind(section);
        if (titles != m_titles.constEnd()) {
            QVariant title = titles->value(role);
            if (!title.isValid() && role == Qt::DisplayRole)
                title = titles->value(Qt::EditRole);
            if (title.isValid())
                return title;
        }
        if (role == Qt::DisplayRole && section >= 0 && section < m_cells.columns())
            return m_cells.fields().fieldName(section);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool ListModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) {
    if (orientation != Qt::Horizontal || section < 0 || section >= m_cells.columns())
        return false;
    m_titles[section][role] = value;
    emit headerDataChanged(orientation, section, section);
    return true;
}

bool ListModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && (m_rows < m_cells.held() || m_reader.reading() || m_reader.checking());
}

void ListModel::fetchMore(const QModelIndex& parent) {
    if (parent.isValid() || !canFetchMore())
        return;
    // Read first, then announce what came: the view learns of the rows only once they are held.
    const int before = m_rows;
    if (m_rows < m_cells.held()) {
        m_rows = std::min(m_cells.held(), m_rows + kBatch);
        if (m_rows == m_cells.held() && !m_reader.reading())
            checkStep(m_rows - before); // the end shown: the rows are looked at again
    } else if (m_reader.reading()) {
        fetchBatch();
        m_rows = m_cells.held();
    } else {
        checkStep();
    }
    if (m_rows > before) {
        const int added = m_rows - before;
        m_rows = before;
        beginInsertRows(QModelIndex(), before, before + added - 1);
        m_rows = before + added;
        endInsertRows();
    }
}

void ListModel::fetchBatch() {
    try {
        m_reader.readNext();
    } catch (const Error& e) {
        failed(e);
    }
    checkLater();
}

void ListModel::checkStep(int showing) {
    try {
        m_reader.checkNext(showing);
    } catch (const Error& e) {
        failed(e);
    }
    checkLater();
}

void ListModel::failed(const Error& e) {
    // Called by a view as it scrolls: the list ends where the read failed, and says why.
    m_reader.stop();
    m_error = e.text();
    emit readFailed(m_error);
}

void ListModel::checkLater() {
    // A check under way goes on a batch at a time between the clerk's scrolls, each step a short read of its own.
    if (m_checkQueued || !m_reader.checking() || (m_reader.reading() && !m_reader.checkUnderWay()))
        return;
    m_checkQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_checkQueued = false;
            if (m_reader.checking() && (!m_reader.reading() || m_reader.checkUnderWay()))
                checkStep();
        },
        Qt::QueuedConnection);
}

void ListModel::readToEnd() {
    std::optional<Error> failed;
    try {
        m_reader.readToEnd();
    } catch (const Error& e) {
        m_reader.stop();
        m_error = e.text();
        failed.emplace(e);
    }
    if (m_cells.held() > m_rows) {
        beginInsertRows(QModelIndex(), m_rows, m_cells.held() - 1);
        m_rows = m_cells.held();
        endInsertRows();
    }
    if (failed)
        throw *failed;
}

QString listChangedText() {
    return QStringLiteral("列出后记录已有改动,以上统计已不准确,请刷新重新列出");
}

QString listCutText() {
    return QStringLiteral("列表未能读完,请刷新重新列出");
}

QSqlRecord recordOf(const QAbstractItemModel& model, int row) {
    if (const auto* list = qobject_cast<const ListModel*>(&model))
        return list->record(row);
    QSqlRecord out;
    for (int c = 0; c < model.columnCount(); ++c) {
        QSqlField f(model.headerData(c, Qt::Horizontal).toString());
        if (row >= 0 && row < model.rowCount())
            f.setValue(model.data(model.index(row, c), Qt::EditRole));
        out.append(f);
    }
    return out;
}

void fetchAll(QAbstractItemModel& model) {
    if (auto* list = qobject_cast<ListModel*>(&model)) {
        list->readToEnd();
        return;
    }
    while (model.canFetchMore(QModelIndex()))
        model.fetchMore(QModelIndex());
}

QString printNote(const QAbstractItemModel& model) {
    const auto* list = qobject_cast<const ListModel*>(&model);
    return list && list->changed() ? listChangedText() : QString();
}

} // namespace sql
