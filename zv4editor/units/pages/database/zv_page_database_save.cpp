// Saving the database form: the settings whose widgets changed since the fill go to the station in one
// "db_settings_change", with the local style folders packed when the style setting changed.
#include "zv_page_database.h"

#include "zv_modal.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <algorithm>

namespace {

constexpr int k_max_controls = 200;
constexpr int k_min_packing = 1000;
const QString k_style_key = QStringLiteral("zv_update_style");

// A name packed between tags and unpacked as one path component on every client.
bool packable_name(const QString& name)
{
    return !name.isEmpty() && !name.startsWith(QLatin1Char('.')) && !name.contains(QLatin1Char('<')) &&
           !name.contains(QLatin1Char('>')) && !name.contains(QLatin1Char('/')) &&
           !name.contains(QLatin1Char('\\'));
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

bool zv_page_database::check_for_save(bool ask)
{
    if (m_read_only)
        return false;
    if (m_save_button)
        m_save_button->setEnabled(false);

    zv_string change_data;
    zv_string change_list;
    QString changed_names;
    bool refused_text = false;
    auto record = [&](const QString& key, const QString& value, const QString& display_name) {
        change_list.m_text += QStringLiteral("<tag>") + key + QStringLiteral("</tag>");
        changed_names += QLatin1Char('\n') + display_name;
        change_data.set(key, value);
    };
    // A value holding a tag bracket would break the settings record on the station and every client.
    auto unsafe = [&](const QString& value) {
        if (!value.contains(QLatin1Char('<')) && !value.contains(QLatin1Char('>')))
            return false;
        refused_text = true;
        return true;
    };

    const QList<zv_string> all_controls = controls();
    for (const zv_string& control : all_controls) {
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
            if (changed)
                record(name, colour.m_text, control.get_string(QStringLiteral("display_name")));
            continue;
        }
        for (const s_read_back& part : parts) {
            if (m_shown.contains(part.key) && m_shown.value(part.key) != part.value && !unsafe(part.value))
                record(part.key, part.value, part.display_name);
        }
    }
    if (refused_text)
        emit msg_display(m_page_spec.get_string(QStringLiteral("db_settings_brackets_warning")));

    bool changed = !change_list.is_empty();
    if (changed && ask) {
        emit msg_display(QString());
        QString title = m_page_spec.get_string(QStringLiteral("application_title"));
        if (!m_connection_name.isEmpty())
            title += QStringLiteral(": ") + m_connection_name;
        const QMessageBox::StandardButton answer =
            zv_modal::question(this, title,
                               m_page_spec.get_string(QStringLiteral("db_settings_change_question")) +
                                   QLatin1Char('\n') + changed_names,
                               QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        if (answer != QMessageBox::Yes)
            changed = false;
    }
    if (!changed) {
        m_have_last_call = false;
        display_settings(m_settings.m_text, m_super_user, m_my_record.m_text);
        return false;
    }

    long long list_position = 0;
    for (int count = 0; count < k_max_controls; ++count) {
        const QString key = change_list.get_from_list(list_position, QStringLiteral("tag"));
        if (key.isEmpty())
            break;
        if (key == k_style_key) {
            const QString packing = style_packing(m_database_folder);
            if (packing.size() >= k_min_packing) {
                change_data.set(key, packing);
            } else {
                change_data.remove(key);
                const QString entry = QStringLiteral("<tag>") + key + QStringLiteral("</tag>");
                const int at = change_list.m_text.indexOf(entry);
                change_list.m_text.remove(at, entry.size());
                list_position = qMax<long long>(0, list_position - entry.size());
            }
        }
        m_settings.set(key, change_data.get_string(key));
    }

    // What the form shows now is what was sent; a second save finds nothing to send.
    for (const zv_string& control : all_controls) {
        if (m_super_user || control.get_int(QStringLiteral("super_user_only")) != 1)
            remember_shown(control);
    }
    m_save_pending = true;
    emit call_to_connection_signal(QStringLiteral("<cmd>db_settings_change</cmd><change_data>") +
                                       change_data.m_text + QStringLiteral("</change_data><change_list>") +
                                       change_list.m_text + QStringLiteral("</change_list>"),
                                   40000);
    return true;
}
