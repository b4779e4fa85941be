// One row of the content editor's tree of versions and screens, or of the help page's contents tree.
// Its kind (also its item type) decides what the user may do with it; the tree owns its rows.
#pragma once

#include <QIcon>
#include <QString>
#include <QTreeWidgetItem>

enum e_tree_item : int
{
    tree_next_version = 1,
    tree_next_version_screen = 2,
    tree_previous_version_remote = 3,
    tree_previous_version_local = 4,
    tree_previous_version_screen = 5
};

class zv_tree_item : public QTreeWidgetItem
{
public:
    zv_tree_item(QIcon icon, QString text, QString tooltip, QString id, int number, e_tree_item kind);

    QString m_id;
    int m_number;
    e_tree_item m_kind;
};
