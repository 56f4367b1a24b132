#include "windowregistry.h"

#include <QMetaObject>
#include <QPointer>
#include <QWidget>

namespace forms {
namespace {

struct Slot {
    QString className;
    Factory make;
    QPointer<QObject> instance;
};

QList<Slot>& formTable() {
    static QList<Slot> s;
    return s;
}

Maker& programMaker() {
    static Maker m;
    return m;
}

void release(QObject* o) {
    if (!o)
        return;
    if (auto* w = qobject_cast<QWidget*>(o)) {
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->hide();
    }
    o->deleteLater();
}

} // namespace

QString nameOf(const QMetaObject& meta) {
    return QString::fromLatin1(meta.className()).section(QLatin1String("::"), -1);
}

void createAll(const QList<Entry>& order) {
    clear();
    for (const Entry& e : order)
        formTable().append(Slot{e.className, e.make, nullptr});
    for (Slot& s : formTable())
        s.instance = s.make();
}

QObject* object(const QString& className) {
    for (const Slot& s : formTable())
        if (s.className == className)
            return s.instance.data();
    return nullptr;
}

QWidget* window(const QString& className) {
    return qobject_cast<QWidget*>(object(className));
}

QObject* replace(const QString& className) {
    for (Slot& s : formTable()) {
        if (s.className != className)
            continue;
        QObject* old = s.instance.data();
        s.instance = s.make();
        release(old);
        return s.instance.data();
    }
    return nullptr;
}

QObject* ensure(const QString& className, const Factory& make) {
    if (QObject* o = object(className))
        return o;
    formTable().append(Slot{className, make, nullptr});
    formTable().last().instance = make();
    return formTable().last().instance.data();
}

void setMaker(Maker make) {
    programMaker() = std::move(make);
}

QObject* ensureByName(const QString& className) {
    if (QObject* o = object(className))
        return o;
    const Maker& make = programMaker();
    if (!make)
        return nullptr;
    return ensure(className, [make, className] { return make(className); });
}

QStringList names() {
    QStringList out;
    for (const Slot& s : formTable())
        out << s.className;
    return out;
}

void clear() {
    QList<Slot> old;
    old.swap(formTable());
    for (auto it = old.rbegin(); it != old.rend(); ++it)
        delete it->instance.data();
}

} // namespace forms
