/*
 * Routes a class name through the warehouse, goods, catalog and partner factories in turn; the
 * first non-null form is returned, else nullptr.
 */
#include "forms.h"

QObject* createMasterdataForm(const QString& className) {
    if (QObject* o = createWarehouseForm(className))
        return o;
    if (QObject* o = createGoodsForm(className))
        return o;
    if (QObject* o = createCatalogForm(className))
        return o;
    if (QObject* o = createPartnerForm(className))
        return o;
    return nullptr;
}
