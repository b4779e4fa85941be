// Writers of the answer elements (menu, field, drag, true/false, button, hotspot), the start button,
// and the steps they share: results-text entry and element tail.
#include "zv_build_text.h"
#include "zv_main_app.h"
#include "zv_marking_format.h"
#include "zv_marks_array.h"

#include <QSize>
#include <QStringMatcher>

#include <cmath>

using zv_build_text::array_literal;
using zv_build_text::bounded_int;
using zv_build_text::element_id;
using zv_build_text::number;
using zv_build_text::quoted;

namespace {

// The enumerator is used as an index, so the name table must list its names in the order of the
// enumeration.
QString type_token(zv_marking::e_screen_object type)
{
    return zv_marking::element_type_prefix + zv_marking::element_type_names.at(type);
}

// What both readers return. The two lists run in parallel: marks.at(i) belongs to texts.at(i), so
// an entry is added to both or to neither.
struct s_answers
{
    QStringList texts;
    QStringList marks;
    // Because it counts from 1, this is also the answer's index in any list that puts one extra
    // item before the answers, as write_menu does.
    int best_place = 0; // the best answer's place among the answers read, from 1; 0 for none
    QString best_text;
};

// The accepted answers of a field with their marks, each as typed. An entry without an answer
// text or a mark adds nothing. A mark that is not a base-10 integer is written as 0: the marks go into
// the player script as number literals, where any other text would be an expression. The best is the
// first with the highest mark above the given floor.
s_answers read_answers(const zv_build_record& data, long long floor)
{
    s_answers answers;
    // Only a mark strictly above the running best replaces it. With a floor of 0 and the marks 0,
    // 100, 100 the best place is 2: the first does not beat the floor, and the third only equals
    // the second.
    long long best = floor;
    for (const QString& entry : data.get_clean_list(QStringLiteral("marks_array"), QStringLiteral("<z6v>"))) {
        // Empty parts are skipped before the count is tested, so "<q3m>100" yields one part and is
        // dropped, while "cat<q3m>100" yields two. Parts after the second are ignored.
        const QStringList parts = entry.split(QLatin1String("<q3m>"), Qt::SkipEmptyParts);
        if (parts.size() < 2) {
            continue;
        }
        const QString answer = zv_string::typed_text(parts.at(0));
        answers.texts.append(answer);
        bool ok = false;
        const long long mark = parts.at(1).toLongLong(&ok, 10);
        answers.marks.append(number(ok ? mark : 0));
        // The test of ok matters when the floor is negative. With a floor of -100 an unreadable
        // mark is written as 0, which lies above the floor, yet such an entry must not become the
        // best answer.
        if (ok && mark > best) {
            best = mark;
            // The place is taken after the append and counts kept answers only, so a dropped entry
            // leaves no hole in the numbering.
            answers.best_place = int(answers.texts.size());
            answers.best_text = answer;
        }
    }
    return answers;
}

// A menu's entries as the editor's drop-down lists them (the one reader: answers as typed, blank ones
// and those without a mark dropped, marks in whole hundredths), so that a choice has the same place in
// the published page as in the editor's preview.
s_answers read_menu_answers(const zv_build_record& data, long long floor)
{
    s_answers answers;
    long long best = floor;
    for (const zv_marks_array::s_answer_entry& entry :
         zv_marks_array::read_entries(data.get_string(QStringLiteral("marks_array")), true)) {
        answers.texts.append(entry.answer);
        answers.marks.append(number(entry.mark));
        // The strict comparison keeps the first of several equal marks, and leaves the place at 0
        // when no entry beats the floor.
        if (entry.mark > best) {
            best = entry.mark;
            answers.best_place = int(answers.texts.size());
            answers.best_text = entry.answer;
        }
    }
    return answers;
}

// The place of an answer element's label in its filled template.
const QStringMatcher label_key(QStringLiteral("__label__"));

// Keeps the order and the number of the items, on which the parallel marks lists depend.
QStringList quoted_all(const QStringList& texts)
{
    QStringList items;
    for (const QString& text : texts) {
        items.append(quoted(text));
    }
    return items;
}

// One entry in each of the seven element lists of the screen.
void add_element_entries(s_screen_build& screen, const QString& page_id, zv_marking::e_screen_object type,
                         const QString& user, const QString& initial, const QString& correct,
                         const QString& marks)
{
    // The seven lists share one index, which is the element number used in the results text.
    // Writers read that number from a list's size before they call this function; read afterwards
    // it would be one too high.
    screen.screen_object_names.append(page_id);
    screen.screen_element_types.append(type_token(type));
    screen.screen_elements.append(quoted(page_id));
    // These four values are appended as they are, already in script form. A caller passes quoted
    // text, a number or an array literal, for instance '' for an empty field and 0 for a menu with
    // nothing chosen.
    screen.screen_user_answers.append(user);
    screen.screen_initial_values.append(initial);
    screen.screen_correct_answers.append(correct);
    screen.screen_marks.append(marks);
}

// A typed text as an attribute value; "_" is written as a reference so that no placeholder of a later
// fill can match in it.
QString attribute_text(const QString& typed)
{
    // The escape has to come before the replacement: the other way round, the ampersand of the
    // reference would itself be escaped. "a_b" becomes "a&#95;b", which a browser reads as "a_b"
    // again, so element ids can pass through here too. Line breaks and runs of spaces shrink to
    // one space.
    return typed.simplified().toHtmlEscaped().replace(QLatin1Char('_'), QLatin1String("&#95;"));
}

// A drag card is named by its own words; the player adds the name of the target it stands on, from the
// names listed in the order of its targets.
QString drag_label(const s_screen_build& screen, const zv_build_record& data)
{
    // The names must stay in step with the targets write_drag puts in the marks list. Both
    // functions walk the same records with the same tests, so a change to a condition in one is
    // needed in the other.
    QStringList names;
    for (const QString& part : data.get_gap_list(QStringLiteral("marks_array"), QStringLiteral("<z6v>"))) {
        const zv_string record(part);
        // A record that is not of kind 2 still adds an empty name, as it adds "()" to the marks
        // list. Without it the names of all later targets would move up by one. A record without
        // the key counts as kind 2.
        if (record.get_int(QStringLiteral("tg"), 2) != 2) {
            names.append(QString());
            continue;
        }
        const QString target = record.get_string(QStringLiteral("sid"));
        // A shape starts with its id and needs at least five items; a sixth is its name. A shape
        // without a name gives an empty string, and a record whose shape is not on the screen
        // gives nothing, here as in write_drag.
        for (const QStringList& shape : screen.shape_list) {
            if (shape.size() >= 5 && shape.at(0) == target) {
                names.append(shape.size() == 6 ? attribute_text(zv_string::typed_text(shape.at(5)))
                                               : QString());
                break;
            }
        }
    }
    // The names are separated by a line feed written as a reference. A name cannot contain one
    // itself, since attribute_text has already turned line breaks into spaces. The targets "()"
    // and "Box A" give "&#10;Box A", with the first name empty.
    return QStringLiteral("aria-label=\"") +
           attribute_text(
               zv_string::typed_text(zv_build_text::zvml_runs(data.get_string(QStringLiteral("zvml"))))) +
           QStringLiteral("\" data-targets=\"") + names.join(QLatin1String("&#10;")) + QLatin1Char('"');
}

} // namespace

