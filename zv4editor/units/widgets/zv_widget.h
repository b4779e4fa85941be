// One form field built from one specification record: an optional caption label and one control of a
// kind. A plain value held by its page (also in lists of copies); the controls belong to the page widget.
#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "zv_string.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class QTextEdit;
class QTimeEdit;
class QWidget;
class zv_table_widget;

enum e_zvw : int
{
    zvw_label = 1,
    zvw_group_box = 2,
    zvw_line_edit = 3,
    zvw_text_edit = 4,
    zvw_combo_box = 5,
    zvw_spin_box = 6,
    zvw_date_edit = 7,
    zvw_time_edit = 8,
    zvw_check_box = 9,
    zvw_radio_button = 10,
    zvw_check_list = 11,
    zvw_category_table = 12,
    zvw_text_list = 13,
    zvw_push_button = 14,
    zvw_history_table = 15,
    zvw_tab_widget = 16
};

class zv_widget
{
public:
    zv_widget() = default;

    void initialize(QWidget* parent, e_zvw kind, QString record, QString object_name = QString());
    void clear();
    void set(QString key, QString value, QString element = QString(), int count = 0);
    void disable(bool disabled);
    // The same, and while disabled the caption and the control tell the reason in their tool tips.
    void disable(bool disabled, const QString& reason);
    bool is_enabled() const;
    void hide(bool hidden);
    void hide(int level);
    void hide_and_disable();
    void show_and_enable();

    // Choice kinds: tick lists (11) and combo boxes (5).
    void populate(QStringList records, QString id_key);
    void add_item(QString record_id, QString record);
    void item_name_change(QString record_id, QString new_name);
    // user_type holds an e_user_type; 5 (super user) is offered every option the options allow.
    void show_just_these_options(QString options, QString needed, int user_type);

    // The kind's control, or null when the field has none (not built, unknown kind, or destroyed).
    QWidget* control() const;

    QPointer<QLabel> m_label;
    QPointer<QLabel> m_text_label;
    QPointer<QGroupBox> m_group_box;
    QPointer<QLineEdit> m_line_edit;
    QPointer<QTextEdit> m_text_edit;
    QPointer<QComboBox> m_combo_box;
    QPointer<QSpinBox> m_spin_box;
    QPointer<QDateEdit> m_date_edit;
    QPointer<QTimeEdit> m_time_edit;
    QPointer<QCheckBox> m_check_box;
    QPointer<QRadioButton> m_radio_button;
    QPointer<QTableWidget> m_check_list;
    QPointer<zv_table_widget> m_category_table;
    QPointer<QTableWidget> m_text_list;
    QPointer<QTableWidget> m_history_table;
    QPointer<QPushButton> m_push_button;
    QPointer<QTabWidget> m_tab_widget;
    int m_display_level = 0;
    QString m_date_format;
    zv_string m_settings;
    int m_tagged = 0;
    zv_string m_specification;
    e_zvw m_type = e_zvw(0);
    QHash<QString, QString> m_tag_names;

private:
    void build_simple(QWidget* parent, const QString& object_name, bool visible, bool disabled);
    void build_choice(QWidget* parent, const QString& object_name, bool visible, bool disabled);
    void build_table(QWidget* parent, const QString& object_name, bool visible, bool disabled);
    void clear_simple();
    void clear_choice();
    void clear_table();
    // Whether set() alone leaves the control in one state whatever it showed before.
    bool sets_whole_value() const;
    void set_simple(const QString& value);
    void set_choice(const QString& value, const QString& element);
    void set_table(const QString& key, const QString& value, const QString& element, int count);
    void set_category_level(int row, const zv_string& level);
    void fill_history_row(int row, const QString& change, int count, const QString& first_column);
    QString history_tag_name(const QString& code) const;
    bool is_simple_kind() const;
    bool is_choice_kind() const;
    bool is_table_kind() const;
};
