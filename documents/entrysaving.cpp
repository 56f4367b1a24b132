#include "entrysaving.h"
#include "entrywindow.h"
#include "stockposting.h"

#include "shell/loginstate.h"

#include "common/driver.h"

namespace documents::entrysaving {

SaveOptions options(const QSqlDatabase& db, bool direct, const QString& mask) {
    SaveOptions o;
    o.mode = direct ? SaveMode::Direct : SaveMode::AfterAudit;
    o.mask = mask;
    o.checkStock = stockCheckRequired(LoginState::instance().fkc());
    o.retakeNumber = sql::Driver::of(db).writersSideBySide();
    return o;
}

Shown after(const EntryTexts& t, const EntryShape& shape, const Asked& asked, const SaveOutcome& o) {
    Shown s;
    switch (o.status) {
    case SaveOutcome::Saved:
        s.renumber = !asked.modify && !o.number.isEmpty() && o.number != asked.number;
        // A new document is done; a changed one once it is posted.
        s.endEditing = !asked.modify || asked.direct;
        s.text = asked.modify ? (asked.direct ? t.modifiedDirect : t.modifiedQueued)
                              : (asked.direct ? t.savedDirect : t.savedQueued);
        break;
    case SaveOutcome::NumberTaken:
    case SaveOutcome::AlreadyAudited:
        s.beep = true;
        s.text = asked.modify ? t.alreadyAudited : t.numberTaken;
        break;
    case SaveOutcome::NameRefused:
    case SaveOutcome::StockRefused:
        s.box = Shown::Box::Plain;
        s.text = o.text;
        break;
    case SaveOutcome::Failed: {
        // The one place where a failed save is said: the window's own words, then the database's error; everything
        // was rolled back.
        s.beep = true;
        s.endEditing = !shape.keepToolBarOnFailure;
        s.box = Shown::Box::Warning;
        QString own = asked.modify ? t.modifyFailed : t.saveFailed;
        if (asked.modify && asked.fromQuery && !t.queryModifyFailed.isEmpty())
            own = t.queryModifyFailed;
        s.text = own + o.text;
        break;
    }
    }
    return s;
}

} // namespace documents::entrysaving
