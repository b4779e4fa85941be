// The screen loop: every screen of the content's screen list becomes its page p<N>.html or q<N>.html
// and leaves one entry per list for the control page and screens_info.
#include "zv_build_text.h"
#include "zv_main_app.h"
#include "zv_marking_format.h"

#include <QCoreApplication>

using zv_build_text::bounded_int;
using zv_build_text::element_id;
using zv_build_text::number;

namespace {

// Counts the parts read from a screen's object list, not the objects kept: a part left out for its
// id uses up one of the 500 as well.
const int max_objects = 500;
const QString build_version = QStringLiteral("4.3.500");

} // namespace

// The stored display links went through element_id when the feedback was read, so id has to be in
// that shortened form to be found. The answer is complete only after the first pass of
// build_screen has filled feedback_list.
bool s_screen_build::is_feedback_target(const QString& id) const
{
    for (const s_feedback& feedback : feedback_list) {
        if (feedback.display_links.contains(id)) {
            return true;
        }
    }
    return false;
}

// Returns false only when m_stopping is found set; an empty screen list is a success with no
// pages. Entries are built in list order, and that order decides the page numbers given out in
// close_screen.
bool zv_main_app::build_screens()
{
    display_build_position("10", "build_msg_1");
    if (m_stopping) {
        return false;
    }
    const QStringList& list = m_run.screen_list;
    if (list.isEmpty()) {
        return true;
    }
    // A screen's file is the one whose own zvid is the entry; the first such file counts.
    QHash<QString, int> files_by_zvid;
    // Runs backwards because QHash::insert replaces the value of a key already there. With the
    // same zvid in files 2 and 5, 5 goes in first and is then replaced by 2.
    for (int i = m_all_files.size() - 1; i >= 0; --i) {
        files_by_zvid.insert(zv_string(m_all_files.at(i)).get_string(QStringLiteral("zvid")), i);
    }
    const int n = list.size();
    QByteArray shown;
    for (int i = 0; i < n; ++i) {
        // An entry without a file gives -1 and is passed over: it gets no page and uses up no page
        // number, but still counts towards the progress figure.
        const int file = files_by_zvid.value(list.at(i), -1);
        if (file >= 0) {
            build_screen(list.at(i), m_all_files.at(file));
        }
        // 11 to 93 over the screens, whatever their number; told only where the figure moves.
        const QByteArray percent = QByteArray::number(11 + qint64(i) * 83 / n);
        // With 200 screens, i = 0 to 2 all give 11 (2 * 83 / 200 is 0) and i = 3 gives 12, so the
        // position is sent again only there. The last, i = 199, gives 11 + 82 = 93.
        if (percent != shown) {
            shown = percent;
            display_build_position(percent, "build_msg_2");
        } else {
            // Waiting events are handled even when the figure stays the same, and before the check
            // of m_stopping below, so a stop set by one of them takes effect before the next
            // screen is built.
            QCoreApplication::processEvents();
        }
        if (m_stopping) {
            return false;
        }
    }
    return true;
}

