/*
 * Builds the form shared by the backup and restore windows. The constructor makes the name field,
 * a path label drawn in blue and its narrow … button. A subclass adds its own fields and then
 * calls addActions(), which lays out the whole form and wires the buttons. progress() gives a file
 * copy a callback that moves the bar.
 */
#include "backupfilewindow.h"

#include "modulewidgets.h"

#include "platform/application.h"
#include "widgets/formkit.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>
#include <climits>

namespace zelmar {
BackupFileWindow::BackupFileWindow(QWidget* parent) : widgets::FormWindow(parent) {
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("Edit2"));
    m_path = new QLabel(this);
    m_path->setObjectName(QStringLiteral("Label6"));
    QPalette p = m_path->palette();
    p.setColor(QPalette::WindowText, Qt::blue);
    m_path->setPalette(p);
    m_browse = makeButton(QStringLiteral("…"), QStringLiteral("SpeedButton1"), this);
    m_browse->setFixedWidth(28);
}

void BackupFileWindow::addActions(const QString& pathCaption, const QList<QPair<QString, QWidget*>>& rows,
                                  const QString& action) {
    // The bar and the action button are made only here, so progress() and m_ok depend on
    // addActions() having run first.
    m_progress = new QProgressBar(this);
    m_progress->hide();
    m_ok = makeButton(action, QStringLiteral("BitBtn1"), this);
    auto* quit = makeButton(QStringLiteral("退出&X"), QStringLiteral("BitBtn3"), this);
    widgets::FormGrid form(new QGridLayout(this), this, 3);
    form.row(QStringLiteral("备份名称："), m_name);
    form.row(pathCaption, m_path, m_browse);
    for (const auto& [caption, field] : rows)
        form.row(caption, field);
    form.across(m_progress);
    form.grid()->setColumnStretch(1, 1);
    form.across(widgets::buttonRow({m_ok, quit}));
    platform::connectGuarded(m_browse, &QPushButton::clicked, this, &BackupFileWindow::SpeedButton1Click);
    platform::connectGuarded(m_ok, &QPushButton::clicked, this, &BackupFileWindow::BitBtn1Click);
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
}

filecopy::Progress BackupFileWindow::progress() const {
    // The callback keeps only the bar pointer. Both figures are clamped to INT_MAX because the bar
    // holds ints. For example, total 3,000,000,000 and done 1,000,000,000 give a range of
    // 0..2147483647 with value 1,000,000,000, so the bar shows about 47% while a third of the work
    // is done.
    return [bar = m_progress](qint64 done, qint64 total) {
        bar->setRange(0, int(std::min<qint64>(total, INT_MAX)));
        bar->setValue(int(std::min<qint64>(done, INT_MAX)));
    };
}

} // namespace zelmar
