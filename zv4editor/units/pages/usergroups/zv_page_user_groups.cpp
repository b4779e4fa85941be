/*
 * Lays out the find, view and create tabs for user groups on top of the shared records page, which
 * supplies most of the helpers and the widgets they fill. Fields are added with a slot code, and
 * connect_field holds the connection that belongs to each code. After construction the display
 * levels decide which find and global edit fields are seen. clear() takes the page back to an
 * empty state, reading the levels again before it adjusts the display.
 */
#include "zv_page_user_groups.h"

#include "zv_page_common.h"
#include "zv_sparkle.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

zv_page_user_groups::zv_page_user_groups(QWidget* parent, QString spec, QString display_levels)
    : zv_records_page(parent, spec, display_levels, QStringLiteral("user_groups_dl")), m_original_spec(spec)
{
    // Made before wire_save_queue, which takes no argument and so relies on the member being set.
    m_save_queue =
        new zv_save_queue(QStringLiteral("usergroups"), QStringLiteral("editor_user_groups_change"),
                          QStringLiteral("group"), this);
    wire_save_queue();

    // Find tab.
    auto* find_tab = new QWidget(this);
    auto* find_frame = new QFrame(find_tab);
    // Has no parent until setLayout gives it to the frame; Qt then makes the widgets placed in it
    // children of the frame.
    auto* grid = new QGridLayout;
    grid->setSpacing(10);
    add_find_field(m_find_name, grid, m_spec.get_string(QStringLiteral("find_ug_name")), 0, 0, 1,
                   slot_ugroup_find);
    add_find_field(m_find_description, grid, m_spec.get_string(QStringLiteral("find_ug_description")), 0, 2,
                   3, slot_ugroup_find);
    add_find_level_buttons(find_frame, grid, 0);
    add_combo_box(m_find_account, grid, m_spec.get_string(QStringLiteral("find_ug_accounts")), 2, 0, 1,
                  slot_ugroup_none);
    add_combo_box(m_find_status, grid, m_spec.get_string(QStringLiteral("find_ug_status")), 2, 2, 1,
                  slot_ugroup_none);
    add_combo_box(m_find_linked_content, grid, m_spec.get_string(QStringLiteral("find_ug_linked_content")), 2,
                  4, 3, slot_ugroup_none);
    add_any_text(grid, m_spec.get_string(QStringLiteral("find_ug_any_text")), 3, slot_ugroup_find);
    add_found_row(find_frame, grid, 4);
    add_global_edit_line(find_frame, grid, 5);
    // The three global edit boxes are given the same place (6, 4, 2), so no two of them may be
    // shown together; adjust_find_display sees to that.
    add_combo_box(m_global_edit_account, grid, QString(), 6, 4, 2, slot_ugroup_none);
    add_combo_box(m_global_edit_status, grid, m_spec.get_string(QStringLiteral("global_edit_status")), 6, 4,
                  2, slot_ugroup_none);
    add_combo_box(m_global_edit_linked_content, grid, QString(), 6, 4, 2, slot_ugroup_none);
    add_global_edit_button(find_frame, grid, 6);
    find_frame->setLayout(grid);

    const QString widths = m_spec.get_string(QStringLiteral("groups_table_widths"));
    // The headings are kept because the create table below uses the first four of them, along with
    // the same width text. A change to the found table's columns therefore reaches the create
    // table too.
    const QStringList labels =
        add_found_table(find_tab, find_frame,
                        {QStringLiteral("table_header_name"), QStringLiteral("table_header_description"),
                         QStringLiteral("table_header_account")},
                        tt_found_groups, widths);

    // View tab.
    auto* view_tab = new QWidget(this);
    auto* view_grid = new QGridLayout;
    view_grid->setSpacing(10);
    QHBoxLayout* row_layout =
        add_view_bar(view_tab, m_spec.get_string(QStringLiteral("individual_previous_group_label")),
                     m_spec.get_string(QStringLiteral("individual_next_group_label")));
    add_line_edit(m_individual_name, view_grid, m_spec.get_string(QStringLiteral("individual_name")), 0, 0,
                  slot_ugroup_name);
    add_line_edit(m_individual_description, view_grid,
                  m_spec.get_string(QStringLiteral("individual_description")), 0, 2, slot_ugroup_description);
    add_combo_box(m_individual_status, view_grid, m_spec.get_string(QStringLiteral("individual_status")), 0,
                  4, 1, slot_ugroup_status);
    add_check_box_list(m_individual_accounts, view_grid,
                       m_spec.get_string(QStringLiteral("individual_accounts_box")), 1, 0,
                       slot_ugroup_accounts);
    add_check_box_list(m_individual_linked_content, view_grid,
                       m_spec.get_string(QStringLiteral("individual_linked_content_box")), 1, 3,
                       slot_ugroup_linked_content);
    // Gathered after the calls above have set the five fields up, so that what goes into the list
    // already has its widgets.
    m_individual_widgets << m_individual_name << m_individual_status << m_individual_accounts
                         << m_individual_linked_content << m_individual_description;
    // Both check lists start in row 1, so spare height goes there ahead of the one-line fields in
    // row 0.
    view_grid->setRowStretch(1, 20);
    add_members_list(view_tab, view_grid, 3);
    add_history_and_save(view_tab, view_grid, 5, 5, 1, 6, true);
    lay_out_view(view_tab, row_layout, view_grid);

    // Create tab.
    auto* create_tab = new QWidget(this);
    auto* create_grid = new QGridLayout(create_tab);
    add_create_table(create_grid, 4, labels.mid(0, 4), tt_create_groups, widths, 4);
    // Has to follow add_create_table, which sets m_create_table. Signal and slot are matched by
    // their text at run time: a renamed slot still compiles, and only a warning at run time tells
    // that the connection failed.
    connect(m_create_table, SIGNAL(cellClicked(int, int)), this, SLOT(create_cell_clicked(int, int)));
    // As with the save queue, the run exists before wire_creation is called.
    m_create_run = new zv_row_run(this);
    wire_creation();
    add_import_button(create_tab, create_grid);
    add_combo_box(m_create_account, create_grid, m_spec.get_string(QStringLiteral("create_account_menu")), 1,
                  1, 1, slot_ugroup_none);
    add_create_button(create_tab, create_grid, 3, SLOT(create_user_groups_slot()));

    add_tabs(find_tab, m_spec.get_string(QStringLiteral("find_groups_tab_label")), view_tab,
             m_spec.get_string(QStringLiteral("view_group_tab_label")),
             m_spec.get_string(QStringLiteral("view_group_tab_tooltip")), create_tab,
             m_spec.get_string(QStringLiteral("create_user_groups_tab_label")));
    // Connected after the tabs are in: a tab widget reports a change of the current tab when its
    // first one is added, and the slot would otherwise run while the page is still being built.
    connect(m_tab_widget, SIGNAL(currentChanged(int)), this, SLOT(user_groups_tab_changed(int)));

    // Both calls come last because they show and hide fields of tabs that must be complete by
    // then.
    adjust_find_display();
    individual_hide_show();
}

