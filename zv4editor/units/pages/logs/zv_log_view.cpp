/*
 * Builds the search row and the table of a log view from the specification's texts, and answers
 * the row's controls. Typing in the filter and ticking the check box act on the rows already held,
 * while the find button goes to find_slot, which requests the days or displays them. The filter
 * text is kept in m_filter_text, so that a later display is filtered by it too. A running display
 * writes into the same model, so clear() and the destructor stop it before they touch the rows.
 */
#include "zv_log_view.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Multiplied by the font's average character width, so the box's minimum follows the font: at 7
// pixels a character it is 140 pixels wide.
constexpr int min_filter_characters = 20;

} // namespace

zv_log_view::zv_log_view(QWidget* parent, QString specification, int view_number)
    : QWidget(parent), m_log_tag(QString::number(view_number)), m_texts(specification)
{
    // The day cache is read and written with this cipher, so it is set up before the find button
    // can start a search.
    m_cipher.initialize();
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);

    m_log_type.initialize(this, zvw_combo_box, m_texts.get_string(QStringLiteral("log_type")));
    m_log_start_date.initialize(this, zvw_date_edit, m_texts.get_string(QStringLiteral("log_start_date")));
    m_log_end_date.initialize(this, zvw_date_edit, m_texts.get_string(QStringLiteral("log_end_date")));
    m_log_find_button.initialize(this, zvw_push_button,
                                 m_texts.get_string(QStringLiteral("log_find_button")));
    m_log_filter.initialize(this, zvw_line_edit, m_texts.get_string(QStringLiteral("log_filter")));
    m_log_view_tick.initialize(this, zvw_check_box, m_texts.get_string(QStringLiteral("log_view_tick")));

    // A part of a field may be null and is then left out; the stretches are still added, so the
    // rest of the row keeps its spacing.
    auto add = [row](QWidget* widget, int stretch) {
        if (widget)
            row->addWidget(widget, stretch);
    };
    add(m_log_type.m_label, 0);
    add(m_log_type.m_combo_box, 4);
    row->addStretch(2);
    // Connected after initialize, so an index set there does not run log_type_slot:
    // m_current_log_type stays empty until the index changes.
    if (m_log_type.m_combo_box)
        connect(m_log_type.m_combo_box, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &zv_log_view::log_type_slot);
    add(m_log_start_date.m_label, 0);
    add(m_log_start_date.m_date_edit, 4);
    row->addStretch(1);
    add(m_log_end_date.m_label, 0);
    add(m_log_end_date.m_date_edit, 4);
    row->addStretch(2);
    add(m_log_find_button.m_push_button, 2);
    row->addStretch(3);
    if (m_log_find_button.m_push_button) {
        connect(m_log_find_button.m_push_button, &QPushButton::clicked, this, &zv_log_view::find_slot);
        // Shut until a log is chosen, and saying so.
        if (!m_log_find_button.m_push_button->isEnabled())
            m_log_find_button.disable(true, m_texts.get_string(QStringLiteral("log_find_disabled_reason")));
    }
    add(m_log_filter.m_label, 0);
    add(m_log_filter.m_line_edit, 2);
    // Room for a word or two of filter text however the row's stretches share the width out.
    if (m_log_filter.m_line_edit)
        m_log_filter.m_line_edit->setMinimumWidth(m_log_filter.m_line_edit->fontMetrics().averageCharWidth() *
                                                  min_filter_characters);
    row->addStretch(1);
    // textEdited comes only from the user's typing, not from a change made by code, which is why
    // clear() empties m_filter_text itself.
    if (m_log_filter.m_line_edit)
        connect(m_log_filter.m_line_edit, &QLineEdit::textEdited, this, &zv_log_view::filter_changed);
    add(m_log_view_tick.m_check_box, 2);
    // clicked does not come when code sets the box, so end_display passes the box's state to
    // view_change after each display.
    if (m_log_view_tick.m_check_box)
        connect(m_log_view_tick.m_check_box, &QCheckBox::clicked, this, &zv_log_view::view_change);
    layout->addLayout(row, 0);

    // The order is that of the model's columns: entries 2 to 5 match log_time to log_details, and
    // the table hides column 1.
    const QStringList labels{QStringLiteral("zvid"),
                             QStringLiteral(" "),
                             m_texts.get_string(QStringLiteral("log_table_columns.date")),
                             m_texts.get_string(QStringLiteral("log_table_columns.server")),
                             m_texts.get_string(QStringLiteral("log_table_columns.severity")),
                             m_texts.get_string(QStringLiteral("log_table_columns.details"))};
    // The model has to exist first: the table's constructor sets it as its model and connects to
    // its signals.
    m_log_model = new zv_log_model(this, labels);
    m_log_table = new zv_log_table(this, m_log_model, m_texts.get_string(QStringLiteral("log_table_widths")));
    layout->addWidget(m_log_table, 2);
    m_severity_names = m_texts.get_gap_list(QStringLiteral("log_types"), QStringLiteral("|"));
    m_display_run = new zv_row_run(this);
    // An entry costs a few microseconds: larger slices than a table's rows, so that the passes between
    // them (each painting the progress) stay few.
    m_display_run->m_slice_rows = 20000;
    setObjectName(QStringLiteral("edit_class"));
}

