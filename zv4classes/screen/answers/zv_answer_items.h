// The view kinds of the answer objects (menu, button, hotspot, true/false, field, drag, feedback and
// start button). Part of the factory's built-in table; register_kinds puts them back after a test
// replaced one.
#ifndef ZV_ANSWER_ITEMS_H
#define ZV_ANSWER_ITEMS_H

#include "zv_item_kinds.h"

#include <QList>
#include <QPair>

namespace zv_answer_items {
QList<QPair<int, s_item_kind>> kinds();
void register_kinds();
} // namespace zv_answer_items

#endif // ZV_ANSWER_ITEMS_H
