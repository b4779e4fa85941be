// The content page's view and access tabs: one content record's general settings, validity, lending
// and borrowing, pass categories, availability and role access, filled from the record list and
// stepped through the find result.
#include "zv_content_fields.h"
#include "zv_content_records.h"
#include "zv_edit.h"
#include "zv_page_common.h"
#include "zv_page_content.h"
#include "zv_sparkle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimeEdit>
#include <QVBoxLayout>

using namespace zv_page_common;
using namespace zv_content_fields;

namespace {

const char field_property[] = "zv_field";

bool borrowed(const zv_string& record, const QString& key)
{
    return record.get_string(key).size() >= 4;
}

} // namespace

zv_widget& zv_page_content::individual(const QString& name)
{
    return m_individual[name];
}

QWidget* zv_page_content::build_heading(QWidget* tab, QLabel*& title, QPushButton*& previous,
                                        QPushButton*& next, QPushButton*& minus, QPushButton*& plus)
{
    auto* heading = new QWidget(tab);
    auto* row = new QHBoxLayout(heading);
    row->setContentsMargins(0, 0, 0, 0);
    previous = page_button(QStringLiteral("<"), heading);
    next = page_button(QStringLiteral(">"), heading);
    previous->setDisabled(true);
    next->setDisabled(true);
    connect(previous, SIGNAL(clicked(bool)), this, SLOT(display_previous_content(bool)));
    connect(next, SIGNAL(clicked(bool)), this, SLOT(display_next_content(bool)));
    title = new QLabel(heading);
    title->setTextFormat(Qt::PlainText);
    QFont font = title->font();
    font.setBold(true);
    font.setPointSize(font.pointSize() + 3);
    title->setFont(font);
    minus = page_button(QStringLiteral("-"), heading);
    plus = page_button(QStringLiteral("+"), heading);
    // The one-character buttons say what they do.
    previous->setToolTip(m_spec.get_string(QStringLiteral("individual_previous_button_tooltip")));
    next->setToolTip(m_spec.get_string(QStringLiteral("individual_next_button_tooltip")));
    minus->setToolTip(m_spec.get_string(QStringLiteral("individual_hide_button_tooltip")));
    plus->setToolTip(m_spec.get_string(QStringLiteral("individual_show_button_tooltip")));
    row->addWidget(previous);
    row->addWidget(next);
    row->addWidget(title, 1);
    row->addWidget(minus);
    row->addWidget(plus);
    return heading;
}

void zv_page_content::add_individual_field(const QString& name, QWidget* parent, QGridLayout* grid, int row,
                                           int column, int span)
{
    const s_field* definition = field(name);
    if (!definition)
        return;
    zv_widget& widget = individual(name);
    widget.initialize(parent, definition->kind, m_spec.get_string(definition->spec_key), definition->tag);
    QWidget* control = widget.control();
    if (control)
        control->setProperty(field_property, name);
    if (grid) {
        if (widget.m_label) {
            grid->addWidget(widget.m_label, row, column, Qt::AlignRight | Qt::AlignTop);
            if (control)
                grid->addWidget(control, row, column + 1, 1, span);
        } else if (control) {
            grid->addWidget(control, row, column, 1, span + 1);
        }
    }
    const char* changed = SLOT(individual_field_changed());
    switch (definition->kind) {
    case zvw_line_edit:
        connect(widget.m_line_edit, SIGNAL(textEdited(QString)), this, changed);
        break;
    case zvw_text_edit:
        connect(widget.m_text_edit, SIGNAL(textChanged()), this, changed);
        break;
    case zvw_combo_box:
        connect(widget.m_combo_box, SIGNAL(currentIndexChanged(int)), this, changed);
        break;
    case zvw_spin_box:
        connect(widget.m_spin_box, SIGNAL(valueChanged(int)), this, changed);
        break;
    case zvw_date_edit:
        connect(widget.m_date_edit, SIGNAL(dateChanged(QDate)), this, changed);
        break;
    case zvw_time_edit:
        connect(widget.m_time_edit, SIGNAL(timeChanged(QTime)), this, changed);
        break;
    case zvw_check_box:
        connect(widget.m_check_box, SIGNAL(stateChanged(int)), this, changed);
        break;
    case zvw_check_list:
        connect(widget.m_check_list, SIGNAL(cellChanged(int, int)), this,
                SLOT(individual_list_changed(int, int)));
        break;
    default:
        break;
    }
}