// Goes over the objects twice. The first pass collects what other objects or the closing step need
// to know, the second writes the elements, and close_screen then turns the result into a page. One
// pass would not do, since an object can refer to another that stands later in the list.
void zv_main_app::build_screen(const QString& entry, const QString& file)
{
    s_screen_build screen;
    screen.screen_data = zv_build_record(file);
    for (const QString& selection :
         screen.screen_data.get_clean_list(QStringLiteral("published_selections"), QStringLiteral(","))) {
        screen.published_selections.append(zv_build_text::short_selection(selection));
    }
    screen.screen_type = int(screen.screen_data.get_int(QStringLiteral("screen_type")));
    for (const QString& id :
         screen.screen_data.get_clean_list(QStringLiteral("results_text_list"), QStringLiteral(";"))) {
        screen.results_text_list.append(element_id(id));
        // Keeps results_text_shell the same length as results_text_list: an element's text belongs
        // at the index of its id, and close_results_text compares the two lists by index.
        screen.results_text_shell.append(QString());
    }
    const int width = m_run.screen_width;
    const int height = m_run.screen_height;
    const QString screen_id = screen.screen_data.get_string(QStringLiteral("screen_id"));
    screen.screen_page = template_text(QStringLiteral("question_screen"));
    // Only collected here; the replacing is done in close_screen, which adds the inner html as the
    // last pair. A screen of 1024 by 768 gives 1014 and 568 for the two message sizes.
    screen.screen_page_pairs = {
        {QStringLiteral("__build_version__"), build_version},
        {QStringLiteral("__sid__"),
         m_content_record.get_string(QStringLiteral("cuid")) + QLatin1Char(' ') + screen_id},
        {QStringLiteral("__screen_width__"), number(width)},
        {QStringLiteral("__screen_width_msg__"), number(width - 10)},
        {QStringLiteral("__screen_height__"), number(height)},
        {QStringLiteral("__screen_height_msg__"), number(height - 200)},
        {QStringLiteral("__bg_colour__"), m_style_settings.get_string(QStringLiteral("background.colour"))}};
    QString reference = m_run.screen_reference_template;
    if (!m_run.screen_reference_pairs.isEmpty()) {
        // Works on a copy, because the screen's id is added to the end of the text below. Changing
        // the pairs of the run itself would carry each screen's id on into the reference of the
        // next.
        QVector<QPair<QString, QString>> pairs = m_run.screen_reference_pairs;
        for (auto& pair : pairs) {
            if (pair.first == QLatin1String("__text__")) {
                pair.second += screen_id;
            }
        }
        zv_build_text::replace_in_order(reference, pairs);
    }
    // Screens of a content are mostly alike: room for as much as the last one made, so that the page
    // is not copied again and again as its elements go in.
    screen.screen_inner_html.reserve(
        qMax(m_run.last_inner_size, int(m_run.screen_background_html.size() + reference.size())));
    screen.screen_inner_html += m_run.screen_background_html;
    screen.screen_inner_html += reference;

    read_objects(screen);
    // First pass: nothing is written to the page yet. Links and ids are both stored in their
    // element_id form, so that they can be compared directly.
    for (const auto& object : screen.objects) {
        const int type = int(object.data.get_int(QStringLiteral("otype")));
        const QString& id = object.id;
        if (type == e_zvob::picture) {
            // Of a picture's links only the one numbered 0 is taken up here.
            const QString link = object.data.get_string(QStringLiteral("display_link_0"));
            if (!link.isEmpty()) {
                screen.picture_link_targets.append(element_id(link));
            }
        } else if (type == e_zvob::feedback) {
            s_feedback feedback;
            feedback.fb_target = int(object.data.get_int(QStringLiteral("fb_target")));
            feedback.fb_condition = int(object.data.get_int(QStringLiteral("fb_condition"), 1));
            feedback.top = int(object.data.get_int(QStringLiteral("position.top")));
            feedback.fb_mark_1 = int(object.data.get_int(QStringLiteral("fb_mark_1")));
            feedback.fb_mark_2 = int(object.data.get_int(QStringLiteral("fb_mark_2")));
            // Empty links are skipped and the list closes up: with only links 0 and 3 set,
            // display_links has two entries and no longer tells which numbers they had.
            for (int k = 0; k < 5; ++k) {
                const QString link = object.data.get_string(QStringLiteral("display_link_") + number(k));
                if (!link.isEmpty()) {
                    feedback.display_links.append(element_id(link));
                }
            }
            feedback.text_link = element_id(object.data.get_string(QStringLiteral("text_link")));
            feedback.control_link = element_id(object.data.get_string(QStringLiteral("control_link")));
            int place = 0;
            // Keeps feedback_list sorted by top, from the top of the screen down. The <= puts a
            // feedback after those with an equal top, so they stay in object order: a new 40 goes
            // into 40, 80 at place 1. close_screen writes the criteria and texts in this order.
            while (place < screen.feedback_list.size() &&
                   screen.feedback_list.at(place).top <= feedback.top) {
                ++place;
            }
            screen.feedback_list.insert(place, feedback);
        } else if (type == e_zvob::shape) {
            const zv_build_record& data = object.data;
            screen.shape_list.append({object.tag,
                                      number(bounded_int(data, QStringLiteral("position.left"), 100)),
                                      number(bounded_int(data, QStringLiteral("position.top"), 100)),
                                      number(bounded_int(data, QStringLiteral("position.width"), 100)),
                                      number(bounded_int(data, QStringLiteral("position.height"), 100)),
                                      zv_build_text::html_text(data.get_string(QStringLiteral("name")))});
        } else if (type == e_zvob::text) {
            // Only text objects are entered, under their shortened id. close_screen looks up a
            // feedback's text_link here, and a link to an object of another type finds an empty
            // text.
            screen.text_by_id.insert(
                id, zv_build_text::zvml_plain_text(object.data.get_string(QStringLiteral("zvml"))));
        }
    }

    screen.results_header_placed = false;
    // Second pass, in object order, now that the feedback, link and text lists are complete. The
    // objects share one screen record, so element_html is emptied before each to keep one object's
    // markup out of the next.
    for (const auto& object : screen.objects) {
        screen.element_html.clear();
        write_object(screen, object.id, object.data);
    }
    close_screen(screen, entry);
}