// Finds an accessible name in three steps: the linked text object, then the first entry of the
// results text list that is a text object, then the screen's own id as a plain label. The first
// two refer to the id of a text on the page, so text_by_id must be filled before elements are
// written.
QString zv_main_app::name_attributes(const s_screen_build& screen, const zv_build_record& data) const
{
    const QString link = element_id(data.get_string(QStringLiteral("text_link")));
    if (screen.text_by_id.contains(link)) {
        return QStringLiteral("aria-labelledby=\"") + attribute_text(link) + QLatin1Char('"');
    }
    for (const QString& title : screen.results_text_list) {
        if (screen.text_by_id.contains(title)) {
            return QStringLiteral("aria-labelledby=\"") + attribute_text(title) + QLatin1Char('"');
        }
    }
    // The label is built once and kept in the screen for its later elements. It is set through a
    // const reference, so the member has to stay mutable.
    if (screen.screen_label.isEmpty()) {
        screen.screen_label = QStringLiteral("aria-label=\"") +
                              attribute_text(zv_string::typed_text(
                                  screen.screen_data.get_string(QStringLiteral("screen_id")))) +
                              QLatin1Char('"');
    }
    return screen.screen_label;
}

// Fills the results template called entry_name for one element. Callers pass no options when there
// is no such placeholder to fill, which differs from passing an empty string: that would replace
// the placeholder with nothing. A given text takes the place of the linked one.
void zv_main_app::add_results_entry(s_screen_build& screen, const QString& id, const zv_build_record& data,
                                    const QString& entry_name, int element_number,
                                    std::optional<QString> options, std::optional<QString> text) const
{
    // An id found in the results text list has a slot reserved at the same index of the shell,
    // which must therefore already hold that many entries. An id that is not in the list is
    // appended at the end.
    const int place = screen.results_text_list.indexOf(id);
    const QString link = element_id(data.get_string(QStringLiteral("text_link")));
    QString entry = m_run.results_template_record.get_string(entry_name);
    // The pairs are filled in the order they are added here, so a results template and this
    // sequence have to be changed together.
    QVector<QPair<QString, QString>> pairs;
    if (options) {
        pairs.append({QStringLiteral("__options__"), *options});
    }
    pairs.append({QStringLiteral("__num__"), number(element_number)});
    // The linked text object's text; empty when the link names none of the screen. A linked text
    // stands once: its own line is left out of the results text.
    const QString question = text ? *text : screen.text_by_id.value(link);
    // Only a text that was looked up and is not empty is recorded. When the caller brings its own
    // text, the linked text object has not been used and its line must stay in the results.
    if (!text && !question.isEmpty())
        screen.question_texts.insert(link);
    pairs.append({QStringLiteral("__text__"), question});
    add_screen_id(pairs, screen);
    zv_build_text::replace_in_order(entry, pairs);
    if (place < 0) {
        screen.results_text_shell.append(entry);
    } else {
        screen.results_text_shell[place] = entry;
    }
}

