// Importing new users from a text file into the create table: one user a record, fields separated by
// tabs or commas (see parse_import), placed after the table's filled rows.
#include "zv_marked_cell.h"
#include "zv_page_common.h"
#include "zv_page_users.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QTableWidget>

#include <memory>

using namespace zv_page_common;

namespace {

constexpr int min_line_length = 10;
constexpr int type_column = 6;

// The line's length as read, less the quotes that the split took away.
int line_length(const QStringList& fields)
{
    int length = int(fields.size()) - 1;
    for (const QString& field : fields)
        length += field.size();
    return length;
}

// A column name as compared: case, blanks, hyphens and underscores left out ("E-mail" is "email").
QString folded_name(const QString& name)
{
    QString folded = name.toLower();
    folded.remove(QRegularExpression(QStringLiteral("[\\s_-]")));
    return folded;
}

} // namespace

int zv_page_users::filled_create_rows() const
{
    int filled = m_create_table ? m_create_table->rowCount() : 0;
    while (filled > 0) {
        bool blank = true;
        for (int column = 2; column <= 5 && blank; ++column)
            blank = simplified_cell_text(m_create_table, filled - 1, column).isEmpty();
        if (!blank)
            break;
        --filled;
    }
    return filled;
}

void zv_page_users::create_import_slot()
{
    const e_import_into into = ask_import_into(this, m_spec, m_connection_name, filled_create_rows());
    if (into == e_import_into::stop)
        return;
    QString problem;
    const std::shared_ptr<import_steps> file =
        choose_import_steps(this, m_spec, m_last_import_directory, users_export_columns, &problem);
    if (!file) {
        if (!problem.isEmpty())
            emit msg_display(problem);
        return;
    }
    // A long file is read, then put into the table, in slices of the create run (the table and its
    // buttons disabled meanwhile), so that it never freezes the page.
    m_create_run->start([file]() { return file->parts(); },
                        {m_create_table, m_import_button, m_create_button},
                        [file](int part) { file->read_part(part); }, nullptr,
                        [this, file, into]() { fill_imported_users(file->take(), into); });
}

void zv_page_users::fill_imported_users(s_import taken, e_import_into into)
{
    const auto import = std::make_shared<s_import>(std::move(taken));
    // A first record of column names, the export's or the page's own titles in any case, is a header;
    // one that holds some of them among other words is said to be one and left out too.
    if (!import->rows.isEmpty()) {
        QSet<QString> names;
        for (const QString& name : users_export_columns)
            names << folded_name(name);
        for (const char* key : {"table_header_first_name", "table_header_last_name", "table_header_username",
                                "table_header_password", "table_header_user_type", "table_header_email"})
            names << folded_name(m_spec.get_string(QString::fromLatin1(key)));
        names.remove(QString());
        const s_import_row& first = import->rows.first();
        bool earlier = false;
        for (const s_import_note& note : qAsConst(import->left_out))
            earlier = earlier || note.line < first.line;
        int known = 0;
        int given = 0;
        for (const QString& field : first.fields) {
            if (field.trimmed().isEmpty())
                continue;
            ++given;
            if (names.contains(folded_name(field)))
                ++known;
        }
        if (!earlier && known >= 2) {
            import->left_out.prepend({first.line, known == given
                                                      ? QStringLiteral("import_reason_column_names")
                                                      : QStringLiteral("import_reason_header_guess")});
            import->rows.removeFirst();
        }
    }
    const auto lines = std::make_shared<QList<s_import_row>>();
    for (const s_import_row& row : qAsConst(import->rows)) {
        // A user needs a separator and ten characters.
        if (row.fields.size() < 2)
            import->left_out.append({row.line, QStringLiteral("import_reason_one_field")});
        else if (line_length(row.fields) < min_line_length)
            import->left_out.append({row.line, QStringLiteral("import_reason_too_short")});
        else
            *lines << row;
    }
    // The dialog and the read ran the event loop: the page may have lost its settings meanwhile.
    if (!m_create_table || m_user_type_titles.size() < 6)
        return;

    remove_all_cell_widgets();
    const QPointer<QTableWidget> table(m_create_table);
    const int filled = make_room_for_import(table, into, filled_create_rows());
    table->setRowCount(filled + lines->size());
    const QStringList titles = m_user_type_titles;
    const auto fill_row = [table, import, lines, filled, titles](int j) {
        if (!table)
            return;
        const QList<QPair<int, int>> columns = {{2, 0}, {3, 1}, {4, 2}, {5, 3}, {7, 5}};
        const QStringList& fields = lines->at(j).fields;
        const int row = filled + j;
        bool any_cut = false;
        for (const auto& column : columns) {
            bool cut = false;
            // A password comes whole: cut, it would not open the record with the one in the file; the
            // creation check refuses one that is too long.
            const QString& field = fields.value(column.second);
            table->setItem(row, column.first,
                           new zv_marked_cell(column.first == 5 ? field : import_field(field, &cut)));
            any_cut = any_cut || cut;
        }
        if (any_cut)
            import->changed.append({lines->at(j).line, QStringLiteral("import_reason_field_cut")});
        // A type title or its beginning, in any case; without a type column the first type. Anything
        // else stays as given (an empty field too), and the creation check marks it.
        QString title = titles.at(1);
        if (fields.size() >= 5) {
            const QString given = fields.at(4);
            title = given;
            for (int type = 1; type < titles.size() && !given.isEmpty(); ++type) {
                if (titles.at(type).startsWith(given, Qt::CaseInsensitive)) {
                    title = titles.at(type);
                    break;
                }
            }
        }
        auto* type = new zv_marked_cell(title);
        type->setTextAlignment(Qt::AlignCenter);
        table->setItem(row, type_column, type);
        // The row is numbered by its line in the file, where the table holds the file's rows alone.
        if (filled == 0)
            table->setVerticalHeaderItem(row, new QTableWidgetItem(QString::number(lines->at(j).line)));
    };
    const auto end = [this, import, lines, filled]() {
        const QString report = import_report(m_spec, *import);
        if (m_create_reasons)
            m_create_reasons->setPlainText(report);
        offer_generated_passwords(filled);
        if (lines->isEmpty())
            emit msg_display(m_spec.get_string(QStringLiteral("import_no_lines_warning")) +
                             (report.isEmpty() ? QString() : QLatin1Char(' ') + report));
        else if (!report.isEmpty())
            emit msg_display(report);
    };
    m_create_run->start([lines]() { return lines->size(); }, {table, m_import_button, m_create_button},
                        fill_row, nullptr, end, table, filled);
}
