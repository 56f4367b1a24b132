#pragma once
#include "shell/placeholder.h"

class QRadioButton;

// The audit centre until it is built: its list choices 全部单据 and 入库单据, whose click handlers the goods-in
// window runs when it closes after a change, so that the list can be refreshed.
class AuditCentrePlaceholder : public PlaceholderWindow {
    Q_OBJECT
public:
    AuditCentrePlaceholder();

public slots:
    void RadioButton1Click() { emit listRefreshed(QStringLiteral("全部单据")); }
    void RadioButton2Click() { emit listRefreshed(QStringLiteral("入库单据")); }

signals:
    void listRefreshed(const QString& kind);
};
