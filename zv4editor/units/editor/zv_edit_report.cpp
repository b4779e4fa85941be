// The content report of the next version: its categories with their screens, and per screen the
// objects of each type, its field kinds and the question objects missing from its results text. Shown
// in a window of its own whose menu copies, previews and prints it.
#include "zv_edit.h"

#include "zv_modal.h"
#include "zv_screen_tree.h"
#include "zv_tree_item.h"

#include <QCursor>
#include <QDateTime>
#include <QMenu>
#include <QPrinter>
#include <QTextEdit>

namespace {

// Upper bound on the objects read from one screen. The loop normally ends sooner, at the first
// empty object, so this only stops a list that never yields one.
const int max_report_objects = 500;

// A name from a record or a row, as plain text inside the report's HTML.
QString plain(const QString& stored)
{
    // Escaping comes after the conversion to typed text, so a name such as "A<B" reaches the
    // report as "A&lt;B" and cannot open a tag there.
    return zv_string::typed_text(stored).toHtmlEscaped();
}

// The tallies of a single screen, made afresh for each one so that nothing carries over.
struct s_counts
{
    // Indexed directly by object type 1 to 13, hence 14 places; place 0 stays unused.
    int by_type[14] = {};
    int field_types[6] = {};
    int unlinked = 0;
};

} // namespace

