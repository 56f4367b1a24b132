#include "datagen.h"

#include "common/sql.h"

#include <QCoreApplication>
#include <QTextStream>

// datagen shipped FOLDER              generate the shipped files under FOLDER
// datagen install SHIPPED PROGRAMDIR  copy shipped files that the program folder lacks
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QTextStream err(stderr);
    try {
        if (args.size() == 2 && args.at(0) == QLatin1String("shipped")) {
            datagen::buildShipped(args.at(1));
            return 0;
        }
        if (args.size() == 3 && args.at(0) == QLatin1String("install")) {
            for (const QString& rel : datagen::installMissing(args.at(1), args.at(2)))
                QTextStream(stdout) << "installed " << rel << Qt::endl;
            return 0;
        }
        err << "usage: datagen shipped FOLDER | datagen install SHIPPED PROGRAMDIR" << Qt::endl;
        return 2;
    } catch (const Failure& e) {
        err << "datagen: " << e.text() << Qt::endl;
    } catch (const std::exception& e) {
        err << "datagen: " << e.what() << Qt::endl;
    }
    return 1;
}