void zv_page_content::build_view_tab(QWidget* tab)
{
    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(build_heading(tab, m_individual_title_label, m_individual_previous_button,
                                    m_individual_next_button, m_individual_minus_button,
                                    m_individual_plus_button));
    connect(m_individual_minus_button, SIGNAL(clicked(bool)), this, SLOT(individual_hide_button_slot(bool)));
    connect(m_individual_plus_button, SIGNAL(clicked(bool)), this, SLOT(individual_show_button_slot(bool)));
    auto* scroll = new QScrollArea(tab);
    scroll->setWidgetResizable(true);
    auto* form = new QWidget(scroll);
    auto* grid = new QGridLayout(form);
    grid->setSpacing(8);
    int row = 0;
    // Two columns of short fields, then the long ones across.
    const QStringList left = {"individual_name", "individual_status", "individual_development_status",
                              "individual_type", "individual_sort_order"};
    for (const QString& name : left)
        add_individual_field(name, form, grid, row++, 0);
    int right = 0;
    for (const QString& name :
         {QStringLiteral("individual_advanced_label"), QStringLiteral("individual_proxy"),
          QStringLiteral("individual_valid_for_type"), QStringLiteral("individual_valid_for"),
          QStringLiteral("individual_valid_from"), QStringLiteral("individual_valid_until")})
        add_individual_field(name, form, grid, right++, 2);
    m_default_valid_for_label = new QLabel(form);
    m_default_valid_from_label = new QLabel(form);
    m_default_valid_until_label = new QLabel(form);
    grid->addWidget(m_default_valid_for_label, 3, 3);
    grid->addWidget(m_default_valid_from_label, 4, 3);
    grid->addWidget(m_default_valid_until_label, 5, 3);
    row = qMax(row, right);
    for (const QString& name : {QStringLiteral("individual_description"), QStringLiteral("individual_notes")})
        add_individual_field(name, form, grid, row++, 0, 3);
    add_individual_field("individual_accounts_box", form, grid, row, 0);
    add_individual_field("individual_course_content_box", form, grid, row++, 2);
    add_individual_field("individual_pass_category_label", form, grid, row++, 0);
    add_individual_field("individual_pass_category", form, grid, row++, 0, 3);
    if (QTableWidget* levels = individual(QStringLiteral("individual_pass_category")).m_category_table) {
        connect(levels, SIGNAL(cellChanged(int, int)), this, SLOT(ic_result_pass_cat_slot(int, int)));
        connect(levels, SIGNAL(cellClicked(int, int)), this, SLOT(ic_result_pass_cat_clicked_slot(int, int)));
    }
    add_individual_field("individual_inherited_label", form, grid, row++, 0);
    add_individual_field("individual_lend_settings", form, grid, row++, 0);
    const QStringList borrows = borrow_field_names();
    for (int i = 0; i < borrows.size(); ++i)
        add_individual_field(borrows.at(i), form, grid, row + i / 2, (i % 2) * 2);
    row += (borrows.size() + 1) / 2;
    m_individual_history_button =
        page_button(m_spec.get_string(QStringLiteral("individual_history_button_label")), form);
    connect(m_individual_history_button, SIGNAL(clicked()), this, SLOT(individual_history_button_slot()));
    m_individual_history_button->setToolTip(
        m_spec.get_string(QStringLiteral("individual_history_button_tooltip")));
    grid->addWidget(m_individual_history_button, row, 0);
    m_individual_user_groups_button =
        page_button(m_spec.get_string(QStringLiteral("individual_show_user_groups_button_label")), form);
    m_individual_user_groups_button->setToolTip(
        m_spec.get_string(QStringLiteral("individual_show_user_groups_button_tooltip")));
    connect(m_individual_user_groups_button, SIGNAL(clicked()), this, SLOT(show_linked_user_groups_slot()));
    grid->addWidget(m_individual_user_groups_button, row++, 1);
    m_individual_change_history.initialize(form, zvw_history_table,
                                           m_spec.get_string(QStringLiteral("individual_change_history")),
                                           QStringLiteral("individual_change_history"));
    if (QWidget* history = m_individual_change_history.control()) {
        grid->addWidget(history, row++, 0, 1, 4);
        history->hide();
    }
    grid->setRowStretch(row, 1);
    scroll->setWidget(form);
    layout->addWidget(scroll, 1);

    auto* buttons = new QHBoxLayout;
    m_individual_create_button = page_button(m_spec.get_string(QStringLiteral("create_button_label")), tab);
    m_individual_create_button->setMenu(make_create_menu(m_individual_create_button));
    m_individual_create_button->setDisabled(true);
    m_individual_save_button = page_button(m_spec.get_string(QStringLiteral("save_button_label")), tab);
    connect(m_individual_save_button, SIGNAL(clicked()), this, SLOT(save_button_slot()));
    buttons->addWidget(m_individual_create_button);
    buttons->addStretch(1);
    buttons->addWidget(m_individual_save_button);
    layout->addLayout(buttons);
}

