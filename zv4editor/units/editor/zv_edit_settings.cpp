// The editor's part of the log-on, the content id index file and the editor settings text that the
// content page keeps between runs.
#include "zv_edit.h"

#include "zv_save_queue.h"

#include "zv_paste_box.h"
#include "zv_server.h"
#include "zv_splitter.h"
#include "zv_table.h"

#include <QComboBox>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSet>
#include <QVector>

namespace {

const QString template_content = QStringLiteral("zv_special_template");

} // namespace

QString zv_edit::cid_hash_path() const
{
    return m_content_edit_table ? m_content_edit_table->m_table_path + QStringLiteral("cidhash") : QString();
}

void zv_edit::set_content_read_only(bool read_only)
{
    m_content_read_only = read_only;
}

void zv_edit::update_settings(e_user_type user_type, QString rights, QString settings, zv_table* content_edit,
                              QStringList content_ids)
{
    const bool was_updating = m_updating;
    m_updating = true;
    clear(true);
    m_current_tab = 0;
    update_live_controls(m_station_connection);
    m_settings = zv_string(settings);
    m_user_type = user_type;
    create_publish_menu();
    m_rights = zv_string(rights);
    m_read_only = m_rights.get_int(QStringLiteral("edit_rs.read_only"), 0) == 1;
    m_content_record = zv_string();
    m_content_edit_table = content_edit;
    // Every log-on names its own database folder: a view that changes connection must not keep the
    // first station's version files and styles.
    QString folder = m_settings.get_string(QStringLiteral("db_path"));
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    if (!folder.isEmpty())
        m_database_folder = folder;
    // What this user left unconfirmed in this database: kept at the last log-off, or in the file after
    // the program ended without a log-off. The next save drops what the records already hold.
    const QList<s_change> offered =
        m_unsent->open(m_database_folder, m_rights.get_string(QStringLiteral("zvid")));
    if (!offered.isEmpty()) {
        m_changes = offered;
        emit msg_display(changes_not_saved_text());
    }
    m_offered_screens =
        m_unsent_screens->open(m_database_folder, m_rights.get_string(QStringLiteral("zvid")));
    if (!m_content_edit_table)
        return;

    m_cid_hash.clear();
    if (read_cid_hash())
        index_unindexed_records();
    else
        rebuild_cid_hash(content_ids);

    if (QComboBox* templates = m_results_template.m_combo_box) {
        templates->clear();
        templates->addItem(m_texts.get_string(QStringLiteral("results_template_custom_label")),
                           QStringLiteral("0"));
        for (int n = 1; n <= 49; ++n) {
            const QString name =
                m_settings.get_string(QStringLiteral("results_tempate.t") + QString::number(n));
            if (name.isEmpty())
                break;
            templates->addItem(name, QString::number(n));
        }
    }
    if (QComboBox* styles = m_visual_style.m_combo_box) {
        styles->clear();
        styles->addItem(m_texts.get_string(QStringLiteral("visual_style_default_label")),
                        QStringLiteral("0"));
        if (!m_database_folder.isEmpty()) {
            const QDir folder_list(m_database_folder + QStringLiteral("styles/"));
            const QStringList names =
                folder_list.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
            for (const QString& name : names) {
                const QDir style(folder_list.filePath(name));
                if (style.exists(QStringLiteral("style.q")) || style.exists(QStringLiteral("style.txt")))
                    styles->addItem(name, name);
            }
        }
    }
    for (zv_table_widget* table : {m_rules_table.data(), m_categories_table.data()})
        if (table)
            table->clearContents();
    m_updating = was_updating;
}

bool zv_edit::read_cid_hash()
{
    QFile file(cid_hash_path());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    QDataStream in(bytes);
    quint32 count = 0;
    in >> count;
    // Each entry takes at least two length fields: a count beyond that is damage, not a huge index.
    if (in.status() != QDataStream::Ok || quint64(count) * 8 > quint64(bytes.size())) {
        zv_string().log_event(
            sev_warning, QStringLiteral("The content index file is damaged; it is rebuilt."), event_editor);
        return false;
    }
    QMultiHash<QString, QString> read;
    for (quint32 i = 0; i < count; ++i) {
        QString key;
        QString value;
        in >> key >> value;
        if (in.status() != QDataStream::Ok)
            break;
        read.insert(key, value);
    }
    if (in.status() != QDataStream::Ok || !in.atEnd()) {
        zv_string().log_event(
            sev_warning, QStringLiteral("The content index file is damaged; it is rebuilt."), event_editor);
        return false;
    }
    m_cid_hash = read;
    return true;
}