// Fills screen.objects in the order of the object list; both passes of build_screen rely on that
// order. position carries the reading place from one part to the next.
void zv_main_app::read_objects(s_screen_build& screen)
{
    const zv_string objects(screen.screen_data.get_string(QStringLiteral("object_list")));
    long long position = 0;
    for (int count = 0; count < max_objects; ++count) {
        // Set again for every part, because the call below takes the tag and the id is made from
        // what it holds afterwards.
        QString tag = QStringLiteral("zv_object");
        const zv_build_record data(objects.get_string_part_tag(position, tag));
        // The first empty part ends the reading, whether or not the limit has been reached.
        if (data.is_empty()) {
            break;
        }
        // The id names files and stands in pages and scripts as it is: anything but letters, digits
        // and "_" after shortening could reach outside the published folder or into the markup.
        QString id = element_id(tag);
        if (!zv_build_text::is_plain_id(id)) {
            m_database_settings.log_event(
                sev_warning, QStringLiteral("Object id not usable, object left out: ") + tag, event_editor);
            // The object is missing from both passes from here on, while the rest of the screen is
            // still built.
            continue;
        }
        screen.objects.push_back({std::move(tag), std::move(id), data});
    }
}

void zv_main_app::write_object(s_screen_build& screen, const QString& id, const zv_build_record& data)
{
    const int type = int(data.get_int(QStringLiteral("otype")));
    switch (type) {
    case e_zvob::text:
        write_text(screen, id, data);
        break;
    // Three types share one writer, which is handed the type as well so that it can tell them
    // apart.
    case e_zvob::shape:
    case e_zvob::video:
    case e_zvob::audio:
        write_shape(screen, id, data, type);
        break;
    case e_zvob::picture:
        write_picture(screen, id, data);
        break;
    case e_zvob::button:
        write_button(screen, id, data);
        break;
    case e_zvob::hotspot:
        write_hotspot(screen, id, data);
        break;
    case e_zvob::true_false:
        write_true_false(screen, id, data);
        break;
    case e_zvob::menu:
        write_menu(screen, id, data);
        break;
    case e_zvob::field:
        write_field(screen, id, data);
        break;
    case e_zvob::drag:
        write_drag(screen, id, data);
        break;
    // A feedback writes no element of its own: its values were collected in the first pass of
    // build_screen and leave through close_screen. The case is needed all the same, or each
    // feedback would be logged as unidentified.
    case e_zvob::feedback:
        break;
    case e_zvob::start_button:
        write_start_button(screen, id, data);
        break;
    // An unknown type costs only this object: it is logged and the build goes on.
    default:
        m_database_settings.log_event(sev_warning, QStringLiteral("Unidentified object type"), event_editor);
        break;
    }
}

// Position 0 is bottom centre, 1 top left, 2 top right, 4 bottom right, and any other value bottom
// left. On a screen of 1024 by 768 with a bar of 100 by 20, position 0 gives left 512 - 50 = 462
// and top 768 - 17 - 20 = 731; position 2 gives left 1024 - 37 - 100 = 887 and top 17.
void zv_main_app::add_overall_score(s_screen_build& screen) const
{
    const int width = m_run.screen_width;
    const int height = m_run.screen_height;
    const int ow = bounded_int(m_style_settings, QStringLiteral("score.overall_width"), 100);
    const int oh = bounded_int(m_style_settings, QStringLiteral("score.overall_height"), 20);
    const int position = int(m_style_settings.get_int(QStringLiteral("score.overall_position")));
    int left = 37;
    int top = height - 17 - oh;
    if (position == 0) {
        left = width / 2 - ow / 2;
    } else if (position == 1 || position == 2) {
        top = 17;
    }
    if (position == 2 || position == 4) {
        left = width - 37 - ow;
    }
    append_score_bar(screen.screen_inner_html, left, top,
                     bounded_int(m_style_settings, QStringLiteral("score.overall_width"), 80),
                     bounded_int(m_style_settings, QStringLiteral("score.overall_height"), 18),
                     bounded_int(m_style_settings, QStringLiteral("score.overall_width"), 0),
                     bounded_int(m_style_settings, QStringLiteral("score.overall_height"), 0),
                     u"overall_score");
}