void zv_page_content::build_access_tab(QWidget* tab)
{
    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(build_heading(tab, m_individual_access_title_label, m_individual_access_previous_button,
                                    m_individual_access_next_button, m_access_minus_button,
                                    m_access_plus_button));
    connect(m_access_minus_button, SIGNAL(clicked(bool)), this,
            SLOT(individual_access_hide_button_slot(bool)));
    connect(m_access_plus_button, SIGNAL(clicked(bool)), this,
            SLOT(individual_access_show_button_slot(bool)));
    auto* scroll = new QScrollArea(tab);
    scroll->setWidgetResizable(true);
    auto* form = new QWidget(scroll);
    auto* grid = new QGridLayout(form);
    int row = 0;
    add_individual_field("individual_available_label", form, grid, row++, 0);
    for (const QString& day : day_tags()) {
        add_individual_field("individual_available_" + day, form, grid, row, 0);
        add_individual_field("individual_available_" + day + "_start", form, nullptr, row, 2);
        add_individual_field("individual_available_" + day + "_end", form, nullptr, row, 3);
        grid->addWidget(individual("individual_available_" + day + "_start").control(), row, 2);
        grid->addWidget(individual("individual_available_" + day + "_end").control(), row, 3);
        ++row;
    }
    add_individual_field("individual_access_label", form, grid, row++, 0);
    for (const char* name : {"individual_course_c_availability", "individual_course_m_availability",
                             "individual_course_s_availability"})
        add_individual_field(QString::fromLatin1(name), form, grid, row++, 0);

    m_individual_access_tabs = new QTabWidget(form);
    m_individual_access_tabs->setObjectName(QStringLiteral("individual_access_tabs"));
    static const char* const page_labels[] = {"C", "M", "S"};
    for (int role = 0; role < 3; ++role) {
        auto* page = new QWidget(m_individual_access_tabs);
        auto* page_grid = new QGridLayout(page);
        int page_row = 0;
        for (const s_field& definition : fields())
            if (definition.place == place_role && definition.role == role)
                add_individual_field(definition.name, page, page_grid, page_row++, 0);
        page_grid->setRowStretch(page_row, 1);
        m_individual_access_tabs->addTab(page, QString::fromLatin1(page_labels[role]));
    }
    const QStringList titles = m_spec.get_string(QStringLiteral("individual_access_tab_labels"))
                                   .split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (int role = 0; role < qMin(3, int(titles.size())); ++role)
        m_individual_access_tabs->setTabText(role, titles.at(role));
    grid->addWidget(m_individual_access_tabs, row++, 0, 1, 4);
    grid->setRowStretch(row, 1);
    scroll->setWidget(form);
    layout->addWidget(scroll, 1);
    auto* buttons = new QHBoxLayout;
    m_individual_access_save_button =
        page_button(m_spec.get_string(QStringLiteral("save_button_label")), tab);
    connect(m_individual_access_save_button, SIGNAL(clicked()), this, SLOT(save_button_slot()));
    buttons->addStretch(1);
    buttons->addWidget(m_individual_access_save_button);
    layout->addLayout(buttons);
}

