// Saving the database form: the settings whose widgets changed since the fill join the save queue, each
// under its own key, and go to the station in one "db_settings_change", with the local style folders
// packed when the style box is ticked.
#include "zv_page_database.h"

#include "zv_change.h"
#include "zv_text_rules.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <algorithm>

namespace {

constexpr int k_min_packing = 1000;
const QString k_style_key = QStringLiteral("zv_update_style");

// A name packed between tags and unpacked as one path component on every client.
// What the station takes into the pack, which every client writes under its "styles/".
bool packable_name(const QString& name)
{
    return !name.startsWith(QLatin1Char('.')) && zv_text_rules::plain_file_name(name);
}

QStringList listed(const QDir& folder, QDir::Filters filters)
{
    QStringList names = folder.entryList(filters | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    names.erase(
        std::remove_if(names.begin(), names.end(), [](const QString& name) { return !packable_name(name); }),
        names.end());
    return names;
}

} // namespace

QString zv_page_database::style_packing(const QString& database_folder)
{
    const QDir styles(database_folder + QStringLiteral("styles/"));
    QStringList folders;
    if (styles.exists()) {
        for (const QString& name : listed(styles, QDir::Dirs)) {
            const QDir folder(styles.filePath(name));
            if (folder.exists(QStringLiteral("style.q")) || folder.exists(QStringLiteral("style.txt")))
                folders << name;
        }
    }
    QString packing = QStringLiteral("<zv_folders>") + folders.join(QStringLiteral("<zvfolder>")) +
                      QStringLiteral("</zv_folders>");
    for (const QString& name : qAsConst(folders)) {
        const QDir folder(styles.filePath(name));
        for (const QString& file_name : listed(folder, QDir::Files)) {
            QFile file(folder.filePath(file_name));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            // Appended piece by piece: a file of many megabytes is copied once, not once per joined part.
            packing += QStringLiteral("<zvf><zv_fldr>");
            packing += name;
            packing += QStringLiteral("</zv_fldr><zv_nme>");
            packing += file_name;
            packing += QStringLiteral("</zv_nme><zv_fdata>");
            packing += QLatin1String(file.readAll().toBase64());
            packing += QStringLiteral("</zv_fdata></zvf>");
        }
    }
    return packing;
}

void zv_page_database::wire_save_queue()
{
    s_save_queue_page page(this, m_page_spec, m_connection_name, QStringLiteral("database"));
    page.save_buttons = [this] { return QList<QPushButton*>{m_save_button}; };
    page.buttons_back = [this] {
        if (m_save_button)
            m_save_button->setEnabled(!m_read_only);
    };
    page.record_name = [this](const QString& key) { return setting_name(key); };
    page.dropped = [this](const QStringList&) { refill(); };
    page.stored = [this](const QString&, const QString& key, QString& value) {
        value = m_settings.get_string(key);
        return true;
    };
    m_save_queue->attach(page);
    connect(m_save_queue, &zv_save_queue::send_signal, this, &zv_page_database::call_to_connection_signal);
    connect(m_save_queue, &zv_save_queue::message_signal, this, &zv_page_database::msg_display);
}

void zv_page_database::bind_save_queue()
{
    if (m_queue_bound)
        m_save_queue->keep();
    m_queue_bound = true;
    m_queue_folder = m_database_folder;
    m_queue_user = m_my_record.get_string(QStringLiteral("zvid"));
    const QString folder =
        m_database_folder.isEmpty() ? m_settings.get_string(QStringLiteral("db_path")) : m_database_folder;
    const QList<s_change> offered =
        m_save_queue->open(m_queue_user.isEmpty() ? QString() : folder, m_queue_user);
    if (offered.isEmpty())
        return;
    m_save_queue->prune();
    if (!m_save_queue->queued().isEmpty())
        emit msg_display(m_page_spec.get_string(QStringLiteral("database_changes_not_saved_warning")));
}

QString zv_page_database::setting_name(const QString& key) const
{
    for (const zv_string& control : controls()) {
        const QString name = control.get_string(QStringLiteral("name"));
        if (!name.isEmpty() && (key == name || key == name + QStringLiteral("_data")))
            return control.get_string(QStringLiteral("display_name"));
    }
    return QString();
}

void zv_page_database::update_data(QStringList types, QStringList list)
{
    bool refused = false;
    for (int i = 0; i < types.size(); ++i)
        refused = refused ||
                  (types.at(i) == QLatin1String("settings") && (i >= list.size() || list.at(i).isEmpty()));
    if (!refused)
        return;
    if (m_save_queue->sending())
        m_save_queue->refuse(QString());
    else if (m_save_button)
        m_save_button->setEnabled(!m_read_only);
}

void zv_page_database::queue_edits()
{
    bool refused_text = false;
    // A value holding a tag bracket would break the settings record on the station and every client.
    auto unsafe = [&](const QString& value) {
        if (!value.contains(QLatin1Char('<')) && !value.contains(QLatin1Char('>')))
            return false;
        refused_text = true;
        return true;
    };
    // The value the user now wants for a setting: queued when it is new, taken out when set back.
    auto take = [this](const QString& key, const QString& wanted) {
        const QList<s_change>& unconfirmed = m_save_queue->unconfirmed();
        const int index = find_change(unconfirmed, key);
        const QString stored = m_settings.get_string(key);
        if (index >= 0 ? wanted == unconfirmed.at(index).change_data.get_string(key) : wanted == stored)
            return;
        if (wanted == stored)
            m_save_queue->set_back(key, key, stored);
        else
            m_save_queue->queue(key, key, wanted);
    };

    for (const zv_string& control : controls()) {
        if (!m_super_user && control.get_int(QStringLiteral("super_user_only")) == 1)
            continue;
        const QString type = control.get_string(QStringLiteral("type"));
        const QString name = control.get_string(QStringLiteral("name"));
        const QList<s_read_back> parts = read_control(control);
        if (type == QLatin1String("colour")) {
            zv_string colour(m_settings.get_string(name));
            bool changed = false;
            for (const s_read_back& part : parts) {
                if (!m_shown.contains(part.key) || m_shown.value(part.key) == part.value)
                    continue;
                const bool value_part = part.key.endsWith(QLatin1String("/value"));
                if ((value_part && part.value.isEmpty()) || unsafe(part.value))
                    continue;
                colour.set(value_part ? QStringLiteral("value") : QStringLiteral("label"), part.value);
                changed = true;
            }
            if (!parts.isEmpty())
                take(name, changed ? colour.m_text : m_settings.get_string(name));
            continue;
        }
        for (const s_read_back& part : parts) {
            if (!m_shown.contains(part.key))
                continue;
            if (m_shown.value(part.key) == part.value) {
                take(part.key, m_settings.get_string(part.key));
            } else if (part.key == k_style_key) {
                // Ticked, the box sends the local style folders, when there is something to send.
                const QString packing = style_packing(m_database_folder);
                if (packing.size() >= k_min_packing)
                    take(part.key, packing);
            } else if (!unsafe(part.value)) {
                take(part.key, part.value);
            }
        }
    }
    if (refused_text)
        emit msg_display(m_page_spec.get_string(QStringLiteral("db_settings_brackets_warning")));
}

bool zv_page_database::user_save(bool ask)
{
    // A viewer who may not change the settings keeps them held: nothing could go.
    if (!m_read_only)
        m_save_queue->release_refused();
    return check_for_save(ask);
}

bool zv_page_database::check_for_save(bool ask)
{
    if (m_read_only || !m_form_built)
        return false;
    queue_edits();
    m_save_queue->prune();
    QString names;
    for (const s_change& change : m_save_queue->queued())
        if (!m_save_queue->refused().contains(change.zvid))
            names += QLatin1Char('\n') + setting_name(change.zvid);
    QString title = m_page_spec.get_string(QStringLiteral("application_title"));
    if (!m_connection_name.isEmpty())
        title += QStringLiteral(": ") + m_connection_name;
    const bool out = m_save_queue->save(
        ask, title,
        m_page_spec.get_string(QStringLiteral("db_settings_change_question")) + QLatin1Char('\n') + names,
        [this] { return !m_read_only; });
    // The form shows the stored settings and, over them, what is still on its way.
    refill();
    return out;
}
