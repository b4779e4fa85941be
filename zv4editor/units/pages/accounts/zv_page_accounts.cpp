#include "zv_page_accounts.h"

#include "zv_page_common.h"
#include "zv_sparkle.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

zv_page_accounts::zv_page_accounts(QWidget* parent, QString spec, QString display_levels)
    : zv_records_page(parent, spec, display_levels, QStringLiteral("account_dl"))
{
    m_save_queue = new zv_save_queue(QStringLiteral("accounts"), QStringLiteral("editor_accounts_change"),
                                     QStringLiteral("account"), this);
    wire_save_queue();

    // Find tab.
    auto* find_tab = new QWidget(this);
    auto* find_frame = new QFrame(find_tab);
    auto* grid = new QGridLayout;
    grid->setSpacing(10);
    add_find_field(m_find_name, grid, m_spec.get_string(QStringLiteral("find_acn_name")), 0, 0, 1,
                   slot_accounts_find);
    add_find_field(m_find_id_number, grid, m_spec.get_string(QStringLiteral("find_acn_id_number")), 0, 2, 1,
                   slot_accounts_find);
    add_combo_box(m_find_status, grid, m_spec.get_string(QStringLiteral("find_acn_status")), 0, 4, 1,
                  slot_accounts_none);
    add_find_level_buttons(find_frame, grid, 0);
    add_any_text(grid, m_spec.get_string(QStringLiteral("find_acn_any_text")), 1, slot_accounts_find);
    add_found_row(find_frame, grid, 2);
    add_global_edit_line(find_frame, grid, 3);
    add_combo_box(m_global_edit_status, grid, m_spec.get_string(QStringLiteral("global_edit_status")), 4, 4,
                  2, slot_accounts_none);
    add_spin_edit_box(m_global_edit_numbers, grid, m_spec.get_string(QStringLiteral("global_edit_numbers")),
                      4, 4, 2, slot_accounts_none);
    add_date_edit_box(m_global_edit_expiry, grid,
                      m_spec.get_string(QStringLiteral("global_edit_expiry_date")), 4, 4, 2,
                      slot_accounts_none);
    add_global_edit_button(find_frame, grid, 4);
    find_frame->setLayout(grid);

    const QString widths = m_spec.get_string(QStringLiteral("accounts_table_widths"));
    const QStringList labels =
        add_found_table(find_tab, find_frame,
                        {QStringLiteral("table_header_name"), QStringLiteral("table_header_users"),
                         QStringLiteral("table_header_results"), QStringLiteral("table_header_id_number"),
                         QStringLiteral("table_header_account")},
                        tt_found_accounts, widths);

    // View tab.
    auto* view_tab = new QWidget(this);
    auto* view_grid = new QGridLayout;
    view_grid->setSpacing(10);
    QHBoxLayout* row_layout =
        add_view_bar(view_tab, m_spec.get_string(QStringLiteral("individual_previous_account_label")),
                     m_spec.get_string(QStringLiteral("individual_next_account_label")));

    auto text = [this](const char* key) { return m_spec.get_string(QString::fromLatin1(key)); };
    add_line_edit(m_individual_name, view_grid, text("individual_name"), 1, 0, slot_accounts_name);
    add_line_edit(m_individual_id_number, view_grid, text("individual_id_number"), 1, 2,
                  slot_accounts_id_number);
    add_combo_box(m_individual_status, view_grid, text("individual_status"), 1, 4, 1, slot_accounts_status);
    m_individual_widgets << m_individual_name << m_individual_id_number << m_individual_status;
    add_spin_edit_box(m_individual_max_users, view_grid, text("individual_max_users"), 2, 0, 1,
                      slot_accounts_max_users);
    add_spin_edit_box(m_individual_max_logged_on_users, view_grid, text("individual_max_logged_on_users"), 2,
                      2, 1, slot_accounts_max_logged_on_users);
    add_spin_edit_box(m_individual_results_credits, view_grid, text("individual_results_credits"), 2, 4, 1,
                      slot_accounts_max_results);
    m_individual_widgets << m_individual_max_users << m_individual_max_logged_on_users
                         << m_individual_results_credits;
    add_date_edit_box(m_individual_expiry, view_grid, text("individual_expiry"), 3, 0, 1,
                      slot_accounts_expiry);
    add_label(m_individual_number_of_users, view_grid, text("individual_number_of_users"), 3, 2);
    add_line_edit(m_individual_log_entry, view_grid, text("individual_log_entry"), 3, 4, slot_accounts_none);
    if (QLineEdit* reason = m_individual_log_entry.m_line_edit)
        reason->setPlaceholderText(text("credits_reason_prompt"));
    add_line_edit(m_individual_service_display_name, view_grid, text("individual_service_display_name"), 4, 0,
                  slot_accounts_service_display_name);
    m_individual_widgets << m_individual_expiry << m_individual_number_of_users << m_individual_log_entry
                         << m_individual_service_display_name;

    m_logo_button = new QPushButton(text("individual_logo_button.label_load"), view_tab);
    m_logo_button->setAttribute(Qt::WA_MacNormalSize);
    m_logo_button->setToolTip(text("individual_logo_button.tool_tip"));
    connect(m_logo_button, SIGNAL(clicked()), this, SLOT(change_logo()));
    view_grid->addWidget(m_logo_button, 4, 2);
    m_logo_label = new QLabel(view_tab);
    m_logo_label->setAttribute(Qt::WA_MacNormalSize);
    view_grid->addWidget(m_logo_label, 4, 3);
    m_fav_icon_button = new QPushButton(text("individual_icon_button.label_load"), view_tab);
    m_fav_icon_button->setAttribute(Qt::WA_MacNormalSize);
    m_fav_icon_button->setToolTip(text("individual_icon_button.tool_tip"));
    connect(m_fav_icon_button, SIGNAL(clicked()), this, SLOT(change_fav_icon()));
    view_grid->addWidget(m_fav_icon_button, 4, 4);
    m_fav_icon_label = new QLabel(view_tab);
    m_fav_icon_label->setAttribute(Qt::WA_MacNormalSize);
    view_grid->addWidget(m_fav_icon_label, 4, 5);

    add_line_edit(m_individual_email_results_list, view_grid, text("individual_email_results_list"), 5, 0,
                  slot_accounts_email);
    add_combo_box(m_individual_payment_method, view_grid, text("payment_method"), 5, 2, 1,
                  slot_accounts_payment_method);
    add_line_edit(m_individual_email_filter, view_grid, text("individual_email_filter"), 5, 4,
                  slot_accounts_email_filter);
    add_line_edit(m_individual_address_1, view_grid, text("individual_org_address"), 6, 0,
                  slot_accounts_address_1);
    add_line_edit(m_individual_address_2, view_grid, text("individual_org_address"), 6, 2,
                  slot_accounts_address_2);
    add_line_edit(m_individual_address_3, view_grid, text("individual_org_address"), 6, 4,
                  slot_accounts_address_3);
    m_individual_widgets << m_individual_email_results_list << m_individual_payment_method
                         << m_individual_email_filter << m_individual_address_1 << m_individual_address_2
                         << m_individual_address_3;

    add_history_and_save(view_tab, view_grid, 8, 5, 1, 6, true);
    lay_out_view(view_tab, row_layout, view_grid);

    // Create tab.
    auto* create_tab = new QWidget(this);
    auto* create_grid = new QGridLayout(create_tab);
    add_create_table(create_grid, 6, labels.mid(0, 6), tt_create_accounts, widths, 4);
    connect(m_create_table, SIGNAL(cellClicked(int, int)), this, SLOT(create_cell_clicked(int, int)));
    m_create_run = new zv_row_run(this);
    // An account's row check writes a whole record with its credits: a third of the rows a slice keeps
    // each slice as short as a user group's.
    m_create_run->m_slice_rows = 2000;
    wire_creation();
    add_import_button(create_tab, create_grid);
    add_date_edit_box(m_create_expiry, create_grid, text("create_import_end_date"), 1, 1, 1,
                      slot_accounts_none);
    add_create_button(create_tab, create_grid, 3, SLOT(create_accounts_slot()));

    add_tabs(find_tab, text("find_accounts_tab_label"), view_tab, text("view_account_tab_label"),
             text("view_account_tab_tooltip"), create_tab, text("create_accounts_tab_label"));
    connect(m_tab_widget, SIGNAL(currentChanged(int)), this, SLOT(accounts_tab_changed(int)));

    adjust_find_display();
    individual_hide_show();
}