// Adds the marking signs behind the element's html in the page. It takes page_id, not the plain
// id, because a hotspot's id in the page carries its opacities.
void zv_main_app::add_element_tail(s_screen_build& screen, int left, int top, int width, int height,
                                   const QString& page_id)
{
    if (m_run.show_ticks == 1) {
        using zv_build_text::s_number;
        const s_element_look& look = element_look();
        // The values are given by position, without names, so their order has to be that of the
        // placeholders in the look's template. The last two place the signs near the lower right
        // corner: a box at left 100, top 50, 80 wide and 30 high gives 60 and 170.
        look.ticks.fill_into(screen.screen_inner_html,
                             {page_id, look.tick_suffix, look.tick_width, look.tick_height, look.cross_width,
                              look.cross_height, s_number(top + height - 20), s_number(left + width - 10)});
    }
    if (m_run.show_percent_or_score > 0) {
        // The setting is capped at 6 before it is cast, so a larger number is treated as 6 instead
        // of becoming a value outside the enumeration's range.
        append_percent_or_score(screen.screen_inner_html, e_show_ps(qMin(m_run.show_percent_or_score, 6)),
                                left, top, width, height, page_id);
    }
}

// Writes up to count images from the keys cf<first_key> onwards and returns the suffix of the last
// one written, or an empty string if there was none. File numbers start at 1 whatever the first
// key is: keys cf0 to cf2 become files 1 to 3, and cf1 to cf7 become files 1 to 7.
QString zv_main_app::add_custom_images(const QString& id, const zv_build_record& data, int first_key,
                                       int count)
{
    QString suffix;
    for (int n = 1; n <= count; ++n) {
        const QByteArray image =
            QByteArray::fromBase64(data.get_bytes(QStringLiteral("cf") + number(first_key + n - 1)));
        // Data that decodes to fewer than 20 bytes, including an absent image, writes no file, but
        // the number is still used up, so the remaining images keep theirs.
        if (image.size() >= 20) {
            const QString extension = zv_build_text::image_suffix(image);
            add_file(QStringLiteral("buttons/") + id + number(n) + extension, image);
            suffix = extension;
        }
    }
    return suffix;
}

