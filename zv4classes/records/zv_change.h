// The queued changes of records that the editor and the pages keep until a save sends them, and one
// undo step of a screen. Plain values shared by the content editor and the content, users, user-groups
// and accounts pages.
#ifndef ZV_CHANGE_H
#define ZV_CHANGE_H

#include "zv_string.h"

#include <QList>
#include <QString>

// One queued change of one record: the changed tags in the order first queued, each once, and the
// newest value of each.
struct s_change
{
    QString change_list; // "<tag>" + tag + "</tag>" items
    zv_string change_data;
    QString zvid;
    QString s_name; // the editor's screen reference text; the pages leave it empty
};

// One undo step of one screen.
struct s_undo_change
{
    QString zvid;
    QString tag;
    QString data;
    QString undo_tag;
    QString undo_data;
    bool edit_point = false;
};

// Queues value under tag for the record zvid: finds the record's entry or appends one (with s_name,
// which an existing entry keeps), lists the tag once and stores the value with zv_string::set, so a tag
// with full stops addresses nested tags. Returns the entry's index.
int queue_change(QList<s_change>& queue, const QString& zvid, const QString& tag, const QString& value,
                 const QString& s_name = QString());

// The index of the record's entry in the queue, or -1.
int find_change(const QList<s_change>& queue, const QString& zvid);

// The tags of an entry's change_list, in order.
QStringList change_tags(const s_change& change);

// "<cmd>" + command + "</cmd>" and one "<element{i}>" block per queued change, i from 0 in queue order;
// with an empty element, one "<change_data>" and "<change_list>" of every queued tag (each entry a part
// of one record, as the settings are).
QString change_command(const QString& command, const QString& element, const QList<s_change>& queue);

// Takes tag out of the record's queued change; the entry goes when it has no tag left.
void unqueue_change(QList<s_change>& queue, const QString& zvid, const QString& tag);

#endif // ZV_CHANGE_H
