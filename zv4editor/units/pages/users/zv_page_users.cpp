/*
 * Builds the users page as three tabs on the base records page: one finds users and edits many at
 * once, one shows a single user, and one creates users from a table. The page's texts, table
 * widths and optional sections come from the spec, and the field builders pass them on with a slot
 * number that connect_field turns into a Qt connection. Two display levels, one for finding and
 * one for the single user, decide which fields show. The constructor builds the tabs before it
 * applies the levels, because applying them touches widgets from the tabs. clear() puts the page
 * back to the state in which nobody is logged on.
 */
#include "zv_page_users.h"

#include "zv_label.h"
#include "zv_page_common.h"
#include "zv_sparkle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QParallelAnimationGroup>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int glow_interval_ms = 220;
constexpr int create_reasons_height = 110;

// The least room for an account name and an e-mail address, in characters; wider windows give both
// more.
constexpr int account_characters = 10;
constexpr int email_characters = 17;

// The users tables' column widths when the page's texts give none: the password column wide enough
// for its title, the e-mail column sharing the width with the names.
const QString default_table_widths = QStringLiteral("<default>0,30,0,0,0,100,0,0,0</default>");

// The find tab and the create tab both take their widths from here, so a change to the spec text
// or to the default moves the columns of both tables together. An empty text counts as none given.
QString table_widths(const zv_string& spec)
{
    const QString widths = spec.get_string(QStringLiteral("user_table_widths"));
    return widths.isEmpty() ? default_table_widths : widths;
}

// A date the record does not hold reaches the field as 1 January 1900: the field shows it blank.
void show_no_date_blank(QDateEdit* edit)
{
    // A field that was never built is accepted, so the caller need not check the pointer.
    if (!edit)
        return;
    // This must be the very date that stands for a missing one: a day's difference and the field
    // would show it as a real date.
    const QDate no_date(1900, 1, 1);
    // QDateEdit shows its special text only while the date equals the minimum, so the minimum has
    // to be exactly 1 January 1900. Qt's own default minimum, in 1752, is raised to it, which also
    // means that no earlier date can be entered. A field whose minimum is already later, say 1950,
    // is left alone and gets no blank text.
    if (edit->minimumDate() < no_date)
        edit->setMinimumDate(no_date);
    // The text is one space because Qt takes an empty special text to mean that there is none, and
    // would show the date.
    if (edit->minimumDate() == no_date)
        edit->setSpecialValueText(QStringLiteral(" "));
}

} // namespace

