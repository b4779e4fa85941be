/*
 * Turns a textual specification into a grid of widgets and moves setting values between those
 * widgets and a save queue. Each display_settings call with new arguments reconciles sent changes
 * with the new settings, rebuilds the form if its titled specification changed, and ends in
 * refill. Object names tie the steps together: build_form names the editing widgets after their
 * control, and fill_form and read_control find them by that name. Filling runs under m_filling so
 * that its own change signals are not taken for edits, and m_shown keeps what the widgets read
 * back once the stored values are in.
 */
#include "zv_page_database.h"

#include "zv_colour_square.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGraphicsView>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>

namespace {

// The log message in controls() spells this number out, so the two have to change together.
constexpr int k_max_controls = 200;
// Each entry is both the key of a setting and, between double underscores, the placeholder that
// titled() replaces.
const char* const k_title_keys[] = {
    "guest_title",     "user_title", "tutor_title", "learning_manager_title", "database_manager_title",
    "super_user_title"};

// Only the first eight characters count, so "20240315123000" gives 15 March 2024. Text that does
// not start with such a date gives an invalid QDate, which the callers test for before they use
// it.
QDate stamp_date(const QString& stamp)
{
    return QDate::fromString(stamp.left(8), QStringLiteral("yyyyMMdd"));
}

QLabel* bold_label(const QString& text, QWidget* parent, int larger_by)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(false);
    QFont font = label->font();
    font.setWeight(75);
    if (larger_by > 0)
        font.setPointSize(font.pointSize() + larger_by);
    label->setFont(font);
    return label;
}

} // namespace

