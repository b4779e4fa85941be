// Shared set-up of the content editor tests: a private home, a content_edit table in a temporary
// database folder, the installed specification as the text store, and records made to measure.
#pragma once

#include "../common/zv_test_home.h"
#include "zv_edit.h"
#include "zv_string.h"
#include "zv_table.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace editor_test {

inline QString item(const QString& tag, const QString& value)
{
    return "<" + tag + ">" + value + "</" + tag + ">";
}

// One entry of the station's change feed of the content_edit table.
inline QString feed(const QString& zvid, const QStringList& tags, const QString& data)
{
    QString list;
    for (const QString& tag : tags)
        list += item("tag", tag);
    return item("zvid", zvid) + item("tags_changed", list) + item("data_changed", data);
}

// A version-3 screen file of the clear text: its UTF-8 bytes lowered by the addend, one character more
// that the reader drops, Base64.
inline QByteArray v3_file(const QString& clear, int addend)
{
    QString scrambled;
    for (const char byte : clear.toUtf8())
        scrambled += QChar(ushort((uchar(byte) - addend) & 0xff));
    scrambled += QLatin1Char('x');
    return scrambled.toUtf8().toBase64();
}

// A version-3 file of one screen record with no objects, under the given name, at the path.
inline bool write_v3_screen(const QString& path, const QString& name, int addend)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(
        v3_file(item("zvid", "old") + item("screen_id", name) + item("object_list", QString()), addend));
    return true;
}

// One text object at the given place.
inline QString text_object(const QString& id, int left, int top)
{
    return item(id,
                item("otype", "1") + item("name", id) +
                    item("position", item("left", QString::number(left)) + item("top", QString::number(top)) +
                                         item("width", "200") + item("height", "60")) +
                    item("layer", "1") + item("zvml", "0<zvs>0<zvs>Text of " + id));
}

// One content_edit record: a screen of content_id with its objects inside its object list.
inline QString screen_record(const QString& zvid, const QString& content_id, const QString& name,
                             const QString& objects = QString(), const QString& extra = QString())
{
    return item("zvid", zvid) + item("content_id", content_id) + item("status", "1") +
           item("screen_id", name) + item("object_list", objects) + item("groups_list", QString()) +
           item("results_text_list", QString()) + extra;
}

class editor_fixture
{
public:
    editor_fixture()
    {
        QDir::setCurrent(QStringLiteral(ZV_BINARY_DIR) + "/bin");
        zv_test_point_home(m_home.path());
        m_folder = m_database.path() + "/";
        m_specification.load_file(QStringLiteral(ZV_BINARY_DIR "/Resources/specification.txt"));
        m_texts = "<application_title>Zovira Editor</application_title>" + m_specification.m_text;
        open_table();
    }

    void open_table()
    {
        m_table.reset();
        m_table =
            std::make_unique<zv_table>(nullptr, m_folder + "content_edit", 100, "screen", enc_plain, false);
    }

    zv_edit& editor(const QString& settings = QString())
    {
        if (!m_editor) {
            m_editor = std::make_unique<zv_edit>(nullptr, m_texts, settings);
            m_editor->resize(1200, 800);
        }
        return *m_editor;
    }

    static QString user(const QString& rights = QString())
    {
        return item("zvid", "u-1") + item("first_name", "Ada") + item("last_name", "Lovelace") +
               item("username", "ada") + item("edit_rs", rights);
    }

    void log_on(const QString& rights = QString(), const QString& settings = QString(), bool live = true,
                QStringList contents = {"c-1"})
    {
        editor().update_live_controls(live);
        contents.prepend("zv_special_template");
        editor().update_settings(user_super_user, user(rights),
                                 item("db_path", m_folder) + item("date_format_long_day", "yyyy-MM-dd") +
                                     settings,
                                 m_table.get(), contents);
    }

    // A content record of an exam, with its screen list and further tags.
    static QString content(const QString& zvid, const QStringList& screens, const QString& extra = QString())
    {
        return item("zvid", zvid) + item("name", "Exam " + zvid) + item("c_type", "1") + item("cuid", "ex") +
               item("screen_list", screens.join(",")) + extra;
    }

    QTemporaryDir m_home;
    QTemporaryDir m_database;
    QString m_folder;
    zv_string m_specification;
    QString m_texts;
    std::unique_ptr<zv_table> m_table;
    std::unique_ptr<zv_edit> m_editor;
};

// Fails the running test on any warning that a connection names a missing slot or signal.
class connection_warnings
{
public:
    connection_warnings() { s_previous = qInstallMessageHandler(&connection_warnings::handle); }
    ~connection_warnings() { qInstallMessageHandler(s_previous); }
    static QStringList& seen()
    {
        static QStringList list;
        return list;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (text.contains(QLatin1String("No such slot")) || text.contains(QLatin1String("No such signal")))
            seen() << text;
        if (s_previous)
            s_previous(type, context, text);
    }
    static inline QtMessageHandler s_previous = nullptr;
};

} // namespace editor_test