// The order below matters: the save queue comes first, then the three tabs, then the display
// levels that hide and show their fields, and last the timers. Most children get this page as
// parent and go with it; the animation group does not, and the destructor deletes it.
zv_page_users::zv_page_users(QWidget* parent, QString spec, QString display_levels)
    : zv_records_page(parent, spec, display_levels, QStringLiteral("users_dl")), m_original_spec(spec)
{
    m_save_queue = new zv_save_queue(QStringLiteral("users"), QStringLiteral("editor_users_change"),
                                     QStringLiteral("user"), this);
    // Names the password as a secret value of this queue; a further field of that kind has to be
    // added to this list too.
    m_save_queue->set_secret_tags({QStringLiteral("password")});
    wire_save_queue();
    // Until somebody logs on the viewer has no type. individual_hide_show compares this value with
    // user_tutor, so it must be set before that call at the end of the constructor.
    m_my_details.user_type = user_none;
    // Column 3 holds the last name: the password title stands at column 5 and is the fourth of the
    // six titles, so the titles run from first name at column 2 to e-mail at column 7.
    m_sort_column = 3;

    auto* find_tab = new QWidget(this);
    auto* find_frame = new QFrame(this);
    auto* grid = new QGridLayout;
    grid->setSpacing(10);
    // The numbers after the text are row, column and span. Fields start at columns 0, 2 and 4,
    // which leaves a label column and a control column for each.
    add_find_field(m_find_first_name, grid, m_spec.get_string(QStringLiteral("find_first_name")), 0, 0, 1,
                   slot_users_find);
    add_find_field(m_find_last_name, grid, m_spec.get_string(QStringLiteral("find_last_name")), 0, 2, 1,
                   slot_users_find);
    add_find_field(m_find_username, grid, m_spec.get_string(QStringLiteral("find_username")), 0, 4, 1,
                   slot_users_find);
    add_find_level_buttons(find_frame, grid, 0);

    add_combo_box(m_find_user_type, grid, m_spec.get_string(QStringLiteral("find_user_type")), 1, 0, 1,
                  slot_users_none);
    add_combo_box(m_find_status, grid, m_spec.get_string(QStringLiteral("find_status")), 1, 2, 1,
                  slot_users_none);
    add_combo_box(m_find_user_group, grid, m_spec.get_string(QStringLiteral("find_user_group")), 1, 4, 3,
                  slot_users_none);
    add_combo_box(m_find_accounts, grid, m_spec.get_string(QStringLiteral("find_accounts")), 2, 0, 1,
                  slot_users_none);
    add_find_field(m_find_student_number, grid, m_spec.get_string(QStringLiteral("find_student_number")), 2,
                   2, 1, slot_users_find);
    add_combo_box(m_find_linked_content, grid, m_spec.get_string(QStringLiteral("find_linked_content")), 2, 4,
                  3, slot_users_none);
    add_any_text(grid, m_spec.get_string(QStringLiteral("find_any_text")), 3, slot_users_find);
    add_found_row(find_frame, grid, 4);
    add_global_edit_line(find_frame, grid, 5);
    // The seven value controls of a global edit share the cell at row 6, column 4, so no more than
    // one of them may be visible at a time. adjust_find_display shows the user groups control
    // first, and global_edit_what_change is told when another kind of edit is chosen.
    add_combo_box(m_global_edit_user_groups, grid,
                  m_spec.get_string(QStringLiteral("global_edit_user_groups")), 6, 4, 2, slot_users_none);
    add_spin_edit_box(m_global_edit_extra_time, grid,
                      m_spec.get_string(QStringLiteral("global_edit_extra_time")), 6, 4, 2, slot_users_none);
    add_check_box(m_global_edit_yes_no, grid, m_spec.get_string(QStringLiteral("global_edit_yes_no")), 6, 4,
                  2, slot_users_none);
    add_combo_box(m_global_edit_accounts, grid, QString(), 6, 4, 2, slot_users_none);
    add_combo_box(m_global_edit_status, grid, m_spec.get_string(QStringLiteral("global_edit_status")), 6, 4,
                  2, slot_users_none);
    add_combo_box(m_global_edit_user_type, grid, QString(), 6, 4, 2, slot_users_none);
    add_combo_box(m_global_edit_linked_content, grid, QString(), 6, 4, 2, slot_users_none);
    add_global_edit_button(find_frame, grid, 6);
    // adjust_find_display takes this same connection off and puts it back, and it must name the
    // signal and the slot in the same way for that to work.
    if (QComboBox* what = m_global_edit_what.m_combo_box)
        connect(what, SIGNAL(currentIndexChanged(int)), this, SLOT(global_edit_what_change(int)));
    find_frame->setLayout(grid);

    // The titles come back from the find table so that the create table can carry the same
    // headings, in the same column order.
    const QStringList labels =
        add_found_table(find_tab, find_frame,
                        {QStringLiteral("table_header_first_name"), QStringLiteral("table_header_last_name"),
                         QStringLiteral("table_header_username"), QStringLiteral("table_header_password"),
                         QStringLiteral("table_header_user_type"), QStringLiteral("table_header_email")},
                        tt_found_users, table_widths(m_spec));

    auto* view_tab = new QWidget(this);
    build_view_tab(view_tab);
    auto* create_tab = new QWidget(this);
    build_create_tab(create_tab);
    if (m_create_table) {
        m_create_table->setHorizontalHeaderLabels(labels);
        // The password column's tip says how the password is kept.
        if (QTableWidgetItem* header = m_create_table->horizontalHeaderItem(5))
            header->setToolTip(m_spec.get_string(QStringLiteral("password_folding_note")));
    }

    add_tabs(find_tab, m_spec.get_string(QStringLiteral("find_users_tab_label")), view_tab,
             m_spec.get_string(QStringLiteral("view_user_tab_label")),
             m_spec.get_string(QStringLiteral("view_user_tab_tooltip")), create_tab,
             m_spec.get_string(QStringLiteral("create_users_tab_label")));
    // Connected after the tabs are in. QTabWidget emits currentChanged when its first tab is
    // added, and users_tab_changed would then run its save check on a page that is still being
    // built.
    connect(m_tab_widget, SIGNAL(currentChanged(int)), this, SLOT(users_tab_changed(int)));

    m_animation_group = new QParallelAnimationGroup;
    connect(m_animation_group, SIGNAL(finished()), this, SLOT(animation_finished()));

    // Both calls reach into widgets made above, among them the found table, the find buttons and
    // the e-mail button, so they cannot move further up.
    adjust_find_display();
    individual_hide_show();

    m_glow_timer = new QTimer(this);
    connect(m_glow_timer, SIGNAL(timeout()), this, SLOT(link_glow_slot()));
    // The timer is set up here but not started.
    m_glow_timer->setInterval(glow_interval_ms);
    m_glow_step = 0;

    // A single-shot timer with interval zero fires once, as soon as the event loop has dealt with
    // what is waiting. One start therefore gives one slice, and the window can repaint and take
    // input before the next; a listing with more to do has to start the timer again.
    m_listing_timer = new QTimer(this);
    m_listing_timer->setSingleShot(true);
    m_listing_timer->setInterval(0);
    connect(m_listing_timer, &QTimer::timeout, this, &zv_page_users::make_listing_slice);
}

zv_page_users::~zv_page_users()
{
    // The animation group has no parent: it goes with the page.
    delete m_animation_group;
}

