/*
 * Small builders and helpers shared by the administration forms: the folder row, progress block
 * and action column widgets, a progress callback for file copies, and wait cursors. newMdbFile
 * checks a typed name against the chosen folder and tells the clerk why no file can be made.
 * Waiting shows the program-wide hourglass for as long as it lives.
 */
#include "adminui.h"

#include "platform/application.h"
#include "platform/dialogs.h"

#include <QApplication>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace adminui {

Waiting::Waiting() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The work blocks the event loop: the cursor reaches the screen now or not at all; the clerk's input waits.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

Waiting::~Waiting() {
    // Each Waiting sets exactly one override cursor and restores exactly one, so nested Waiting
    // objects unwind in order.
    QApplication::restoreOverrideCursor();
}

filecopy::Progress progressOn(QProgressBar* bar) {
    // The bar is captured as a raw pointer and must outlive every call of the callback.
    return [bar](qint64 done, qint64 total) {
        // The bar counts in thousandths, since a file may be larger than an int can count.
        bar->setRange(0, 1000);
        // For example, 512 bytes done of 2048 gives 512 × 1000 / 2048 = 250. The product is
        // computed in qint64, and a zero total shows the bar full.
        bar->setValue(total > 0 ? int(done * 1000 / total) : 1000);
        bar->show();
        // Repaint draws the bar at once instead of waiting for the event loop.
        bar->repaint();
    };
}

void enterMovesTo(QLineEdit* from, QWidget* to) {
    // With `to` as the context object, the connection ends when `to` is destroyed.
    QObject::connect(from, &QLineEdit::returnPressed, to, [to] { to->setFocus(); });
}

FolderRow folderRow(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("Label6"));
    // The same width is what showFolder elides the folder text to, so the path fits the label.
    label->setFixedWidth(folderLabelWidth);
    label->setStyleSheet(QStringLiteral("color: blue;"));
    auto* button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("SpeedButton1"));
    button->setText(QStringLiteral("..."));
    return {label, button};
}

QProgressBar* progressBlock(widgets::FormGrid& form, QWidget* parent, const QString& stateCaption,
                            const QString& stateName) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    auto* state = new QLabel(stateCaption, parent);
    state->setObjectName(stateName);
    auto* progress = new QProgressBar(parent);
    progress->setObjectName(QStringLiteral("ProgressBar1"));
    progress->hide();
    // The line, the state caption and the bar each span the whole grid, in that order.
    for (QWidget* w : {static_cast<QWidget*>(line), static_cast<QWidget*>(state), static_cast<QWidget*>(progress)})
        form.across(w);
    return progress;
}

QGroupBox* actionColumn(QWidget* window, const QList<QPair<QString, QString>>& buttons,
                        QList<QPushButton*>* made) {
    auto* actions = new QGroupBox(QStringLiteral("操作"), window);
    actions->setObjectName(QStringLiteral("GroupBox2"));
    QList<QPushButton*> list;
    for (const auto& [text, name] : buttons)
        list << widgets::button(text, name, actions);
    auto* column = new QVBoxLayout(actions);
    for (QPushButton* b : list)
        column->addWidget(b);
    column->addStretch();
    *made = list;
    return actions;
}

QString elided(const QWidget* label, const QString& text, int width) {
    // Eliding in the middle keeps both the start of the path and its last folder visible.
    return label->fontMetrics().elidedText(text, Qt::ElideMiddle, width);
}

void showFolder(QLabel* label, const QString& folder) {
    label->setText(elided(label, folder, folderLabelWidth));
    label->setToolTip(folder);
}

void say(QWidget* window, const QString& text, const QString& title) {
    dialogs::beep();
    dialogs::information(window, text, title);
}

QString withReason(const QString& text, const std::exception& failure) {
    const QString why = filecopy::reason(failure);
    // When filecopy::reason has nothing to add, the window's text is shown alone.
    return why.isEmpty() ? text : text + QLatin1Char('\n') + why;
}

QString newMdbFile(QWidget* window, QLineEdit* nameField, QLineEdit* targetField, const QString& folder,
                   const NewFileTexts& texts, const QString& title) {
    const QString name = nameField->text();
    // The checks run in order: a chosen folder, then a plain name, then that no file exists at the
    // target.
    if (folder.isEmpty()) {
        say(window, texts.noFolder, title);
        return QString();
    }
    if (!filecopy::isPlainFileName(name)) {
        say(window, texts.notPlain, title);
        nameField->setFocus();
        return QString();
    }
    const QString target = filecopy::mdbPath(folder, name);
    // The target path is shown even when a file is already there and the result is empty.
    targetField->setText(target);
    if (QFileInfo::exists(target)) {
        dialogs::beep();
        plainMessage(window, folder + QStringLiteral("路径下【") + name + QStringLiteral("】") + texts.existsTail);
        return QString();
    }
    return target;
}

} // namespace adminui
