#pragma once
#include <QObject>
#include <QSqlDatabase>

namespace qxprinter {

class PrintSource;

// The print manager's data module: the connection to the current account set that the scratch queries use.
class Tform_data : public QObject {
    Q_OBJECT
public:
    explicit Tform_data(PrintSource& source, QObject* parent = nullptr);
    // The current set; throws sql::Error when it could not be opened at start.
    QSqlDatabase conn() const;

private:
    PrintSource& m_source;
};

} // namespace qxprinter