// Lays out the tab on a grid of eight columns, four pairs of label and control. Rows 0 to 2 hold
// the account, row 3 the lists, row 4 the address, rows 5 and 6 personal and other details, row 7
// the buttons and row 9 the results. A new field needs a free pair of columns, and a place in
// m_individual_widgets below.
void zv_page_users::build_view_tab(QWidget* view_tab)
{
    auto* grid = new QGridLayout;
    grid->setSpacing(10);
    QHBoxLayout* top_bar =
        add_view_bar(view_tab, m_spec.get_string(QStringLiteral("individual_previous_user_label")),
                     m_spec.get_string(QStringLiteral("individual_next_user_label")));
    // The user's name stands in the bar, between the stepping and the level buttons.
    m_individual_title_label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The position counts the items that add_view_bar has already put in the bar, so a button
    // added there moves the name. The stretch at position 4 then pushes what follows to the right.
    top_bar->insertWidget(3, m_individual_title_label);
    top_bar->insertStretch(4, 5);

    auto field = [this](const char* key) { return m_spec.get_string(QString::fromLatin1(key)); };
    add_line_edit(m_individual_title, grid, field("individual_title"), 0, 0, slot_users_title);
    add_line_edit(m_individual_first_name, grid, field("individual_first_name"), 0, 2, slot_users_first_name);
    add_line_edit(m_individual_middle_name, grid, field("individual_middle_name"), 0, 4,
                  slot_users_middle_name);
    add_line_edit(m_individual_last_name, grid, field("individual_last_name"), 0, 6, slot_users_last_name);
    add_line_edit(m_individual_username, grid, field("individual_username"), 1, 0, slot_users_username);
    add_line_edit(m_individual_password, grid, field("individual_password"), 1, 2, slot_users_password);
    // The same note serves as the tip of the password column in the create table, so one spec text
    // covers both places.
    if (QLineEdit* password = m_individual_password.m_line_edit)
        password->setPlaceholderText(field("password_folding_note"));
    add_combo_box(m_individual_user_type, grid, field("individual_user_type"), 1, 4, 1, slot_users_user_type);
    add_combo_box(m_individual_status, grid, field("individual_status"), 1, 6, 1, slot_users_status);
    add_combo_box(m_individual_accounts, grid, field("individual_accounts"), 2, 0, 1, slot_users_account_id);
    // Left to itself, a combo box can ask for the width of its longest item, and one long account
    // name would widen the whole grid column. Here the size hint rests on ten characters, while
    // the expanding policy lets the box grow when the window has room. The vertical policy is
    // passed through unchanged.
    if (QComboBox* accounts = m_individual_accounts.m_combo_box) {
        accounts->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        accounts->setMinimumContentsLength(account_characters);
        accounts->setSizePolicy(QSizePolicy::Expanding, accounts->sizePolicy().verticalPolicy());
    }
    add_spin_edit_box(m_individual_extra_time, grid, field("individual_extra_time"), 2, 2, 1,
                      slot_users_extra_time);

    // The e-mail field is put together by hand because its cell holds two things, the line and the
    // button beside it. It therefore does not go through add_line_edit, and its connections are
    // made here and not in connect_field.
    m_individual_email.initialize(this, zvw_line_edit, field("individual_email"));
    if (m_individual_email.m_label)
        grid->addWidget(m_individual_email.m_label, 2, 4, Qt::AlignRight);
    auto* email_box = new QHBoxLayout;
    if (m_individual_email.m_line_edit) {
        // textEdited comes with each change the user types, but not when the program sets the
        // text, so showing another user does not count as an edit. editingFinished comes when
        // Enter is pressed or the field loses the focus.
        connect(m_individual_email.m_line_edit, SIGNAL(textEdited(QString)), this,
                SLOT(ic_email_slot(QString)));
        connect(m_individual_email.m_line_edit, &QLineEdit::editingFinished, this,
                &zv_page_users::email_edit_finished);
        // The minimum follows the field's font: with an average character width of 7 pixels it is
        // 7 * 17 = 119 pixels.
        m_individual_email.m_line_edit->setMinimumWidth(
            m_individual_email.m_line_edit->fontMetrics().averageCharWidth() * email_characters);
        // Stretch 1 gives the spare width of the cell to the line; the button, added without
        // stretch, keeps its own size.
        email_box->addWidget(m_individual_email.m_line_edit, 1);
    }
    m_individual_email_button = zv_page_common::page_button(
        m_spec.get_string(QStringLiteral("individual_email_button_label")), view_tab);
    m_individual_email_button->setToolTip(
        m_spec.get_string(QStringLiteral("individual_email_button_tooltip")));
    connect(m_individual_email_button, SIGNAL(clicked()), this, SLOT(email_details_slot()));
    email_box->addWidget(m_individual_email_button);
    grid->addLayout(email_box, 2, 5);
    add_line_edit(m_individual_student_number, grid, field("individual_student_number"), 2, 6,
                  slot_users_studentno);

    // The four lists start at columns 0, 2, 4 and 6 and span two columns, so together they fill
    // the eight columns of the grid.
    add_check_box_list(m_individual_user_groups, grid, field("individual_user_groups_box"), 3, 0,
                       slot_users_user_groups);
    add_check_box_list(m_individual_linked_content, grid, field("individual_linked_content_box"), 3, 2,
                       slot_users_linked_content);
    add_check_box_list(m_individual_privileges, grid, field("individual_privileges_box"), 3, 4,
                       slot_users_privileges);
    add_text_list(m_individual_email_results, grid, field("individual_email_results"), 3, 6,
                  slot_users_email_to);
    add_line_edit(m_individual_address, grid, field("individual_address"), 4, 0, slot_users_address);
    add_line_edit(m_individual_town, grid, field("individual_town"), 4, 2, slot_users_town);
    add_line_edit(m_individual_county, grid, field("individual_county"), 4, 4, slot_users_county);
    add_line_edit(m_individual_postcode, grid, field("individual_postcode"), 4, 6, slot_users_postcode);
    add_combo_box(m_individual_gender, grid, field("individual_gender"), 5, 0, 1, slot_users_gender);
    add_date_edit_box(m_individual_date_of_birth, grid, field("individual_date_of_birth"), 5, 2, 1,
                      slot_users_dob);
    add_date_edit_box(m_individual_registered_date, grid, field("individual_registered_date"), 5, 4, 1,
                      slot_users_regdate);
    // These calls need the date controls to exist already, so they follow the two builders above.
    show_no_date_blank(m_individual_date_of_birth.m_date_edit);
    show_no_date_blank(m_individual_registered_date.m_date_edit);
    add_combo_box(m_individual_other_menu_1, grid, field("individual_other_menu_1"), 5, 6, 1,
                  slot_users_other_menu_1);
    add_line_edit(m_individual_other_line_1, grid, field("individual_other_line_1"), 6, 0,
                  slot_users_other_line_1);
    add_line_edit(m_individual_other_line_2, grid, field("individual_other_line_2"), 6, 2,
                  slot_users_other_line_2);
    add_line_edit(m_individual_other_line_3, grid, field("individual_other_line_3"), 6, 4,
                  slot_users_other_line_3);
    add_combo_box(m_individual_other_menu_2, grid, field("individual_other_menu_2"), 6, 6, 1,
                  slot_users_other_menu_2);

    // The first twelve fields enter the list whatever the spec says. Each of the four optional
    // sections adds four more, so a spec with every section on gives 28. The controls of a section
    // that is off are still built and connected; they just do not join the list.
    m_individual_widgets << m_individual_title << m_individual_first_name << m_individual_middle_name
                         << m_individual_last_name << m_individual_username << m_individual_password
                         << m_individual_user_type << m_individual_status << m_individual_accounts
                         << m_individual_extra_time << m_individual_email << m_individual_student_number;
    // A section is on only when its value is exactly 1. A missing value reads as 0 and leaves the
    // section out.
    auto section_on = [this](const char* key) { return m_spec.get_int(QString::fromLatin1(key), 0) == 1; };
    if (section_on("display_groups_content_and_privileges"))
        m_individual_widgets << m_individual_user_groups << m_individual_linked_content
                             << m_individual_privileges << m_individual_email_results;
    if (section_on("display_user_address"))
        m_individual_widgets << m_individual_address << m_individual_town << m_individual_county
                             << m_individual_postcode;
    if (section_on("display_user_personal_details"))
        m_individual_widgets << m_individual_gender << m_individual_date_of_birth
                             << m_individual_registered_date << m_individual_other_menu_1;
    if (section_on("display_user_other_details"))
        m_individual_widgets << m_individual_other_line_1 << m_individual_other_line_2
                             << m_individual_other_line_3 << m_individual_other_menu_2;

    add_history_and_save(view_tab, grid, 7, 6, 2, 8, false);
    m_individual_activity_button = zv_page_common::page_button(
        m_spec.get_string(QStringLiteral("individual_activity_button_label")), view_tab);
    connect(m_individual_activity_button, SIGNAL(clicked()), this, SLOT(show_activity_history_slot()));
    grid->addWidget(m_individual_activity_button, 7, 2, 1, 2);
    // The activity button starts hidden, as the save-as button does below; both already have their
    // place in row 7, so showing them later does not need a change of layout.
    m_individual_activity_button->hide();
    m_individual_save_as_button = zv_page_common::page_button(
        m_spec.get_string(QStringLiteral("individual_save_as_button_label")), view_tab);
    m_individual_save_as_button->setToolTip(
        m_spec.get_string(QStringLiteral("individual_save_as_button_tooltip")));
    connect(m_individual_save_as_button, SIGNAL(clicked()), this, SLOT(save_as_template_slot()));
    grid->addWidget(m_individual_save_as_button, 7, 4, 1, 2);
    m_individual_save_as_button->hide();
    // clear() reads this value again with the same default of 2; the two places have to agree.
    m_individual_max_display_level = int(m_spec.get_int(QStringLiteral("individual_max_display_level"), 2));

    // The results scroll inside the tab. The content follows the width of the view, and as the
    // horizontal bar is off, anything wider than the view would be cut. The vertical bar is kept
    // on so that the width does not jump when results come or go.
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setBackgroundRole(QPalette::Base);
    auto* content = new QWidget(scroll->viewport());
    m_results_layout = new QVBoxLayout(content);
    m_results_heading = new zv_label(m_spec.get_string(QStringLiteral("results_display_label_text")), content,
                                     QStringLiteral("n"));
    m_results_heading->setMaximumHeight(50);
    m_results_heading->setFont(m_individual_title_label->font());
    connect(m_results_heading, SIGNAL(clicked(QString)), this, SLOT(results_display_expand(QString)));
    m_results_layout->addWidget(m_results_heading);
    auto* settings_grid = new QGridLayout;
    add_combo_box(m_results_display_type, settings_grid, field("results_display_type"), 0, 0, 1,
                  slot_users_results_type);
    // The start and end dates share one slot number, so a change of either leads to the same slot.
    add_date_edit_box(m_results_start_date, settings_grid, field("results_start_date"), 0, 2, 1,
                      slot_users_result_date);
    add_date_edit_box(m_results_end_date, settings_grid, field("results_end_date"), 0, 4, 1,
                      slot_users_result_date);
    add_combo_box(m_results_shortcut, settings_grid, field("results_shortcut"), 1, 2, 1,
                  slot_users_results_shortcut);
    add_check_box(m_results_display_cancelled, settings_grid, field("results_display_cancelled"), 1, 5, 1,
                  slot_users_results_cancelled);
    m_results_layout->addLayout(settings_grid, 0);
    // This inner layout starts empty and is kept apart from the heading and the settings, so that
    // results can be put in and taken out without touching those.
    m_results_list_layout = new QVBoxLayout;
    m_results_layout->addLayout(m_results_list_layout, 10);
    m_results_layout->addStretch(0);
    // The content must have its layout before it goes into the scroll area; Qt may leave a widget
    // invisible when its layout is set afterwards.
    scroll->setWidget(content);
    grid->addWidget(scroll, 9, 0, 1, 8);
    // Row 9 is the one row with a stretch, so the spare height of the tab goes to the results and
    // the rows of fields keep theirs.
    grid->setRowStretch(9, 10);

    // The tab gets its layout last. Adding the bar and the grid to it here also makes the tab the
    // parent of the widgets they hold.
    auto* view_layout = new QVBoxLayout(view_tab);
    view_layout->addLayout(top_bar, 0);
    view_layout->addLayout(grid, 0);
}

