#pragma once

#include <Qt>

namespace corvina {

// Roles shared by the core models; views turn ImageIndexRole into icons.
enum ItemRole {
    ImageIndexRole = Qt::UserRole + 1,
    StateIndexRole,
    AddressRole,
    KindRole,
};

} // namespace corvina
