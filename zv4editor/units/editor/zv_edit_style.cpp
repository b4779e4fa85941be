// The visual style of the version on display: its settings file read from the database folder's
// "styles/", handed to the next version's screens, and its editor style sheet given to the report
// and the paste box.
#include "zv_edit.h"

#include <QFileInfo>
#include <QTextDocument>

void zv_edit::load_style(QString style_name)
{
    QString name = style_name;
    if (name == QLatin1String("0"))
        name = m_settings.get_string(QStringLiteral("default_visual_style"));
    const QString folder = m_database_folder + QStringLiteral("styles/") + name + QLatin1Char('/');
    // The loaded style is kept while its name and its database folder stay the same.
    if (name == m_style.first_text && (name.isEmpty() || folder == m_style.style_folder))
        return;
    // A name from a record or the station names one folder inside "styles/", nothing else.
    QString file;
    if (safe_file_name(name) && !m_database_folder.isEmpty()) {
        if (QFileInfo::exists(folder + QStringLiteral("style.txt")))
            file = QStringLiteral("style.txt");
        else if (QFileInfo::exists(folder + QStringLiteral("style.q")))
            file = QStringLiteral("style.q");
    }
    if (file.isEmpty()) {
        zv_string().log_event(sev_warning, QStringLiteral("Invalid style load: ") + name, event_editor);
        return;
    }
    m_style.style_folder = folder;
    m_style.first_text = name;
    // A file that exists and cannot be read gives empty settings, as the spec of a style allows.
    m_style.style_settings.load_file(folder + file);

    if (s_screen_list* next = version_entry(-1))
        for (const QPointer<zv_screen>& screen : qAsConst(next->screens))
            if (screen)
                screen->update_style(m_style.style_folder, m_style.style_settings.m_text);
    const QString css = m_style.style_settings.get_string(QStringLiteral("editor_css"));
    if (m_report_text)
        m_report_text->document()->setDefaultStyleSheet(css);
    if (m_paste_box)
        m_paste_box->document()->setDefaultStyleSheet(css);
}