// Builds the whole report as one string from the state of the editor at the moment of the call.
// Stored names pass through plain() before they are added, and the report's own wording comes from
// the texts under "display_content_report.".
QString zv_edit::content_report_html()
{
    auto text = [this](const QString& key) {
        return m_texts.get_string(QStringLiteral("display_content_report.") + key);
    };
    const QString name = plain(m_content_record.get_string(QStringLiteral("name")));
    QString html = QStringLiteral("<h1>") + name + QStringLiteral("</h1>\n");
    html +=
        QStringLiteral("<p><i>") + text(QStringLiteral("gen")) + QLatin1Char(' ') +
        QDateTime::currentDateTime().toString(m_settings.get_string(QStringLiteral("date_format_long_day"))) +
        QStringLiteral("</i></p>\n");
    html += QStringLiteral("<p>") + text(QStringLiteral("ver")) + QLatin1Char(' ') +
            text(QStringLiteral("next")) + QStringLiteral("</p>\n");
    // These two lists run in parallel: the name at a position belongs to the id at the same
    // position. Both grow in one step, so a child that is not a zv_tree_item is missing from both
    // and the positions still agree.
    QStringList ids;
    QStringList names;
    if (auto* next = m_tree ? m_tree->topLevelItem(0) : nullptr)
        for (int i = 0; i < next->childCount(); ++i)
            if (auto* row = dynamic_cast<zv_tree_item*>(next->child(i))) {
                ids << row->m_id;
                names << plain(row->text(0));
            }
    html += QStringLiteral("<p>") + text(QStringLiteral("number_of_questions")) + QLatin1Char(' ') +
            QString::number(ids.size()) + QStringLiteral("</p>\n");

    html += QStringLiteral("<h2>") + text(QStringLiteral("categories_title")) + QStringLiteral("</h2>\n");
    const zv_string zvcats(m_content_record.get_string(QStringLiteral("zvcats")));
    const QStringList types = m_texts.get_gap_list(QStringLiteral("category_types"), QStringLiteral(","));
    // The categories appear in the order of cat_list, each looked up by its id in the same group.
    for (const QString& id : zvcats.get_clean_list(QStringLiteral("cat_list"), QStringLiteral(","))) {
        const zv_string category(zvcats.get_string(id));
        html += QStringLiteral("<h4>") + plain(category.get_string(QStringLiteral("cat_name"))) +
                QStringLiteral("</h4>\n");
        const long long type = category.get_int(QStringLiteral("cat_type"), 0);
        // The type is a position in the list of type names. A number outside the list simply gives
        // no type line, and this check is what keeps types.at() in range.
        if (type >= 0 && type < types.size())
            html += QStringLiteral("<p><i>") + plain(types.at(int(type))) + QStringLiteral("</i></p>\n");
        html += QStringLiteral("<ol>\n");
        // The category holds screen ids only, so each is looked up among the tree's rows for its
        // name. An id with no row there is left out of the list.
        for (const QString& zvid : category.get_clean_list(QStringLiteral("s_list"), QStringLiteral(",")))
            if (const int at = int(ids.indexOf(zvid)); at >= 0)
                html += QStringLiteral("<li>") + names.at(at) + QStringLiteral("</li>\n");
        html += QStringLiteral("</ol>\n");
    }

    html += QStringLiteral("<br/>\n<h2>") + text(QStringLiteral("screen_details_title")) +
            QStringLiteral("</h2>\n");
    // The screen objects come from the first screen list, while the order and names come from the
    // tree; the two are matched by id below.
    const s_screen_list* next = m_screens.isEmpty() ? nullptr : &m_screens.first();
    for (int s = 0; s < ids.size(); ++s) {
        zv_screen* screen = nullptr;
        // The pointers are QPointers, which turn null when a screen is destroyed, so each is
        // tested before its id is read.
        if (next)
            for (const QPointer<zv_screen>& candidate : next->screens)
                if (candidate && candidate->m_zvid == ids.at(s)) {
                    screen = candidate;
                    break;
                }
        // A row with no screen object gets no detail section, though it still counts in the number
        // of questions given above.
        if (!screen)
            continue;
        const zv_string& data = screen->m_working_data;
        const QStringList results =
            data.get_gap_list(QStringLiteral("results_text_list"), QStringLiteral(";"));
        const zv_string objects(data.get_string(QStringLiteral("object_list")));
        QString heading;
        s_counts counts;
        long long position = 0;
        bool heading_found = false;
        // The loop depends on get_string_part_tag moving position on past the object it returns
        // and leaving that object's own id in id, which is then compared with the results list.
        for (int n = 0; n < max_report_objects; ++n) {
            QString id = QStringLiteral("zv_object");
            const zv_string object(objects.get_string_part_tag(position, id));
            if (object.is_empty())
                break;
            // The object named first in the results text list supplies the screen's heading. The
            // flag makes sure only one object can do so.
            if (!heading_found && id == results.first()) {
                heading_found = true;
                QString zvml = object.get_string(QStringLiteral("zvml"));
                // Two cuts leave one piece of the text: everything from the first <zvb> goes, then
                // everything up to and including the last <zvs> before it.
                // "<zvs>a<zvs>Title<zvb>more" becomes "<zvs>a<zvs>Title" and then "Title". The 5
                // is the length of "<zvs>".
                const int paragraph = zvml.indexOf(QLatin1String("<zvb>"));
                if (paragraph >= 0)
                    zvml.truncate(paragraph);
                const int run = zvml.lastIndexOf(QLatin1String("<zvs>"));
                if (run >= 0)
                    zvml.remove(0, run + 5);
                heading = zvml;
            }
            const long long type = object.get_int(QStringLiteral("otype"), 0);
            // This guards the index into by_type. An object without a type reads as 0 and is
            // skipped as well.
            if (type < 1 || type > 13)
                continue;
            ++counts.by_type[type];
            // Types 4 to 9 are the question objects, which are expected to be named in the results
            // text list; text, shapes, pictures, feedbacks and media are not tested.
            if (type >= 4 && type <= 9 && !results.contains(id))
                ++counts.unlinked;
            if (type == 8) {
                const long long field = object.get_int(QStringLiteral("field_type"), 0);
                // A field of an unknown kind still counts in the total of fields, so the six kinds
                // can add up to less than that total.
                if (field >= 0 && field <= 5)
                    ++counts.field_types[field];
            }
        }
        QString title = names.at(s);
        if (!heading.isEmpty())
            title += QStringLiteral(": ") + plain(heading);
        html += QStringLiteral("<br/>\n<h4>") + title + QStringLiteral("</h4>\n");
        // Writes one count as a paragraph, and nothing at all for zero, so a screen lists only
        // what it has. The prefix must open a <p>, since the closing tag is always added here.
        auto line = [&html, &text](int count, const QString& key,
                                   const QString& prefix = QStringLiteral("<p>")) {
            if (count > 0)
                html +=
                    prefix + text(key) + QLatin1Char(' ') + QString::number(count) + QStringLiteral("</p>\n");
        };
        line(counts.by_type[1], QStringLiteral("number_of_text_areas"));
        line(counts.by_type[2], QStringLiteral("number_of_shapes"));
        line(counts.by_type[3], QStringLiteral("number_of_pictures"));
        line(counts.by_type[4], QStringLiteral("number_of_select_buttons"));
        line(counts.by_type[5], QStringLiteral("number_of_hotspots"));
        line(counts.by_type[6], QStringLiteral("number_of_tf_buttons"));
        line(counts.by_type[7], QStringLiteral("number_of_menus"));
        line(counts.by_type[12], QStringLiteral("number_of_videos"));
        line(counts.by_type[13], QStringLiteral("number_of_audios"));
        line(counts.by_type[8], QStringLiteral("number_of_fields"));
        if (counts.by_type[8] > 0) {
            const QString indent = QStringLiteral("<p> &nbsp; ");
            // The order is that of the field_type numbers 0 to 5: the loop uses one index for both
            // arrays.
            const char* field_keys[] = {"field_type_ft_flex",    "field_type_ft_no_error",
                                        "field_type_ft_ns_flex", "field_type_ft_ns_no_error",
                                        "field_type_integer",    "field_type_real"};
            for (int f = 0; f < 6; ++f)
                line(counts.field_types[f], QLatin1String(field_keys[f]), indent);
        }
        line(counts.by_type[9], QStringLiteral("number_of_drags"));
        line(counts.by_type[10], QStringLiteral("number_of_feedbacks"));
        line(counts.unlinked, QStringLiteral("unlinked_objects"), QStringLiteral("<p style=\"color:red;\">"));
    }
    return html;
}