// Builds a drop-down for both kinds of screen; on a prep screen it takes another results template
// and gets no marking signs. The blank first choice runs through every list made here, so that one
// index means the same choice in the page, the script and the marks.
void zv_main_app::write_menu(s_screen_build& screen, const QString& id, const zv_build_record& data)
{
    const int left = bounded_int(data, QStringLiteral("position.left"), 100);
    const int top = bounded_int(data, QStringLiteral("position.top"), 100);
    const int width = bounded_int(data, QStringLiteral("position.width"), 100);
    const int height = bounded_int(data, QStringLiteral("position.height"), 100);
    QString html = template_text(QStringLiteral("menu"));
    // The box and the look, then the options, in one fill of the template.
    QVector<QPair<QString, QString>> pairs{
        {QStringLiteral("__id__"), id},
        {QStringLiteral("__height__"), number(height)},
        {QStringLiteral("__width__"), number(width)},
        {QStringLiteral("__left__"), number(left)},
        {QStringLiteral("__top__"), number(top)},
        {QStringLiteral("__z_index__"), number(bounded_int(data, QStringLiteral("layer"), 1))},
        {QStringLiteral("__border_colour__"),
         m_style_settings.get_string(QStringLiteral("menu_edit_style.border_colour"))},
        {QStringLiteral("__bg_colour__"),
         m_style_settings.get_string(QStringLiteral("menu_edit_style.background_colour"))},
        {QStringLiteral("__font_size__"),
         m_style_settings.get_string(QStringLiteral("menu_edit_style.font_size"))}};
    // Read before the element is added to the lists, this is the index it is about to get.
    const int element_number = screen.screen_element_types.size();

    const QString not_selected = number(data.get_int(QStringLiteral("mark_if_not_selected")));
    // The mark for choosing nothing is the floor, so an answer that scores no more than an
    // untouched menu is not offered as the best one.
    const s_answers answers = read_menu_answers(data, data.get_int(QStringLiteral("mark_if_not_selected")));
    QStringList choices = QStringList{QStringLiteral(" ")} + answers.texts;
    const QStringList marks = QStringList{not_selected} + answers.marks;
    QStringList script_choices = choices;
    // The script has no use for the blank choice's text, so its slot carries the best place
    // instead. With 0 for no selection, cat at 0 and dog at 100, the script gets "2", "cat", "dog"
    // and the marks 0, 0, 100; index 2 is dog in both. Without a best answer the blank stays.
    if (answers.best_place > 0) {
        script_choices[0] = number(answers.best_place);
    }
    add_element_entries(screen, id, zv_marking::menu, QStringLiteral("0"), QStringLiteral("[]"),
                        array_literal(quoted_all(script_choices)), array_literal(marks));
    // The page and the results show the answers as text; the script keeps them as typed.
    QStringList shown_choices;
    for (const QString& choice : qAsConst(choices)) {
        shown_choices.append(zv_string::stored_text(choice));
    }
    pairs.append({QStringLiteral("__options__"),
                  QStringLiteral("<option>") + shown_choices.join(QStringLiteral("</option>\n<option>")) +
                      QStringLiteral("</option>")});
    zv_build_text::replace_in_order(html, pairs);
    // The label goes in after the box and options have been filled, by a separate search for its
    // own placeholder.
    zv_build_text::replace_all(html, label_key, name_attributes(screen, data));
    // Holds the element alone, without the ticks or score, which add_element_tail appends only to
    // the page's html.
    screen.element_html = html;
    screen.screen_inner_html += html;
    add_results_entry(screen, id, data,
                      screen.is_prep() ? QStringLiteral("prep_menu") : QStringLiteral("menu"), element_number,
                      shown_choices.join(zv_marking::choice_separator));
    if (!screen.is_prep()) {
        add_element_tail(screen, left, top, width, height, id);
    }
}

