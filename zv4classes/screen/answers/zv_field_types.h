// The six types of a field answer: their menu texts and the validator each gives the candidate's entry
// box in the preview. Shared by the field item and its object.
#ifndef ZV_FIELD_TYPES_H
#define ZV_FIELD_TYPES_H

#include <QStringList>

class QLineEdit;
class QObject;
class QValidator;

namespace zv_field_types {

const int type_count = 6;
// The candidate types at most this many characters.
const int entry_length = 100;

// The interface text keys of the type menu, in "field_type" order.
const QStringList& menu_keys();
// A new validator for the type, child of the box; nullptr for the free-text types and unknown values.
QValidator* make_validator(int type, QObject* parent);
// Gives the box the validator of a type from 0 to 5 (replacing the one it had); other values change
// nothing.
void apply_validator(QLineEdit* box, int type);

} // namespace zv_field_types

#endif // ZV_FIELD_TYPES_H