// ---- Showing a record ----------------------------------------------------------------------------

void zv_page_content::display_individual_content(QString zvid)
{
    m_updating = true;
    if (m_sparkle)
        m_sparkle->stop();
    check_for_save(true);
    show_record(zvid, {}, false);
    reset_results_tab();
}

void zv_page_content::show_record(const QString& zvid, const QStringList& keep, bool refill)
{
    m_updating = true;
    for (QPushButton* button : {m_individual_previous_button, m_individual_next_button,
                                m_individual_access_previous_button, m_individual_access_next_button})
        button->setEnabled(true);
    if (!refill)
        empty_linked_groups();

    m_shown_record = content_index(zvid);
    if (m_shown_record < 0)
        return;
    const s_content_record_details& content = m_content_records.at(m_shown_record);
    const zv_string& record = content.record;
    const QString own = m_rights.get_string(QStringLiteral("account_id"));
    m_record_locked =
        page_locked(m_read_only, m_user_type, m_rights, QStringLiteral("cannot_edit_content")) ||
        (m_user_type <= user_learning_manager &&
         (own.isEmpty() || content.account_id != QStringLiteral("<a>") + own + QStringLiteral("</a>")));
    const bool restricted = m_record_locked || !m_station_connection;
    const bool access_borrowed = borrowed(record, QStringLiteral("access_borrow"));

    // Filling the lists gives their rows new flags: they are filled before any field is locked.
    if (m_content_boxes_stale)
        fill_content_boxes();
    // A field that is shut says why: the personal database, the user's rights or a borrowed setting;
    // open, it shows its own tool tip.
    const QString personal_tip = m_spec.get_string(QStringLiteral("personal_database_field_tooltip"));
    const QString locked_tip = m_spec.get_string(QStringLiteral("locked_field_tooltip"));
    const QString borrowed_tip = m_spec.get_string(QStringLiteral("borrowed_field_tooltip"));
    for (const s_field& definition : fields()) {
        QString reason;
        if (!m_station_connection && definition.station_only)
            reason = personal_tip;
        else if (m_record_locked)
            reason = locked_tip;
        else if (definition.place == place_role && access_borrowed)
            reason = borrowed_tip;
        individual(definition.name).disable(!reason.isEmpty(), reason);
    }
    if (borrowed(record, QStringLiteral("availability_borrow")))
        for (const QString& day : day_tags())
            for (const QString& suffix : {QString(), QStringLiteral("_start"), QStringLiteral("_end")})
                individual("individual_available_" + day + suffix).disable(true, borrowed_tip);
    if (borrowed(record, QStringLiteral("pass_categories_borrow")))
        individual(QStringLiteral("individual_pass_category")).disable(true, borrowed_tip);
    if (borrowed(record, QStringLiteral("advanced_borrow")))
        for (const char* name : {"individual_proxy", "individual_valid_for_type", "individual_valid_for",
                                 "individual_valid_from", "individual_valid_until"})
            individual(QString::fromLatin1(name)).disable(true, borrowed_tip);
    if (access_borrowed)
        for (const char* name : {"individual_course_c_availability", "individual_course_m_availability",
                                 "individual_course_s_availability"})
            individual(QString::fromLatin1(name)).disable(true, borrowed_tip);
    if (m_user_type <= user_learning_manager)
        individual(QStringLiteral("individual_accounts_box"))
            .disable(true, m_spec.get_string(QStringLiteral("accounts_box_locked_tooltip")));

    m_individual_save_button->setDisabled(m_record_locked);
    m_individual_access_save_button->setDisabled(m_record_locked);
    m_individual_access_tabs->setEnabled(true);

    const int c_type = content.c_type;
    const bool screens = c_type != 0 && c_type != 4;
    for (int tab : {1, 2}) {
        m_tabs->setTabEnabled(tab, true);
        m_tabs->setTabToolTip(tab, QString());
    }
    m_tabs->setTabEnabled(3, screens && m_screens_available && m_edit);
    // The station answers report requests; the personal database does not.
    m_tabs->setTabEnabled(4, screens && !restricted);
    // A course or a message opens on the view tab, but keeps the tab chosen for other content; content
    // whose screens cannot be shown falls back to the view tab.
    if (screens && !m_tabs->isTabEnabled(3) && m_last_content_tab == 3)
        m_last_content_tab = 1;

    if (!refill)
        show_record_screens(content, screens);
    m_individual_title_label->setText(content.name);
    m_individual_access_title_label->setText(content.name);
    if (m_results_title_label)
        m_results_title_label->setText(content.name);
    populate_borrow_menus();
    // The grid paints each level with the station's colour list.
    individual(QStringLiteral("individual_pass_category")).m_settings = m_settings;
    fill_individual(zv_content_records::effective_record(content, m_save_queue->unconfirmed()), keep);

    m_individual_history_button->setDisabled(restricted);
    for (int role = 1; role < 3; ++role) {
        m_individual_access_tabs->setTabEnabled(role, !restricted);
        m_individual_access_tabs->setTabToolTip(role, m_station_connection ? QString() : personal_tip);
    }
    // A shut screens or results tab says why.
    QString screens_tip;
    if (!screens)
        screens_tip = m_spec.get_string(QStringLiteral("screens_tab_no_screens_tooltip"));
    else if (!m_tabs->isTabEnabled(3))
        screens_tip = m_spec.get_string(QStringLiteral("screens_tab_not_synchronised_tooltip"));
    m_tabs->setTabToolTip(3, screens_tip);
    QString results_tip;
    if (!m_tabs->isTabEnabled(4))
        results_tip =
            m_spec.get_string(!screens                ? QStringLiteral("screens_tab_no_screens_tooltip")
                              : !m_station_connection ? QStringLiteral("results_tab_personal_tooltip")
                                                      : QStringLiteral("results_tab_locked_tooltip"));
    m_tabs->setTabToolTip(4, results_tip);
    if (restricted)
        m_individual_access_tabs->setCurrentIndex(0);
    individual_hide_show();
    individual_access_hide_show();
    m_updating = false;
}

