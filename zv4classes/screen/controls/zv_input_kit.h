// How the controls take the keyboard: buttons reached by Tab that answer Space and Return, and number
// boxes that read the user's own locale and say why a separator it does not take is refused.
#ifndef ZV_INPUT_KIT_H
#define ZV_INPUT_KIT_H

#include <QString>

class QAbstractButton;
class QAbstractSpinBox;

namespace zv_input_kit {

// Reached by Tab (a click leaves the focus where it was) and pressed by Space, Return or Enter. Never made
// a dialog's default on its own: Return in a dialog's field does not press it.
void keyboard_button(QAbstractButton* button);

// Reads and writes numbers as the box's locale does, with no group separators: a separator that is not the
// locale's decimal point is refused at the key with a word instead of being read as a thousands separator.
void locale_numbers(QAbstractSpinBox* box);

// The word said when a separator is refused; "__point__" stands for the locale's decimal point, "__typed__"
// for the refused character, "__whole__" is said by boxes that take whole numbers only. Set once from the
// application's texts.
void set_refusal_words(const QString& decimals, const QString& whole);

// The word the box says for the character it refuses, empty when it takes it.
QString refusal_for(const QAbstractSpinBox* box, const QString& typed);

} // namespace zv_input_kit

#endif // ZV_INPUT_KIT_H