zv_page_user_groups::~zv_page_user_groups() = default;

// The order matters: initialize creates the check list, and connect_field tests its pointer, so
// connecting first would silently connect nothing.
void zv_page_user_groups::add_check_box_list(zv_widget& field, QGridLayout* grid, QString record, int row,
                                             int column, e_slot_ugroup slot)
{
    field.initialize(this, zvw_check_list, record);
    zv_page_common::place_field(field, grid, row, column, 2, 3);
    connect_field(field, slot);
}

// Connects the one kind of widget a code is meant for. A field without that widget is passed over:
// slot_ugroup_find on a field that has only a combo box connects nothing. The switch has no
// default, so a compiler with enum warnings on can report a new code that lacks a case.
void zv_page_user_groups::connect_field(zv_widget& field, int slot)
{
    switch (e_slot_ugroup(slot)) {
    case slot_ugroup_find:
        if (field.m_line_edit)
            connect(field.m_line_edit, SIGNAL(returnPressed()), this, SLOT(find_user_groups_slot()));
        break;
    case slot_ugroup_name:
        if (field.m_line_edit)
            connect(field.m_line_edit, SIGNAL(textEdited(QString)), this, SLOT(ic_name_slot(QString)));
        break;
    case slot_ugroup_description:
        if (field.m_line_edit)
            connect(field.m_line_edit, SIGNAL(textEdited(QString)), this, SLOT(ic_description_slot(QString)));
        break;
    // Unlike textEdited above, currentIndexChanged also comes when code sets the index, so
    // ic_status_slot can run without the user having chosen anything.
    case slot_ugroup_status:
        if (field.m_combo_box)
            connect(field.m_combo_box, SIGNAL(currentIndexChanged(int)), this, SLOT(ic_status_slot(int)));
        break;
    // cellChanged likewise comes for changes made by code, so filling the list can reach the slot
    // as well as a user's tick.
    case slot_ugroup_accounts:
        if (field.m_check_list)
            connect(field.m_check_list, SIGNAL(cellChanged(int, int)), this,
                    SLOT(ic_account_id_slot(int, int)));
        break;
    case slot_ugroup_linked_content:
        if (field.m_check_list)
            connect(field.m_check_list, SIGNAL(cellChanged(int, int)), this,
                    SLOT(ic_linked_content_slot(int, int)));
        break;
    // Given to the find and global edit boxes and to the create tab's account menu: a change in
    // them starts nothing from here.
    case slot_ugroup_none:
        break;
    }
}

