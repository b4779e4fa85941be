// The rules by which the stand-in station takes or refuses a write, in one place for the request files
// of every area: who reaches whom, which rights a user may give, and what a stored value may hold.
#ifndef STATION_RIGHTS_H
#define STATION_RIGHTS_H

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class zv_string;

// Whether the user's record forbids every write.
bool station_read_only(const zv_string& user);

// Whether an account serves its users: status 1 and not expired (an "expiry" date before today; an
// account without an expiry date never expires).
bool station_account_serves(const zv_string& account);

// Whether a writer reaches a user for writing, by type and account together: a tutor the candidates of
// its own account, a learning manager the types 1 to 3 of its own account, a database manager the types
// 1 to 4 of every account, a super user everyone.
bool station_user_reaches(const zv_string& writer, const zv_string& target);

// The rights of a rights record ("<name>0</name><name>1</name>..."), in order; false when the record
// holds anything else, a name twice, or a value other than 0 or 1.
bool station_rights_of(const QString& record, QList<QPair<QString, QString>>* rights);

// Why the giver may not set the right to the value on another user (empty when it may). A right is
// a plain name holding 0 or 1. Below the super user nobody widens what a user may do beyond the
// giver's own rights: granting a power needs the giver to hold it, lifting a restriction (read_only,
// "cannot_..." and the "..._r" locks) needs the giver to be free of it.
QString station_right_problem(const zv_string& giver, const QString& right, const QString& value);

// The name of the setting that holds the template of new users of the type (1 to 5); empty for others.
QString station_template_key(int user_type);

// Why the giver may not give the rights that a rights record grants (empty when it may): each right set
// to 1 as station_right_problem has it, unless the template already grants it.
QString station_granted_rights_problem(const zv_string& giver, const QString& rights_record,
                                       const zv_string& granted_by_template);

// Whether the text holds a tag character.
bool station_holds_tag(const QString& value);

// The tag of the items of a user's list key ("user_groups" "g", "linked_content" "c",
// "email_results_to" "e"); empty for keys that are no lists.
QString station_user_list_tag(const QString& key);

// Whether a list value is nothing but items of the tag with plain values ("<g>a</g><g>b</g>").
bool station_plain_items(const QString& value, const QString& tag);

// The names of a record's outermost elements, in order; empty when the record is not well nested.
QStringList station_top_level_keys(const QString& record, bool* well_nested = nullptr);

// The largest plain value and the largest record value (a whole screen's objects, a group of settings)
// that a write may store.
constexpr int station_max_plain_value = 64 * 1024;
constexpr int station_max_record_value = 16 * 1024 * 1024;
// The most characters a user's own text (names, user name, password, addresses, other lines) may hold:
// what the users page's line edits take.
constexpr int station_max_user_field = 100;
// A user's extra time, in per cent, as the users page's field takes it.
constexpr int station_max_extra_time = 500;

// Why the value of the field is longer than bound characters (empty when it is not), naming the field.
QString station_length_problem(const QString& key, const QString& value, int bound);

// Whether a change tag is a name or a dotted path of names ("availability.mon",
// "zv_object-1.position.left"), never anything that could open or close an element.
bool station_tag_form(const QString& tag);

// The element names that a record value may never hold: those of the change push that carries it
// (a value holding them would forge or cut short a change item) and the identity keys of a record.
const QStringList& station_push_names();

// Whether a record value is well nested: every element it opens it closes, in order, and it closes
// none that it did not open; the text separators of screen texts ("<zvs>" and its kin) stand alone.
// No element may bear one of the forbidden names.
bool station_well_nested(const QString& value, const QStringList& forbidden);

// Why a value may not be stored under the tag (empty when it may): a value of a record-valued key (by
// the tag's top key; "zv_object*" in record_keys stands for every screen object "zv_object-<id>") is
// well nested, names none of station_push_names() nor of the record's own keys given, and stays within
// station_max_record_value; every other value holds no tag character and stays within
// station_max_plain_value.
QString station_value_form_problem(const QString& tag, const QString& value, const QStringList& record_keys,
                                   const QStringList& own_keys = QStringList());

// The outermost elements of a record, names and values in order; false when the record is not well
// nested at its top level or holds a key twice.
bool station_top_level_elements(const QString& record, QList<QPair<QString, QString>>* elements);

#endif // STATION_RIGHTS_H
