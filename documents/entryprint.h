#pragma once
#include "documentkind.h"

#include "shell/printentry.h"

#include <QString>

class QWidget;

// What 打印 of an entry window prints, apart from the window: the kind's report, its staging handler of Tform_dyty
// and its line dataset, over the document's lines read again for every print.
namespace documents::entryprint {

// The kind's print job for document `number`; its lines go to the kind's dataset.
printentry::Job job(const DocumentKind& kind, const QString& number);
// 标准报表 and 报表设置 of document `number`, its lines read into `dataset` first.
void standardReport(QWidget* window, const DocumentKind& kind, const QString& dataset, const QString& number);
void reportSettings(QWidget* window, const DocumentKind& kind, const QString& dataset, const QString& number);

} // namespace documents::entryprint
