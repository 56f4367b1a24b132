#pragma once
#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <optional>

class Tform_data;

// The fields of an employee as the dialog holds them; an empty text means "not filled". The two dates are always
// written; `sfzz` unset (neither 是 nor 否 ticked) leaves the column as it is.
struct EmployeeFields {
    QString ygmc;  // 员工姓名
    QString sfzhm; // 身份证号码
    QString jg;    // 籍贯
    QString sj;    // 手机
    QString jtzz;  // 家庭住址
    QString yb;    // 邮编
    QString jtdh;  // 家庭电话
    QString bz;    // 备注
    QString gzdh;  // 工作电话
    QString email;
    QString xb;               // 性别
    QString xl;               // 学历
    QString yglb;             // 员工类别
    QDate csrq;               // 出生日期
    QDate lzrq;               // 入职日期
    std::optional<bool> sfzz; // 是否在职
};

// The running number and code the dialog shows; both are always written.
struct EmployeeCode {
    QVariant bh;
    QString ygbh;
};

// The rules of the employee table: numbering over all employees, add with a unique name, change (the name stays).
class EmployeeService {
public:
    enum class AddResult { Added, EmptyName, Duplicate };

    explicit EmployeeService(const QSqlDatabase& db) : m_db(db) {}

    // The next running number and its code (YG001 ... YG100).
    EmployeeCode next() const;
    // Appends the employee with the filled fields; an existing name (letter case ignored) is refused.
    AddResult add(const EmployeeCode& code, const EmployeeFields& fields);
    // Writes the filled fields into the employee named `name`; the name itself is never changed. Returns the rows
    // changed. Throws sql::Error.
    int modify(const QString& name, const EmployeeCode& code, const EmployeeFields& fields);
    void remove(const QString& name);

    // "true"/"false" as stored; an unset value reads as in service unless the text is "false".
    static QString sfzzText(bool inService) { return inService ? QStringLiteral("true") : QStringLiteral("false"); }
    static bool inService(const QVariant& stored) { return stored.toString() != QLatin1String("false"); }

    // The employee list as the menu command reads it, and ordered by number (刷新, after an add).
    static void showAll(Tform_data* data, bool ordered);
    // The category names for the dialog's category box, in table order.
    QStringList categoryNames() const;

private:
    QSqlDatabase m_db;
};

// The employee categories: a name (unique when added) and a remark. Rows are named by their hidden order column.
class EmployeeCategoryService {
public:
    enum class Result { Done, EmptyName, Duplicate };
    struct Row {
        QVariant id;
        QString yglb;
        QString bz;
    };

    explicit EmployeeCategoryService(const QSqlDatabase& db) : m_db(db) {}

    QList<Row> rows() const;
    // A name held by a category already (letter case ignored) is refused.
    Result add(const QString& name, const QString& bz);
    // Changes that row; a change is not checked against the other names.
    Result modify(const QVariant& id, const QString& name, const QString& bz);
    void remove(const QVariant& id);

private:
    QSqlDatabase m_db;
};
