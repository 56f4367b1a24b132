#pragma once
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <functional>

class QCheckBox;
class QGridLayout;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// The rights window's pages: one tab per group of rights, a check box per right key, and each page's own
// 全选 / 全清. The program gives the keys, captions and control names; the pages know nothing of users or sets.
namespace widgets {

struct RightBox {
    QString key;        // the right key the box stands for ("n10")
    QString caption;    // "新增用户"
    QString objectName; // the box's control name; the key when empty
    bool hidden = false; // made, but neither shown nor given a place in the grid
    bool blue = false;
};

struct RightsPage {
    QString caption;
    QString objectName; // the page's control name, none when empty
    QList<RightBox> boxes;
};

class RightsGrid : public QTabWidget {
    Q_OBJECT
public:
    enum class PageButtons {
        Foot,    // 全选 and 全清 side by side at the page's foot, the boxes at its top
        GridRow, // 全选 and 全清 as the grid's next row, each across its share of the columns
    };
    struct Shape {
        int columns = 4;
        PageButtons buttons = PageButtons::Foot;
        // The control names of a page's 全选 (`all` true) and 全清 buttons; `page` counts from 0.
        std::function<QString(int page, bool all)> buttonName;
    };

    RightsGrid(const QList<RightsPage>& pages, const Shape& shape, QWidget* parent = nullptr);

    QCheckBox* box(const QString& key) const { return m_byKey.value(key); }
    const QList<QCheckBox*>& boxes() const { return m_boxes; }
    // The keys of the ticked boxes, in the boxes' order.
    QStringList tickedKeys() const;
    // Ticks or clears every box, or only those of one page.
    void tick(bool on, int page = -1);
    // Ticks exactly the boxes whose keys are given (keys without a box are passed over).
    void setTicked(const QSet<QString>& keys);
    // Puts a widget on a page below its boxes (the deletion group of the rights window).
    void addBelow(int page, QWidget* widget);

private:
    struct Page {
        QWidget* widget;
        QGridLayout* grid;
        QVBoxLayout* column; // Foot pages only
        int nextRow;               // GridRow pages: the grid row below the buttons
        QList<QCheckBox*> boxes;
    };
    Shape m_shape;
    QList<Page> m_pages;
    QList<QCheckBox*> m_boxes;
    QHash<QString, QCheckBox*> m_byKey;
};

// The group that asks for a user's password before the user's deletion: the field, then 确定 and 取消.
struct PasswordGroup {
    QGroupBox* group;
    QLineEdit* password;
    QPushButton* ok;
    QPushButton* cancel;
};
struct PasswordGroupNames {
    QString group, password, ok, cancel;
};
// `label` stands in front of the field when given; the group starts hidden.
PasswordGroup passwordGroup(QWidget* parent, const PasswordGroupNames& names, const QString& label = QString(),
                            bool bold = false);

} // namespace widgets