// Builds a typed-answer box. The script lists start with two items before the accepted answers:
// the best answer with the mark for an empty field, then a blank with the mark for an unmatched
// entry.
void zv_main_app::write_field(s_screen_build& screen, const QString& id, const zv_build_record& data)
{
    int field_type = int(data.get_int(QStringLiteral("field_type")));
    // The editor offers the types 0 to 5; any other value is built as free flexible text so that
    // the element still has its place in every list.
    if (field_type < 0 || field_type > 5) {
        field_type = 0;
    }
    // Both tables are indexed by field_type, which is why it is brought into the range 0 to 5
    // first. A new type needs an entry in each and a wider range check.
    static const zv_marking::e_screen_object types[] = {
        zv_marking::field_flexible_text, zv_marking::field_text,    zv_marking::field_flexible_no_spaces,
        zv_marking::field_no_spaces,     zv_marking::field_integer, zv_marking::field_real_number};
    // An empty name means that no filter template is loaded. Types 2 and 3 share one filter
    // although they are different element types.
    static const char* const filters[] = {
        "", "", "field_no_spaces", "field_no_spaces", "field_integers", "field_real_numbers"};
    const int left = bounded_int(data, QStringLiteral("position.left"), 100);
    const int top = bounded_int(data, QStringLiteral("position.top"), 100);
    const int width = bounded_int(data, QStringLiteral("position.width"), 100);
    const int height = bounded_int(data, QStringLiteral("position.height"), 100);
    // The id and the filters, then the box, in one fill of the template; the filter template's own
    // placeholders are filled by the box.
    QString html = template_text(QStringLiteral("field"));
    // The set bit stands for the pair at index 1, counted from 0, which is __filters__. If that
    // pair moves in the list, the shift has to move with it. The pairs for the box come after it
    // because they also fill the inserted filter text.
    zv_build_text::replace_in_order(
        html,
        {{QStringLiteral("__id__"), id},
         {QStringLiteral("__filters__"),
          *filters[field_type] ? template_text(QLatin1String(filters[field_type])) : QString()},
         {QStringLiteral("__height__"), number(height)},
         {QStringLiteral("__width__"), number(width)},
         {QStringLiteral("__left__"), number(left)},
         {QStringLiteral("__top__"), number(top)},
         {QStringLiteral("__z_index__"), number(bounded_int(data, QStringLiteral("layer"), 1))}},
        quint64(1) << 1);
    zv_build_text::replace_all(html, label_key, name_attributes(screen, data));
    screen.element_html = html;
    screen.screen_inner_html += html;
    const int element_number = screen.screen_elements.size();

    const long long not_selected = data.get_int(QStringLiteral("mark_if_not_selected"));
    const long long unmatched = data.get_int(QStringLiteral("mark_if_unmatched"));
    // The best answer has to beat both the empty and the unmatched mark. With 0 and -25 the floor
    // is 0, so an answer worth 0 is not taken as the best.
    const s_answers answers = read_answers(data, qMax(not_selected, unmatched));
    QString best = answers.best_place > 0 ? answers.best_text : QStringLiteral(" ");
    // Removes DP and the two characters after it, so that only the value is shown. This has to
    // happen before the dash search below, which relies on the number starting at index 0.
    if (field_type == 5 && best.startsWith(QLatin1String("DP"))) {
        best.remove(0, 4);
    }
    if (field_type == 4 || field_type == 5) {
        // For the number types an answer may be a range, and its lower end is shown as the best
        // answer. The search starts at index 1 so that a leading minus sign is not taken for the
        // range's dash: "5-10" gives "5" and "-5-10" gives "-5".
        const int dash = best.indexOf(QLatin1Char('-'), 1);
        if (dash >= 1) {
            best.truncate(dash);
        }
    } else if (best.startsWith(QLatin1String("[CS]"))) {
        best.remove(0, 4);
    }
    // The two leading items line up with the two leading marks. An integer field with 0 for empty,
    // -25 for unmatched and "5-10" worth 100 gives "5", " ", "5-10" beside 0, -25, 100.
    const QStringList all = QStringList{best, QStringLiteral(" ")} + answers.texts;
    add_element_entries(screen, id, types[field_type], QStringLiteral("''"), QStringLiteral("''"),
                        array_literal(quoted_all(all)),
                        array_literal(QStringList{number(not_selected), number(unmatched)} + answers.marks));
    // The script keeps the answers as typed; the options text, a part of the results text, holds them in
    // the stored form, which the marking engine reads back as typed to compare with the candidate's.
    QStringList stored;
    for (const QString& answer : all) {
        stored.append(zv_string::stored_text(answer));
    }
    add_results_entry(screen, id, data,
                      screen.is_prep() ? QStringLiteral("prep_field") : QStringLiteral("field"),
                      element_number, stored.join(zv_marking::choice_separator));
    if (!screen.is_prep()) {
        add_element_tail(screen, left, top, width, height, id);
    }
}

