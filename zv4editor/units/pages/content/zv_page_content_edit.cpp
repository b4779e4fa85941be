// The content page's edits of the shown record: each field of the view and access tabs writes its
// record tags into the change queue; the change feed refills the fields it may.
#include "zv_content_fields.h"
#include "zv_content_records.h"
#include "zv_page_common.h"
#include "zv_page_content.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimeEdit>

using namespace zv_page_common;
using namespace zv_content_fields;

namespace {

constexpr int history_time_out_ms = 40000;
// Both limits count characters of the value as it is queued, not as it is shown; longer text is
// cut in the field as well as in the value.
constexpr int max_description = 1000;
// Line breaks in notes are counted after they have become the eight letters "zvreturn", so ten
// breaks use up 80 of these 2000.
constexpr int max_notes = 2000;
// The dynamic property through which the shared slots learn which field sent a signal; a sender
// whose property names no field is ignored.
const char field_property[] = "zv_field";

} // namespace

// The text, list and choice edits of this page all reach the save queue through here. The typed
// flag marks text the user wrote freely, which is checked and converted for the station; values
// the code makes itself go in as they are.
void zv_page_content::individual_text_change(const QString& tag, const QString& value, bool typed)
{
    // Filling the widgets fires the same signals as editing them, so m_updating keeps a refill
    // from being queued as the user's change.
    if (m_updating || m_read_only || m_shown_record < 0 || m_shown_record >= m_content_records.size())
        return;
    // A description keeps its line breaks; other values are one line.
    const QString one_line = tag == QLatin1String("description") ? value.trimmed() : value.simplified();
    const s_content_record_details& content = m_content_records.at(m_shown_record);
    if (typed && m_station_connection) {
        // What the station cannot hold is not sent; the field's earlier edit goes with it, so that no
        // part of the text is saved, and the other changes are saved as ever.
        const QChar refused = station_refused_character(one_line);
        // The record's own value goes to set_back here, not the refused text.
        if (!refused.isNull()) {
            m_save_queue->set_back(content.zvid, tag, content.record.get_string(tag));
            emit msg_display(
                refused_character_warning(m_spec, QStringLiteral("markup_not_allowed_warning"), refused));
            return;
        }
    }
    // The comparison below is with the record's stored form, so typed text is converted before it.
    const QString text = typed ? stored_value(one_line, m_station_connection) : one_line;
    // An edit undone by hand leaves nothing to save: with "Algebra" stored, "Algebra 2" is queued,
    // and typing "Algebra" again takes the set_back path.
    if (content.record.get_string(tag) == text)
        m_save_queue->set_back(content.zvid, tag, text);
    else
        add_change_to_queue(content.zvid, tag, text);
}

