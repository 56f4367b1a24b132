#include "placeholder.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

PlaceholderWindow::PlaceholderWindow(const QString& className, const QString& purpose, const QStringList& controls)
    : m_className(className) {
    // The object name comes from the class name. "Tform_spzl" has '_' at 5, so mid(6) gives "spzl"
    // and the name is "form_spzl". With no '_', indexOf is -1 and the whole class name gets the
    // prefix.
    setObjectName(className.mid(className.indexOf(QLatin1Char('_')) + 1).prepend(QStringLiteral("form_")));
    setProperty("formClass", className);
    resize(520, 240);
    auto* layout = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    for (const QString& name : controls) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setText(name);
        // Hidden yet present, so other code can still find each button by its object name.
        b->hide();
        tools->addWidget(b);
    }
    tools->addStretch();
    layout->addLayout(tools);
    auto* text = new QLabel(purpose + QStringLiteral("\n\n此功能将在后续版本中提供。"), this);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    layout->addWidget(text, 1);
    auto* exit = new QPushButton(QStringLiteral("退出"), this);
    exit->setObjectName(QStringLiteral("BitBtnExit"));
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(exit);
    layout->addLayout(bottom);
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
}

PlaceholderObject::PlaceholderObject(const QString& className) : m_className(className) {
    setObjectName(className);
    setProperty("formClass", className);
}

#include "formfactory.h"

QObject* makePlaceholder(const FormSpec& form) {
    if (!form.visual)
        return new PlaceholderObject(form.className);
    return new PlaceholderWindow(form.className, form.purpose, form.controls);
}
