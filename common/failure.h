#pragma once
#include <QString>
#include <stdexcept>

// A failure whose text a clerk reads as it stands: a typed number or date that is none, a name the system refuses,
// a file that cannot be written. A failure of the database is sql::Error, which is a Failure too, so a window that
// only shows what went wrong catches Failure and a service that must know the database's cause catches sql::Error.
// A text longer than a message box shows (typed text echoed whole) is cut.
class Failure : public std::runtime_error {
public:
    explicit Failure(const QString& text);
    QString text() const { return m_text; }

protected:
    void setText(const QString& text);

private:
    QString m_text;
};
