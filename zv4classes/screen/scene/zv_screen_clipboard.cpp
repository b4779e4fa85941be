// The object clipboard of a screen: copy, cut, paste and duplicate of the selected objects through the
// system clipboard as one enciphered text, deletion, and groups.
#include "zv_screen_clipboard.h"
#include "zv_graphics_text_item.h"
#include "zv_screen.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

const QString object_list_key = QStringLiteral("object_list");
const QString groups_list_key = QStringLiteral("groups_list");
const QString results_list_key = QStringLiteral("results_text_list");
const QString otype_end = QStringLiteral("</otype>");
const QString new_id_key = QStringLiteral("new_object_id");

QClipboard* clipboard()
{
    return QGuiApplication::clipboard();
}

} // namespace

QString zv_screen_clipboard::placeholder(int n)
{
    return QStringLiteral("__zv_ob_id_") + QString::number(n) + QStringLiteral("__");
}

QString zv_screen_clipboard::class_key(int type)
{
    if (type == zvob_shape)
        return QStringLiteral("paste_sort0000");
    if (type == zvob_text)
        return QStringLiteral("paste_sort1111");
    return QStringLiteral("paste_sort2222");
}

QString zv_screen_clipboard::plain_form(const QList<const zv_object*>& objects)
{
    QStringList entries;
    QStringList ids;
    for (int n = 0; n < objects.size(); ++n) {
        const zv_object* ob = objects.at(n);
        ids.append(ob->m_id);
        zv_string entry = ob->m_working_data;
        entry.set(new_id_key, placeholder(n));
        entries.append(class_key(ob->m_type) + entry.m_text);
    }
    std::sort(entries.begin(), entries.end());
    QString text = entries.join(divider);
    for (int type : {zvob_shape, zvob_text, zvob_button})
        text.remove(class_key(type));
    // Longer ids first, so that an id that is the start of another cannot cut into it.
    QList<int> order;
    for (int n = 0; n < ids.size(); ++n)
        order.append(n);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return ids.at(a).size() > ids.at(b).size(); });
    for (int n : qAsConst(order))
        text.replace(ids.at(n), placeholder(n));
    return text;
}

bool zv_screen_clipboard::is_object_copy(const QString& plain)
{
    // Text deciphered with other keys, or not enciphered at all, comes out as meaningless bytes.
    if (!plain.contains(otype_end))
        return false;
    for (const QChar c : plain) {
        if (c == QChar::ReplacementCharacter || (c.unicode() < 0x20 && c != '\n' && c != '\r' && c != '\t'))
            return false;
    }
    return true;
}

QString zv_screen_clipboard::renumber(QString plain, const std::function<QString()>& new_id)
{
    // One pass finds the placeholders, left to right and apart; the numbers from 0 up to the first one
    // missing get their ids in that order, and the text is written once.
    static const QString start = QStringLiteral("__zv_ob_id_");
    static const QString end = QStringLiteral("__");
    struct s_mark
    {
        int at;
        int length;
        int number;
    };
    QList<s_mark> marks;
    QSet<int> numbers;
    for (int at = plain.indexOf(start); at >= 0;) {
        const int first_digit = at + start.size();
        int past_digits = first_digit;
        while (past_digits < plain.size() && plain.at(past_digits) >= QLatin1Char('0') &&
               plain.at(past_digits) <= QLatin1Char('9'))
            ++past_digits;
        const QStringRef digits = plain.midRef(first_digit, past_digits - first_digit);
        bool ok = false;
        const int number = digits.toInt(&ok);
        if (!ok || digits != QString::number(number) || plain.midRef(past_digits, end.size()) != end) {
            at = plain.indexOf(start, at + 1);
            continue;
        }
        const int length = past_digits + end.size() - at;
        marks.append({at, length, number});
        numbers.insert(number);
        at = plain.indexOf(start, at + length);
    }
    QStringList ids;
    while (numbers.contains(ids.size()))
        ids.append(new_id());
    QString text;
    text.reserve(plain.size());
    int copied = 0;
    for (const s_mark& mark : qAsConst(marks)) {
        if (mark.number >= ids.size())
            continue;
        text += plain.midRef(copied, mark.at - copied);
        text += ids.at(mark.number);
        copied = mark.at + mark.length;
    }
    text += plain.midRef(copied);
    return text;
}