// Row 1 holds the controls, with the e-mail box at column 1, the account menu at 2 and the create
// button at 4, and row 2 holds the reasons across all five columns. The table is made first
// because the password delegate is set on it.
void zv_page_users::build_create_tab(QWidget* create_tab)
{
    auto* grid = new QGridLayout(create_tab);
    add_create_table(grid, 9, QStringList(), tt_create_users, table_widths(m_spec), 5);
    // The kit's wait for a creation's answer finds the users made meanwhile by their user names.
    m_creation.command = QStringLiteral("editor_new_users");
    // Column 4 is the user name column, one before the password column; it has to change with the
    // table's column order.
    m_creation.first_column = 4;
    m_create_run = new zv_row_run(this);
    // A user's row is seven cells: a fifth of the rows a slice keeps each slice as short as a group's.
    m_create_run->m_slice_rows = 1000;
    // Column 5 is the password column, the same one that gets the header tip in the constructor.
    // The delegate has the table as its parent.
    m_create_table->setItemDelegateForColumn(5, password_delegate(m_create_table));
    add_import_button(create_tab, grid);
    add_check_box(m_create_email_users, grid, m_spec.get_string(QStringLiteral("create_email_users")), 1, 1,
                  1, slot_users_none);
    add_combo_box(m_create_account_menu, grid, m_spec.get_string(QStringLiteral("create_account_menu")), 1, 2,
                  1, slot_users_none);
    // The account of the new users is chosen before Create Users: Tab reaches it as it reaches the button.
    if (m_create_account_menu.m_combo_box)
        m_create_account_menu.m_combo_box->setFocusPolicy(Qt::StrongFocus);
    add_create_button(create_tab, grid, 4, SLOT(create_users_slot()));
    m_create_reasons = new QPlainTextEdit(create_tab);
    m_create_reasons->setReadOnly(true);
    m_create_reasons->setMaximumHeight(create_reasons_height);
    // Always there, so that the table keeps its height when reasons come.
    m_create_reasons->setPlaceholderText(m_spec.get_string(QStringLiteral("create_reasons_placeholder")));
    grid->addWidget(m_create_reasons, 2, 0, 1, 5);
}