void zv_main_app::write_drag(s_screen_build& screen, const QString& id, const zv_build_record& data)
{
    // Returning before anything is appended means that a drag on a prep screen takes no element
    // number and no line in the results.
    if (screen.is_prep()) {
        return;
    }
    QString html = template_text(QStringLiteral("drag"));
    // The id, the image, then the box, in one fill of the template.
    QVector<QPair<QString, QString>> pairs{{QStringLiteral("__id__"), id}};
    int left = bounded_int(data, QStringLiteral("position.left"), 100);
    int top = bounded_int(data, QStringLiteral("position.top"), 100);
    int width = bounded_int(data, QStringLiteral("position.width"), 100);
    int height = bounded_int(data, QStringLiteral("position.height"), 100);
    // The card's picture and its measurements are stored with the screen under keys that begin
    // with the element's id, not in the element's own record.
    const QByteArray image =
        QByteArray::fromBase64(screen.screen_data.get_bytes(id + QStringLiteral("_drag_image")));
    if (image.size() >= 21) {
        pairs.append({QStringLiteral("__suffix__"), QStringLiteral(".png")});
        add_file(id + QStringLiteral(".png"), image);
        // With a picture, the size is the picture's and the box moves up and left by the
        // adjustment: left 100 with an adjustment of 4 becomes 96. The moved position is the one
        // used below for the page, the script and the marking signs.
        const int adjustment = bounded_int(screen.screen_data, id + QStringLiteral("_drag_adjustment"), 0);
        width = bounded_int(screen.screen_data, id + QStringLiteral("_width"), 0);
        height = bounded_int(screen.screen_data, id + QStringLiteral("_height"), 0);
        left -= adjustment;
        top -= adjustment;
    }
    pairs += {{QStringLiteral("__z_index__"), number(bounded_int(data, QStringLiteral("layer"), 1))},
              {QStringLiteral("__height__"), number(height)},
              {QStringLiteral("__width__"), number(width)},
              {QStringLiteral("__left__"), number(left)},
              {QStringLiteral("__top__"), number(top)}};
    zv_build_text::replace_in_order(html, pairs);
    zv_build_text::replace_all(html, label_key, drag_label(screen, data));
    screen.element_html = html;
    screen.screen_inner_html += html;

    // The marks list begins with the start position, left and top, then the mark for a card that
    // was not placed. The targets follow from index 3.
    QStringList items{zv_marking::drag_default + number(left), number(top),
                      number(data.get_int(QStringLiteral("mark_if_not_selected")))};
    QStringList target_names;
    for (const QString& part : data.get_gap_list(QStringLiteral("marks_array"), QStringLiteral("<z6v>"))) {
        const zv_string record(part);
        if (record.get_int(QStringLiteral("tg"), 2) != 2) {
            // An empty pair of brackets holds the place of a record that is not of kind 2, so the
            // targets after it keep their numbers.
            items.append(QStringLiteral("()"));
            continue;
        }
        const QString target = record.get_string(QStringLiteral("sid"));
        for (const QStringList& shape : screen.shape_list) {
            if (shape.size() >= 5 && shape.at(0) == target) {
                QStringList copy = shape;
                // The shape's id gives way to the mark for this card. The name is taken off before
                // the join, so that only the figures go into the script: t1,10,20,30,40,Box with a
                // mark of 50 becomes (50,10,20,30,40).
                copy[0] = number(record.get_int(QStringLiteral("mk")));
                if (copy.size() == 6) {
                    target_names.append(copy.takeLast());
                }
                items.append(QLatin1Char('(') + copy.join(QLatin1Char(',')) + QLatin1Char(')'));
                break;
            }
        }
    }
    const int element_number = screen.screen_element_types.size();
    // Stays -1, the same value as the initial one, unless a published selection names this card.
    // Selections have the form id:target and the first match counts: "d1:3" gives 3 for the card
    // d1.
    QString correct = QStringLiteral("-1");
    for (const QString& selection : screen.published_selections) {
        const QStringList parts = selection.split(QLatin1Char(':'));
        if (parts.size() >= 2 && parts.at(0) == id) {
            correct = parts.at(1);
            break;
        }
    }
    add_element_entries(screen, id, zv_marking::drag, QStringLiteral("-1"), QStringLiteral("-1"), correct,
                        array_literal(items));
    // The card's own words are passed as the question, so a linked text object is neither looked
    // up nor marked as used.
    add_results_entry(screen, id, data, QStringLiteral("drag"), element_number,
                      target_names.join(zv_marking::choice_separator),
                      zv_build_text::zvml_runs(data.get_string(QStringLiteral("zvml"))));
    add_element_tail(screen, left, top, width, height, id);
}

void zv_main_app::write_true_false(s_screen_build& screen, const QString& id, const zv_build_record& data)
{
    if (screen.is_prep()) {
        return;
    }
    QString html = template_text(QStringLiteral("true_false"));
    // The id, the images, then the box, in one fill of the template.
    QVector<QPair<QString, QString>> pairs{{QStringLiteral("__id__"), id}};
    // This call adds the file name and suffix pairs, may write the custom images, and returns the
    // size that the rest of the function uses. It must run before the size pairs are added.
    const QSize size = place_button_images(pairs, id, data, true);
    const int width = size.width();
    const int height = size.height();
    const int left = bounded_int(data, QStringLiteral("position.left"), 100);
    const int top = bounded_int(data, QStringLiteral("position.top"), 100);
    pairs += {{QStringLiteral("__width__"), number(width)},
              {QStringLiteral("__height__"), number(height)},
              {QStringLiteral("__left__"), number(left)},
              {QStringLiteral("__top__"), number(top)},
              {QStringLiteral("__button_half_width__"), number(width / 2)},
              {QStringLiteral("__z_index__"), number(bounded_int(data, QStringLiteral("layer"), 1))}};
    zv_build_text::replace_in_order(html, pairs);
    zv_build_text::replace_all(html, label_key, name_attributes(screen, data));
    screen.element_html = html;
    screen.screen_inner_html += html;
    // The results entry comes before the element entries, because the size of the list is the new
    // element's number only until they are added.
    add_results_entry(screen, id, data, QStringLiteral("tf_button"), screen.screen_element_types.size(),
                      std::nullopt);
    const long long t = data.get_int(QStringLiteral("mark_if_true_selected"));
    const long long f = data.get_int(QStringLiteral("mark_if_false_selected"));
    const long long n = data.get_int(QStringLiteral("mark_if_not_selected"));
    QString correct = QStringLiteral("0");
    // 1 stands for true, 2 for false and 0 for leaving the button alone. A choice has to score
    // more than no selection, and a tie between the two goes to true: 100, 100 and 0 give 1, while
    // 0, 0 and 0 give 0.
    if (t > n && f <= t) {
        correct = QStringLiteral("1");
    } else if (f > t && f > n) {
        correct = QStringLiteral("2");
    }
    add_element_entries(screen, id, zv_marking::true_false, QStringLiteral("0"), QStringLiteral("0"), correct,
                        array_literal({number(t), number(f), number(n)}));
    add_element_tail(screen, left, top, width, height, id);
}