QString zv_screen_clipboard::check_part(const QString& part)
{
    if (part.size() > max_part_size)
        return QStringLiteral("it holds %1 characters, more than %2").arg(part.size()).arg(max_part_size);
    // Whole tagged text: elements one after the other, each closed, so that a cut-off copy is not taken.
    for (int pos = 0;;) {
        while (pos < part.size() && part.at(pos).isSpace())
            ++pos;
        if (pos >= part.size())
            break;
        const int end_of_tag = part.indexOf(QLatin1Char('>'), pos);
        const QString name = end_of_tag < 0 ? QString() : part.mid(pos + 1, end_of_tag - pos - 1);
        if (part.at(pos) != QLatin1Char('<') || name.isEmpty() || name.startsWith(QLatin1Char('/')) ||
            name.contains(QLatin1Char('<')))
            return QStringLiteral("it holds text outside its elements");
        const QString closing_tag = QStringLiteral("</") + name + QLatin1Char('>');
        const int close = part.indexOf(closing_tag, end_of_tag + 1);
        if (close < 0)
            return QStringLiteral("its element <") + name + QStringLiteral("> is not closed");
        pos = close + closing_tag.size();
    }
    const zv_string data(part);
    bool ok = false;
    const int type = data.get_string(QStringLiteral("otype")).trimmed().toInt(&ok);
    if (!ok || type < zvob_text || type > zvob_audio)
        return QStringLiteral("its object type is not 1 to 13");
    // Every closing tag must close an element opened before it in the same part: a closing tag of the
    // object list or of another object would cut the screen data apart when the part is stored.
    static const QRegularExpression closing(QStringLiteral("</([^<>]*)>"));
    auto it = closing.globalMatch(part);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const QString name = match.captured(1);
        const int opening =
            part.lastIndexOf(QLatin1Char('<') + name + QLatin1Char('>'), match.capturedStart());
        if (name.isEmpty() || opening < 0)
            return QStringLiteral("it closes an element it does not open: </") + name + QLatin1Char('>');
    }
    return QString();
}

bool zv_screen_clipboard::is_object_id(const QString& id)
{
    static const QRegularExpression form(QStringLiteral("^zv_object[A-Za-z0-9_-]*$"));
    return form.match(id).hasMatch();
}

// Screen operations.

zv_object* zv_screen::edited_text_object() const
{
    for (const QPointer<zv_object>& ob : objects()) {
        if (!ob || ob->m_type != zvob_text)
            continue;
        zv_graphics_text_item* item = ob->edit_text_item();
        if (item && item->m_editor)
            return ob;
    }
    return nullptr;
}

void zv_screen::ready_cipher()
{
    if (!m_cipher)
        m_cipher = std::make_unique<zv_encrypt>();
    if (m_cipher->m_not_initialised)
        m_cipher->initialize();
}

QString zv_screen::decipher_clipboard_text(const QString& text)
{
    ready_cipher();
    return m_cipher->decrypt_to_string(text.toUtf8());
}

void zv_screen::copy_or_cut_object(bool cut)
{
    if (zv_object* ob = edited_text_object()) {
        zv_graphics_text_item* item = ob->edit_text_item();
        if (cut)
            item->m_editor->cut();
        else
            item->m_editor->copy();
        return;
    }
    QList<const zv_object*> copied;
    for (zv_object* ob : selected_objects())
        copied.append(ob);
    if (copied.isEmpty())
        return;
    ready_cipher();
    clipboard()->setText(m_cipher->encrypt_string(zv_screen_clipboard::plain_form(copied)),
                         QClipboard::Clipboard);
    if (cut)
        delete_object();
}

