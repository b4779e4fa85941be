/*
 * Collects unsaved edits in a list owned by the caller and turns that list into command text.
 * queue_change() finds or adds the entry for a zvid, unqueue_change() takes a tag out again, and
 * change_command() writes out what is left. Each entry holds its tags twice, as items in
 * change_list and as values in change_data; the two must change together, since values are looked
 * up by the listed tags.
 */
#include "zv_change.h"

#include <QStringList>

namespace {
const QString tag_open = QStringLiteral("<tag>");
const QString tag_close = QStringLiteral("</tag>");
} // namespace

int find_change(const QList<s_change>& queue, const QString& zvid)
{
    for (int i = 0; i < queue.size(); ++i)
        if (queue.at(i).zvid == zvid)
            return i;
    return -1;
}

int queue_change(QList<s_change>& queue, const QString& zvid, const QString& tag, const QString& value,
                 const QString& s_name)
{
    int index = find_change(queue, zvid);
    if (index < 0) {
        s_change change;
        change.zvid = zvid;
        change.s_name = s_name;
        queue.append(change);
        index = queue.size() - 1;
    }
    s_change& change = queue[index];
    // Compared with its marks, so "name" is not taken for listed when only "surname" is. A second
    // value for a tag leaves the list alone and replaces the value.
    const QString item = tag_open + tag + tag_close;
    if (!change.change_list.contains(item))
        change.change_list += item;
    change.change_data.set(tag, value);
    return index;
}

QStringList change_tags(const s_change& change)
{
    QStringList tags;
    int from = 0;
    while (true) {
        const int open = change.change_list.indexOf(tag_open, from);
        if (open < 0)
            break;
        // With "a" as the first tag, open is 0, start 5 and close 6: one character is taken and
        // the search goes on at 12.
        const int start = open + tag_open.size();
        const int close = change.change_list.indexOf(tag_close, start);
        if (close < 0)
            break;
        tags.append(change.change_list.mid(start, close - start));
        from = close + tag_close.size();
    }
    return tags;
}

QString change_command(const QString& command, const QString& element, const QList<s_change>& queue)
{
    QString text = QStringLiteral("<cmd>") + command + QStringLiteral("</cmd>");
    if (element.isEmpty()) {
        // One record's tags, gathered from every entry: set one by one, nested tags share their parents.
        zv_string data;
        QString list;
        for (const s_change& change : queue)
            for (const QString& tag : change_tags(change)) {
                data.set(tag, change.change_data.get_string(tag));
                list += QStringLiteral("<tag>") + tag + QStringLiteral("</tag>");
            }
        return text + QStringLiteral("<change_data>") + data.m_text +
               QStringLiteral("</change_data><change_list>") + list + QStringLiteral("</change_list>");
    }
    // For the element "user", two entries become the blocks user0 and user1; an empty queue leaves
    // just the command.
    for (int i = 0; i < queue.size(); ++i) {
        const QString name = element + QString::number(i);
        const s_change& change = queue.at(i);
        text += QStringLiteral("<") + name + QStringLiteral("><zvid>") + change.zvid +
                QStringLiteral("</zvid><change_list>") + change.change_list +
                QStringLiteral("</change_list><change_data>") + change.change_data.m_text +
                QStringLiteral("</change_data></") + name + QStringLiteral(">");
    }
    return text;
}

void unqueue_change(QList<s_change>& queue, const QString& zvid, const QString& tag)
{
    const int index = find_change(queue, zvid);
    if (index < 0)
        return;
    s_change& change = queue[index];
    const QString item = QStringLiteral("<tag>") + tag + QStringLiteral("</tag>");
    if (!change.change_list.contains(item))
        return;
    change.change_list.remove(item);
    change.change_data.remove(tag);
    // Later entries move down by one, so an index from an earlier queue_change() may no longer
    // hold. change refers to the removed entry and must not be used after this.
    if (change.change_list.isEmpty())
        queue.removeAt(index);
}