// The window is made on the first call and reused afterwards, so a position or size the user gave
// it is kept while title, style and text are set again.
void zv_edit::display_content_report()
{
    if (m_report_text) {
        m_report_text->clear();
    } else {
        m_report_text = new QTextEdit(nullptr);
        m_report_text->setWindowIcon(QIcon(QStringLiteral("../Resources/resources/owl_icon_t.png")));
        // With this policy Qt emits customContextMenuRequested in place of opening the text edit's
        // standard menu.
        m_report_text->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(m_report_text, SIGNAL(customContextMenuRequested(QPoint)), this,
                SLOT(content_report_context(QPoint)));
        // Placed over the view dock, or the top window when there is none.
        QObject* ancestor = parent();
        // Climbs the parents from this object and stops at the first match; the limit of 20 steps
        // bounds the walk.
        for (int n = 0; ancestor && n < 20; ++n) {
            auto* widget = qobject_cast<QWidget*>(ancestor);
            if (widget && (ancestor->objectName() == QLatin1String("zv_dock") || !ancestor->parent())) {
                m_report_text->move(widget->pos());
                break;
            }
            ancestor = ancestor->parent();
        }
        // Changing the window flags hides a widget, so this has to come before the show() below.
        m_report_text->setWindowFlags(Qt::Tool);
        m_report_text->resize(600, 500);
    }
    // A title is plain text, so the name is converted but not escaped for HTML as it is in the
    // report itself.
    m_report_text->setWindowTitle(m_texts.get_string(QStringLiteral("display_content_report.for")) +
                                  QLatin1Char(' ') +
                                  zv_string::typed_text(m_content_record.get_string(QStringLiteral("name"))));
    // The style's sheet is CSS for the report's HTML: its document's default sheet, set before the HTML
    // is read. As a widget style sheet Qt cannot parse it and the report would show unstyled.
    m_report_text->document()->setDefaultStyleSheet(
        m_style.style_settings.get_string(QStringLiteral("editor_css")));
    m_report_text->setHtml(content_report_html());
    m_report_text->setReadOnly(true);
    m_report_text->show();
}

// Returns null while there is no report window. Otherwise the caller has to delete the menu after
// use; the window, as its parent, would only do so when it is itself destroyed.
QMenu* zv_edit::build_report_menu()
{
    if (!m_report_text)
        return nullptr;
    auto* menu = new QMenu(m_report_text);
    for (const char* key : {"copy_all", "print_preview", "print"}) {
        QAction* action = menu->addAction(
            m_texts.get_string(QStringLiteral("display_content_report.") + QLatin1String(key)));
        // The key travels with the action, so dispatch_report_menu does not depend on the wording
        // of the label.
        action->setData(QLatin1String(key));
    }
    return menu;
}

// Carries out a menu entry by its key; an unknown key does nothing.
void zv_edit::dispatch_report_menu(const QString& data)
{
    if (!m_report_text)
        return;
    if (data == QLatin1String("copy_all")) {
        // copy() takes only the selection, so everything is selected first and stays selected
        // afterwards.
        m_report_text->selectAll();
        m_report_text->copy();
    } else if (data == QLatin1String("print_preview")) {
        QPrinter printer(QPrinter::ScreenResolution);
        // The printer lives on this stack frame, so the preview must have finished with it when
        // the call returns. The pages are drawn through print_content_report.
        zv_modal::print_preview(m_report_text, &printer,
                                [this](QPrinter* target) { print_content_report(target); });
    } else if (data == QLatin1String("print")) {
        QPrinter printer(QPrinter::ScreenResolution);
        if (zv_modal::print(m_report_text, &printer,
                            m_texts.get_string(QStringLiteral("display_content_report.print_title"))))
            m_report_text->print(&printer);
    }
}

void zv_edit::content_report_context(QPoint)
{
    QMenu* menu = build_report_menu();
    if (!menu)
        return;
    // exec() waits for the choice and returns null when the menu is dismissed, which gives an
    // empty key and no action.
    QAction* chosen = menu->exec(QCursor::pos());
    // The key is copied out before the menu is deleted, because the action belongs to the menu and
    // goes with it.
    const QString data = chosen ? chosen->data().toString() : QString();
    delete menu;
    if (!data.isEmpty())
        dispatch_report_menu(data);
}

void zv_edit::print_content_report(QPrinter* printer)
{
    if (m_report_text && printer)
        m_report_text->print(printer);
}