void zv_screen::paste_object()
{
    const QString raw = clipboard()->text(QClipboard::Clipboard);
    if (raw.isEmpty())
        return;
    if (zv_object* ob = edited_text_object()) {
        // An object copy is kept out of the editor, enciphered or not.
        if (raw.contains(otype_end) || zv_screen_clipboard::is_object_copy(decipher_clipboard_text(raw)))
            return;
        ob->edit_text_item()->m_editor->paste();
        return;
    }
    const QString deciphered = decipher_clipboard_text(raw);
    if (!zv_screen_clipboard::is_object_copy(deciphered)) {
        if (raw.contains(otype_end))
            m_settings.log_event(sev_warning,
                                 QStringLiteral("Paste refused: the clipboard holds object data that was not "
                                                "copied by the editor."),
                                 event_editor);
        return;
    }
    const QString plain = zv_screen_clipboard::renumber(
        deciphered, [this] { return m_settings.generate_unique_id(QStringLiteral("zv_object")); });

    QStringList parts;
    for (const QString& part : plain.split(zv_screen_clipboard::divider, Qt::SkipEmptyParts)) {
        if (!part.contains(otype_end))
            continue;
        const QString fault = zv_screen_clipboard::check_part(part);
        if (!fault.isEmpty()) {
            m_settings.log_event(sev_warning, QStringLiteral("A pasted object was left out: ") + fault,
                                 event_editor);
            continue;
        }
        parts.append(part);
    }
    if (parts.isEmpty() || !m_edit_scene)
        return;
    if (object_count() + parts.size() > max_objects) {
        // Pasting only some of the objects would break the links among them.
        m_settings.log_event(
            sev_warning,
            QStringLiteral("Paste refused: %1 objects would make the screen hold more than %2.")
                .arg(parts.size())
                .arg(max_objects),
            event_editor);
        emit wired().msg_display(m_settings.get_string(QStringLiteral("paste_too_many_objects")));
        return;
    }

    // One pass: every object built, then the lists written, queued as one undo step and handed out once.
    const auto place_key = [](const zv_string& data) {
        return std::make_pair(data.get_string(QStringLiteral("position.left")),
                              data.get_string(QStringLiteral("position.top")));
    };
    QSet<std::pair<QString, QString>> places;
    QSet<QString> ids;
    for (const QPointer<zv_object>& other : objects()) {
        if (!other)
            continue;
        places.insert(place_key(other->m_working_data));
        ids.insert(other->m_id);
    }
    select_items(QStringList());
    const QString undo_list = object_list_text();
    const QString undo_results = m_working_data.get_string(results_list_key);
    QHash<int, int> highest = highest_numbers();
    QStringList pasted;
    for (const QString& part : qAsConst(parts)) {
        zv_string data(part);
        // A copy that lands where an object stands, one pasted before it included, moves once.
        const auto place = place_key(data);
        if ((!place.first.isEmpty() || !place.second.isEmpty()) && places.contains(place)) {
            data.set(QStringLiteral("position.left"), QString::number(place.first.toLongLong() + 10));
            data.set(QStringLiteral("position.top"), QString::number(place.second.toLongLong() + 10));
        }
        QString id = data.get_string(new_id_key);
        // A hand-made copy may name an id of this screen or one that is no tag name: such a part gets a
        // fresh id, so that no two objects share one and the object list reads back.
        if (!zv_screen_clipboard::is_object_id(id) || ids.contains(id))
            id = m_settings.generate_unique_id(QStringLiteral("zv_object"));
        // Every copy ends selected, none current: none needs its edit controls yet.
        zv_object* ob = build_object(data.m_text, id, highest, false);
        ob->m_saved_data = zv_string();
        places.insert(place_key(ob->m_working_data));
        ids.insert(id);
        pasted.append(id);
    }
    finish_new_objects(undo_list, undo_results, true);
    select_items(pasted);
}

void zv_screen::duplicate_object()
{
    copy_or_cut_object(false);
    paste_object();
}

void zv_screen::delete_object()
{
    const QString undo_list = object_list_text();
    const QString undo_results = m_working_data.get_string(results_list_key);
    QList<int> positions;
    for (int i = 0; i < objects().size(); ++i) {
        zv_object* ob = objects().at(i);
        if (!ob || !ob->m_selected)
            continue;
        m_results_text_order.removeAll(ob->m_id);
        ob->cleanup(true);
        positions.append(i);
    }
    broadcast_results_text_list();
    const QString results = m_results_text_order.join(QLatin1Char(';'));
    emit wired().add_change_to_queue(m_zvid, m_screen_reference, results_list_key, results, results_list_key,
                                     undo_results);
    m_working_data.set(results_list_key, results);
    for (int i = positions.size() - 1; i >= 0; --i)
        m_objects.removeAt(positions.at(i));
    update_object_area_info();
    const QString list_text = object_list_text();
    emit wired().add_change_to_queue(m_zvid, m_screen_reference, object_list_key, list_text, object_list_key,
                                     undo_list);
    m_working_data.set(object_list_key, list_text);
    broadcast_shape_objects();
    set_edit_point();
}

void zv_screen::queue_groups()
{
    const QString value = m_groups_list.join(QLatin1Char(';'));
    emit wired().add_change_to_queue(m_zvid, m_screen_reference, groups_list_key, value, QString(),
                                     QString());
    m_working_data.set(groups_list_key, value);
}

void zv_screen::group_selected()
{
    QStringList ids;
    for (zv_object* ob : selected_objects())
        ids.append(ob->m_id);
    if (ids.size() < 2)
        return;
    m_groups_list.append(ids.join(QLatin1Char(',')));
    queue_groups();
}

void zv_screen::ungroup_selected()
{
    for (zv_object* ob : selected_objects()) {
        for (QString& group : m_groups_list) {
            if (!group.contains(ob->m_id))
                continue;
            QStringList members = group.split(QLatin1Char(','));
            members.removeAll(ob->m_id);
            group = members.join(QLatin1Char(','));
        }
    }
    QStringList kept;
    for (const QString& group : qAsConst(m_groups_list)) {
        if (group.contains(QLatin1Char(',')))
            kept.append(group);
    }
    m_groups_list = kept;
    queue_groups();
}