// One slot serves all the single-value fields: it finds the field from the sender, turns the
// widget's state into the stored text by the field's kind, applies the rules for type and status,
// then passes the value on. Called directly rather than by a signal it does nothing, for sender()
// is then null.
void zv_page_content::individual_field_changed()
{
    QObject* source = sender();
    const QString name = source ? source->property(field_property).toString() : QString();
    const s_field* definition = field(name);
    if (!definition)
        return;
    zv_widget& widget = individual(name);

    // These two follow their lists also while the page fills them.
    if (definition->tag.startsWith(QLatin1String("availability.")) && definition->kind == zvw_combo_box) {
        // The position in the list is the stored value, not the item's data: choosing the fourth
        // entry writes "3". Reordering the entries would change the meaning of saved records.
        if (!m_updating && widget.m_combo_box && widget.m_combo_box->currentIndex() >= 0)
            individual_text_change(definition->tag, QString::number(widget.m_combo_box->currentIndex()));
        hide_show_time_edits();
        return;
    }
    if (name == QLatin1String("individual_valid_for_type")) {
        bool number = false;
        const int value =
            widget.m_combo_box ? widget.m_combo_box->currentData().toString().toInt(&number) : 0;
        // Also the way out when there is no combo box, since the flag then stays false.
        if (!number)
            return;
        show_valid_for_controls(value);
        // The controls follow the choice in any case, but the value is queued only if the field's
        // level is within the one displayed.
        if (widget.m_display_level <= m_individual_display_level)
            individual_text_change(definition->tag, QString::number(value));
        return;
    }
    if (m_updating || m_shown_record < 0 || m_shown_record >= m_content_records.size())
        return;
    const s_content_record_details& content = m_content_records.at(m_shown_record);

    QString value;
    switch (definition->kind) {
    case zvw_line_edit:
        value = widget.m_line_edit->text();
        if (definition->tag == QLatin1String("name"))
            value = capitalised(value);
        break;
    case zvw_text_edit: {
        value = widget.m_text_edit->toPlainText();
        const bool notes = definition->tag == QLatin1String("notes");
        // Done before the value is passed on, because individual_text_change simplifies notes to
        // one line and would turn real line breaks into spaces.
        if (notes)
            value.replace(QLatin1Char('\n'), QStringLiteral("zvreturn"));
        const int limit = notes ? max_notes : max_description;
        if (value.size() > limit) {
            value = value.left(limit);
            // Setting the text again signals a change and comes back into this slot; the flag
            // makes that inner call return at the guard above.
            m_updating = true;
            QString shown = value;
            if (notes)
                shown.replace(QStringLiteral("zvreturn"), QStringLiteral("\n"));
            widget.m_text_edit->setPlainText(shown);
            // setPlainText puts the cursor at the start, so it is moved to the end for the user to
            // type on.
            widget.m_text_edit->moveCursor(QTextCursor::End);
            m_updating = false;
        }
        break;
    }
    case zvw_combo_box:
        value = widget.m_combo_box->currentData().toString();
        // An item without data is no choice to save, except for the development status, where
        // empty is a value of its own.
        if (value.isEmpty() && definition->tag != QLatin1String("development_status"))
            return;
        break;
    case zvw_spin_box:
        value = QString::number(widget.m_spin_box->value());
        break;
    case zvw_date_edit:
        value = widget.m_date_edit->date().toString(QStringLiteral("yyyyMMdd"));
        break;
    case zvw_time_edit:
        if (!widget.m_time_edit->time().isValid())
            return;
        // Hours and minutes without a separator: five past nine in the morning is "0905".
        value = widget.m_time_edit->time().toString(QStringLiteral("HHmm"));
        break;
    case zvw_check_box: {
        // A half-ticked box counts differently by tag: for tags ending in ".view" only a full tick
        // is "yes", while for the others a partial tick already gives "1".
        const bool on = widget.m_check_box->checkState() != Qt::Unchecked;
        if (definition->tag.endsWith(QLatin1String(".view")))
            value = widget.m_check_box->checkState() == Qt::Checked ? QStringLiteral("yes")
                                                                    : QStringLiteral("no");
        else
            value = on ? QStringLiteral("1") : QStringLiteral("0");
        break;
    }
    default:
        return;
    }

    // One role field may stand for several tags: each pair from role_tags is queued under the
    // field's tag, a dot and the pair's first part, so the tag itself is not written.
    if (definition->place == place_role) {
        for (const auto& pair : role_tags(definition->spec_key, value))
            individual_text_change(definition->tag + QLatin1Char('.') + pair.first, pair.second,
                                   definition->kind == zvw_line_edit);
        return;
    }
    if (definition->tag == QLatin1String("c_type") && m_user_type != user_super_user) {
        // Below a super user nothing becomes or stops being a course or a message.
        const int to = value.toInt();
        // Both directions are refused, judged by the stored type: 1 to 2 passes, while 1 to 4 and
        // 0 to 1 put the list back. Text that is no number reads as 0 and is refused too.
        if (to == 0 || to == 4 || content.c_type == 0 || content.c_type == 4) {
            m_updating = true;
            widget.set(QString(), QString::number(content.c_type));
            m_updating = false;
            return;
        }
    }
    if (definition->tag == QLatin1String("status")) {
        bool number = false;
        const int status = value.toInt(&number);
        if (!number)
            return;
        // Checked before anything is queued, so a refused status does not reach the queue from
        // this call.
        if (!zv_content_records::activation_allowed(content, status)) {
            emit msg_display(m_spec.get_string(QStringLiteral("publish.status_and_publish_warning")));
            // The list goes back to the stored status.
            m_updating = true;
            widget.set(QString(), content.record.get_string(QStringLiteral("status")));
            m_updating = false;
            return;
        }
    }
    // Only line and text edits count as typed; the other kinds give values the page itself built.
    individual_text_change(definition->tag, value,
                           definition->kind == zvw_line_edit || definition->kind == zvw_text_edit);
    // A lending record borrows nothing. Its borrowers go back to their own settings when it stops
    // lending: the station resets and pushes them, since they may be records this user cannot change.
    if (definition->tag == QLatin1String("lend_settings") && value == QLatin1String("1"))
        for (const char* key : {"advanced_borrow", "availability_borrow", "access_borrow",
                                "options_and_buttons_borrow", "pass_categories_borrow", "pass_rules_borrow"})
            individual_text_change(QString::fromLatin1(key), QStringLiteral("0"));
}