void zv_page_content::fill_individual(const zv_string& record, const QStringList& keep)
{
    const bool was_updating = m_updating;
    m_updating = true;
    const s_content_record_details* content = m_shown_record >= 0 && m_shown_record < m_content_records.size()
                                                  ? &m_content_records.at(m_shown_record)
                                                  : nullptr;
    const auto kept = [&](const QString& tag) {
        for (const QString& queued : keep)
            if (queued == tag || queued.startsWith(tag + QLatin1Char('.')) ||
                tag.startsWith(queued + QLatin1Char('.')))
                return true;
        return false;
    };
    for (const s_field& definition : fields()) {
        if (definition.tag.isEmpty())
            continue;
        zv_widget& widget = individual(definition.name);
        if (definition.place == place_role && definition.element.isEmpty()) {
            if (kept(definition.tag)) {
                bool any = false;
                for (const auto& pair :
                     role_tags(definition.spec_key,
                               role_value(definition.spec_key, zv_string(record.get_string(definition.tag)))))
                    any = any || kept(definition.tag + "." + pair.first);
                if (any)
                    continue;
            }
            widget.set(QString(), zv_string::typed_text(role_value(
                                      definition.spec_key, zv_string(record.get_string(definition.tag)))));
            continue;
        }
        // Tick lists are filled again whenever their rows are, so they always show the effective value.
        if (kept(definition.tag) && definition.kind != zvw_check_list)
            continue;
        QString value = record.get_string(definition.tag);
        if (definition.kind == zvw_line_edit || definition.kind == zvw_text_edit)
            value = zv_string::typed_text(value);
        if (definition.tag == QLatin1String("notes"))
            value.replace(QStringLiteral("zvreturn"), QStringLiteral("\n"));
        if (definition.tag.endsWith(QLatin1String(".view")) && definition.kind == zvw_check_box)
            value = value == QLatin1String("no") ? QStringLiteral("0") : QStringLiteral("1");
        if (value.isEmpty())
            value = definition.fallback;
        widget.set(QString(), value, definition.element);
    }
    if (content && m_user_type != user_super_user && (content->c_type == 0 || content->c_type == 4))
        if (QComboBox* type = individual(QStringLiteral("individual_type")).m_combo_box)
            type->setDisabled(true);
    m_updating = was_updating;
}

