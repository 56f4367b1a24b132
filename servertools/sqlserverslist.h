#pragma once
#include "serverbrowser.h"

#include <QColor>
#include <QComboBox>
#include <functional>

// An editable combo box that fills itself with the servers found: while the search runs it is disabled and shows
// "正在搜索服务器..." in TipFontColor; afterwards it holds the servers and keeps what the user types.
class TSQLServersListComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TSQLServersListComboBox(QWidget* parent = nullptr);

    bool RefreshAfterCreate = true;
    QColor TipFontColor = Qt::blue;

    // Where the candidates come from when a search starts (default: "localhost" only).
    void setCandidateSource(std::function<QStringList()> source);
    // Called by the owner once its controls are set up: starts the search when RefreshAfterCreate.
    void Loaded();
    // Ignored while a search runs.
    void StartSearch();
    bool isSearching() const { return m_browser.isRunning(); }
    static QString searchingText();

signals:
    void searchFinished();

private:
    void SearchDone();
    void fill(const QString& answer);

    servertools::ServerBrowser m_browser;
    std::function<QStringList()> m_candidates;
    bool m_savedEnabled = true;
    bool m_savedEditEnabled = true;
    QPalette m_savedPalette;
    QString m_savedText;
};