// For a prep screen no pair is added, so a __screen_id__ in its header or footer is not filled in
// from here.
void zv_main_app::add_screen_id(QVector<QPair<QString, QString>>& pairs, const s_screen_build& screen)
{
    if (!screen.is_prep()) {
        pairs.append(
            {QStringLiteral("__screen_id__"), screen.screen_data.get_string(QStringLiteral("screen_id"))});
    }
}

// Puts together header, element entries and footer, one to a line. It works on a copy of
// results_text_shell, so the screen itself is unchanged. The header is added only if
// results_header_placed is still false after the elements were written.
QString zv_main_app::close_results_text(s_screen_build& screen, bool question) const
{
    const QString screen_id = screen.screen_data.get_string(QStringLiteral("screen_id"));
    const zv_string& results = m_run.results_template_record;
    // The entries of the screen's elements hold their screen's name already. A question's text stands
    // in its answer's line; the heading (the first entry) stays.
    QStringList entries = screen.results_text_shell;
    // Starts at 1 to spare the heading and stops at the shorter of the two lists. Entries are
    // emptied, not removed, because removing one would shift the later entries away from their
    // ids; the empty ones go together afterwards.
    for (int i = 1; i < entries.size() && i < screen.results_text_list.size(); ++i)
        if (screen.question_texts.contains(screen.results_text_list.at(i)))
            entries[i].clear();
    // In Qt a null string equals an empty one, so this drops the entries never filled as well as
    // those just emptied. It comes before the footer is added, so an empty footer still leaves its
    // line end.
    entries.removeAll(QString());
    QVector<QPair<QString, QString>> screen_name;
    add_screen_id(screen_name, screen);
    QString footer =
        results.get_string(question ? QStringLiteral("screen_footer") : QStringLiteral("prep_screen_footer"));
    zv_build_text::replace_in_order(footer, screen_name);
    entries.append(footer);
    if (!screen.results_header_placed) {
        QString header = results.get_string(question ? QStringLiteral("screen_header")
                                                     : QStringLiteral("prep_screen_header"));
        // The header's __text__ becomes the screen's id for prep screens too; only __screen_id__
        // depends on the kind of screen.
        zv_build_text::replace_in_order(
            header, QVector<QPair<QString, QString>>{{QStringLiteral("__text__"), screen_id}} + screen_name);
        entries.prepend(header);
    }
    return entries.join(QLatin1Char('\n'));
}

