#include "zv_main_app.h"

#include "zv_build_text.h"
#include "zv_client.h"
#include "zv_local_message.h"
#include "zv_random.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QTcpSocket>
#include <QTextCodec>
#include <QThread>
#include <QTimer>

#include <utility>

namespace {

const int watchdog_interval = 60000;

int watchdog_ms()
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue("ZV_BUILD_WATCHDOG_MS", &ok);
    return ok && value > 0 ? value : watchdog_interval;
}

// A pause at every progress point (ZV_BUILD_STEP_DELAY_MS): a test makes a build long by it instead of
// by its size. None when unset.
int step_delay_ms()
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue("ZV_BUILD_STEP_DELAY_MS", &ok);
    return ok && value > 0 ? value : 0;
}

// Position of needle in text[begin, end), or -1.
int index_in(const QByteArray& text, int begin, int end, const QByteArray& needle)
{
    const int found = text.indexOf(needle, begin);
    return found >= 0 && found + needle.size() <= end ? found : -1;
}

// The frames' bodies as zv_string::process_message_queue reads them, for a buffer of ASCII bytes without
// a zero byte (cipher text is one), read in the bytes themselves: for those the round trip through
// UTF-16 changes nothing and costs two copies of a long message. What is left of the buffer stays in it.
// False, with the buffer untouched, for any other buffer.
bool take_ascii_frames(QByteArray& buffer, QList<QByteArray>& bodies)
{
    const char* bytes = buffer.constData();
    for (int i = 0; i < buffer.size(); ++i) {
        if (bytes[i] == 0 || uchar(bytes[i]) >= 0x80) {
            return false;
        }
    }
    static const QByteArray end = zv_local_message::end_marker.toLatin1();
    static const QByteArray open = '<' + zv_local_message::frame_tag.toLatin1() + '>';
    static const QByteArray close = "</" + zv_local_message::frame_tag.toLatin1() + '>';
    const QByteArray text = std::exchange(buffer, QByteArray());
    int piece_begin = 0;
    while (piece_begin < text.size()) {
        int piece_end = text.indexOf(end, piece_begin);
        const int next = piece_end < 0 ? text.size() + 1 : piece_end + end.size();
        if (piece_end < 0) {
            piece_end = text.size();
        }
        int pos = piece_begin;
        for (;;) {
            const int open_at = index_in(text, pos, piece_end, open);
            const int value_begin = open_at + open.size();
            const int close_at = open_at < 0 ? -1 : index_in(text, value_begin, piece_end, close);
            if (close_at < 0) {
                break;
            }
            // An empty body ends the piece; the position has then moved past it already.
            pos = close_at + close.size();
            if (close_at == value_begin) {
                break;
            }
            bodies << text.mid(value_begin, close_at - value_begin);
        }
        if (pos < piece_end) {
            buffer += text.mid(pos, piece_end - pos);
        }
        piece_begin = next;
    }
    return true;
}

} // namespace

zv_main_app::zv_main_app(quint16 port) : QObject(nullptr)
{
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    m_encrypt.initialize();
    m_end_matcher.setPattern(QByteArrayLiteral("<zvend>"));
    m_watchdog = new QTimer(this);
    connect(m_watchdog, &QTimer::timeout, this, &zv_main_app::shut_down);
    m_watchdog->start(watchdog_ms());
    m_step_delay_ms = step_delay_ms();
    // The renaming of the script names draws from the one random source; a test fixes its seed.
    bool seeded = false;
    const int seed = qEnvironmentVariableIntValue("ZV_BUILD_RANDOM_SEED", &seeded);
    zv_random::seed(seeded ? quint32(seed) : quint32(QDateTime::currentSecsSinceEpoch()));
    // A fixed seed makes the same pages each run, so a test can compare them; otherwise the pages'
    // identity is that of what they are built from (set once the build specification is read).
    m_seeded_id = seeded ? QStringLiteral("seeded%1").arg(seed) : QString();
    m_publish_id = m_seeded_id;
    m_commands.insert(QStringLiteral("start"), e_editor_comms::start);
    m_commands.insert(QStringLiteral("close_down"), e_editor_comms::close_down);
    m_client = new zv_client(this);
    connect(m_client, &zv_client::finished, this, &zv_main_app::msg_received);
    // The editor hands the one-time token of this run in the environment, never on the command line.
    m_token = qEnvironmentVariable("ZV_BUILD_TOKEN");
    QString body = QStringLiteral("<cmd>build_ready</cmd>");
    if (!m_token.isEmpty()) {
        body += QStringLiteral("<token>") + m_token + QStringLiteral("</token>");
    }
    m_client->send(QStringLiteral("127.0.0.1"), port,
                   QString::fromLatin1(zv_local_message::frame(m_encrypt.encrypt_string(body).toLatin1())));
}

