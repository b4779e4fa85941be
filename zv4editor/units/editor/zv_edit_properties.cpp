// The screen property strip below the screen in the layout scene: filled from the shown screen, and
// each user change queued as one screen change with its undo data.
#include "zv_edit.h"

#include "zv_plain_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QTabWidget>

namespace {

// The value of a combo item as a 16-bit decimal integer, or false.
bool option_value(const QComboBox* combo, int index, int& value)
{
    // An index of -1, which a combo has when nothing is selected, is refused here along with a
    // missing combo, so callers can pass the index from the signal unchecked.
    if (!combo || index < 0 || index >= combo->count())
        return false;
    const QVariant data = combo->itemData(index);
    if (!data.isValid())
        return false;
    bool ok = false;
    // Text that is no number leaves ok false. Text such as "40000" parses but falls outside the
    // 16-bit range, so it is refused as well, and value then still holds the parsed number: use it
    // only after a true result.
    value = data.toString().toInt(&ok, 10);
    return ok && value >= -32768 && value <= 32767;
}

} // namespace

// Finds the item by its stored text, not by number, so "1" and "01" do not match. An empty value
// looks for "0", and no match gives -1, which setCurrentIndex shows as an empty selection.
int zv_edit::option_index(const QComboBox* combo, const QString& value)
{
    const QString wanted = value.isEmpty() ? QStringLiteral("0") : value;
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemData(i).toString() == wanted)
            return i;
    return -1;
}

void zv_edit::display_screen_settings(zv_string screen_data)
{
    // The change slots below return while m_updating is set, so filling the widgets queues
    // nothing. The earlier value is put back at the end instead of false, so that a caller already
    // updating stays protected.
    const bool was_updating = m_updating;
    m_updating = true;
    if (m_min_score_spin)
        m_min_score_spin->setValue(screen_data.get_double(QStringLiteral("min_score_limit"), -9999.0));
    if (m_max_score_spin) {
        m_max_score_spin->setValue(screen_data.get_double(QStringLiteral("max_score_limit"), 1.0));
        if (screen_data.get_int(QStringLiteral("score_max_type"), 0) == 0)
            m_max_score_spin->setDisabled(true);
    }
    if (m_score_max_type_combo)
        m_score_max_type_combo->setCurrentIndex(
            option_index(m_score_max_type_combo, screen_data.get_string(QStringLiteral("score_max_type"))));
    if (m_max_selections_spin)
        m_max_selections_spin->setValue(int(screen_data.get_int(QStringLiteral("max_selections"), 0)));
    if (m_screen_type_combo)
        m_screen_type_combo->setCurrentIndex(
            option_index(m_screen_type_combo, screen_data.get_string(QStringLiteral("screen_type"))));
    if (m_flagged_box) {
        // The clamp keeps the cast within Qt's three check states, 0 to 2: a stored 5 becomes 2
        // (checked), and -1 becomes 0 (unchecked).
        m_flagged_box->setCheckState(
            Qt::CheckState(qBound(0LL, screen_data.get_int(QStringLiteral("flagged"), 0), 2LL)));
        m_flagged_box->setToolTip(flagged_tooltip(screen_data.get_string(QStringLiteral("flagged_by"))));
    }
    if (m_tabs) {
        for (QWidget* page : {m_layout_tab.data(), m_preview_tab.data()})
            set_tab_enabled(tab_index_of(page), true);
    }
    set_undo_and_redo();
    m_updating = was_updating;
}

// Picks the first screen of the current version that is selected and not blocked. The list holds
// QPointers, which turn null when a screen is deleted, hence the test before each use. Null means
// that there is nothing to edit.
zv_screen* zv_edit::property_target()
{
    s_screen_list* entry = version_entry(m_current_version);
    if (!entry)
        return nullptr;
    for (const QPointer<zv_screen>& screen : qAsConst(entry->screens))
        if (screen && screen->m_selected && !screen->m_blocked)
            return screen;
    return nullptr;
}

QString zv_edit::flagged_tooltip(const QString& flagged_by) const
{
    QString tooltip = m_texts.get_string(QStringLiteral("ob_flagged.tooltip"));
    if (!flagged_by.isEmpty())
        tooltip += QStringLiteral("\n\n") + m_texts.get_string(QStringLiteral("ob_flagged.changed_by")) +
                   QLatin1Char(' ') + flagged_by;
    return zv_plain_text(tooltip);
}

// Shared end of the change slots. The key also serves as the undo tag, and since it is not empty,
// add_change_to_queue records an undo step. Without an editable screen the change is dropped.
void zv_edit::queue_property(const QString& key, const QString& value)
{
    zv_screen* screen = property_target();
    if (!screen)
        return;
    // The undo step restores what the screen showed before this change; the working data takes the
    // queued text, so that it equals the station's echo.
    const QString before = screen->m_working_data.get_string(key);
    add_change_to_queue(screen->m_zvid, screen->m_screen_reference, key, value, key, before);
    screen->m_working_data.set(key, value);
    screen->set_edit_point();
}

void zv_edit::flagged_changed(int value)
{
    if (m_updating)
        return;
    // For this key, add_change_to_queue also queues "flagged_by" with the user's name and the
    // time.
    queue_property(QStringLiteral("flagged"), QString::number(value));
}

void zv_edit::screen_type_change(int value)
{
    if (m_updating)
        return;
    int type = 0;
    if (!option_value(m_screen_type_combo, value, type))
        return;
    queue_property(QStringLiteral("screen_type"), m_screen_type_combo->itemData(value).toString());
}

void zv_edit::max_selections_changed(int value)
{
    if (m_updating)
        return;
    queue_property(QStringLiteral("max_selections"), QString::number(value));
}

void zv_edit::score_max_type_change(int value)
{
    if (m_updating)
        return;
    int type = 0;
    if (!option_value(m_score_max_type_combo, value, type))
        return;
    queue_property(QStringLiteral("score_max_type"), QString::number(type));
    // The maximum can be edited only with a type other than 0, in a version that is not read-only
    // and with a station connection.
    if (m_max_score_spin)
        m_max_score_spin->setEnabled(type != 0 && !m_version_read_only && m_station_connection);
}

void zv_edit::max_score_changed(double value)
{
    if (m_updating)
        return;
    // Written with two decimals and a point in any locale: 0.5 is queued as "0.50".
    queue_property(QStringLiteral("max_score_limit"), QString::number(value, 'f', 2));
}

void zv_edit::min_score_changed(double value)
{
    if (m_updating)
        return;
    queue_property(QStringLiteral("min_score_limit"), QString::number(value, 'f', 2));
}
