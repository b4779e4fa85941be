// The build program's application object: the link to the editor, the dispatch of its messages and
// the one build run that turns a build specification into every published file, in memory.
// Made once by main and never deleted.
#ifndef ZV_MAIN_APP_H
#define ZV_MAIN_APP_H

#include "zv_build_settings.h"
#include "zv_build_types.h"
#include "zv_encrypt.h"
#include "zv_string.h"
#include "zv_types.h"

#include <QByteArray>
#include <QByteArrayMatcher>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class QSize;
class QTimer;
class zv_client;

class zv_main_app : public QObject
{
    Q_OBJECT

public:
    zv_client* m_client = nullptr;
    QTimer* m_watchdog = nullptr;
    zv_encrypt m_encrypt;
    QHash<QString, e_editor_comms> m_commands;
    QHash<QString, QString> m_screen_numbers;
    QByteArrayMatcher m_end_matcher;
    QStringList m_all_files;
    zv_string m_content_record;
    zv_string m_database_settings;
    QString m_style_folder;
    // Read once per run: the elements look their style up again and again.
    zv_build_settings m_style_settings;
    zv_string m_specification;
    zv_string m_template_set;
    int m_publish_type = 0;
    // This run's published exam, told apart from any other of the same content: the attempt a browser
    // tab keeps belongs to it.
    QString m_publish_id;
    QString m_seeded_id;
    bool m_build_started = false;
    QHash<QString, QString> template_table;
    QStringList built_file_names;
    QList<QByteArray> built_file_data;
    QList<s_build_style_setting> m_paragraph_styles;
    QByteArray m_receive_buffer;
    // How much of m_receive_buffer has been searched for the end marker without finding it.
    int m_receive_searched = 0;

    // The editor's version number of this publication, from the "start" field content_version;
    // empty when the editor sent none (a preview).
    QString m_content_version;

    // The watchdog's interval: 60000 ms, or ZV_BUILD_WATCHDOG_MS when set (tests shorten it).
    explicit zv_main_app(quint16 port);

    void build();
    void display_build_position(QByteArray percent, QByteArray key);
    QString add_percent_or_score(e_show_ps kind, int left, int top, int width, int height, QString id) const;
    void append_percent_or_score(QString& out, e_show_ps kind, int left, int top, int width, int height,
                                 QStringView id) const;
    QString calculate_score_offset_position() const;

public slots:
    void msg_received(QByteArray msg);
    void shut_down();

private:
    // Set by close_down and the watchdog: a running build ends at its next progress point and sends
    // nothing more.
    bool m_stopping = false;
    // A test's pause at each progress point, in ms (ZV_BUILD_STEP_DELAY_MS); 0 in use.
    int m_step_delay_ms = 0;
    // The one-time token of the editor that started this process (ZV_BUILD_TOKEN), echoed once.
    QString m_token;
    s_build_run m_run;
    mutable s_element_look m_look;

    // One message from the editor: its fields taken into the run or its command carried out.
    e_editor_comms read_command(QByteArray cipher_text);
    // The pages' identity: the same for the same content.
    static QString content_id(const QHash<QString, QString>& fields);
    void send_body(const QByteArray& body);
    // A message already enciphered and framed.
    void send_framed(const QByteArray& message);
    void send_failure(const QString& info);
    void finish_sending();
    QString template_text(const QString& name) const;
    QString spec_text(const QString& key) const;
    QString title() const;
    QString formatted_now() const;
    // The templates and style values of the ticks and score bars, read again once either changed.
    const s_element_look& element_look() const;
    void append_score_bar(QString& out, int left, int top, int width, int height, int max_width,
                          int score_height, QStringView id) const;

    // The steps of the run, in order.
    bool load_template_set();
    void prepare_run();
    void add_file(const QString& name, QByteArray data);
    void add_style_resources();
    QStringList style_folder_files() const;
    bool build_screens();
    void build_screen(const QString& entry, const QString& file);
    void read_objects(s_screen_build& screen);
    void write_object(s_screen_build& screen, const QString& id, const zv_build_record& data);
    void close_screen(s_screen_build& screen, const QString& entry);
    QString close_results_text(s_screen_build& screen, bool question) const;
    // The screen's name for "__screen_id__", last in the fill of a results entry of a question screen.
    static void add_screen_id(QVector<QPair<QString, QString>>& pairs, const s_screen_build& screen);
    void add_overall_score(s_screen_build& screen) const;
    void add_frame_pages();
    void add_control_pages();
    // The control page and, with_preview, its preview page from the templates given; export_values go
    // last into the control page.
    void fill_control_pages(const QHash<QString, QString>& templates, QString& control_html,
                            QString& control_preview_html, bool with_preview,
                            const QVector<QPair<QString, QString>>& export_values) const;
    // The replacements of an exported control page's texts, dates and pass rules, in their order.
    QVector<QPair<QString, QString>> export_texts_of_page() const;
    QString pass_rule_script() const;
    // An exported folder opened from the disk: its frames and pages as one origin.
    void add_export_pages();
    void add_screens_info();
    void send_output();

    // Object writers.
    void write_text(s_screen_build& screen, const QString& id, const zv_build_record& data);
    QString zvml_to_html(const QString& zvml) const;
    void write_shape(s_screen_build& screen, const QString& id, const zv_build_record& data, int type);
    void write_picture(s_screen_build& screen, const QString& id, const zv_build_record& data);
    void write_menu(s_screen_build& screen, const QString& id, const zv_build_record& data);
    void write_field(s_screen_build& screen, const QString& id, const zv_build_record& data);
    void write_drag(s_screen_build& screen, const QString& id, const zv_build_record& data);
    void write_true_false(s_screen_build& screen, const QString& id, const zv_build_record& data);
    void write_button(s_screen_build& screen, const QString& id, const zv_build_record& data);
    void write_hotspot(s_screen_build& screen, const QString& id, const zv_build_record& data);
    void write_start_button(s_screen_build& screen, const QString& id, const zv_build_record& data);

    // Shared steps of the answer elements.
    void add_results_entry(s_screen_build& screen, const QString& id, const zv_build_record& data,
                           const QString& entry_name, int element_number, std::optional<QString> options,
                           std::optional<QString> text = std::nullopt) const;
    void add_element_tail(s_screen_build& screen, int left, int top, int width, int height,
                          const QString& page_id);
    // What "__label__" of an answer element becomes: the element is named by its linked text object,
    // else by the screen's title (the text heading its results, else the screen's name).
    QString name_attributes(const s_screen_build& screen, const zv_build_record& data) const;
    // The images of a button or true/false element (custom or of its button style) and its size.
    // Appends the replacements of the button's image file name and suffix, in their order.
    QSize place_button_images(QVector<QPair<QString, QString>>& pairs, const QString& id,
                              const zv_build_record& data, bool true_false);
    // The results-text entry and list entries of a button or hotspot.
    void add_select_element(s_screen_build& screen, const QString& id, const QString& page_id, int type,
                            const zv_build_record& data);
    // Each image of keys cf<first_key> ... as "buttons/" + id + n + its suffix, n from 1; the suffix of
    // the last one added, or empty.
    QString add_custom_images(const QString& id, const zv_build_record& data, int first_key, int count);
};

#endif // ZV_MAIN_APP_H