void zv_main_app::write_button(s_screen_build& screen, const QString& id, const zv_build_record& data)
{
    if (screen.is_prep()) {
        return;
    }
    QString html = template_text(QStringLiteral("button"));
    // The id, the images, then the box, in one fill of the template.
    QVector<QPair<QString, QString>> pairs{{QStringLiteral("__id__"), id}};
    const QSize size = place_button_images(pairs, id, data, false);
    const int width = size.width();
    const int height = size.height();
    const int left = bounded_int(data, QStringLiteral("position.left"), 100);
    const int top = bounded_int(data, QStringLiteral("position.top"), 100);
    pairs += {{QStringLiteral("__width__"), number(width)},
              {QStringLiteral("__height__"), number(height)},
              {QStringLiteral("__left__"), number(left)},
              {QStringLiteral("__top__"), number(top)},
              {QStringLiteral("__z_index__"), number(bounded_int(data, QStringLiteral("layer"), 1))}};
    zv_build_text::replace_in_order(html, pairs);
    zv_build_text::replace_all(html, label_key, name_attributes(screen, data));
    screen.element_html = html;
    screen.screen_inner_html += html;
    // A button has the same id in the page as in the record, so it is passed twice.
    add_select_element(screen, id, id, zv_marking::button, data);
    add_element_tail(screen, left, top, width, height, id);
}

void zv_main_app::write_hotspot(s_screen_build& screen, const QString& id, const zv_build_record& data)
{
    if (screen.is_prep()) {
        return;
    }
    QString html = template_text(QStringLiteral("hotspot"));
    // The style number completes the key, so style 3 reads hotspot_styles.hs3. A style that is not
    // in the settings falls back to hs0.
    zv_string style(m_style_settings.get_string(QStringLiteral("hotspot_styles.hs") +
                                                data.get_string(QStringLiteral("style"))));
    if (style.is_empty()) {
        style = zv_string(m_style_settings.get_string(QStringLiteral("hotspot_styles.hs0")));
    }
    const int left = bounded_int(data, QStringLiteral("position.left"), 100);
    const int top = bounded_int(data, QStringLiteral("position.top"), 100);
    const int width = bounded_int(data, QStringLiteral("position.width"), 100);
    const int height = bounded_int(data, QStringLiteral("position.height"), 100);
    // The box, the colour, the opacities, the id and the layer, in one fill of the template.
    QVector<QPair<QString, QString>> pairs{
        {QStringLiteral("__height__"), number(height)},
        {QStringLiteral("__width__"), number(width)},
        {QStringLiteral("__left__"), number(left)},
        {QStringLiteral("__top__"), number(top)},
        {QStringLiteral("__bg_colour__"), style.get_string(QStringLiteral("fill_colour"))}};
    QString percents[3];
    // The two tables are read in step. They differ in the middle: the setting is called over, the
    // placeholder rollover.
    static const char* const keys[] = {"normal", "over", "down"};
    static const char* const placeholders[] = {"normal", "rollover", "down"};
    for (int i = 0; i < 3; ++i) {
        // A value that is not a number fails the comparison with itself and is taken as 0. The
        // lower bound then lifts it to 0.05, as it does a missing opacity, so the percentage is at
        // least 5.
        const double value = style.get_double(QLatin1String(keys[i]), 0.0);
        // Opacities run from 0 to 1; the bound only keeps a damaged value from overflowing.
        const double opacity = qBound(0.05, value == value ? value : 0.0, 1000000.0);
        // The percentage is cut, not rounded: 0.255 gives 25.
        percents[i] = number(static_cast<long long>(std::trunc(opacity * 100)));
        pairs += {{QStringLiteral("__%1_opacity_real__").arg(QLatin1String(placeholders[i])),
                   QString::number(opacity, 'g', 6)},
                  {QStringLiteral("__%1_opacity__").arg(QLatin1String(placeholders[i])), percents[i]}};
    }
    // The id in the page carries the normal and the pressed opacity in percent: h1 with 0.5 and
    // 0.75 becomes h1_50_75. It can only be put together after the loop, which is why the id pair
    // comes late in the list.
    const QString page_id = id + QLatin1Char('_') + percents[0] + QLatin1Char('_') + percents[2];
    pairs += {{QStringLiteral("__id__"), page_id},
              {QStringLiteral("__z_index__"), number(bounded_int(data, QStringLiteral("layer"), 1))}};
    zv_build_text::replace_in_order(html, pairs);
    zv_build_text::replace_all(html, label_key, name_attributes(screen, data));
    screen.element_html = html;
    screen.screen_inner_html += html;
    // Both ids are needed: the plain one finds the results slot and the published selection, the
    // longer one goes into the element lists.
    add_select_element(screen, id, page_id, zv_marking::hotspot, data);
    add_element_tail(screen, left, top, width, height, page_id);
}