zv_page_accounts::~zv_page_accounts() = default;

void zv_page_accounts::connect_field(zv_widget& field, int slot)
{
    struct s_text_slot
    {
        e_slot_accounts slot;
        const char* method;
    };
    static const s_text_slot text_slots[] = {
        {slot_accounts_name, SLOT(ic_name_slot(QString))},
        {slot_accounts_id_number, SLOT(ic_id_number_slot(QString))},
        {slot_accounts_service_display_name, SLOT(ic_service_display_name_slot(QString))},
        {slot_accounts_email, SLOT(ic_email_slot(QString))},
        {slot_accounts_address_1, SLOT(ic_address_1_slot(QString))},
        {slot_accounts_address_2, SLOT(ic_address_2_slot(QString))},
        {slot_accounts_address_3, SLOT(ic_address_3_slot(QString))},
        {slot_accounts_email_filter, SLOT(ic_email_filter_slot(QString))}};
    if (slot == slot_accounts_find) {
        if (field.m_line_edit)
            connect(field.m_line_edit, SIGNAL(returnPressed()), this, SLOT(find_accounts_slot()));
        return;
    }
    for (const s_text_slot& text_slot : text_slots) {
        if (text_slot.slot == slot && field.m_line_edit)
            connect(field.m_line_edit, SIGNAL(textEdited(QString)), this, text_slot.method);
    }
    switch (slot) {
    case slot_accounts_status:
        if (field.m_combo_box)
            connect(field.m_combo_box, SIGNAL(currentIndexChanged(int)), this, SLOT(ic_status_slot(int)));
        break;
    case slot_accounts_payment_method:
        if (field.m_combo_box)
            connect(field.m_combo_box, SIGNAL(currentIndexChanged(int)), this,
                    SLOT(ic_payment_method_slot(int)));
        break;
    case slot_accounts_expiry:
        if (field.m_date_edit)
            connect(field.m_date_edit, SIGNAL(dateChanged(QDate)), this, SLOT(ic_expiry_slot(QDate)));
        break;
    case slot_accounts_max_users:
        if (field.m_spin_box)
            connect(field.m_spin_box, SIGNAL(valueChanged(int)), this, SLOT(ic_max_users_slot(int)));
        break;
    case slot_accounts_max_logged_on_users:
        if (field.m_spin_box)
            connect(field.m_spin_box, SIGNAL(valueChanged(int)), this,
                    SLOT(ic_max_logged_on_users_slot(int)));
        break;
    case slot_accounts_max_results:
        if (field.m_spin_box)
            connect(field.m_spin_box, SIGNAL(valueChanged(int)), this, SLOT(ic_max_results_slot(int)));
        break;
    default:
        break;
    }
}