// ---- Field builders ---------------------------------------------------------------------------------

void zv_page_users::add_check_box(zv_widget& field, QGridLayout* grid, QString record, int row, int column,
                                  int span, e_slot_users slot)
{
    // The record is the field's text from the spec and the slot says which value the control
    // carries. With slot_users_none the control is built but left unconnected, and its state is
    // read when it is needed, as find_display_level does with the e-mail box.
    add_field(field, zvw_check_box, grid, record, row, column, span, slot);
}

void zv_page_users::add_check_box_list(zv_widget& field, QGridLayout* grid, QString record, int row,
                                       int column, e_slot_users slot)
{
    add_field(field, zvw_check_list, grid, record, row, column, 2, slot);
}

void zv_page_users::add_text_list(zv_widget& field, QGridLayout* grid, QString record, int row, int column,
                                  e_slot_users slot)
{
    add_field(field, zvw_text_list, grid, record, row, column, 2, slot);
}

// Chooses the Qt signal by the kind of control and the receiving slot by the slot number. For
// example, the privileges list comes with zvw_check_list and slot_users_privileges, so its
// cellChanged goes to ic_privileges_slot with row and column. A number that is not in the table
// for its kind connects nothing and gives no message, so a new value needs an entry in the right
// table.
void zv_page_users::connect_field(zv_widget& field, int slot)
{
    // The slot of each value, by the kind of control that may carry it.
    static const QHash<int, const char*> line_slots = {
        {slot_users_title, SLOT(ic_title_slot(QString))},
        {slot_users_first_name, SLOT(ic_first_name_slot(QString))},
        {slot_users_middle_name, SLOT(ic_middle_name_slot(QString))},
        {slot_users_last_name, SLOT(ic_last_name_slot(QString))},
        {slot_users_username, SLOT(ic_username_slot(QString))},
        {slot_users_password, SLOT(ic_password_slot(QString))},
        {slot_users_studentno, SLOT(ic_studentno_slot(QString))},
        {slot_users_address, SLOT(ic_address_slot(QString))},
        {slot_users_town, SLOT(ic_town_slot(QString))},
        {slot_users_county, SLOT(ic_county_slot(QString))},
        {slot_users_postcode, SLOT(ic_postcode_slot(QString))},
        {slot_users_other_line_1, SLOT(ic_other_line_1_slot(QString))},
        {slot_users_other_line_2, SLOT(ic_other_line_2_slot(QString))},
        {slot_users_other_line_3, SLOT(ic_other_line_3_slot(QString))}};
    // Unlike textEdited for the lines, currentIndexChanged also comes when the program changes the
    // choice. The same holds for the signals of the spin box, date, check box and list controls
    // below, so code that fills these fields from a record has to allow for their slots being
    // called.
    static const QHash<int, const char*> combo_slots = {
        {slot_users_user_type, SLOT(ic_user_type_slot(int))},
        {slot_users_status, SLOT(ic_status_slot(int))},
        {slot_users_account_id, SLOT(ic_account_id_slot(int))},
        {slot_users_gender, SLOT(ic_gender_slot(int))},
        {slot_users_other_menu_1, SLOT(ic_other_menu_1_slot(int))},
        {slot_users_other_menu_2, SLOT(ic_other_menu_2_slot(int))},
        {slot_users_results_type, SLOT(ic_results_type_slot(int))},
        {slot_users_results_shortcut, SLOT(results_shortcut_slot(int))}};
    // ic_result_date_slot serves both result dates and receives just the new date, not which of
    // the two fields it came from.
    static const QHash<int, const char*> date_slots = {
        {slot_users_dob, SLOT(ic_dob_slot(QDate))},
        {slot_users_regdate, SLOT(ic_regdate_slot(QDate))},
        {slot_users_result_date, SLOT(ic_result_date_slot(QDate))}};
    static const QHash<int, const char*> list_slots = {
        {slot_users_user_groups, SLOT(ic_user_groups_slot(int, int))},
        {slot_users_linked_content, SLOT(ic_linked_content_slot(int, int))},
        {slot_users_privileges, SLOT(ic_privileges_slot(int, int))}};

    switch (field.m_type) {
    case zvw_line_edit:
        if (!field.m_line_edit)
            return;
        // A find field does nothing while the user types; Enter starts the search. The find slot
        // is the same for every such field, so it is tested before the table.
        if (slot == slot_users_find)
            connect(field.m_line_edit, SIGNAL(returnPressed()), this, SLOT(find_users_slot()));
        else if (line_slots.contains(slot))
            connect(field.m_line_edit, SIGNAL(textEdited(QString)), this, line_slots.value(slot));
        return;
    case zvw_combo_box:
        if (field.m_combo_box && combo_slots.contains(slot))
            connect(field.m_combo_box, SIGNAL(currentIndexChanged(int)), this, combo_slots.value(slot));
        return;
    case zvw_spin_box:
        if (field.m_spin_box && slot == slot_users_extra_time)
            connect(field.m_spin_box, SIGNAL(valueChanged(int)), this, SLOT(ic_extra_time_slot(int)));
        return;
    case zvw_date_edit:
        if (field.m_date_edit && date_slots.contains(slot))
            connect(field.m_date_edit, SIGNAL(dateChanged(QDate)), this, date_slots.value(slot));
        return;
    case zvw_check_box:
        if (field.m_check_box && slot == slot_users_results_cancelled)
            connect(field.m_check_box, SIGNAL(stateChanged(int)), this,
                    SLOT(results_display_cancelled_slot(int)));
        return;
    case zvw_check_list:
        if (field.m_check_list && list_slots.contains(slot))
            connect(field.m_check_list, SIGNAL(cellChanged(int, int)), this, list_slots.value(slot));
        return;
    case zvw_text_list:
        if (field.m_text_list && slot == slot_users_email_to)
            connect(field.m_text_list, SIGNAL(cellChanged(int, int)), this, SLOT(ic_email_to_slot(int, int)));
        return;
    default:
        return;
    }
}