// Gives the screen its page name and appends its entries to the lists of the run. Prep and
// question pages are numbered separately, and each counter moves on only after its number was
// used. A question page adds one entry to every g_ list of its branch, empty or not, so that equal
// indexes mean the same screen; a new list needs the same care.
void zv_main_app::close_screen(s_screen_build& screen, const QString& entry)
{
    using zv_build_text::array_literal;
    // Has to come before the inner html is copied into the page's pairs below, or the bar would be
    // missing from the page.
    if (m_run.show_overall_score == 1 && !screen.is_prep()) {
        add_overall_score(screen);
    }
    QString name;
    if (screen.is_prep()) {
        name = QStringLiteral("p") + number(m_run.prep_page_count) + QStringLiteral(".html");
        m_run.g_pre_screen_types_list.append(array_literal(screen.screen_element_types));
        m_run.g_pre_screen_elements_list.append(array_literal(screen.screen_elements));
        m_run.g_pre_screen_user_answers.append(array_literal(screen.screen_user_answers));
        ++m_run.prep_page_count;
        // One entry per prep screen, empty without answer elements, so that the marking engine finds
        // each screen's text at its place.
        m_run.results_pre_test_text.append(
            screen.screen_element_types.isEmpty() ? QString() : close_results_text(screen, false));
    } else {
        const QString page = number(m_run.question_page_count);
        name = QStringLiteral("q") + page + QStringLiteral(".html");
        m_screen_numbers.insert(entry, page);
        // A question screen of any other type still gets its page and list entries, but is named
        // in none of these three lists.
        if (screen.screen_type == 0) {
            m_run.normal_screens.append(page);
        } else if (screen.screen_type == 2) {
            m_run.display_first_screens.append(page);
        } else if (screen.screen_type == 3) {
            m_run.display_last_screens.append(page);
        }
        // The scores, confidence and times entries are the same literal for each question page;
        // they hold the screen's place in their lists.
        m_run.g_screen_scores.append(QStringLiteral("[]"));
        m_run.g_screen_correct_answers.append(array_literal(screen.screen_correct_answers));
        m_run.g_screen_user_answers.append(array_literal(screen.screen_user_answers));
        m_run.g_screen_confidence.append(QStringLiteral("-1"));
        m_run.g_screen_initial_values.append(array_literal(screen.screen_initial_values));

        QStringList criteria;
        QStringList texts;
        // With the rules switched off both lists stay empty, but an entry is still appended to
        // each of the two feedback lists below.
        if (m_run.show_feedback_rules == 1) {
            for (const s_feedback& feedback : screen.feedback_list) {
                // These four numbers open both forms of a feedback, the text item and the script
                // array, in this order.
                const QStringList numbers{number(feedback.fb_condition), number(feedback.fb_target),
                                          number(feedback.fb_mark_1), number(feedback.fb_mark_2)};
                const QString text = screen.text_by_id.value(feedback.text_link);
                // Feedbacks without a text get no text item, so the two forms can differ in
                // length: three feedbacks, one of them without text, give three criteria and two
                // texts.
                if (!feedback.text_link.isEmpty() && !text.isEmpty()) {
                    texts.append((numbers + QStringList{feedback.control_link, text})
                                     .join(zv_marking::feedback_field_separator));
                }
                QStringList links;
                for (const QString& link : feedback.display_links) {
                    links.append(zv_build_text::quoted(link));
                }
                criteria.append(
                    array_literal(numbers + QStringList{zv_build_text::quoted(feedback.control_link),
                                                        array_literal(links)}));
            }
        }
        m_run.g_screen_feedback_criteria.append(array_literal(criteria));
        m_run.screen_info_feedback_criteria.append(texts.join(zv_marking::feedback_item_separator));

        const zv_build_record& data = screen.screen_data;
        m_run.g_screen_marks_list.append(array_literal(screen.screen_marks));
        // The order of the five values is fixed, as they carry no names. Only the two limits pass
        // through hundredths, with 1000 and -9999 given as their fallbacks.
        m_run.g_screen_max_min_list.append(array_literal(
            {number(data.get_int(QStringLiteral("maximum_score"))),
             number(data.get_int(QStringLiteral("minimum_score"))),
             number(data.get_int(QStringLiteral("score_max_type"))),
             number(zv_build_text::hundredths(data.get_double(QStringLiteral("max_score_limit"), 1000))),
             number(zv_build_text::hundredths(data.get_double(QStringLiteral("min_score_limit"), -9999)))}));
        m_run.g_screen_elements_list.append(array_literal(screen.screen_elements));
        m_run.g_element_types_list.append(array_literal(screen.screen_element_types));
        m_run.g_screen_max_selections.append(number(data.get_int(QStringLiteral("max_selections"))));
        m_run.g_screen_times.append(QStringLiteral("0"));
        m_run.object_names_list.append(screen.screen_object_names.join(QLatin1Char(',')));
        // Unlike a prep screen, a question screen gets its header and footer here even when it has
        // no answer elements.
        m_run.results_text.append(close_results_text(screen, true));
        ++m_run.question_page_count;
    }
    // Taken once the page's content is complete, as the room build_screen reserves for the next
    // screen.
    m_run.last_inner_size = int(screen.screen_inner_html.size());
    QString page = screen.screen_page;
    screen.screen_page_pairs.append({QStringLiteral("__screen_inner_html__"), screen.screen_inner_html});
    zv_build_text::replace_in_order(page, screen.screen_page_pairs);
    add_file(name, page.toUtf8());
}
