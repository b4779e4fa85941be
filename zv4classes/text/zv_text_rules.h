// What a reader sees of a typed text and whether a name from outside is one plain file name: the one
// rule of every "at least N characters" check and of every file name taken from a peer or a user, on
// the station and in the client alike.
#ifndef ZV_TEXT_RULES_H
#define ZV_TEXT_RULES_H

#include <QString>

namespace zv_text_rules {

// The number of characters a reader sees in a text, as every "at least N characters" rule counts
// them: a run of blanks of any kind (the no-break ones too) counts as one character and blanks at
// either end as none; what shows nothing (zero-width spaces and joiners, the soft hyphen, the word
// joiner, the byte-order mark, bidirectional and other format controls, the Hangul fillers, variation
// selectors) and marks that combine with the character before them count as none. A password is
// counted after zv_string::folded_password, as it is stored.
int seen_length(const QString& text);

// Whether a name that came from outside is one plain file name on every system a client writes it on:
// not empty, at most 255 characters, no separator or look-alike of a separator or a dot, no ":" (a
// stream), none of |?*<>", no control, format (zero-width, bidirectional) or filler character, not
// blanks or dots only, not ending in a dot or a blank, and no reserved device name ("CON", "NUL.ico"),
// also once full-width and other compatibility forms are read as the characters they stand for.
bool plain_file_name(const QString& name);

} // namespace zv_text_rules

#endif // ZV_TEXT_RULES_H