bool zv_page_content::hidden_by_type(const zv_widget& field) const
{
    if (m_shown_record < 0 || m_shown_record >= m_content_records.size())
        return false;
    const int c_type = m_content_records.at(m_shown_record).c_type;
    if (c_type == 0)
        return field.m_tagged == 0;
    if (c_type == 4)
        return field.m_tagged == 0 || field.m_tagged == 3;
    return field.m_tagged >= 2;
}

void zv_page_content::individual_hide_show()
{
    const bool was_updating = m_updating;
    m_updating = true;
    m_individual_display_level = qBound(0, m_individual_display_level, m_individual_max_level);
    m_individual_minus_button->setDisabled(m_individual_display_level == 0);
    m_individual_plus_button->setDisabled(m_individual_display_level >= m_individual_max_level);
    if (m_shown_record >= 0 && m_shown_record < m_content_records.size()) {
        for (const s_field& definition : fields()) {
            if (definition.place != place_view)
                continue;
            zv_widget& widget = individual(definition.name);
            if (hidden_by_type(widget))
                widget.hide(true);
            else
                widget.hide(m_individual_display_level);
        }
        show_valid_for_controls(
            int(m_content_records.at(m_shown_record).record.get_int(QStringLiteral("valid_for_type"), 0)));
        borrow_options_hide_show();
    }
    m_updating = was_updating;
}

void zv_page_content::individual_access_hide_show()
{
    const bool was_updating = m_updating;
    m_updating = true;
    const int maximum = m_user_type == user_super_user ? 2 : 1;
    m_individual_access_display_level = qBound(0, m_individual_access_display_level, maximum);
    m_access_minus_button->setDisabled(m_individual_access_display_level == 0);
    m_access_plus_button->setDisabled(m_individual_access_display_level >= maximum);
    if (m_shown_record >= 0 && m_shown_record < m_content_records.size()) {
        for (const s_field& definition : fields()) {
            if (definition.place == place_view)
                continue;
            zv_widget& widget = individual(definition.name);
            if (hidden_by_type(widget))
                widget.hide(true);
            else
                widget.hide(m_individual_access_display_level);
        }
        hide_show_time_edits();
    }
    m_updating = was_updating;
}

void zv_page_content::individual_show_button_slot(bool)
{
    ++m_individual_display_level;
    individual_hide_show();
}

void zv_page_content::individual_hide_button_slot(bool)
{
    --m_individual_display_level;
    individual_hide_show();
}

void zv_page_content::individual_access_show_button_slot(bool)
{
    ++m_individual_access_display_level;
    individual_access_hide_show();
}

void zv_page_content::individual_access_hide_button_slot(bool)
{
    --m_individual_access_display_level;
    individual_access_hide_show();
}

void zv_page_content::hide_show_time_edits()
{
    const bool shown = m_shown_record >= 0 && m_shown_record < m_content_records.size() &&
                       m_content_records.at(m_shown_record).c_type != 0 &&
                       m_content_records.at(m_shown_record).c_type != 4;
    for (const QString& day : day_tags()) {
        QComboBox* list = individual("individual_available_" + day).m_combo_box;
        const bool times = shown && list && list->currentIndex() == 2 && !list->isHidden();
        for (const QString& suffix : {QStringLiteral("_start"), QStringLiteral("_end")})
            if (QWidget* edit = individual("individual_available_" + day + suffix).control())
                edit->setVisible(times);
    }
}

