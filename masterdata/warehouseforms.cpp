#include "forms.h"

QObject* createWarehouseForm(const QString&)
{
    return nullptr;
}