// ---- Display levels ---------------------------------------------------------------------------------

void zv_page_users::refresh_table()
{
    // A width one pixel less makes the table spread its column widths again.
    m_found_table->resize(m_found_table->width() - 1, m_found_table->height());
}

// Applies the find level, each step adding to the one below. Level 0 leaves the name fields, 1
// adds user type, status and group with table column 6, 2 adds accounts, student number and linked
// content, 3 adds the any-text field, and 4 adds the global edit row with table column 1. It can
// be called again at any time, and sets both the shown and the hidden fields.
void zv_page_users::adjust_find_display()
{
    // The level is brought into the range from 0 to the maximum: 5 with a maximum of 3 becomes 3.
    // qMax keeps the upper bound from dropping under the lower one, which qBound does not allow.
    m_find_display_level = qBound(0, m_find_display_level, qMax(0, m_max_find_display_level));
    if (m_sparkle)
        m_sparkle->stop();
    // The buttons go grey at the ends of the range; with a maximum of 0 both are disabled.
    m_find_minus_button->setDisabled(m_find_display_level == 0);
    m_find_plus_button->setDisabled(m_find_display_level == m_max_find_display_level);
    // Column 7, the e-mail address, stays hidden in the found table at every level.
    m_found_table->setColumnHidden(7, true);

    const int level = m_find_display_level;
    const QList<zv_widget*> first = {&m_find_user_type, &m_find_status, &m_find_user_group};
    const QList<zv_widget*> second = {&m_find_accounts, &m_find_student_number, &m_find_linked_content};
    const QList<zv_widget*> global_row = {&m_global_edit_what, &m_global_edit_range,
                                          &m_global_edit_user_groups, &m_global_edit_button};
    const QList<zv_widget*> global_values = {&m_global_edit_extra_time, &m_global_edit_yes_no,
                                             &m_global_edit_accounts,   &m_global_edit_status,
                                             &m_global_edit_user_type,  &m_global_edit_linked_content};
    for (zv_widget* field : first)
        level >= 1 ? field->show_and_enable() : field->hide_and_disable();
    m_found_table->setColumnHidden(6, level < 1);
    for (zv_widget* field : second)
        level >= 2 ? field->show_and_enable() : field->hide_and_disable();
    level >= 3 ? m_find_any_text.show_and_enable() : m_find_any_text.hide_and_disable();

    offer_global_edit(4);
    m_global_edit_line->setVisible(level >= 4);
    if (level >= 4) {
        for (zv_widget* field : global_row)
            field->show_and_enable();
        if (QComboBox* what = m_global_edit_what.m_combo_box) {
            // The slot is taken off while the first choice is set, so that this reset does not
            // count as the user choosing a kind of edit. The user groups control has just been
            // shown along with the row. Qt::UniqueConnection then makes sure that repeated calls
            // leave a single connection.
            disconnect(what, SIGNAL(currentIndexChanged(int)), this, SLOT(global_edit_what_change(int)));
            if (what->count() > 0)
                what->setCurrentIndex(0);
            connect(what, SIGNAL(currentIndexChanged(int)), this, SLOT(global_edit_what_change(int)),
                    Qt::UniqueConnection);
        }
    } else {
        // Below level 4 the value controls are hidden too, whichever of them was showing, so none
        // is left behind in the shared cell.
        for (zv_widget* field : global_row + global_values)
            field->hide_and_disable();
    }
    m_found_table->setColumnHidden(1, level < 4);
    // This comes last, because the widths have to be spread over the columns that are now visible.
    refresh_table();
}

