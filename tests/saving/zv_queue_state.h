// What a save queue holds unconfirmed, as one comparable text: sorted "zvid|tag=value" lines.
#pragma once

#include "zv_save_queue.h"

#include <QStringList>

#include <algorithm>

inline QString zv_queue_state(const zv_save_queue& queue)
{
    QStringList lines;
    for (const s_change& change : queue.unconfirmed())
        for (const QString& tag : change_tags(change))
            lines << change.zvid + '|' + tag + '=' + change.change_data.get_string(tag);
    std::sort(lines.begin(), lines.end());
    return lines.join('\n');
}