// The counterpart of the elements that skip prep screens: it is written only there. It makes no
// entry in the element lists or the results, so it does not shift the numbers of the other
// elements.
void zv_main_app::write_start_button(s_screen_build& screen, const QString& id, const zv_build_record& data)
{
    if (!screen.is_prep()) {
        return;
    }
    QString html = template_text(QStringLiteral("start_button"));
    zv_build_text::replace_in_order(
        html,
        {{QStringLiteral("__id__"), id},
         {QStringLiteral("__file_name__"),
          m_style_settings.get_string(QStringLiteral("start_button.file_name"))},
         {QStringLiteral("__suffix__"), m_style_settings.get_string(QStringLiteral("start_button.suffix"))},
         {QStringLiteral("__width__"),
          number(bounded_int(m_style_settings, QStringLiteral("start_button.width"), 100))},
         {QStringLiteral("__height__"),
          number(bounded_int(m_style_settings, QStringLiteral("start_button.height"), 100))},
         {QStringLiteral("__left__"), number(bounded_int(data, QStringLiteral("position.left"), 100))},
         {QStringLiteral("__top__"), number(bounded_int(data, QStringLiteral("position.top"), 100))}});
    // Named as what it does: the screen's question already names the answer before it.
    const QString start = spec_text(QStringLiteral("publish.start"));
    // When the specification has no text for the button, it is named like any other element, by
    // its linked text or the screen.
    zv_build_text::replace_all(html, label_key,
                               start.isEmpty() ? name_attributes(screen, data)
                                               : QStringLiteral("aria-label=\"") + attribute_text(start) +
                                                     QLatin1Char('"'));
    screen.element_html = html;
    screen.screen_inner_html += html;
}

// Adds the file name and suffix pairs for a button's images and returns the size to draw it at.
// Style 100 uses images stored in the element and takes the size from its box; with any other
// style the files and the size come from the settings and the box's own size is ignored.
QSize zv_main_app::place_button_images(QVector<QPair<QString, QString>>& pairs, const QString& id,
                                       const zv_build_record& data, bool true_false)
{
    const QString style = number(data.get_int(QStringLiteral("style")));
    if (style == QLatin1String("100")) {
        // A true/false button has seven images, starting at key cf1; a plain button has three,
        // starting at cf0. The files are named after the element, so its id is the file name.
        pairs += {{QStringLiteral("__suffix__"),
                   add_custom_images(id, data, true_false ? 1 : 0, true_false ? 7 : 3)},
                  {QStringLiteral("__file_name__"), id}};
        return QSize(bounded_int(data, QStringLiteral("position.width"), 100),
                     bounded_int(data, QStringLiteral("position.height"), 100));
    }
    // The file name and the size are kept per kind of button, the suffix per style. Style 2 on a
    // true/false button reads button_styles.bs2.tf.width, but button_styles.bs2.suffix.
    const QString key = QStringLiteral("button_styles.bs") + style +
                        (true_false ? QStringLiteral(".tf") : QStringLiteral(".select"));
    pairs +=
        {{QStringLiteral("__file_name__"), m_style_settings.get_string(key + QStringLiteral(".file_name"))},
         {QStringLiteral("__suffix__"), m_style_settings.get_string(QStringLiteral("button_styles.bs") +
                                                                    style + QStringLiteral(".suffix"))}};
    return QSize(bounded_int(m_style_settings, key + QStringLiteral(".width"), 100),
                 bounded_int(m_style_settings, key + QStringLiteral(".height"), 100));
}

// The part shared by buttons and hotspots, which are either selected or not. The results entry has
// to come first, while the list's size is still the number of the new element.
void zv_main_app::add_select_element(s_screen_build& screen, const QString& id, const QString& page_id,
                                     int type, const zv_build_record& data)
{
    add_results_entry(screen, id, data, QStringLiteral("select_button"), screen.screen_element_types.size(),
                      std::nullopt);
    add_element_entries(screen, page_id, zv_marking::e_screen_object(type), QStringLiteral("0"),
                        QStringLiteral("0"),
                        screen.published_selections.contains(id) ? QStringLiteral("1") : QStringLiteral("0"),
                        array_literal({number(data.get_int(QStringLiteral("mark_if_selected"))),
                                       number(data.get_int(QStringLiteral("mark_if_not_selected")))}));
}