void zv_main_app::msg_received(QByteArray msg)
{
    // The watchdog is stopped while a build runs: the editor sends nothing then.
    if (m_watchdog->isActive()) {
        m_watchdog->start(watchdog_ms());
    }
    m_receive_buffer.append(msg);
    // The bytes searched before hold no end marker, save its start in their last bytes.
    const int from = qMax(0, m_receive_searched - (m_end_matcher.pattern().size() - 1));
    if (m_end_matcher.indexIn(m_receive_buffer, from) < 0) {
        m_receive_searched = m_receive_buffer.size();
        return;
    }
    m_receive_searched = 0;
    QList<QByteArray> bodies;
    if (take_ascii_frames(m_receive_buffer, bodies)) {
        while (!bodies.isEmpty()) {
            if (read_command(bodies.takeFirst()) == e_editor_comms::start) {
                build();
            }
        }
        return;
    }
    QStringList frames = zv_string().process_message_queue(m_receive_buffer, zv_local_message::end_marker,
                                                           zv_local_message::frame_tag);
    for (QString& frame : frames) {
        QByteArray cipher_text = frame.toUtf8();
        frame = QString();
        // The message is read into the run's fields and let go before the build, which can be long.
        if (read_command(std::move(cipher_text)) == e_editor_comms::start) {
            build();
        }
    }
}

e_editor_comms zv_main_app::read_command(QByteArray cipher_text)
{
    const zv_string body(m_encrypt.decrypt_to_string(std::move(cipher_text)));
    const QHash<QString, QString> fields = zv_local_message::top_level_fields(body);
    const e_editor_comms code = m_commands.value(fields.value(QStringLiteral("cmd")), e_editor_comms::none);
    if (code == e_editor_comms::start) {
        m_all_files = zv_local_message::split_screens(fields.value(QStringLiteral("zv_all_files")));
        m_content_record = zv_string(fields.value(QStringLiteral("zv_content_record")));
        m_style_folder = fields.value(QStringLiteral("style_folder"));
        m_style_settings = zv_string(fields.value(QStringLiteral("style_settings")));
        m_database_settings = zv_string(fields.value(QStringLiteral("database_settings")));
        m_specification = zv_string(fields.value(QStringLiteral("specification")));
        m_publish_type = fields.value(QStringLiteral("publish_type")).toInt();
        m_publish_id = m_seeded_id.isEmpty() ? content_id(fields) : m_seeded_id;
        m_content_version.clear();
        // No element, or one without a number, leaves it empty.
        bool ok = false;
        const int version = fields.value(QStringLiteral("content_version")).toInt(&ok);
        if (ok && version >= 0) {
            m_content_version = QString::number(version);
        }
    } else if (code == e_editor_comms::close_down) {
        m_stopping = true;
        m_client->m_socket->close();
        QCoreApplication::quit();
    } else {
        m_database_settings.log_event(sev_warning, QStringLiteral("Unrecognized message: ") + body.m_text,
                                      event_editor);
    }
    return code;
}

