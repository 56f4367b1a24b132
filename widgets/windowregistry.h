#pragma once
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// One instance per window class of a program (KORVEX, ZELMAR), created at start-up in a fixed order and reached by
// class name. Windows are parentless top-level widgets (a disabled parent would disable its children); the registry
// owns them.
namespace forms {

using Factory = std::function<QObject*()>;

struct Entry {
    QString className;
    Factory make;
};

// The name a class is registered under: its class name without a namespace ("zelmar::Tform_ztgl" is "Tform_ztgl").
QString nameOf(const QMetaObject& meta);
// The entry of a class made with its default constructor.
template <class T> Entry entry() {
    return {nameOf(T::staticMetaObject), [] { return new T; }};
}

// Creates every window in the order given (replacing whatever was there).
void createAll(const QList<Entry>& order);
// Takes the order given (replacing whatever was there) and creates no window yet: a window is created, after every
// one before it in the order, when it is first reached (object(), window(), get(), replace()) or by createNext().
// Reached while a window of the order is being created, a window later in the order is not there yet, as when all
// are created at once.
void registerAll(const QList<Entry>& order);
// Creates the first window of the order not yet created; false when there is none left.
bool createNext();
// The instance of a class, nullptr when there is none.
QObject* object(const QString& className);
QWidget* window(const QString& className);
template <class T> T* get() {
    return qobject_cast<T*>(object(nameOf(T::staticMetaObject)));
}
// A fresh instance of the class takes over; the old one is closed and released later.
QObject* replace(const QString& className);
// The instance of a class that is not created at start-up, made on first use.
QObject* ensure(const QString& className, const Factory& make);
// How the program makes a window by class name (nullptr for an unknown class), for the windows that a command
// opens by name without knowing their folder. The program's start-up sets it.
using Maker = std::function<QObject*(const QString&)>;
void setMaker(Maker make);
// ensure() through the program's maker; nullptr when there is none or it knows no such class.
QObject* ensureByName(const QString& className);
// Class names in creation order, created or not.
QStringList names();
// The windows created so far, in creation order (none is created by asking).
QList<QWidget*> createdWindows();
// Destroys every instance (end of the program, tests).
void clear();

} // namespace forms