// Rebuilds the whole value from the ticks of every row, whichever row changed, as the tag holds
// the complete list. Column 0 has the id and column 1 the tick.
void zv_page_content::individual_list_changed(int row, int)
{
    QObject* source = sender();
    const QString name = source ? source->property(field_property).toString() : QString();
    const s_field* definition = field(name);
    if (!definition || m_updating)
        return;
    QTableWidget* table = individual(name).m_check_list;
    if (!table)
        return;
    QStringList ids;
    for (int r = 0; r < table->rowCount(); ++r) {
        const QTableWidgetItem* id = table->item(r, 0);
        const QTableWidgetItem* tick = table->item(r, 1);
        if (id && tick && tick->checkState() != Qt::Unchecked && !id->text().isEmpty())
            ids << id->text();
    }
    const QString open = QStringLiteral("<") + definition->element + QStringLiteral(">");
    const QString close = QStringLiteral("</") + definition->element + QStringLiteral(">");
    // The elements follow each other with no separator, in row order. With nothing ticked the
    // value stays empty and is still passed on, which is how a list is cleared.
    QString value;
    for (const QString& id : qAsConst(ids))
        value += open + id + close;
    if (definition->tag == QLatin1String("account_id") && ids.contains(any_account)) {
        // Every organisation excludes naming any one of them.
        value = any_account_item;
        // Each tick taken away below would otherwise signal this slot again with the list half
        // changed. The flag must be down again before the value is passed on, or
        // individual_text_change would drop it.
        m_updating = true;
        int any_row = -1;
        for (int r = 0; r < table->rowCount(); ++r) {
            const QTableWidgetItem* id = table->item(r, 0);
            if (id && id->text() == any_account)
                any_row = r;
            else if (QTableWidgetItem* tick = table->item(r, 1))
                tick->setCheckState(Qt::Unchecked);
        }
        m_updating = false;
        // Ticking the row for every organisation clears the others without a word; the warning is
        // for a change made in another row while that one is ticked.
        if (row != any_row)
            emit msg_display(m_spec.get_string(QStringLiteral("any_org_exclusive_warning")));
    }
    individual_text_change(definition->tag, value);
}

void zv_page_content::individual_history_button_slot()
{
    if (m_shown_record < 0 || m_shown_record >= m_content_records.size()) {
        emit msg_display(m_spec.get_string(QStringLiteral("no_selected_content_warning")));
        return;
    }
    // Leaves before the waiting display is put up, since without a station no answer would come to
    // replace it.
    if (!m_station_connection)
        return;
    show_history_waiting(m_individual_change_history, m_spec);
    emit call_to_connection_signal(
        QStringLiteral("<cmd>send_change_history</cmd><type>content</type><zvid>") +
            m_content_records.at(m_shown_record).zvid + QStringLiteral("</zvid>"),
        history_time_out_ms);
}