QString zv_main_app::content_id(const QHash<QString, QString>& fields)
{
    // What a kept attempt depends on: the screens, the content record, the kind and the version; not
    // where the style or the database lie. Each part is named and sized, so that no two run together.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const char* key : {"zv_all_files", "zv_content_record", "publish_type", "content_version"}) {
        const QByteArray value = fields.value(QLatin1String(key)).toUtf8();
        hash.addData(QByteArray(key) + ':' + QByteArray::number(value.size()) + ':');
        hash.addData(value);
    }
    return QString::fromLatin1(hash.result().toHex().left(32));
}

void zv_main_app::shut_down()
{
    m_stopping = true;
    m_client->m_socket->close();
    QCoreApplication::quit();
}

void zv_main_app::send_body(const QByteArray& body)
{
    if (m_stopping) {
        return;
    }
    send_framed(m_encrypt.encrypt_array_between(zv_local_message::frame_head(), body,
                                                zv_local_message::frame_tail()));
}

void zv_main_app::send_framed(const QByteArray& message)
{
    if (!m_stopping) {
        m_client->send(message);
    }
}

void zv_main_app::send_failure(const QString& info)
{
    send_body(QByteArrayLiteral("<cmd>build_failed</cmd><info>") + info.toUtf8() +
              QByteArrayLiteral("</info>"));
    finish_sending();
}

void zv_main_app::finish_sending()
{
    // The last message of the run is out: from now on a silent editor ends the process again.
    m_watchdog->start(watchdog_ms());
}

void zv_main_app::display_build_position(QByteArray percent, QByteArray key)
{
    send_body(QByteArrayLiteral("<cmd>build_progress</cmd><percent>") + percent +
              QByteArrayLiteral("</percent><feedback>publish.") + key + QByteArrayLiteral("</feedback>"));
    if (m_step_delay_ms > 0) {
        QThread::msleep(static_cast<unsigned long>(m_step_delay_ms));
    }
    QCoreApplication::processEvents();
}

QString zv_main_app::add_percent_or_score(e_show_ps kind, int left, int top, int width, int height,
                                          QString id) const
{
    QString text;
    append_percent_or_score(text, kind, left, top, width, height, id);
    return text;
}

void zv_main_app::append_percent_or_score(QString& out, e_show_ps kind, int left, int top, int width,
                                          int height, QStringView id) const
{
    using zv_build_text::s_number;
    const s_element_look& look = element_look();
    if (kind == show_percent) {
        look.percent.fill_into(out, {s_number(top - 12), s_number(left + width), look.shade_colour, id});
    } else if (kind >= show_score_right) {
        const int sw = look.score_width;
        const int sh = look.score_height;
        int l = left + width + 44;
        int t = top - 12;
        if (kind == show_score_left) {
            l = left - 44 - sw;
        } else if (kind == show_score_below) {
            l = left;
            t = top + height + 14;
        } else if (kind == show_score_above) {
            l = left;
            t = top - 20 - sh;
        }
        append_score_bar(out, l, t, sw, sh, look.score_max_width, look.score_max_height, id);
    }
}

QString zv_main_app::calculate_score_offset_position() const
{
    const int w = int(m_style_settings.get_int(QStringLiteral("score.width"), 80));
    const int h = int(m_style_settings.get_int(QStringLiteral("score.height"), 18));
    return QStringLiteral("[%1,%2,44,-12,20,14]").arg(w).arg(h);
}

QString zv_main_app::template_text(const QString& name) const
{
    return template_table.value(name);
}

QString zv_main_app::spec_text(const QString& key) const
{
    return m_specification.get_string(key);
}

QString zv_main_app::title() const
{
    return zv_string::typed_text(m_content_record.get_string(QStringLiteral("name")));
}

QString zv_main_app::formatted_now() const
{
    const QString format = m_database_settings.get_string(QStringLiteral("date_format_long_no_day"));
    // In the pages' own language, whatever the language of the machine that builds them.
    return format.isEmpty() ? QString()
                            : QLocale(QLocale::English).toString(QDateTime::currentDateTime(), format);
}