void zv_page_users::individual_hide_show()
{
    // The e-mail button is not one of the listed fields, so it is set here, after the level has
    // been applied. It shows for a viewer of type user_tutor or above, and not at individual level
    // 0.
    show_individual_level(m_individual_max_display_level);
    if (m_individual_email_button && !m_individual_widgets.isEmpty())
        m_individual_email_button->setVisible(m_my_details.user_type >= user_tutor &&
                                              m_individual_display_level > 0);
}

QString zv_page_users::find_display_level()
{
    // The box's state is stored before the base class is asked for the levels, so that its answer
    // can include it. The number is Qt's check state: 0 for clear and 2, not 1, for ticked.
    if (m_create_email_users.m_check_box)
        m_display_levels.set(QStringLiteral("email_users"),
                             int(m_create_email_users.m_check_box->checkState()));
    return zv_records_page::find_display_level();
}

// ---- Clearing ---------------------------------------------------------------------------------------

void zv_page_users::clear()
{
    // The viewer and the record go first, so that the steps below, some of which may set off
    // slots, no longer work with the last user's data.
    forget_viewer();
    m_individual_record = zv_string();
    m_my_details.zvid.clear();
    m_my_details.user_type = user_none;

    // Level 0 with a maximum of 1 leaves the name fields, a disabled minus button and an enabled
    // plus button. These values have to be set before adjust_find_display and
    // individual_hide_show, which read them.
    m_find_display_level = 0;
    m_max_find_display_level = 1;
    m_individual_display_level = 0;
    m_individual_max_display_level = int(m_spec.get_int(QStringLiteral("individual_max_display_level"), 2));
    adjust_find_display();
    individual_hide_show();
    empty_find_tab({&m_find_first_name, &m_find_last_name, &m_find_username, &m_find_user_type,
                    &m_find_status, &m_find_user_group, &m_find_accounts, &m_find_linked_content,
                    &m_find_student_number});
    // These two boxes lose their items as well as their choice, so they have to be filled again
    // before the next search can use them.
    for (zv_widget* field : {&m_find_user_type, &m_find_user_group}) {
        if (field->m_combo_box)
            field->m_combo_box->clear();
    }
    clear_global_edit({&m_global_edit_user_groups, &m_global_edit_extra_time, &m_global_edit_yes_no,
                       &m_global_edit_accounts, &m_global_edit_status, &m_global_edit_user_type,
                       &m_global_edit_linked_content});
    if (m_global_edit_user_type.m_combo_box)
        m_global_edit_user_type.m_combo_box->clear();

    // A global edit still going over its users ends with the tables it reads.
    if (m_global_run)
        m_global_run->stop();
    m_db_users = nullptr;
    m_db_accounts = nullptr;
    m_db_usergroups = nullptr;
    m_db_content_records = nullptr;
    // The list of users, its index and the names and titles are emptied together with the tables
    // above, so that no lookup answers for records the page has let go.
    m_users.clear();
    m_user_index.clear();
    m_account_names.clear();
    m_user_type_titles.clear();
    m_create_pending = false;
    stop_create_wait();
    // The reasons name the rows the last user typed: the next user to log on here starts without them.
    if (m_create_reasons)
        m_create_reasons->clear();

    for (zv_widget* list : {&m_individual_user_groups, &m_individual_linked_content}) {
        if (list->m_check_list)
            list->m_check_list->setRowCount(0);
    }
    // Clearing a combo box that has a current item emits currentIndexChanged with -1, so
    // ic_user_type_slot can be called from here and must accept that index.
    if (m_individual_user_type.m_combo_box)
        m_individual_user_type.m_combo_box->clear();
    if (m_individual_email_results.m_text_list)
        m_individual_email_results.m_text_list->setDisabled(true);
    close_view();
    start_results_of(QString());
}

