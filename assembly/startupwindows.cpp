/*
 * Builds the module's windows once into the forms registry and tears them all down again.
 */
#include "startupwindows.h"

#include "documentquerywindow.h"
#include "docwindow.h"
#include "evaluationreportwindow.h"
#include "goodschooserwindow.h"
#include "modeleditorwindow.h"
#include "modellistwindow.h"
#include "modulebackupwindow.h"
#include "modulecategorywindow.h"
#include "modulefolderdialog.h"
#include "modulerestorewindow.h"
#include "modulesettingswindow.h"
#include "moduleversionwindow.h"
#include "settransferwindow.h"

namespace zelmar {

void createWindows() {
    // The windows are created in the listed order. After that, a model saved in Tform_bchp reloads
    // the list in Tform_hpzl.
    forms::createAll({forms::entry<Tform_ztgl>(), forms::entry<Tform_user>(), forms::entry<Tform_main_scgl>(),
                      forms::entry<Tform_hplb>(), forms::entry<Tform_hpzl>(), forms::entry<Tform_bchp>(),
                      forms::entry<Tform_hpzl01>(), forms::entry<Tform_sczzd>(), forms::entry<Tform_pgxxb>(),
                      forms::entry<Tform_sccxd>(), forms::entry<Tform_bqxx>(), forms::entry<Tform_sjbf>(),
                      forms::entry<Tform_wjlj>(), forms::entry<Tform_sjhf>(), forms::entry<Tform_ztzh>(),
                      forms::entry<Tform_bghs>(), forms::entry<Tform_yhsq>(), forms::entry<Tform_zzcx>(),
                      forms::entry<Tform_cxcx>()});
    // A saved model shows in the list at once.
    QObject::connect(forms::get<Tform_bchp>(), &Tform_bchp::saved, forms::get<Tform_hpzl>(), &Tform_hpzl::reload);
}

void destroyWindows() {
    // Clearing the registry destroys every window that createWindows built.
    forms::clear();
}

} // namespace zelmar