void zv_page_user_groups::adjust_find_display()
{
    // The result tells whether global editing is on show; it decides below between the status box
    // and none.
    const bool global = show_find_level(2, 3);
    // At level 0 the three boxes are hidden and disabled; from level 1 on they are shown.
    for (zv_widget* field : {&m_find_status, &m_find_account, &m_find_linked_content}) {
        if (m_find_display_level >= 1)
            field->show_and_enable();
        else
            field->hide_and_disable();
    }
    if (global) {
        // The other two are hidden explicitly, so that the shared place holds the status box alone
        // whatever was shown before.
        m_global_edit_status.show_and_enable();
        m_global_edit_account.hide_and_disable();
        m_global_edit_linked_content.hide_and_disable();
    } else {
        for (zv_widget* field :
             {&m_global_edit_account, &m_global_edit_status, &m_global_edit_linked_content})
            field->hide_and_disable();
    }
}

void zv_page_user_groups::individual_hide_show()
{
    show_individual_level(1);
}

void zv_page_user_groups::clear()
{
    forget_viewer();
    m_individual_record = zv_string();
    m_my_type = 0;

    // Read before the two display calls below, which would otherwise lay the page out by the
    // former levels.
    read_levels();
    m_max_find_display_level = 1;
    adjust_find_display();
    individual_hide_show();
    empty_find_tab(
        {&m_find_name, &m_find_description, &m_find_status, &m_find_account, &m_find_linked_content});
    clear_global_edit({&m_global_edit_account, &m_global_edit_status, &m_global_edit_linked_content});

    // Only the references are dropped, no table is deleted here. The account names go with them,
    // so that no name outlasts the table pointers.
    m_accounts_table = nullptr;
    m_usergroups_table = nullptr;
    m_content_records_table = nullptr;
    m_users_table = nullptr;
    m_account_names.clear();

    // Removes the rows with their items but keeps the list widgets, and so the connections made in
    // connect_field.
    for (zv_widget* list : {&m_individual_accounts, &m_individual_linked_content}) {
        if (list->m_check_list)
            list->m_check_list->setRowCount(0);
    }
    close_view();
    // Comes after the record and the table pointers have been reset, so the members list is made
    // from the emptied state and not from the group last viewed.
    list_members();
}

void zv_page_user_groups::remove_all_cell_widgets()
{
    // Stopped first, so that it is not running while the cell widgets are being removed; it may be
    // null.
    if (m_sparkle)
        m_sparkle->stop();
    zv_page_common::remove_cell_widgets(m_found_table);
    drop_cell_combo();
}
