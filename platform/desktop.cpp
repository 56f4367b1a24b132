#include "desktop.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QPushButton>
#include <QToolButton>
#include <QTranslator>

namespace platform {

bool loadQtChinese(QApplication& app) {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    // qt_zh_CN gathers qtbase and the other modules' files; qtbase_zh_CN alone still covers the standard dialogs.
    for (const QString& name : {QStringLiteral("qt"), QStringLiteral("qtbase")}) {
        auto* translator = new QTranslator(&app);
        if (translator->load(chinese, name, QStringLiteral("_"), folder)) {
            QCoreApplication::installTranslator(translator);
            return true;
        }
        delete translator;
    }
    return false;
}

namespace {

bool isEnter(const QKeyEvent* key) {
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    return (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// The button Enter should press, or nullptr when the event is not ours to take.
QAbstractButton* pressTarget(QObject* watched) {
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (!button || !button->hasFocus() || !button->isEnabled() || !button->isVisible())
        return nullptr;
    if (auto* push = qobject_cast<QPushButton*>(button)) {
        // In a dialog an auto-default or default push button already takes Enter; any other Enter there belongs
        // to the dialog's default button.
        if (qobject_cast<QDialog*>(push->window()))
            return nullptr;
        if (push->autoDefault() || push->isDefault() || push->menu())
            return nullptr;
        return push;
    }
    if (qobject_cast<QToolButton*>(button))
        return button;
    return nullptr;
}

} // namespace

bool EnterPressesButton::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (!isEnter(key))
        return false;
    QAbstractButton* button = pressTarget(watched);
    if (!button)
        return false;
    // One click per key stroke: the release and held-down repeats are swallowed.
    if (event->type() == QEvent::KeyPress && !key->isAutoRepeat())
        button->click();
    return true;
}

} // namespace platform
