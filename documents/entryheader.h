#pragma once
#include "documentsave.h"
#include "entrychecks.h"

#include <QObject>
#include <QPair>
#include <QSqlDatabase>

class QComboBox;
class QGridLayout;
class QLineEdit;
class QToolButton;
class QWidget;

namespace documents {

// What stands in the first header box, ComboBox1.
enum class FirstBox {
    None,             // no first box: the warehouse takes its place at the top
    Partner,          // the partner of the document
    IssuingWarehouse, // a transfer's issuing warehouse; ComboBox3 receives
};

// How a kind's header boxes take typing, as data; the defaults are those of goods in.
struct HeaderRules {
    bool dateEditable = false;
    bool numberEditable = true;
    // Enter in a header control moves the focus to the next ("StringGrid1": the grid's first line).
    QList<QPair<QString, QString>> enter{{"ComboBox1", "ComboBox2"},
                                         {"ComboBox2", "ComboBox3"},
                                         {"ComboBox3", "Edit5"},
                                         {"ComboBox5", "Edit5"},
                                         {"Edit5", "StringGrid1"}};
};

// What a kind's header shows.
struct HeaderShape {
    QString partnerLabel;   // Label1, before the first box
    QString warehouseLabel; // Label3, before ComboBox3
    FirstBox first = FirstBox::Partner;
    bool typeBox = true;      // ComboBox5: the user chooses the document type
    bool enterToType = false; // Enter in the warehouse box goes to a shown type box where the walk says Edit5
    HeaderRules rules;
};

// The header of an entry window: the first box, handler, warehouse, document type, summary, date and number with
// their picker buttons, laid out in its own grid. It holds the number's serial, walks its boxes on Enter, empties
// and fills them, and hands their texts to a draft and takes them from a stored document.
class EntryHeader : public QObject {
    Q_OBJECT
public:
    // The controls are made on `panel`; the window places layout() where the header goes.
    EntryHeader(const HeaderShape& shape, QWidget* panel);

    QGridLayout* layout() const { return m_layout; }
    QComboBox* partner() const { return m_partner; }     // ComboBox1
    QComboBox* handler() const { return m_handler; }     // ComboBox2
    QComboBox* warehouse() const { return m_warehouse; } // ComboBox3
    QComboBox* type() const { return m_type; }           // ComboBox5
    QLineEdit* summary() const { return m_summary; }     // Edit5
    QLineEdit* date() const { return m_date; }           // Edit2
    QLineEdit* number() const { return m_number; }       // Edit3
    // SpeedButton1 to SpeedButton4, beside ComboBox1, 2, 3 and 5.
    QToolButton* pickButton(int n) const { return m_pick.value(n - 1); }
    // The warehouse the lines draw on, and the one a transfer receives into (nullptr for the other kinds).
    QComboBox* issuing() const;
    // The box the clerk types first: the first box where the kind shows one, else the warehouse at the top.
    QComboBox* first() const;
    QComboBox* receiving() const;

    int serial() const { return m_serial; }
    void setNumber(const QString& number, int serial);
    // Empty boxes, number and summary; today's date.
    void clear();
    // The items of the first box, the handlers, the warehouses and (where the kind has the box) the types.
    void fillLists(const QSqlDatabase& db, const QString& firstItems, const QString& typeItems);
    // The view mode's read-only header: boxes, number, summary and picker buttons disabled.
    void setEditable(bool editable);
    void writeTo(Draft& draft) const;
    void load(const LoadedDocument& doc);
    // The boxes a save requires: the partner where the kind has one, then the warehouse.
    QList<RequiredBox> requiredBoxes(const QString& partnerEmpty, const QString& warehouseEmpty) const;

signals:
    void gridEntered();      // Enter walked on to the grid
    void warehouseEntered(); // Enter (or a choice from its drop-down) walked on from the warehouse box

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    // The step of the kind's walk from `box` (a header control), for Enter or for an item `chosen` from its
    // drop-down; false when there is none from there.
    bool walkOn(QObject* box, bool chosen);

    HeaderShape m_shape;
    QWidget* m_panel;
    QGridLayout* m_layout;
    QComboBox* m_partner;
    QComboBox* m_handler;
    QComboBox* m_warehouse;
    QComboBox* m_type;
    QLineEdit* m_summary;
    QLineEdit* m_date;
    QLineEdit* m_number;
    QList<QToolButton*> m_pick;
    int m_serial = 0;
};

} // namespace documents
