/*
 * Builds each of the module's windows and registers it under its class name, after first calling
 * destroyWindows. The goods list and the goods editor are created together so the editor's saved
 * signal can be wired to the list's reload before either is registered.
 */
#include "forms.h"

#include "bom.h"
#include "docwindow.h"
#include "categorychooser.h"
#include "maintwindows.h"

namespace zelmar {

void createWindows() {
    destroyWindows();
    registerWindow(QStringLiteral("Tform_ztgl"), new Tform_ztgl);
    registerWindow(QStringLiteral("Tform_user"), new Tform_user);
    registerWindow(QStringLiteral("Tform_main_scgl"), new Tform_main_scgl);
    registerWindow(QStringLiteral("Tform_hplb"), new Tform_hplb);
    auto* list = new Tform_hpzl;
    auto* editor = new Tform_bchp;
    // After the editor saves, the goods list reloads, so the list shows the saved goods without a
    // manual refresh.
    QObject::connect(editor, &Tform_bchp::saved, list, &Tform_hpzl::reload);
    registerWindow(QStringLiteral("Tform_hpzl"), list);
    registerWindow(QStringLiteral("Tform_bchp"), editor);
    registerWindow(QStringLiteral("Tform_hpzl01"), new Tform_hpzl01);
    registerWindow(QStringLiteral("Tform_sczzd"), new Tform_sczzd);
    registerWindow(QStringLiteral("Tform_pgxxb"), new Tform_pgxxb);
    registerWindow(QStringLiteral("Tform_sccxd"), new Tform_sccxd);
    registerWindow(QStringLiteral("Tform_bqxx"), new Tform_bqxx);
    registerWindow(QStringLiteral("Tform_sjbf"), new Tform_sjbf);
    registerWindow(QStringLiteral("Tform_wjlj"), new Tform_wjlj);
    registerWindow(QStringLiteral("Tform_sjhf"), new Tform_sjhf);
    registerWindow(QStringLiteral("Tform_ztzh"), new Tform_ztzh);
    registerWindow(QStringLiteral("Tform_bghs"), new Tform_bghs);
    registerWindow(QStringLiteral("Tform_yhsq"), new Tform_yhsq);
    registerWindow(QStringLiteral("Tform_zzcx"), new Tform_zzcx);
    registerWindow(QStringLiteral("Tform_cxcx"), new Tform_cxcx);
}

} // namespace zelmar