void zv_page_content::show_valid_for_controls(int valid_for_type)
{
    if (m_shown_record < 0 || m_shown_record >= m_content_records.size())
        return;
    const s_content_record_details& content = m_content_records.at(m_shown_record);
    const int shown = content.c_type == 0 || content.c_type == 4 ? -2 : valid_for_type;
    zv_widget& type = individual(QStringLiteral("individual_valid_for_type"));
    const bool enabled = type.is_enabled() && !borrowed(content.record, QStringLiteral("advanced_borrow"));
    const bool level = type.m_display_level <= m_individual_display_level;
    const auto show = [&](zv_widget& field, bool visible) {
        field.hide(!visible || !level);
        field.disable(!enabled);
    };
    show(individual(QStringLiteral("individual_valid_for")), shown == 1);
    show(individual(QStringLiteral("individual_valid_from")), shown == 2);
    show(individual(QStringLiteral("individual_valid_until")), shown == 2);
    m_default_valid_for_label->setVisible(level && shown == 3);
    m_default_valid_from_label->setVisible(level && shown == 4);
    m_default_valid_until_label->setVisible(level && shown == 4);
}

void zv_page_content::display_previous_content(bool)
{
    step_content(-1);
}

void zv_page_content::step_content(int step)
{
    if (m_sparkle)
        m_sparkle->stop();
    if (!m_course_order.isEmpty()) {
        // From no position, a step back goes to the last record and one forward to the first.
        const int count = m_course_order.size();
        if (step < 0)
            m_course_order_position = m_course_order_position > 0 ? m_course_order_position - 1 : count - 1;
        else
            m_course_order_position = m_course_order_position + 1 < count ? m_course_order_position + 1 : 0;
        display_individual_content(m_course_order.at(m_course_order_position));
        return;
    }
    // Nothing shown (a one-record seed after the first start): nothing to step from.
    if (m_shown_record < 0 || m_shown_record >= m_content_records.size()) {
        m_shown_record = -1;
        return;
    }
    const QString next = stepped_zvid(m_found_table, m_content_records.at(m_shown_record).zvid, step);
    if (!next.isEmpty())
        display_individual_content(next);
}

void zv_page_content::start_editing()
{
    m_shown_record = 1;
    display_previous_content(true);
    // Position 1 may name a record that nothing stepped to: only a record on display counts, which the
    // view tab's being open shows.
    const bool shown =
        m_shown_record >= 0 && m_shown_record < m_content_records.size() && m_tabs && m_tabs->isTabEnabled(1);
    if (!shown) {
        if (m_found_table->rowCount() > 0)
            display_individual_content(cell_text(m_found_table, 0, 0));
        else if (!m_content_records.isEmpty())
            display_individual_content(m_content_records.first().zvid);
    }
    if (!m_tabs)
        return;
    m_tabs->setCurrentIndex(m_last_content_tab);
    if (m_edit && m_tabs->currentIndex() == 3 && m_tabs->isTabEnabled(3))
        m_edit->show_first_screen();
}

void zv_page_content::display_next_content(bool)
{
    step_content(1);
}

// ---- Lists of other records ------------------------------------------------------------------------

void zv_page_content::populate_content_boxes()
{
    // Tens of thousands of rows in four lists would slow every log-on: the lists are filled when a record
    // is shown, and at once while one is.
    m_content_boxes_stale = true;
    if (m_shown_record >= 0 && m_shown_record < m_content_records.size())
        fill_content_boxes();
}

