/*
 * Tform_data returns the connection of the PrintSource it holds by reference, so that source must
 * outlive it.
 */
#include "datamodule.h"

#include "printsource.h"

namespace qxprinter {

Tform_data::Tform_data(PrintSource& source, QObject* parent) : QObject(parent), m_source(source) {
    setObjectName(QStringLiteral("form_data"));
}

QSqlDatabase Tform_data::conn() const {
    return m_source.setDb();
}

} // namespace qxprinter
