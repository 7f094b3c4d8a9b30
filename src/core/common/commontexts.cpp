#include "common/commontexts.h"

namespace corvina {

QString CommonTexts::rootNode()
{
    return tr("전체");
}

} // namespace corvina