void zv_page_content::fill_content_boxes()
{
    m_content_boxes_stale = false;
    const bool was_updating = m_updating;
    m_updating = true;
    QStringList dependent;
    QStringList course;
    for (const s_content_record_details& content : qAsConst(m_content_records)) {
        if (content.c_type < 1 || content.c_type > 3)
            continue;
        const QString row = QStringLiteral("<name>") + content.name + QStringLiteral("</name><zvid>") +
                            content.zvid + QStringLiteral("</zvid>");
        if (content.status == 1)
            dependent << row;
        if (content.status >= 0 && content.status <= 2)
            course << row;
    }
    dependent.sort(Qt::CaseSensitive);
    course.sort(Qt::CaseSensitive);
    for (int role = 0; role < 3; ++role)
        individual("individual_ca_content_box." + QString::number(role))
            .populate(dependent, QStringLiteral("zvid"));
    individual(QStringLiteral("individual_course_content_box")).populate(course, QStringLiteral("zvid"));
    // Below a database manager the list names no organisation but the user's own and every one.
    QStringList accounts;
    const QString own = m_rights.get_string(QStringLiteral("account_id"));
    for (const s_account_details& account : qAsConst(m_accounts))
        if (m_user_type > user_learning_manager || account.zvid == any_account ||
            (!own.isEmpty() && account.zvid == own))
            accounts << QStringLiteral("<name>") + account.name + QStringLiteral("</name><zvid>") +
                            account.zvid + QStringLiteral("</zvid>");
    individual(QStringLiteral("individual_accounts_box")).populate(accounts, QStringLiteral("zvid"));
    m_updating = was_updating;
}

void zv_page_content::populate_borrow_menus()
{
    const bool was_updating = m_updating;
    m_updating = true;
    const zv_string shown = m_shown_record >= 0 && m_shown_record < m_content_records.size()
                                ? m_content_records.at(m_shown_record).record
                                : zv_string();
    for (const QString& key : borrow_field_names()) {
        QComboBox* combo = individual(key).m_combo_box;
        if (!combo)
            continue;
        combo->clear();
        combo->addItem(m_spec.get_string(QStringLiteral("borrow_normal_label")), QStringLiteral("0"));
        // Only records that lend exactly are offered: others are never copied from.
        for (const s_content_record_details& content : qAsConst(m_content_records))
            if (zv_content_records::lends(content))
                combo->addItem(content.name, content.zvid);
        combo->setCurrentIndex(-1);
        if (!shown.is_empty())
            combo->setCurrentIndex(combo->findData(shown.get_string(field(key)->tag)));
    }
    m_updating = was_updating;
}

void zv_page_content::borrow_options_hide_show()
{
    if (m_shown_record < 0 || m_shown_record >= m_content_records.size())
        return;
    const s_content_record_details& content = m_content_records.at(m_shown_record);
    const bool shown = content.c_type >= 1 && content.c_type <= 3 && m_individual_display_level >= 4 &&
                       content.record.get_int(QStringLiteral("lend_settings"), 0) != 1;
    for (const QString& key : borrow_field_names())
        individual(key).hide(!shown);
}

void zv_page_content::fill_valid_for_choices()
{
    const bool was_updating = m_updating;
    m_updating = true;
    if (QComboBox* combo = individual(QStringLiteral("individual_valid_for_type")).m_combo_box) {
        combo->clear();
        static const char* const keys[] = {"valid_for_type_forever", "valid_for_type_for",
                                           "valid_for_type_until", "valid_for_type_for_default",
                                           "valid_for_type_until_default"};
        for (int value = 0; value < 5; ++value)
            combo->addItem(m_spec.get_string(QString::fromLatin1(keys[value])), QString::number(value));
    }
    const QString format = m_settings.get_string(QStringLiteral("date_format_short"));
    const auto date = [&](const QString& key) {
        const QDate day = QDate::fromString(m_settings.get_string(key), QStringLiteral("yyyyMMdd"));
        return day.isValid() && !format.isEmpty() ? day.toString(format) : m_settings.get_string(key);
    };
    m_default_valid_for_label->setText(m_settings.get_string(QStringLiteral("default_valid_for")) +
                                       QStringLiteral(" ") +
                                       m_spec.get_string(QStringLiteral("valid_for_days_label")));
    m_default_valid_from_label->setText(m_spec.get_string(QStringLiteral("valid_for_from_label")) +
                                        QStringLiteral(" ") + date(QStringLiteral("default_valid_from")));
    m_default_valid_until_label->setText(m_spec.get_string(QStringLiteral("valid_for_until_label")) +
                                         QStringLiteral(" ") + date(QStringLiteral("default_valid_until")));
    m_updating = was_updating;
}
