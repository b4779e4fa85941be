#include "zv_item_kinds.h"

#include <QHash>

#include <memory>

namespace {

// Each kind keeps its address for the program's life, so that a kind looked up stays valid when
// another type registers.
QHash<int, std::shared_ptr<s_item_kind>>& table()
{
    static QHash<int, std::shared_ptr<s_item_kind>> kinds;
    return kinds;
}

// The table, with the built-in kinds registered on its first use.
QHash<int, std::shared_ptr<s_item_kind>>& kinds()
{
    static bool filling = false;
    if (!filling) {
        filling = true;
        zv_item_kinds::register_built_in();
    }
    return table();
}

} // namespace

namespace zv_item_kinds {

const s_item_kind* kind(int type)
{
    const auto& all = kinds();
    auto found = all.constFind(type);
    return found == all.constEnd() ? nullptr : found.value().get();
}

void register_kind(int type, const s_item_kind& kind)
{
    auto& all = kinds();
    auto found = all.find(type);
    if (found == all.end())
        all.insert(type, std::make_shared<s_item_kind>(kind));
    else
        *found.value() = kind;
}

} // namespace zv_item_kinds
