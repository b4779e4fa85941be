/*
 * Sets up a tree row once, at construction: the kind becomes Qt's item type and picks the flags,
 * then column 0 gets its icon, text and tooltip.
 */
#include "zv_tree_item.h"

zv_tree_item::zv_tree_item(QIcon icon, QString text, QString tooltip, QString id, int number,
                           e_tree_item kind)
    : QTreeWidgetItem(int(kind)), m_id(id), m_number(number), m_kind(kind)
{
    switch (kind) {
    case tree_next_version_screen:
        setFlags(Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled |
                 Qt::ItemIsEnabled);
        break;
    case tree_previous_version_screen:
        setFlags(Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled);
        break;
    default: // version rows carry a tick
        setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        break;
    }
    setIcon(0, icon);
    // Line breaks and runs of blanks become single spaces, which keeps the row one line.
    setText(0, text.simplified());
    setToolTip(0, tooltip);
}