// Refills the shown record after its stored values changed, sparing the fields with unsaved edits,
// and warns if one of the changed tags is among those.
void zv_page_content::redisplay_shown_record(const QStringList& changed_tags)
{
    if (m_shown_record < 0 || m_shown_record >= m_content_records.size())
        return;
    const s_content_record_details& content = m_content_records.at(m_shown_record);
    // What the user has typed and not saved stays in its field.
    QStringList keep;
    const QList<s_change> unconfirmed = m_save_queue->unconfirmed();
    const int index = find_change(unconfirmed, content.zvid);
    if (index >= 0)
        keep << change_tags(unconfirmed.at(index));
    bool kept = false;
    // Tags match when equal or when one contains the other: "access" meets "access.view" either
    // way round. The added dot keeps "name" from matching "names". The result only decides on the
    // warning; show_record gets the full list to keep.
    for (const QString& tag : changed_tags)
        for (const QString& queued : qAsConst(keep))
            kept = kept || tag == queued || tag.startsWith(queued + QLatin1Char('.')) ||
                   queued.startsWith(tag + QLatin1Char('.'));
    // Noted before the refill and restored after it, unless the refreshed record has that tab
    // disabled.
    const int role = m_individual_access_tabs->currentIndex();
    show_record(content.zvid, keep, true);
    if (m_individual_access_tabs->isTabEnabled(role))
        m_individual_access_tabs->setCurrentIndex(role);
    if (kept)
        emit msg_display(m_spec.get_string(QStringLiteral("content_field_kept_warning")));
}

void zv_page_content::show_linked_user_groups_slot()
{
    if (m_shown_record < 0 || m_shown_record >= m_content_records.size()) {
        emit msg_display(m_spec.get_string(QStringLiteral("no_selected_content_warning")));
        return;
    }
    // The window is made once and reused, so a second request empties it instead of opening
    // another.
    if (m_linked_groups_window) {
        m_linked_groups_window->clear();
    } else {
        // A tool window of the page's own, deleted with it; it opens over the view.
        m_linked_groups_window = new QListWidget(this);
        m_linked_groups_window->setWindowFlags(Qt::Tool);
        m_linked_groups_window->setWindowIcon(QIcon(QStringLiteral("../Resources/resources/owl_icon_t.png")));
        QWidget* ancestor = parentWidget();
        // Climbs to the dock or the topmost parent and opens at its position. If neither is met
        // within 20 levels the window is not moved.
        for (int level = 0; ancestor && level < 20; ++level) {
            if (ancestor->objectName() == QLatin1String("zv_dock") || !ancestor->parentWidget()) {
                m_linked_groups_window->move(ancestor->pos());
                break;
            }
            ancestor = ancestor->parentWidget();
        }
    }
    const s_content_record_details& content = m_content_records.at(m_shown_record);
    m_linked_groups_window->setWindowTitle(m_spec.get_string(QStringLiteral("individual_sug_title")) +
                                           QStringLiteral(" ") + content.name);
    // At log-on update_settings fills m_usergroups with active groups only, sorted by name, and
    // the window keeps the order of that list.
    for (const s_usergroup_details& group : qAsConst(m_usergroups))
        if (group.linked_content.contains(content.zvid))
            m_linked_groups_window->addItem(group.name);
    // An empty window would say nothing.
    if (m_linked_groups_window->count() == 0) {
        m_linked_groups_window->addItem(m_spec.get_string(QStringLiteral("individual_sug_none")));
        // Without flags the line reads as a notice and cannot be selected like a group.
        m_linked_groups_window->item(0)->setFlags(Qt::NoItemFlags);
    }
    m_linked_groups_window->show();
}

// Clears what belongs to the record shown before, its change history included. The window is
// hidden, not deleted, so the pointer stays good for the next request.
void zv_page_content::empty_linked_groups()
{
    empty_history(m_individual_change_history);
    if (m_linked_groups_window) {
        m_linked_groups_window->clear();
        m_linked_groups_window->hide();
    }
}
