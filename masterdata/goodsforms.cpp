#include "forms.h"

QObject* createGoodsForm(const QString&)
{
    return nullptr;
}