void zv_page_users::remove_all_cell_widgets()
{
    // The sparkle is stopped before any widget is taken out of the tables.
    if (m_sparkle)
        m_sparkle->stop();
    for (zv_table_widget* table : {m_found_table, m_create_table}) {
        // The table itself tells whether it may hold such widgets, which spares a walk over every
        // cell of a long table that has none.
        if (!table || !table->may_hold_other_cell_widgets())
            continue;
        // The last column is left out: with nine columns the loop visits 0 to 7 and the widgets in
        // column 8 stay. A table without columns is passed over.
        for (int column = 0; column + 1 < table->columnCount(); ++column) {
            for (int row = 0; row < table->rowCount(); ++row) {
                if (table->cellWidget(row, column))
                    table->removeCellWidget(row, column);
            }
        }
    }
    // What the page remembers of the combo boxes in the cells is dropped after the walk, since
    // those widgets may just have been removed. Row and column -1 name no cell, so nothing is
    // written back to the old one.
    drop_cell_combo();
    m_create_type_combo.clear();
    m_create_row = -1;
    m_create_column = -1;
}

void zv_page_users::users_tab_changed(int)
{
    // The signal comes after the switch, so the new tab is already showing when the check for
    // unsaved changes runs. The check comes before the history is emptied, and the index of the
    // new tab is not needed, since the same is done for every tab.
    check_for_save(true);
    if (QTableWidget* history = m_change_history.m_history_table) {
        // The rows are removed and not just blanked, so the change history of one user cannot
        // reappear when the table is next shown.
        history->clearContents();
        history->setRowCount(0);
        history->hide();
    }
}
