#include "entrychecks.h"

#include "common/number.h"

namespace documents {
namespace {

// The line number is 1-based, and the specific reason follows the generic row-error text.
QString rowError(int line, const char* rest) {
    return QStringLiteral("第【") + QString::number(line) + QStringLiteral("】行有错误。") + QString::fromUtf8(rest);
}

bool hasNameAndCode(const QStringList& l) {
    return !l.value(cell::Name).isEmpty() && !l.value(cell::Code).isEmpty();
}

std::optional<EntryFailure> checkLines(const GridLines& lines) {
    for (int i = 0; i < lines.size(); ++i) {
        const QStringList& l = lines.at(i);
        if (!hasNameAndCode(l))
            continue;
        if (l.value(cell::Quantity).isEmpty() || l.value(cell::Price).isEmpty() || l.value(cell::Amount).isEmpty())
            return EntryFailure{rowError(i + 1, "数量、金额、单价不可以为空！"), EntryFailure::Box::RowError, i + 1};
    }
    for (int i = 0; i < lines.size(); ++i) {
        const QStringList& l = lines.at(i);
        if (!hasNameAndCode(l))
            continue;
        const auto q = num::parseNumber(l.value(cell::Quantity));
        const auto p = num::parseNumber(l.value(cell::Price));
        const auto a = num::parseNumber(l.value(cell::Amount));
        if (!q || !p || !a)
            return EntryFailure{invalidNumberText(), EntryFailure::Box::Hint, i + 1};
        // The quantity must be strictly positive, while a price or amount of 0 passes.
        if (*q <= 0 || *p < 0 || *a < 0)
            return EntryFailure{rowError(i + 1, "数量不可以小于等于0,金额、单价不可以小于0！"),
                                EntryFailure::Box::RowError, i + 1};
    }
    return std::nullopt;
}

std::optional<EntryFailure> checkHeader(const GridLines& lines, const QString& number,
                                        const QList<RequiredBox>& boxes) {
    // The number is put ahead of the kind's boxes, so an empty number is always reported first,
    // with the focus going to Edit3.
    QList<RequiredBox> all{{number, QStringLiteral("单据编号不可以为空！"), QStringLiteral("Edit3")}};
    all << boxes;
    for (const RequiredBox& b : all)
        if (b.text.isEmpty() || b.refused)
            return EntryFailure{b.message, EntryFailure::Box::Hint, 0, -1, b.control};
    if (!isComplete(lines.value(0)))
        return EntryFailure{QStringLiteral("请录入完整数据后再保存！"), EntryFailure::Box::Hint, 1, cell::Name};
    return std::nullopt;
}

} // namespace

bool sameWarehouse(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Non-digits such as a sign, a point or separators are skipped. Positions count only digits, and
// only the span from the first to the last non-zero digit matters: "1200" gives first 0, last 1,
// so it passes. A text with no non-zero digit always passes.
bool keepsEveryDigit(const QString& text) {
    int digits = 0, first = -1, last = -1;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c < u'0' || c > u'9')
            continue;
        if (c != u'0') {
            if (first < 0)
                first = digits;
            last = digits;
        }
        ++digits;
    }
    return first < 0 || last - first < 15;
}

QString cellText(const GridLines& lines, int line, int column) {
    // The line is 1-based, and value() turns a line or column out of range into an empty text.
    return lines.value(line - 1).value(column);
}

bool isComplete(const QStringList& l) {
    for (int c : {cell::Name, cell::Code, cell::Quantity, cell::Price, cell::Amount})
        if (l.value(c).isEmpty())
            return false;
    return true;
}

std::optional<EntryFailure> checkBeforeSave(const std::function<GridLines()>& lines, bool linesFirst,
                                            const std::function<void()>& recompute, const QString& number,
                                            const QList<RequiredBox>& boxes) {
    // lines() is called again after recompute, so the header pass sees the amounts and totals as
    // recomputed.
    if (linesFirst) {
        if (auto f = checkLines(lines()))
            return f;
        recompute();
    }
    return checkHeader(lines(), number, boxes);
}

std::optional<EntryFailure> checkFilledLines(const GridLines& lines, int upToLine) {
    const struct {
        QList<int> columns;
        const char* text;
    } passes[] = {{{cell::Name, cell::Code}, "已填写栏货品简称或货品编码不可以为空！"},
                  {{cell::Quantity, cell::Price, cell::Amount}, "已填写栏数量、单价、金额不可以为空！"}};
    for (const auto& pass : passes)
        for (int line = 1; line <= upToLine; ++line)
            for (int c : pass.columns)
                if (cellText(lines, line, c).isEmpty())
                    return EntryFailure{QString::fromUtf8(pass.text), EntryFailure::Box::Hint, line, c};
    return std::nullopt;
}

} // namespace documents