void zv_edit::rebuild_cid_hash(const QStringList& content_ids)
{
    // A record whose content is not among the local content records yet (a sync still under way, or an
    // empty content list) is kept and indexed: deleting it would lose screens the station never resends.
    int unknown = 0;
    for (qint64 row = 0; row < m_content_edit_table->m_row_count; ++row) {
        const zv_string record(m_content_edit_table->get_record_at(row));
        if (record.m_text.isEmpty())
            continue;
        const QString content_id = record.get_string(QStringLiteral("content_id"));
        const QString zvid = record.get_string(QStringLiteral("zvid"));
        if (content_id.isEmpty() || zvid.isEmpty())
            continue;
        if (content_id != template_content && !content_ids.contains(content_id))
            ++unknown;
        m_cid_hash.insert(content_id, zvid);
    }
    if (unknown > 0)
        zv_string().log_event(sev_warning,
                              QStringLiteral("Content edit records whose content is not held locally: ") +
                                  QString::number(unknown) + QStringLiteral("; they are kept."),
                              event_editor);
    m_cid_hash_stale = false;
    save_cid_hash();
}

void zv_edit::index_unindexed_records()
{
    // The file only follows what this editor heard from the feed: records that reached the table while
    // no editor was listening (the synchronisation at log-on, a whole-table download) are added here, or
    // their content would open without them and its next screen order would leave them out.
    QSet<QString> indexed;
    indexed.reserve(m_cid_hash.size());
    for (auto entry = m_cid_hash.cbegin(); entry != m_cid_hash.cend(); ++entry)
        indexed.insert(entry.value());
    int added = 0;
    for (const QString& zvid : m_content_edit_table->zvids()) {
        if (indexed.contains(zvid))
            continue;
        const QString content_id = zv_string(m_content_edit_table->get_record(zvid)).get_string("content_id");
        if (content_id.isEmpty())
            continue;
        m_cid_hash.insert(content_id, zvid);
        ++added;
    }
    if (added > 0)
        save_cid_hash();
}

void zv_edit::save_cid_hash_soon()
{
    if (!m_cid_hash_save.isActive())
        m_cid_hash_save.start();
}

void zv_edit::save_cid_hash()
{
    m_cid_hash_save.stop();
    if (!m_content_edit_table)
        return;
    QSaveFile file(cid_hash_path());
    if (!file.open(QIODevice::WriteOnly))
        return;
    // The stream's own form of a hash (its size, then its pairs from the last to the first), written
    // from one walk forward: its operator steps back through a bucket from its start at every pair,
    // which with the 20,000 screens of one content under one key took seconds.
    QVector<QMultiHash<QString, QString>::const_iterator> pairs;
    pairs.reserve(m_cid_hash.size());
    for (auto it = m_cid_hash.cbegin(); it != m_cid_hash.cend(); ++it)
        pairs.append(it);
    QDataStream out(&file);
    out << quint32(pairs.size());
    for (int i = pairs.size() - 1; i >= 0; --i)
        out << pairs.at(i).key() << pairs.at(i).value();
    file.commit();
}

QString zv_edit::grab_settings()
{
    if (!m_screen_splitter || !m_left_splitter || !m_settings_splitter)
        return QString();
    QString text;
    const auto add = [&text](const QString& key, const QString& value) {
        text += QLatin1Char('<') + key + QLatin1Char('>') + value + QStringLiteral("</") + key +
                QStringLiteral(">\n");
    };
    const QList<int> screen_sizes = m_screen_splitter->sizes();
    if (!screen_sizes.isEmpty())
        add(QStringLiteral("screen_splitter_size"),
            QString::number(screen_sizes.at(0) < 50 ? 210 : screen_sizes.at(0)));
    QList<int> left = m_left_splitter->sizes();
    if (left.size() > 2) {
        for (int i = 1; i < 3; ++i) {
            if (left.at(i) < 10) {
                left[i] = 50;
                left[0] -= 50;
            }
        }
        for (int i = 0; i < 3; ++i)
            add(QStringLiteral("left_splitter_size_") + QString::number(i), QString::number(left.at(i)));
    }
    const QList<int> settings_sizes = m_settings_splitter->sizes();
    if (settings_sizes.size() > 1) {
        add(QStringLiteral("settings_splitter_size_0"),
            QString::number(settings_sizes.at(0) < 50 ? 150 : settings_sizes.at(0)));
        add(QStringLiteral("settings_splitter_size_1"), QString::number(settings_sizes.at(1)));
    }
    add(QStringLiteral("last_screen_editing_tab"), QString::number(m_last_screen_editing_tab));
    add(QStringLiteral("last_import_dir"), m_texts.get_string(QStringLiteral("last_import_dir")));
    for (const char* key :
         {"show_advanced_controls", "show_text_links", "show_feedbacks", "hide_object_controls"})
        add(QString::fromLatin1(key), QString::number(m_texts.get_int(QString::fromLatin1(key), 0)));
    add(QStringLiteral("auto_save"), QString::number(m_texts.get_int(QStringLiteral("auto_save"), 1)));
    add(QStringLiteral("browser_list"), m_texts.get_string(QStringLiteral("browser_list")));
    if (m_paste_box)
        add(QStringLiteral("paste_box_text"), m_paste_box->toPlainText());
    return text;
}
