// Registers the view kinds of the answer objects with the factory by object type; called once at
// start-up, before any object is displayed.
#ifndef ZV_ANSWER_ITEMS_H
#define ZV_ANSWER_ITEMS_H

namespace zv_answer_items {
void register_kinds();
} // namespace zv_answer_items

#endif // ZV_ANSWER_ITEMS_H
