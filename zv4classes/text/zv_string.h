// One tagged text: the record, settings, message and text type of both programs, with the helpers that
// every part needs around it (identifiers, files, folders, dates, the event log, message splitting).
// A plain value type owned by whoever holds it; copies are independent.
#ifndef ZV_STRING_H
#define ZV_STRING_H

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVector>

// The folders that find_folder knows.
enum e_folder_type
{
    folder_library = 0,
    folder_desktop = 1
};

enum e_log_severity
{
    sev_info = 0,
    sev_warning = 1,
    sev_critical = 2,
    sev_fatal = 3
};

// The category of a log entry; it picks the family of log files (see log_event).
enum e_log_event_type
{
    event_editor = 0,
    event_controller = 1,
    event_email = 2,
    event_finance = 3,
    event_user = 4,
    event_oracle = 5,
    event_sync = 6,
    event_analysis = 7,
    event_shared_classes = 8,
    event_monitor = 9,
    event_pdf = 10,
    event_first_messages = 11,
    event_external_messages = 12,
    event_webserver = 13,
    event_utility = 14,
    event_content_edit = 15,
    event_security = 16,
    event_other = 17
};

class zv_string
{
public:
    // The tagged text; callers read and change it directly too.
    QString m_text;
    // Appended to server-style log entries; set by the first log_event that needs it.
    QString m_log_app_suffix;
    // The log location worked out by the first log_event on this object.
    QString m_log_path;

    zv_string();
    zv_string(QString text); // NOLINT: a whole text converts to a tagged text on purpose

    // Whole text.
    bool is_empty() const;
    void add_bytes(QByteArray bytes);
    void set_bytes(QByteArray bytes);
    void replace(QString before, QString after);

    // Reading. A missing element reads as empty or as the default.
    QString get_string(QString key) const;
    // A text that counts: the text under key, "%n" replaced by the count; for a count of one the text
    // under key + "_one" where there is one ("1 user" where the text says "%n users").
    QString get_counted(const QString& key, long long count) const;
    QByteArray get_bytes(QString key) const;
    QStringList get_clean_list(QString key, QString separator) const;
    // A key names nested elements with dots ("a.b.c"): calls take(name) for each name in turn while it
    // returns true; false when one did not.
    template <typename F>
    static bool walk_key_names(QStringView key, F take)
    {
        qsizetype from = 0;
        while (from <= key.size()) {
            qsizetype dot = key.indexOf(QLatin1Char('.'), from);
            if (dot < 0)
                dot = key.size();
            if (!take(key.mid(from, dot - from)))
                return false;
            from = dot + 1;
        }
        return true;
    }
    // A key among the text's own elements, each name of a dotted key among the own elements of the value
    // before it: an element nested in another element's value never stands for it (a record whose
    // values may hold elements named like its keys, such as the database settings).
    QString get_own_string(QString key) const;
    long long get_own_int(QString key, long long default_value = 0) const;
    QStringList get_gap_list(QString key, QString separator) const;
    long long get_int(QString key, long long default_value) const;
    long long get_int(QString key) const;
    double get_double(QString key, double default_value) const;
    double get_double(QString key) const;
    QString get_from_list(long long& pos, QString tag) const;
    QString get_from_list(QString tag);
    QString get_string_part_tag(long long& pos, QString& prefix) const;
    QString get_string_part_tag(QString& prefix) const;
    // The values of several keys in one pass over the text, each as get_string reads it.
    QStringList get_strings(const QStringList& keys) const;
    // get_strings(keys), and in the same walk names = get_part_tag_names(list_key, prefix).
    QStringList get_strings(const QStringList& keys, const QString& list_key, const QString& prefix,
                            QStringList& names) const;
    // A name's place in the text: where it begins and its length.
    struct s_place
    {
        int begin;
        int size;
    };
    // The same walk, the names given as their places in the text (no name copied).
    QStringList get_strings(const QStringList& keys, const QString& list_key, const QString& prefix,
                            QVector<s_place>& names) const;
    // The names of the elements in key's value whose names begin with prefix and that hold a value, in
    // the order and with the stops of a get_string_part_tag walk over that value, no value copied.
    QStringList get_part_tag_names(const QString& key, const QString& prefix) const;
    QVector<s_place> get_part_tag_places(const QString& key, const QString& prefix) const;
    // The names at places in the text.
    QStringList names_at(const QVector<s_place>& places) const;

    // Writing.
    void set(QString key, QString value);
    void set(QString key, int value);
    void set(QString key, long long value);
    void set(QString key, double value);
    long long remove(QString tag);

    // Identifiers, files, folders, number and date texts.
    QString generate_unique_id(QString prefix) const;
    bool load_file(QString path, bool replace);
    bool load_file(QString path);
    bool save_file(QString path) const;
    QString find_folder(e_folder_type type) const;
    QString insert_commas(QString number) const;
    void insert_commas();
    QString insert_decimal_place(long long hundredths) const;
    QString insert_decimal_place(QString digits) const;
    QString get_date(QString key, QString format) const;
    QString get_date(long long stamp, QString format) const;
    QDateTime get_date(QString key) const;
    QString check_file_name(QString name) const;
    void filter();

    // The one stored form of text that anyone types or pastes: "&", "<" and ">" become "&amp;",
    // "&lt;" and "&gt;", so that no typed text can close, open or forge an element of the record that
    // holds it. typed_text is the exact inverse; every value that holds typed text is written through
    // stored_text and read through typed_text.
    static QString stored_text(const QString& typed);
    static QString typed_text(const QString& stored);

    // A password as it is stored and compared, on every path that sets, creates or logs on with one, in
    // the client and on the station: lower case, with every blank gone (the plain space and the others
    // a keyboard, an input method or a pasted text gives: no-break, narrow no-break, ideographic, tab,
    // and the zero-width ones, U+200B, U+2060 and U+FEFF, which a clipboard or a decoder may drop on
    // the way), so that a password is used as it was set, whichever blank was typed.
    static QString folded_password(const QString& typed);
    // The most characters a folded password holds: a station keeps no longer one.
    static constexpr int max_password_length = 100;

    // Event log.
    void log_event(e_log_severity severity, QString text, e_log_event_type category);

    // Takes the complete messages out of a receive buffer; the rest stays in it.
    QStringList process_message_queue(QByteArray& buffer, QString end_marker, QString tag) const;

    // The form fields of one posted HTTP request as a tagged text.
    QString process_form(QString request) const;
};

#endif // ZV_STRING_H