const s_element_look& zv_main_app::element_look() const
{
    s_element_look& look = m_look;
    // A template set changed in place no longer shares the copy held here: every element asks, and
    // three look-ups by name each time cost more than the fill.
    if (look.read && look.style_text.isSharedWith(m_style_settings.m_text) &&
        look.templates.isSharedWith(template_table)) {
        return look;
    }
    const QString ticks = template_text(QStringLiteral("ticksandcrosses"));
    const QString score = template_text(QStringLiteral("percent_score"));
    const QString percent = template_text(QStringLiteral("percent_text"));
    if (look.read && look.style_text.isSharedWith(m_style_settings.m_text) && look.ticks.read_from(ticks) &&
        look.score.read_from(score) && look.percent.read_from(percent)) {
        look.templates = template_table;
        return look;
    }
    const auto keys = [](std::initializer_list<const char*> names) {
        QStringList list;
        for (const char* name : names) {
            list.append(QLatin1String(name));
        }
        return list;
    };
    look.ticks = zv_build_template(
        ticks, keys({"__id__", "__suffix__", "__tick_width__", "__tick_height__", "__cross_width__",
                     "__cross_height__", "__tick_top__", "__tick_left__"}));
    // The bar's own placeholders, then its shade colour and id, as they were always filled.
    look.score = zv_build_template(
        score, keys({"__top__",         "__left__",         "__shade_left__",  "__shade_top__",
                     "__shade_width__", "__shade_height__", "__width__",       "__height__",
                     "__bar_width__",   "__bar_height__",   "__min_left__",    "__max_left__",
                     "__bar_top__",     "__bar_left__",     "__score_top__",   "__bg_colour__",
                     "__bar_colour__",  "__font_colour__",  "__line_colour__", "__shade_colour__",
                     "__id__"}));
    look.percent = zv_build_template(percent, keys({"__top__", "__left__", "__shade_colour__", "__id__"}));
    const auto style = [this](const char* key) {
        return m_style_settings.get_string(QString::fromLatin1(key));
    };
    const auto bounded = [this](const char* key, long long fallback) {
        return zv_build_text::number(
            zv_build_text::bounded_int(m_style_settings, QString::fromLatin1(key), fallback));
    };
    look.tick_suffix = style("tick_cross.suffix");
    look.tick_width = bounded("tick_cross.tick.width", 40);
    look.tick_height = bounded("tick_cross.tick.height", 40);
    look.cross_width = bounded("tick_cross.cross.width", 40);
    look.cross_height = bounded("tick_cross.cross.height", 40);
    look.score_width = int(m_style_settings.get_int(QStringLiteral("score.width"), 80));
    look.score_height = int(m_style_settings.get_int(QStringLiteral("score.height"), 18));
    look.score_max_width = int(m_style_settings.get_int(QStringLiteral("score.width"), 0));
    look.score_max_height = int(m_style_settings.get_int(QStringLiteral("score.height"), 0));
    look.bg_colour = style("score.fill_colour");
    look.bar_colour = style("score.bar_colour");
    look.font_colour = style("score.font_colour");
    look.line_colour = style("score.line_colour");
    look.shade_colour = style("score.shade_colour");
    look.style_text = m_style_settings.m_text;
    look.templates = template_table;
    look.read = true;
    return look;
}

void zv_main_app::append_score_bar(QString& out, int left, int top, int width, int height, int max_width,
                                   int score_height, QStringView id) const
{
    using zv_build_text::s_number;
    const s_element_look& look = element_look();
    const s_number numbers[] = {s_number(top),        s_number(left),       s_number(left - 40),
                                s_number(top - 5),    s_number(width + 80), s_number(height + 20),
                                s_number(width),      s_number(height),     s_number(width - 2),
                                s_number(height - 2), s_number(left - 35),  s_number(left + 5 + max_width),
                                s_number(top + 1),    s_number(left + 1),   s_number(top + 1 + score_height)};
    QStringView values[21];
    for (int n = 0; n < 15; ++n) {
        values[n] = numbers[n];
    }
    values[15] = look.bg_colour;
    values[16] = look.bar_colour;
    values[17] = look.font_colour;
    values[18] = look.line_colour;
    values[19] = look.shade_colour;
    values[20] = id;
    look.score.fill_into(out, values, 21);
}