void zv_page_accounts::adjust_find_display()
{
    if (show_find_level(1, 2)) {
        m_global_edit_status.show_and_enable();
        m_global_edit_numbers.hide_and_disable();
        m_global_edit_expiry.hide_and_disable();
    } else {
        for (zv_widget* field : {&m_global_edit_status, &m_global_edit_numbers, &m_global_edit_expiry})
            field->hide_and_disable();
    }
}

void zv_page_accounts::individual_hide_show()
{
    show_individual_level(1);
    const bool details = m_individual_display_level == 1;
    for (QWidget* widget : {static_cast<QWidget*>(m_fav_icon_label), static_cast<QWidget*>(m_fav_icon_button),
                            static_cast<QWidget*>(m_logo_label), static_cast<QWidget*>(m_logo_button)})
        widget->setVisible(details);
}

void zv_page_accounts::clear()
{
    forget_viewer();
    m_individual_index = -1;
    m_my_type = 0;

    m_find_display_level = 0;
    m_max_find_display_level = 1;
    m_individual_display_level = 0;
    adjust_find_display();
    individual_hide_show();
    empty_find_tab({&m_find_name, &m_find_id_number, &m_find_status});
    clear_global_edit({&m_global_edit_status, &m_global_edit_numbers});

    m_accounts_table = nullptr;

    close_view();
}

void zv_page_accounts::remove_all_cell_widgets()
{
    if (m_sparkle)
        m_sparkle->stop();
    zv_page_common::remove_cell_widgets(m_found_table);
    m_expiry_edit.clear();
    m_edit_row = -1;
}
