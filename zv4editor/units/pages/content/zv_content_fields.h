// The fields of the content page's view and access tabs: which record tag each one shows and writes,
// and how its stored value reads. Used by the page to build, fill and read the two tabs.
#pragma once

#include "zv_widget.h"

#include <QList>
#include <QString>

namespace zv_content_fields {

enum e_place
{
    place_view = 1,   // the view tab
    place_access = 2, // the access tab, above the role pages
    place_role = 3    // one field on each of the three role pages
};

struct s_field
{
    QString name;     // the page's name for the field; role fields end in "." and the page number
    QString spec_key; // the specification record it is built from
    e_zvw kind;
    e_place place;
    int role = -1;             // 0 candidate, 1 tutor, 2 learning manager; -1 outside the role pages
    QString tag;               // the record tag shown and written; role tags name the role group
    QString element;           // tick lists: the element of each ticked identifier
    QString fallback;          // shown when the stored value is empty
    bool station_only = false; // disabled on the personal database
};

// The role groups, by page.
QString role_group(int role);

// Every field, in the order in which the tabs are laid out and filled.
const QList<s_field>& fields();

// The field of that name; null when there is none.
const s_field* field(const QString& name);

// The six borrow keys' fields, in order.
QStringList borrow_field_names();

// Day tags of the availability group, Sunday first.
QStringList day_tags();

// The text a role field shows for its role group (view_unseen, yes_and_step, joined pairs and the
// external summaries are made here).
QString role_value(const QString& spec_key, const zv_string& group);

// The tags of the role group that a role field writes, with their values, for the field's value; empty
// when the value writes nothing.
QList<QPair<QString, QString>> role_tags(const QString& spec_key, const QString& value);

} // namespace zv_content_fields
