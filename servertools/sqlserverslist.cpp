/*
 * Drives a ServerBrowser from an editable combo box. StartSearch saves the box's enabled state,
 * palette and text, disables the box and shows the searching text in TipFontColor. It then starts
 * the browser on the candidate list. Each answer replaces the items through fill. The browser's
 * finished signal runs SearchDone, which puts the saved state back and emits searchFinished.
 */
#include "sqlserverslist.h"

#include <QLineEdit>

TSQLServersListComboBox::TSQLServersListComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    m_candidates = [] { return QStringList{QStringLiteral("localhost")}; };
    connect(&m_browser, &servertools::ServerBrowser::answered, this, &TSQLServersListComboBox::fill);
    connect(&m_browser, &servertools::ServerBrowser::finished, this, &TSQLServersListComboBox::SearchDone);
}

QString TSQLServersListComboBox::searchingText() {
    return QStringLiteral("正在搜索服务器...");
}

void TSQLServersListComboBox::setCandidateSource(std::function<QStringList()> source) {
    m_candidates = std::move(source);
}

void TSQLServersListComboBox::Loaded() {
    if (RefreshAfterCreate)
        StartSearch();
}

void TSQLServersListComboBox::StartSearch() {
    // A second start would save the searching state over the real one, and SearchDone could then
    // never restore it.
    if (m_browser.isRunning())
        return;
    m_savedEnabled = isEnabled();
    m_savedEditEnabled = lineEdit()->isEnabled();
    m_savedPalette = lineEdit()->palette();
    m_savedText = currentText();
    setEnabled(false);
    QPalette tip = m_savedPalette;
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        tip.setColor(g, QPalette::Text, TipFontColor);
    lineEdit()->setPalette(tip);
    setEditText(searchingText());
    // A candidate source set to an empty function gives the browser an empty list.
    m_browser.start(m_candidates ? m_candidates() : QStringList(), servertools::ServerBrowser::timeoutMs());
    update();
}

// The answer replaces the items on this thread; the search thread never touches the box.
void TSQLServersListComboBox::fill(const QString& answer) {
    clear();
    addItems(ParseServerList(answer));
}

void TSQLServersListComboBox::SearchDone() {
    lineEdit()->setEnabled(m_savedEditEnabled);
    lineEdit()->setPalette(m_savedPalette);
    setEditText(m_savedText);
    // A box its owner had disabled before the search stays disabled.
    if (m_savedEnabled)
        setEnabled(true);
    update();
    emit searchFinished();
}
