#pragma once
#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class Tform_data;

// What the find dialog hands to a find: the field caption chosen, the comparison ("=" or "like") and the value.
struct FindRequest {
    QString field;
    QString comparison;
    QString value;
};

// A find of the find dialog; true when the dialog should close, false when nothing matched and it stays open.
using FindHandler = std::function<bool(const FindRequest&)>;

// The finds of the master lists: each narrows its list's dataset in the data module to the matches (until the
// list's 刷新), and the table of find-dialog captions through which the dialog reaches every find, the line
// queries' included.
class MasterFind {
public:
    enum class Kind { Partners, Warehouses, Employees, Goods };

    // Works on the given data module, or on the one in the registry when none is given.
    explicit MasterFind(Tform_data* data = nullptr);
    MasterFind(const MasterFind&) = delete;
    MasterFind& operator=(const MasterFind&) = delete;

    // The instance the find dialog uses; windows register their finds here.
    static MasterFind& shared();

    // Runs a master find. False (and the dataset untouched) when the field caption is none of the kind's and no
    // earlier find chose one of its columns, or, for partners, when no partner kind is ticked. Throws sql::Error.
    bool find(Kind kind, const FindRequest& request);
    bool findPartners(const FindRequest& request) { return find(Kind::Partners, request); }
    bool findWarehouses(const FindRequest& request) { return find(Kind::Warehouses, request); }
    bool findEmployees(const FindRequest& request) { return find(Kind::Employees, request); }
    bool findGoods(const FindRequest& request) { return find(Kind::Goods, request); }

    // The dialog caption, the field captions offered (in order) and the dataset of a master find.
    static QString caption(Kind kind);
    static QStringList fieldCaptions(Kind kind);
    static QString datasetOf(Kind kind);
    // The column chosen by the last master find (shared by all four), empty before the first.
    QString rememberedColumn() const { return m_column; }

    // Adds or replaces the find run for a dialog caption.
    void registerFind(const QString& caption, const FindHandler& handler);
    // The find of a caption; an empty function when there is none.
    FindHandler handler(const QString& caption) const;
    QStringList captions() const { return m_order; }

private:
    Tform_data* data() const;
    QPointer<Tform_data> m_data;
    QString m_column;
    QHash<QString, FindHandler> m_handlers;
    QStringList m_order;
};