zv_log_view::~zv_log_view()
{
    // The run's steps use this view and its model, and the wait cursor belongs to the whole
    // application: without the stop it could stay on after the view is gone.
    stop_display();
    // The rows go a slice per turn after the view.
    m_log_model->set_entries({});
}

void zv_log_view::log_type_slot(int current)
{
    if (!m_log_type.m_combo_box)
        return;
    // The item's data counts, not its shown text. An index without data, such as -1 for an emptied
    // box, leaves the former type in force.
    const QVariant data = m_log_type.m_combo_box->itemData(current);
    if (!data.isValid())
        return;
    // Becomes the first part of the day names: for a type "x", 5 March 2024 is asked for as
    // "x_20240305".
    m_current_log_type = data.toString();
    const bool none = m_current_log_type == QLatin1String("none");
    m_log_start_date.disable(none);
    m_log_end_date.disable(none);
    m_log_find_button.disable(none, m_texts.get_string(QStringLiteral("log_find_disabled_reason")));
}

void zv_log_view::view_change(bool ticked)
{
    if (m_log_table)
        m_log_table->set_fitted_rows(ticked);
}

void zv_log_view::filter_changed(QString filter_str)
{
    // The model expects lower-cased text. "  Disk   FULL " becomes "disk full", and a box of
    // spaces alone becomes empty, which shows every row.
    m_filter_text = filter_str.simplified().toLower();
    apply_text_filter();
}

void zv_log_view::apply_text_filter()
{
    if (!m_log_table)
        return;
    // The model leaves the rows out that do not match: hiding rows of the view one by one took seconds.
    m_log_model->set_filter(m_filter_text);
}

void zv_log_view::clear_log_display(int rows)
{
    if (!m_log_table)
        return;
    // The waiting text spans two columns of row 0; a span left behind would cover the details of
    // the first entry.
    m_log_table->clearSpans();
    // Sorting stays off while waiting rows are shown; end_display turns it on again once the
    // entries are in.
    m_log_table->setSortingEnabled(false);
    m_log_model->set_empty_rows(rows);
    m_log_table->scrollToTop();
}

void zv_log_view::clear()
{
    stop_display();
    // Runs log_type_slot if the index changes, so the stored type and the enabled fields follow
    // the box.
    if (m_log_type.m_combo_box)
        m_log_type.m_combo_box->setCurrentIndex(0);
    m_log_filter.clear();
    m_log_view_tick.clear();
    // The emptied box is the filter from now on, also for the next display.
    m_filter_text.clear();
    if (m_log_table)
        m_log_model->blank();
}

void zv_log_view::edit_call(QString command)
{
    QMessageLogger("zv4editor/units/page_logs", 0, "void zv_log_view::edit_call(const QString)", "default")
        .debug("got to edit_call in zv log view class");
    if (command != QLatin1String("c") || !m_log_table)
        return;
    QStringList lines;
    // Whole rows are copied whichever of their cells are selected: a range over rows 3 to 5 gives
    // three lines, the texts of each parted by tabs.
    for (const QItemSelectionRange& range : m_log_table->selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            lines << m_log_model->row_texts(row).join(QLatin1Char('\t'));
    }
    QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')), QClipboard::Clipboard);
}