zv_page_database::zv_page_database(QWidget* parent, QString page_specification)
    : QScrollArea(parent), m_page_spec(page_specification), m_original_spec(page_specification)
{
    m_save_queue =
        new zv_save_queue(QStringLiteral("database"), QStringLiteral("db_settings_change"), QString(), this);
    // The style packing can be many megabytes: it is sent once, never kept, and has longer to travel.
    m_save_queue->set_secret_tags({QStringLiteral("zv_update_style")});
    m_save_queue->set_time_out_ms(40000);
    wire_save_queue();
    // With a single shot of zero milliseconds, several change signals raised by one event restart
    // the same timer and end in one queue_edits call, made once control is back in the event loop.
    m_edit_timer.setSingleShot(true);
    m_edit_timer.setInterval(0);
    connect(&m_edit_timer, &QTimer::timeout, this, [this] {
        if (m_form_built && !m_read_only)
            queue_edits();
    });
    setWidgetResizable(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_form = new QWidget;
    m_form_grid = new QGridLayout(m_form);
    setWidget(m_form);
}

// With guest_title set to "Visitor", "__guest_title__ access" becomes "Visitor access". The titles
// come from m_settings, so the result is only current once display_settings has stored the new
// settings there.
QString zv_page_database::titled(const QString& text) const
{
    QString result = text;
    for (const char* key : k_title_keys) {
        const QString name = QString::fromLatin1(key);
        result.replace(QStringLiteral("__") + name + QStringLiteral("__"), m_settings.get_string(name));
    }
    return result;
}

void zv_page_database::display_settings(QString settings, bool super_user, QString my_record)
{
    const bool same = m_have_last_call && settings == m_last_settings && super_user == m_last_super_user &&
                      my_record == m_last_record;
    if (same)
        return;
    // What the user is typing joins the queue before the form is filled again: a settings change of
    // another manager, or of another page, takes nothing away.
    if (m_form_built && !m_read_only)
        queue_edits();
    // The arguments are kept for two uses: the comparison above, and the replay that
    // colour_dialog_open makes after a postponed rebuild.
    m_have_last_call = true;
    m_last_settings = settings;
    m_last_super_user = super_user;
    m_last_record = my_record;

    // The previous settings are needed below to tell a value the station has changed from one it
    // merely repeats.
    const zv_string before = m_settings;
    m_super_user = super_user;
    m_settings = zv_string(settings);
    m_my_record = zv_string(my_record);
    m_read_only = m_my_record.get_int(QStringLiteral("edit_rs.read_only")) == 1;

    // A queue belongs to one user and one database folder. When either differs from what it was
    // bound to, the sent changes are not compared with the new settings, because they were made
    // under the earlier binding.
    const bool rebound = !m_queue_bound || m_queue_user != m_my_record.get_string(QStringLiteral("zvid")) ||
                         m_queue_folder != m_database_folder;
    if (rebound) {
        bind_save_queue();
    } else {
        // The feed's value of a sent setting confirms it when equal; another value is the station's.
        const QList<s_change> sent = m_save_queue->in_flight();
        for (const s_change& change : sent) {
            for (const QString& key : change_tags(change)) {
                // Say the stored value was 5 and 7 was sent. A feed with 7 confirms the change,
                // and so does a feed with 6, as the station has moved on to another value; a feed
                // that still says 5 leaves the change unconfirmed.
                const QString value = m_settings.get_string(key);
                if (value == change.change_data.get_string(key) || value != before.get_string(key))
                    m_save_queue->confirm(change.zvid, key, value);
            }
        }
    }
    m_save_queue->prune();

    // Another station, or changed titles, give the form its own captions: it is built again, but never
    // under an open colour dialog, whose swatch would go with it.
    const QString spec_text = titled(m_original_spec);
    // The comparison uses the titled text, so a changed title is enough for a rebuild. While the
    // rebuild waits, m_page_spec keeps the old text: the old form goes on working with the
    // specification it was built from, and the replayed call still finds a difference here.
    if (m_form_built && spec_text != m_page_spec.m_text) {
        if (m_colour_dialogs > 0) {
            m_rebuild_waiting = true;
        } else {
            remove_form();
            m_form_built = false;
        }
    }
    if (!m_form_built) {
        // This must be set before build_form, which reads its controls from m_page_spec through
        // controls().
        m_page_spec = zv_string(spec_text);
        m_form_built = true;
        build_form();
    }
    // Runs on every update and not just after a build, since the same form can pass from a super
    // user to another user.
    show_super_user_controls();
    refill();
}

// Fills in two passes. The first puts in the stored values and remembers them in m_shown; the
// second lays the unconfirmed ones on top without remembering them. With 5 stored and 7
// unconfirmed the widget shows 7 while m_shown holds 5, so the setting still counts as changed.
void zv_page_database::refill()
{
    m_edit_timer.stop();
    // The earlier state is put back at the end instead of false, so a refill inside another fill
    // does not end the outer one's protection.
    const bool was_filling = m_filling;
    m_filling = true;
    fill_form(m_settings, QSet<QString>(), true);
    const QList<s_change>& unconfirmed = m_save_queue->unconfirmed();
    if (!unconfirmed.isEmpty()) {
        // Starts as a full copy of the settings because a control can hold two keys: when just the
        // "_data" part of a named_long is unconfirmed, fill_form writes its line as well and needs
        // the stored value for it.
        zv_string shown = m_settings;
        QSet<QString> keys;
        for (const s_change& change : unconfirmed)
            for (const QString& key : change_tags(change)) {
                shown.set(key, change.change_data.get_string(key));
                keys.insert(key);
            }
        fill_form(shown, keys, false);
    }
    m_filling = was_filling;
    // The form may have no save button, and the button stays disabled while the queue is sending.
    if (m_save_button)
        m_save_button->setEnabled(!m_read_only && !m_save_queue->sending());
}

void zv_page_database::colour_dialog_open(bool open)
{
    // A count and not a flag, so that with two dialogs open the first one to close does not
    // release the rebuild. The lower bound keeps an unmatched close from making the count
    // negative.
    m_colour_dialogs = qMax(0, m_colour_dialogs + (open ? 1 : -1));
    if (m_colour_dialogs == 0 && m_rebuild_waiting) {
        m_rebuild_waiting = false;
        // Runs after the swatch's press has returned, so that the swatch is no longer in use.
        QMetaObject::invokeMethod(
            this,
            [this]() {
                // The replayed arguments equal the last ones, so without this reset
                // display_settings would return at its first test and the form would keep its old
                // captions.
                m_have_last_call = false;
                display_settings(m_last_settings, m_last_super_user, m_last_record);
            },
            Qt::QueuedConnection);
    }
}

void zv_page_database::remove_form()
{
    // The old scenes leave the page at once, so that no search finds them instead of the new ones.
    for (zv_colour_square* square : findChildren<zv_colour_square*>()) {
        // The scenes are children of the page and not of m_form, so removing the old form widget
        // would leave them behind.
        square->setParent(nullptr);
        square->deleteLater();
    }
    // takeWidget hands the old form over to the caller, who has to delete it; setWidget below then
    // installs the empty replacement.
    if (QWidget* old = takeWidget())
        old->deleteLater();
    // The old button lives until its deferred deletion, so the pointer would not be null yet.
    // build_form makes a save button only when this is null, and would otherwise leave the new
    // form without one.
    m_save_button = nullptr;
    m_super_user_widgets.clear();
    m_shown.clear();
    m_form = new QWidget;
    m_form_grid = new QGridLayout(m_form);
    setWidget(m_form);
}

// Reads the list from m_page_spec anew at each call. The first empty element ends it, so controls
// listed after an empty one are not used.
QList<zv_string> zv_page_database::controls() const
{
    QList<zv_string> list;
    long long position = 0;
    for (int count = 0; count < k_max_controls; ++count) {
        const QString element = m_page_spec.get_from_list(position, QStringLiteral("control"));
        if (element.isEmpty())
            return list;
        list << zv_string(element);
    }
    // Looks for one more element after the limit: exactly 200 controls give no warning, 201 do.
    // The flag is mutable because this method is const, and limits the warning to one for the life
    // of the page.
    if (!m_overflow_logged && !m_page_spec.get_from_list(position, QStringLiteral("control")).isEmpty()) {
        m_overflow_logged = true;
        zv_string().log_event(
            sev_warning, QStringLiteral("database form: only the first 200 controls are used"), event_editor);
    }
    return list;
}

// Lays the controls out from top to bottom. Column 0 holds the widgets and column 2 the
// descriptions, with columns 1 and 3 as spacing; captions and titles span all four. Values are not
// set here, that is left to fill_form.
void zv_page_database::build_form()
{
    QGridLayout* grid = m_form_grid;
    grid->setColumnStretch(0, 1);
    grid->setColumnMinimumWidth(1, 10);
    grid->setColumnStretch(2, 3);
    grid->setColumnMinimumWidth(3, 30);

    int row = 0;
    for (const zv_string& control : controls()) {
        const QString type = control.get_string(QStringLiteral("type"));
        const QString name = control.get_string(QStringLiteral("name"));
        const QString display_name = control.get_string(QStringLiteral("display_name"));
        QList<QWidget*> made;

        auto caption = [&]() {
            QLabel* label = bold_label(display_name, m_form, 0);
            grid->addWidget(label, row, 0, 1, 4, Qt::AlignTop);
            made << label;
        };
        // Editing widgets start disabled; the fill enables them unless the page is read-only.
        auto place = [&](QWidget* widget, int at_row) {
            // This name is the key by which fill_form and read_control find the widget again. A
            // widget left without it would be neither filled nor read.
            widget->setObjectName(name);
            widget->setDisabled(true);
            watch(widget);
            grid->addWidget(widget, at_row, 0, Qt::AlignTop);
            made << widget;
        };
        auto below_caption = [&](QWidget* widget) {
            caption();
            place(widget, row + 1);
            return 2;
        };

        // The number of grid rows the control takes, which each branch raises as needed. A colour
        // at row 5 has its caption in 5, its line in 6 and its swatch in 7, so the next control
        // starts at row 8.
        int rows = 1;
        int last_row = row;
        if (type == QLatin1String("title")) {
            QLabel* label = bold_label(display_name, m_form, 4);
            grid->addWidget(label, row, 0, 1, 4, Qt::AlignBottom);
            grid->setRowMinimumHeight(row, 50);
            made << label;
        } else if (type == QLatin1String("description")) {
            caption();
            auto* edit = new QPlainTextEdit(m_form);
            edit->setDisabled(true);
            place(edit, row + 1);
            rows = 2;
        } else if (type == QLatin1String("named_long")) {
            caption();
            auto* line = new QLineEdit(m_form);
            line->setDisabled(true);
            place(line, row + 1);
            auto* text = new QPlainTextEdit(m_form);
            text->setDisabled(true);
            place(text, row + 2);
            // Must come after place(), which has just given this editor the same name as the line
            // above it. The "_data" suffix is what the fill and the read back search for.
            text->setObjectName(name + QStringLiteral("_data"));
            rows = 3;
        } else if (type == QLatin1String("line")) {
            caption();
            auto* line = new QLineEdit(m_form);
            line->setDisabled(true);
            place(line, row + 1);
            rows = 2;
        } else if (type == QLatin1String("menu")) {
            caption();
            auto* menu = new QComboBox(m_form);
            menu->setDisabled(true);
            place(menu, row + 1);
            rows = 2;
        } else if (type == QLatin1String("checkbox")) {
            caption();
            // The caption above names the box; a text of its own would say it twice.
            auto* box = new QCheckBox(m_form);
            box->setAccessibleName(display_name);
            box->setDisabled(true);
            place(box, row + 1);
            rows = 2;
        } else if (type == QLatin1String("spin")) {
            caption();
            auto* spin = new QSpinBox(m_form);
            // The bounds are clamped to int before narrowing, since get_int can deliver more than
            // a spin box holds. QSpinBox keeps its range consistent: a maximum of -5 first pulls
            // the default minimum of 0 down, and the minimum set next then gives the final range.
            spin->setMaximum(
                int(qBound<long long>(INT_MIN, control.get_int(QStringLiteral("max")), INT_MAX)));
            spin->setMinimum(
                int(qBound<long long>(INT_MIN, control.get_int(QStringLiteral("min")), INT_MAX)));
            spin->setSuffix(control.get_string(QStringLiteral("suffix")));
            spin->setDisabled(true);
            place(spin, row + 1);
            rows = 2;
        } else if (type == QLatin1String("colour")) {
            caption();
            auto* line = new QLineEdit(m_form);
            line->setDisabled(true);
            place(line, row + 1);
            // The scene's parent is the page, which its mouse press casts back to zv_page_database
            // to report the dialog. The view that shows it belongs to the form.
            auto* square = new zv_colour_square(this);
            square->setObjectName(name + QStringLiteral("_value"));
            auto* view = new QGraphicsView(square, m_form);
            view->setFixedHeight(12);
            view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            grid->addWidget(view, row + 2, 0, Qt::AlignTop);
            made << view;
            rows = 3;
        } else if (type == QLatin1String("date")) {
            auto* date = new QDateEdit(m_form);
            const QDate latest = stamp_date(control.get_string(QStringLiteral("max")));
            const QDate earliest = stamp_date(control.get_string(QStringLiteral("min")));
            // A missing or unreadable limit leaves the one QDateEdit has by default.
            if (latest.isValid())
                date->setMaximumDate(latest);
            if (earliest.isValid())
                date->setMinimumDate(earliest);
            const QString format = control.get_string(QStringLiteral("display_format"));
            if (!format.isEmpty())
                date->setDisplayFormat(format);
            date->setCalendarPopup(true);
            rows = below_caption(date);
        } else if (type == QLatin1String("save_button") && !m_save_button) {
            // Only the first save_button control gets here. A further one, like a control of an
            // unknown type, takes one row with nothing but its description.
            m_save_button = new QPushButton(display_name, m_form);
            m_save_button->setFocusPolicy(Qt::NoFocus);
            m_save_button->setDisabled(m_read_only);
            connect(m_save_button, &QPushButton::clicked, this, &zv_page_database::save_button_slot);
            grid->addWidget(m_save_button, row, 0, Qt::AlignTop);
            made << m_save_button;
        }
        // The description stands beside the control's last row, next to the widget and not next to
        // the caption.
        last_row = row + rows - 1;
        if (type != QLatin1String("title")) {
            auto* description = new QLabel(control.get_string(QStringLiteral("description")), m_form);
            description->setWordWrap(true);
            grid->addWidget(description, last_row, 2, Qt::AlignTop);
            made << description;
        }
        row += rows;
        // Caption, widgets and description are collected together, so that hiding the control
        // leaves no stray text. A swatch is represented by its view, as the scene is no widget.
        if (control.get_int(QStringLiteral("super_user_only")) == 1) {
            for (QWidget* widget : qAsConst(made))
                m_super_user_widgets << widget;
        }
    }
    if (!m_save_button)
        zv_string().log_event(sev_warning, QStringLiteral("database form has no save button"), event_editor);
}

void zv_page_database::watch(QWidget* widget)
{
    // Any change the user makes joins the queue, and so the file, once the event that made it is done.
    auto edited = [this] {
        // These signals come for changes made by the program too. Fills run directly inside
        // refill, so testing the flag when the signal arrives tells them apart from the user's
        // changes.
        if (!m_filling)
            m_edit_timer.start();
    };
    if (auto* line = qobject_cast<QLineEdit*>(widget))
        connect(line, &QLineEdit::textChanged, this, edited);
    else if (auto* text = qobject_cast<QPlainTextEdit*>(widget))
        connect(text, &QPlainTextEdit::textChanged, this, edited);
    else if (auto* menu = qobject_cast<QComboBox*>(widget))
        connect(menu, QOverload<int>::of(&QComboBox::currentIndexChanged), this, edited);
    else if (auto* box = qobject_cast<QCheckBox*>(widget))
        connect(box, &QCheckBox::toggled, this, edited);
    else if (auto* spin = qobject_cast<QSpinBox*>(widget))
        connect(spin, QOverload<int>::of(&QSpinBox::valueChanged), this, edited);
    else if (auto* date = qobject_cast<QDateEdit*>(widget))
        connect(date, &QDateEdit::dateChanged, this, edited);
}

void zv_page_database::show_super_user_controls()
{
    for (const QPointer<QWidget>& widget : qAsConst(m_super_user_widgets)) {
        if (widget)
            widget->setVisible(m_super_user);
    }
}

// Writes values into the widgets found by name, control by control. The caller has to hold
// m_filling, because each setter used here can raise the signals connected in watch().
void zv_page_database::fill_form(const zv_string& values, const QSet<QString>& only, bool remember)
{
    auto enable = [this](QWidget* widget) {
        if (!m_read_only)
            widget->setDisabled(false);
    };

    for (const zv_string& control : controls()) {
        const QString type = control.get_string(QStringLiteral("type"));
        const QString name = control.get_string(QStringLiteral("name"));
        if (name.isEmpty())
            continue;
        // An empty set means no limit. Either key of a named_long selects the whole control.
        if (!only.isEmpty() && !only.contains(name) && !only.contains(name + QStringLiteral("_data")))
            continue;

        // A super-user-only control is built for everyone but shown, filled and read only for a super
        // user: a later user of another type in the same view can neither see nor send it.
        if (!m_super_user && control.get_int(QStringLiteral("super_user_only")) == 1) {
            for (QWidget* widget : findChildren<QWidget*>(name))
                widget->setDisabled(true);
            // This editor carries a name of its own, so the search by the control's name above
            // does not reach it.
            if (auto* text = findChild<QPlainTextEdit*>(name + QStringLiteral("_data")))
                text->setDisabled(true);
            // read_control serves only to supply the keys here, which for a colour are the
            // "/value" and "/label" parts.
            for (const s_read_back& part : read_control(control))
                m_shown.remove(part.key);
            continue;
        }

        if (type == QLatin1String("line")) {
            if (auto* line = findChild<QLineEdit*>(name)) {
                line->setText(values.get_string(name));
                enable(line);
            }
        } else if (type == QLatin1String("description")) {
            if (auto* text = findChild<QPlainTextEdit*>(name)) {
                text->setPlainText(values.get_string(name));
                enable(text);
            }
        } else if (type == QLatin1String("named_long")) {
            if (auto* line = findChild<QLineEdit*>(name)) {
                line->setText(values.get_string(name));
                enable(line);
            }
            if (auto* text = findChild<QPlainTextEdit*>(name + QStringLiteral("_data"))) {
                QString value = values.get_string(name + QStringLiteral("_data"));
                // Line breaks are stored as this marker. read_control makes the opposite
                // replacement, and the two texts must stay identical.
                value.replace(QStringLiteral("zv44return67"), QStringLiteral("\n"));
                text->setPlainText(value);
                enable(text);
            }
        } else if (type == QLatin1String("menu")) {
            if (auto* menu = findChild<QComboBox*>(name)) {
                // The options are put in afresh at each fill. Clearing and inserting both move the
                // current index, which is why the stored choice is set last.
                menu->clear();
                enable(menu);
                menu->insertItems(0, control.get_string(QStringLiteral("options")).split(QLatin1Char('\n')));
                const long long index = values.get_int(name);
                // The range is tested on the wide integer before it is narrowed. With three
                // options 2 selects the last one, while 3 or -1 selects none.
                menu->setCurrentIndex(index >= 0 && index < menu->count() ? int(index) : -1);
            }
        } else if (type == QLatin1String("checkbox")) {
            if (auto* box = findChild<QCheckBox*>(name)) {
                // Only 1 ticks the box. A stored 2 shows as unticked and reads back as "0", which
                // remember_shown then takes as the base, so the difference does not pass for an
                // edit.
                box->setCheckState(values.get_int(name) == 1 ? Qt::Checked : Qt::Unchecked);
                enable(box);
            }
        } else if (type == QLatin1String("spin")) {
            if (auto* spin = findChild<QSpinBox*>(name)) {
                spin->setValue(int(qBound<long long>(INT_MIN, values.get_int(name), INT_MAX)));
                enable(spin);
            }
        } else if (type == QLatin1String("colour")) {
            auto* square = findChild<zv_colour_square*>(name + QStringLiteral("_value"));
            if (!square)
                continue;
            const zv_string record(values.get_string(name));
            // A colour setting is a record within the settings, holding the hexadecimal digits
            // without "#" under "value" and a text under "label". When the record is empty the
            // swatch keeps its brush and its editable state.
            if (!record.is_empty()) {
                QColor colour;
                colour.setNamedColor(QStringLiteral("#") + record.get_string(QStringLiteral("value")));
                square->setBackgroundBrush(QBrush(colour, Qt::SolidPattern));
                square->m_editable = true;
            }
            if (auto* line = findChild<QLineEdit*>(name)) {
                line->setText(record.get_string(QStringLiteral("label")));
                enable(line);
            }
        } else if (type == QLatin1String("date")) {
            if (auto* date = findChild<QDateEdit*>(name)) {
                const QDate stored = stamp_date(values.get_string(name));
                // An unreadable date leaves the widget on the date it has. In the remembering pass
                // that date becomes the base in m_shown, so it is not mistaken for the user's
                // change.
                if (stored.isValid())
                    date->setDate(stored);
                enable(date);
            }
        } else {
            // Titles, save buttons and unknown types hold no value, so there is nothing to
            // remember for them.
            continue;
        }
        if (remember)
            remember_shown(control);
    }
}

// Stores the read back and not the stored text, since widgets may normalise a value. A date kept
// as "20240315123000" reads back as "20240315"; compared with the stored text it would look edited
// without anyone touching it.
void zv_page_database::remember_shown(const zv_string& control)
{
    for (const s_read_back& part : read_control(control))
        m_shown.insert(part.key, part.value);
}

// The reverse of fill_form: each branch has to read the widget its counterpart there fills, in the
// same form each time, because values are compared as text. A widget that is not found adds no
// entry, so its key is absent and not empty.
QList<zv_page_database::s_read_back> zv_page_database::read_control(const zv_string& control) const
{
    const QString type = control.get_string(QStringLiteral("type"));
    const QString name = control.get_string(QStringLiteral("name"));
    const QString display_name = control.get_string(QStringLiteral("display_name"));
    QList<s_read_back> parts;
    if (name.isEmpty())
        return parts;
    auto add = [&](const QString& key, const QString& value) { parts.append({key, value, display_name}); };

    if (type == QLatin1String("checkbox")) {
        if (auto* box = findChild<QCheckBox*>(name))
            add(name, box->checkState() != Qt::Unchecked ? QStringLiteral("1") : QStringLiteral("0"));
    } else if (type == QLatin1String("line")) {
        if (auto* line = findChild<QLineEdit*>(name))
            add(name, line->text());
    } else if (type == QLatin1String("description")) {
        if (auto* text = findChild<QPlainTextEdit*>(name))
            add(name, text->toPlainText());
    } else if (type == QLatin1String("named_long")) {
        if (auto* line = findChild<QLineEdit*>(name))
            add(name, line->text());
        if (auto* text = findChild<QPlainTextEdit*>(name + QStringLiteral("_data"))) {
            QString value = text->toPlainText();
            // Only the "_data" part is encoded this way; the text of a description control keeps
            // its line breaks. Two lines "a" and "b" become "azv44return67b".
            value.replace(QLatin1Char('\n'), QStringLiteral("zv44return67"));
            add(name + QStringLiteral("_data"), value);
        }
    } else if (type == QLatin1String("menu")) {
        // A menu without a selection gives "-1", which is also what a stored index outside its
        // options reads back as.
        if (auto* menu = findChild<QComboBox*>(name))
            add(name, QString::number(menu->currentIndex()));
    } else if (type == QLatin1String("spin")) {
        if (auto* spin = findChild<QSpinBox*>(name))
            add(name, QString::number(spin->value()));
    } else if (type == QLatin1String("colour")) {
        // The two parts of a colour travel in one record; "/" keeps their keys apart from any setting.
        auto* square = findChild<zv_colour_square*>(name + QStringLiteral("_value"));
        // fill_form skips a colour without its scene as well, so such a control is neither filled
        // nor read.
        if (!square)
            return parts;
        const QColor colour = square->backgroundBrush().color();
        // The colour #FF8800 gives "ff8800": HexRgb leaves out the alpha part, mid(1) drops the
        // "#", and lower case keeps equal colours equal as text. An invalid colour gives an empty
        // value.
        add(name + QStringLiteral("/value"),
            colour.isValid() ? colour.name(QColor::HexRgb).mid(1).toLower() : QString());
        if (auto* line = findChild<QLineEdit*>(name))
            add(name + QStringLiteral("/label"), line->text());
    } else if (type == QLatin1String("date")) {
        if (auto* date = findChild<QDateEdit*>(name)) {
            // The result is exactly eight characters, the form stamp_date reads, so a time of day
            // that followed the stored date is not part of it.
            if (date->date().isValid())
                add(name, date->date()
                              .toString(QStringLiteral("yyyyMMdd"))
                              .leftJustified(8, QLatin1Char('0'), true));
        }
    }
    return parts;
}

// build_form connects this to the button's click, and does so again for the new button after a
// rebuild.
void zv_page_database::save_button_slot()
{
    user_save(false);
}
