#include "datagen.h"

namespace datagen {

void fillDemoContent(const QSqlDatabase&)
{
}

} // namespace datagen
