/*
 * Keeps one table of slots in registration order, each holding a class name, its factory and, once
 * made, its instance. Creation walks only forward from the first uncreated slot, so a window is
 * always made after every earlier one. A flag blocks nested creation, so a window reached from
 * inside another's constructor comes back null. Slots added later by ensure() are appended already
 * marked created, and the walk steps over them.
 */
#include "windowregistry.h"

#include <QMetaObject>
#include <QPointer>
#include <QScopeGuard>
#include <QWidget>

namespace forms {
namespace {

// `instance` is a QPointer, so a window destroyed elsewhere reads as null. Because `created` stays
// true, that window is not made again.
struct Slot {
    QString className;
    Factory make;
    QPointer<QObject> instance;
    bool created = false;
};

QList<Slot>& formTable() {
    static QList<Slot> s;
    return s;
}

Maker& programMaker() {
    static Maker m;
    return m;
}

// Slots before this one are all created.
qsizetype& firstUncreated() {
    static qsizetype n = 0;
    return n;
}

bool& creating() {
    static bool b = false;
    return b;
}

// Creates every slot up to `last` not yet created, in order; nothing while a window is being created.
void createUpTo(qsizetype last) {
    if (creating())
        return;
    creating() = true;
    const auto done = qScopeGuard([] { creating() = false; });
    // The shared counter itself advances at each step, so a later call resumes where this one
    // stopped. For example, createUpTo(2) on a fresh table of five makes slots 0 to 2 and leaves
    // the counter at 3.
    for (qsizetype i = firstUncreated(); i <= last && i < formTable().size(); i = ++firstUncreated()) {
        if (formTable()[i].created)
            continue;
        formTable()[i].created = true;
        QObject* made = formTable()[i].make();
        formTable()[i].instance = made; // the table may have grown meanwhile: the slot is indexed again
    }
}

qsizetype indexOf(const QString& className) {
    for (qsizetype i = 0; i < formTable().size(); ++i)
        if (formTable().at(i).className == className)
            return i;
    return -1;
}

void release(QObject* o) {
    if (!o)
        return;
    if (auto* w = qobject_cast<QWidget*>(o)) {
        // Delete-on-close is turned off so that the deferred deleteLater() is the only deletion of
        // the old window. The window is hidden at once.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->hide();
    }
    o->deleteLater();
}

} // namespace

QString nameOf(const QMetaObject& meta) {
    // Keeps the part after the last "::". A name without one is kept whole.
    return QString::fromLatin1(meta.className()).section(QLatin1String("::"), -1);
}

void createAll(const QList<Entry>& order) {
    registerAll(order);
    createUpTo(formTable().size() - 1);
}

void registerAll(const QList<Entry>& order) {
    clear();
    for (const Entry& e : order)
        formTable().append(Slot{e.className, e.make, nullptr});
}

bool createNext() {
    if (creating() || firstUncreated() >= formTable().size())
        return false;
    createUpTo(firstUncreated());
    return true;
}

QObject* object(const QString& className) {
    const qsizetype i = indexOf(className);
    if (i < 0)
        return nullptr;
    if (!formTable().at(i).created)
        createUpTo(i);
    return formTable().at(i).instance.data();
}

QWidget* window(const QString& className) {
    return qobject_cast<QWidget*>(object(className));
}

QObject* replace(const QString& className) {
    const qsizetype i = indexOf(className);
    if (i < 0)
        return nullptr;
    if (!formTable().at(i).created) {
        // Made in its place in the order, as if reached.
        createUpTo(i);
        return formTable().at(i).instance.data();
    }
    QObject* old = formTable().at(i).instance.data();
    QObject* made = formTable().at(i).make();
    formTable()[i].instance = made;
    release(old);
    return made;
}

QObject* ensure(const QString& className, const Factory& make) {
    if (QObject* o = object(className))
        return o;
    // Appended already marked created, so createUpTo() steps over it.
    formTable().append(Slot{className, make, nullptr, true});
    QObject* made = make();
    formTable().last().instance = made;
    return made;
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
    // The lambda holds its own copy of the maker, so a later setMaker() leaves this slot's factory
    // unchanged.
    return ensure(className, [make, className] { return make(className); });
}

QStringList names() {
    QStringList out;
    for (const Slot& s : formTable())
        out << s.className;
    return out;
}

QList<QWidget*> createdWindows() {
    QList<QWidget*> out;
    for (const Slot& s : formTable())
        if (auto* w = qobject_cast<QWidget*>(s.instance.data()))
            out << w;
    return out;
}

void clear() {
    QList<Slot> old;
    // The table is emptied before any delete, so a destructor that looks a window up finds
    // nothing. Instances are deleted in reverse creation order, and ones already destroyed read as
    // null.
    old.swap(formTable());
    firstUncreated() = 0;
    for (auto it = old.rbegin(); it != old.rend(); ++it)
        delete it->instance.data();
}

} // namespace forms
