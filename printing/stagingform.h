#pragma once
#include "printstaging.h"
#include "reportproject.h"

#include <QObject>

// Tform_dyty: the hidden print-staging object of the start-up list. Creating it puts the report project and the
// staging behind the windows' print commands.
class Tform_dyty : public QObject {
    Q_OBJECT
public:
    explicit Tform_dyty(QObject* parent = nullptr);

    // The staging over the open set and the data module's datasets.
    static PrintStaging staging();
    // Runs a staging action by name; throws sql::Error (also for an unknown name).
    static void stage(const QString& action, const QStringList& values);
};

// RvKORVEX: the report project over the data module's datasets.
reports::ReportProject& RvKORVEX();
