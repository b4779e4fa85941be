/*
 * Builds the two report areas, fills them from a station's replies and pairs each reply with the
 * request it answers. An area is built first with build_panels or build_panes; a request is noted
 * with asked(), and answered() names the subject of a reply before the show functions put it on
 * display. The areas hold QPointers, which turn null when Qt deletes a widget, so the texts are
 * set behind null checks. The look table, panel() and panel_ids() share one order, and an index
 * from 0 to 7 means the same panel in all three.
 */
#include "zv_report_areas.h"

#include "zv_splitter.h"
#include "zv_splitter_handle.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>

namespace {

// Panel 2, for example, has the id "0_2": its handle takes the title stored in the spec under
// "current_best" and the colour ffe8e8, and its figures come from the reply's field
// "current_version.best_attempts".
struct s_panel_look
{
    const char* name_key;
    const char* colour;
    const char* group;
};

// In id order; the group is the reply's results group of the panel.
const s_panel_look panel_looks[s_results_browser::panel_count] = {
    {"current_all", "e0ffe0", "current_version.all_attempts"},
    {"current_latest", "e8e8ff", "current_version.latest_attempts"},
    {"current_best", "ffe8e8", "current_version.best_attempts"},
    {"current_first", "ffffd0", "current_version.first_attempts"},
    {"all_versions_all", "e0ffe0", "all_versions.all_attempts"},
    {"all_versions_latest", "e8e8ff", "all_versions.latest_attempts"},
    {"all_versions_best", "ffe8e8", "all_versions.best_attempts"},
    {"all_versions_first", "ffffd0", "all_versions.first_attempts"},
};

// build_panes walks these in a circle with a literal 4, so a colour more or less here needs that
// number changed too.
const char* const version_colours[] = {"e8e8ff", "ffe8e8", "ffffd0", "e0ffe0"};
// Only build_panes reads this; show_question_analysis goes by the length of report_labels and
// follows a change by itself.
constexpr int version_panes = 50;
const QString version_marker = QStringLiteral("__version_number__");

// QSplitter gives widget i the handle i, so right after addWidget this is the handle of the widget
// just added. The result is null when that handle is of another class, which the callers check.
zv_splitter_handle* last_handle(zv_splitter* splitter)
{
    return qobject_cast<zv_splitter_handle*>(splitter->handle(splitter->count() - 1));
}

void set_text(QLabel* label, const QString& text)
{
    if (label)
        label->setText(text);
}

// QLabel::setText is not virtual. A report label needs this overload, because a call through a
// QLabel pointer would pass by the table view that its own setText builds.
void set_text(zv_report_label* label, const QString& text)
{
    if (label)
        label->setText(text);
}

QString framed(const zv_string& spec, const QString& html)
{
    return spec.get_string(QStringLiteral("html_start")) + html + spec.get_string(QStringLiteral("html_end"));
}

// The caption comes from the spec and the value from the reply: "Analysed:" and "12" give
// "Analysed: 12".
QString caption_line(const zv_string& spec, const zv_string& reply, const QString& key, const QString& field)
{
    return spec.get_string(key) + QLatin1Char(' ') + reply.get_string(field);
}

// The widest shown caption and figure of all eight panels set the first two columns of each, so every
// panel's bars start at one x position.
void align_panel_columns(s_results_browser& area)
{
    // Both widths start from 0 at each call, so the columns can also become narrower again after a
    // summary with long captions. Labels of 80 and 120 pixels in two panels give both a first
    // column of 120.
    int widths[2] = {0, 0};
    auto measure = [&widths](const s_results_line& line) {
        // isHidden tells whether the label itself is hidden. isVisible would also be false for a
        // label in a panel not yet shown, and show_summary measures before it shows the panels.
        if (line.caption_label && !line.caption_label->isHidden())
            widths[0] = qMax(widths[0], line.caption_label->sizeHint().width());
        if (line.figure_label && !line.figure_label->isHidden())
            widths[1] = qMax(widths[1], line.figure_label->sizeHint().width());
    };
    for (int index = 0; index < s_results_browser::panel_count; ++index) {
        const s_results_package& package = area.panel(index);
        measure(package.percent_correct_line);
        measure(package.pass_rate_line);
        measure(package.num_results_line);
        for (const s_results_line& line : package.pass_cat_lines)
            measure(line);
        for (const s_results_line& line : package.screen_cat_lines)
            measure(line);
        for (const QLabel* heading : {package.pass_cats_heading.data(), package.screen_cats_heading.data(),
                                      package.explanation_heading.data()})
            if (heading && !heading->isHidden())
                widths[0] = qMax(widths[0], heading->sizeHint().width());
    }
    for (int index = 0; index < s_results_browser::panel_count; ++index)
        if (QGridLayout* grid = area.panel(index).grid_layout) {
            grid->setColumnMinimumWidth(0, widths[0]);
            grid->setColumnMinimumWidth(1, widths[1]);
        }
}

} // namespace

// An index out of range is clamped: -1 gives panel 0_0 and 8 gives panel 1_3. A caller that has -1
// from panel_of_suffix must therefore test it first, or a summary would be taken for the first
// panel's report.
s_results_package& s_results_browser::panel(int index)
{
    s_results_package* panels[panel_count] = {&panel_0_0, &panel_0_1, &panel_0_2, &panel_0_3,
                                              &panel_1_0, &panel_1_1, &panel_1_2, &panel_1_3};
    return *panels[qBound(0, index, panel_count - 1)];
}

// The cast only shares the lookup above, which changes nothing, and the result is const again.
const s_results_package& s_results_browser::panel(int index) const
{
    return const_cast<s_results_browser*>(this)->panel(index);
}

// Keys look like "results|_0_2" or "questions|_e". The suffix is normalised here and in
// answered(), so both sides meet under one key even when they spell a whole report's suffix
// differently. A subject asked twice waits twice.
void zv_report_subjects::asked(const QString& folder, const QString& suffix, const QString& subject)
{
    m_waiting[folder + QLatin1Char('|') + zv_report_areas::normal_suffix(folder, suffix)] << subject;
}

bool zv_report_subjects::answered(const zv_string& reply, QString& subject)
{
    const QString folder = reply.get_string(QStringLiteral("folder"));
    auto waiting =
        m_waiting.find(folder + QLatin1Char('|') +
                       zv_report_areas::normal_suffix(folder, reply.get_string(QStringLiteral("suffix"))));
    // A queue that has been used up stays in the hash as an empty list, so finding the key is not
    // enough: takeFirst needs an entry. On false, subject is left as it was.
    if (waiting == m_waiting.end() || waiting->isEmpty())
        return false;
    const QString echoed = reply.get_string(QStringLiteral("c_zvid"));
    if (echoed.isEmpty()) {
        subject = waiting->takeFirst();
        return true;
    }
    // Older requests without a reply of their own were lost on the way.
    const int index = waiting->indexOf(echoed);
    // An echo that is not waiting leaves the queue untouched, so the requests in it can still be
    // answered.
    if (index < 0)
        return false;
    // Removes the match and all before it: with A, B, C waiting, an echo of B leaves only C. Of
    // equal subjects the oldest is matched.
    waiting->erase(waiting->begin(), waiting->begin() + index + 1);
    subject = echoed;
    return true;
}

namespace zv_report_areas {

const QStringList& panel_ids()
{
    static const QStringList ids = {QStringLiteral("0_0"), QStringLiteral("0_1"), QStringLiteral("0_2"),
                                    QStringLiteral("0_3"), QStringLiteral("1_0"), QStringLiteral("1_1"),
                                    QStringLiteral("1_2"), QStringLiteral("1_3")};
    return ids;
}

// "_1_2" gives 6. "_e" is not among the ids and gives -1, as does "1_2" without its leading
// underscore.
int panel_of_suffix(const QString& suffix)
{
    if (!suffix.startsWith(QLatin1Char('_')))
        return -1;
    return panel_ids().indexOf(suffix.mid(1));
}

// For "results", "_0_2" stays as it is while "" and "_e" both become "_e". "questions" has whole
// reports only, so its suffix is "_e" whatever came in; other folders get an empty one.
QString normal_suffix(const QString& folder, const QString& suffix)
{
    if (folder == QLatin1String("results") && panel_of_suffix(suffix) >= 0)
        return suffix;
    if (folder == QLatin1String("results") || folder == QLatin1String("questions"))
        return QStringLiteral("_e");
    return QString();
}

QString request(const QString& folder, const QString& subject, const QString& suffix, bool no_account,
                const QString& target)
{
    QString text = QStringLiteral("<cmd>report_request</cmd><folder>") + folder +
                   QStringLiteral("</folder><c_zvid>") + subject + QStringLiteral("</c_zvid>");
    // An empty suffix and a false no_account leave their fields out altogether instead of sending
    // them empty.
    if (!suffix.isEmpty())
        text += QStringLiteral("<suffix>") + suffix + QStringLiteral("</suffix>");
    if (no_account)
        text += QStringLiteral("<no_account>1</no_account>");
    return text + QStringLiteral("<target>") + target + QStringLiteral("</target>");
}

QScrollArea* make_scroll_area(QWidget* parent, QPointer<zv_splitter>& splitter)
{
    auto* area = new QScrollArea(parent);
    splitter = new zv_splitter(area->viewport());
    splitter->setOrientation(Qt::Vertical);
    // The scroll area takes ownership of the splitter here, so the caller's QPointer turns null
    // once the area is deleted.
    area->setWidget(splitter);
    area->setWidgetResizable(true);
    // A bar that is there all the time keeps the viewport's width steady; one that came and went
    // would make word-wrapped texts break their lines anew.
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setFrameStyle(0);
    area->setBackgroundRole(QPalette::Base);
    return area;
}

void build_panels(s_results_browser& area, zv_splitter* splitter, zv_results* maker, const zv_string& spec,
                  QObject* receiver, const char* slot)
{
    for (int index = 0; index < s_results_browser::panel_count; ++index) {
        s_results_package& package = area.panel(index);
        package.button_id = panel_ids().at(index);
        maker->create_results_package(package, splitter, spec);
        // The string form of connect is needed because the slot arrives as text, made with SLOT()
        // by the caller.
        QObject::connect(package.results_button, SIGNAL(click_signal(QString, int)), receiver, slot);
        splitter->addWidget(package.panel_widget);
        if (zv_splitter_handle* handle = last_handle(splitter))
            handle->set_colour_and_name(spec.get_string(QString::fromLatin1(panel_looks[index].name_key)),
                                        QString::fromLatin1(panel_looks[index].colour));
    }
    // Has to follow the loop, since the splitter knows no widget 0 before. The first panel can
    // then not be dragged shut.
    splitter->setCollapsible(0, false);
}

void build_panes(s_qa_browser& area, zv_splitter* splitter, const zv_string& spec)
{
    auto make_pane = [&] {
        auto* label = new QLabel(splitter);
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->hide();
        // The position in this list is the pane number that show_question_analysis relies on, so
        // the current version's pane must be made first and the others in version order.
        area.report_labels << label;
        splitter->addWidget(label);
        return last_handle(splitter);
    };
    area.report_labels.clear();
    area.current_handle = make_pane();
    if (area.current_handle)
        area.current_handle->set_colour_and_name(QStringLiteral("-"), QStringLiteral("e0ffe0"));
    const QString version_name = spec.get_string(QStringLiteral("qa_version"));
    int colour = 0;
    for (int version = 1; version <= version_panes; ++version) {
        if (zv_splitter_handle* handle = make_pane()) {
            QString name = version_name;
            // replace changes the string in place, hence the fresh copy of the spec's text for
            // each version.
            name.replace(version_marker, QString::number(version), Qt::CaseSensitive);
            handle->set_colour_and_name(name, QString::fromLatin1(version_colours[colour]));
            // Versions 1 to 4 take the four colours in turn, and version 5 starts again with the
            // first.
            colour = (colour + 1) % 4;
        }
    }
    splitter->setCollapsible(0, false);
}

void show_panels(s_results_browser& area, bool shown)
{
    for (int index = 0; index < s_results_browser::panel_count; ++index)
        if (QWidget* widget = area.panel(index).panel_widget)
            widget->setVisible(shown);
}

void show_panel_links(s_results_browser& area, bool shown)
{
    for (int index = 0; index < s_results_browser::panel_count; ++index) {
        const s_results_package& package = area.panel(index);
        if (package.results_button)
            package.results_button->setVisible(shown);
        if (package.message_label)
            package.message_label->setVisible(shown);
    }
}

void hide_panes(s_qa_browser& area)
{
    for (QLabel* label : qAsConst(area.report_labels))
        if (label)
            label->hide();
}

void show_panel_report(s_results_browser& area, int panel, const zv_string& reply, const zv_string& spec)
{
    const QString text = reply.get_int(QStringLiteral("found"), 0) != 0
                             ? framed(spec, reply.get_string(QStringLiteral("report")))
                             : spec.get_string(QStringLiteral("report_not_found"));
    set_text(area.panel(panel).message_label, text);
}

bool show_summary(s_results_browser& area, const zv_string& reply, const zv_string& spec, zv_results* maker,
                  QParallelAnimationGroup* group)
{
    if (group) {
        group->stop();
        group->clear();
    }
    // The message goes to one label and the other heading labels are emptied, so no figure of an
    // earlier summary stands beside it.
    if (reply.get_int(QStringLiteral("found"), 0) == 0) {
        const QString not_found = spec.get_string(QStringLiteral("report_not_found"));
        if (area.title_label) {
            area.title_label->setText(not_found);
            set_text(area.analysed_label, QString());
        } else {
            set_text(area.analysed_label, not_found);
        }
        set_text(area.not_included_label, QString());
        return false;
    }
    const QString bar_sheet = spec.get_string(QStringLiteral("progress_bar_style_sheet"));
    set_text(area.title_label, zv_string::typed_text(reply.get_string(QStringLiteral("name"))));
    set_text(area.analysed_label,
             caption_line(spec, reply, QStringLiteral("analysed_label"), QStringLiteral("analysed")));
    set_text(area.not_included_label, caption_line(spec, reply, QStringLiteral("results_not_included"),
                                                   QStringLiteral("results_not_included")));
    if (maker) {
        for (int index = 0; index < s_results_browser::panel_count; ++index)
            maker->fill_results_package(area.panel(index),
                                        reply.get_string(QString::fromLatin1(panel_looks[index].group)),
                                        group, bar_sheet);
    }
    // The order matters: the labels are measured once they are filled, and the columns are set
    // before the panels appear.
    align_panel_columns(area);
    show_panels(area, true);
    // The group belongs to the caller and is used again for the next summary, so it must not
    // delete itself when it ends.
    if (group)
        group->start(QAbstractAnimation::KeepWhenStopped);
    return true;
}

void show_question_analysis(s_qa_browser& area, const zv_string& reply, const zv_string& spec)
{
    if (reply.get_int(QStringLiteral("found"), 0) == 0) {
        const QString not_found = spec.get_string(QStringLiteral("report_not_found"));
        if (area.title_label) {
            area.title_label->setText(not_found);
            set_text(area.explanation_label, QString());
        } else {
            set_text(area.explanation_label, not_found);
        }
        set_text(area.analysed_label, QString());
        set_text(area.not_included_label, QString());
        // Not found says so and nothing else: no pane of an earlier analysis stays beside it.
        hide_panes(area);
        if (area.current_handle)
            area.current_handle->set_name(QStringLiteral("-"));
        return;
    }
    set_text(area.title_label, zv_string::typed_text(reply.get_string(QStringLiteral("name"))));
    set_text(area.explanation_label, reply.get_string(QStringLiteral("explanation")));
    set_text(area.analysed_label,
             caption_line(spec, reply, QStringLiteral("analysed_label"), QStringLiteral("analysed")));
    set_text(area.not_included_label, caption_line(spec, reply, QStringLiteral("results_not_included"),
                                                   QStringLiteral("results_not_included")));
    // 64 bits: a version number beyond the panes names no current pane rather than wrapping to one.
    const qint64 current = reply.get_int(QStringLiteral("current_version"), 0);
    // Without panes built there is only the heading to fill; past this point pane 0 is taken to
    // exist.
    if (area.report_labels.size() < 2)
        return;
    // Panes are shown before they get their text: a splitter measures every shown pane whenever one is
    // shown, and an empty pane measures at once, so fifty rich-text panes are laid out once, not fifty times.
    QList<QPair<QLabel*, QString>> texts;
    bool ended = false;
    // Panes count from 1 and the reply's fields from 0, so pane 3 reads "version_2". The first
    // empty fragment ends the run: with version_0, version_1 and version_3 in the reply, panes 1
    // and 2 get texts and all later ones are hidden.
    for (int pane = 1; pane < area.report_labels.size(); ++pane) {
        QLabel* label = area.report_labels.at(pane);
        const QString fragment =
            ended ? QString() : reply.get_string(QStringLiteral("version_") + QString::number(pane - 1));
        if (fragment.isEmpty()) {
            ended = true;
            if (label)
                label->hide();
            continue;
        }
        // With current_version 2, pane 3 is hidden, its text moves to pane 0 and the title there
        // says 3. A negative number matches no pane.
        if (current >= 0 && current + 1 == pane) {
            if (label)
                label->hide();
            QString title = spec.get_string(QStringLiteral("qa_current_version"));
            title.replace(version_marker, QString::number(current + 1), Qt::CaseSensitive);
            if (area.current_handle)
                area.current_handle->set_name(title);
            label = area.report_labels.at(0);
        }
        if (label)
            texts.append({label, framed(spec, fragment)});
    }
    for (const auto& text : qAsConst(texts)) {
        text.first->clear();
        text.first->show();
    }
    for (const auto& text : qAsConst(texts))
        text.first->setText(text.second);
}

void clear_summary(s_results_browser& area, QParallelAnimationGroup* group)
{
    // Stopped before the panels are emptied, so that no animation of the old summary runs on;
    // clear() also deletes the animations in the group.
    if (group) {
        group->stop();
        group->clear();
    }
    for (QLabel* label :
         {area.title_label.data(), area.analysed_label.data(), area.not_included_label.data()})
        set_text(label, QString());
    for (int index = 0; index < s_results_browser::panel_count; ++index)
        set_text(area.panel(index).message_label, QString());
    show_panels(area, false);
    area.content_id.clear();
}

void clear_question_analysis(s_qa_browser& area)
{
    for (QLabel* label : {area.title_label.data(), area.explanation_label.data(), area.analysed_label.data(),
                          area.not_included_label.data()})
        set_text(label, QString());
    // Unlike hide_panes this drops the texts as well, pane 0 included, so nothing of the old
    // analysis is left in a hidden pane.
    for (QLabel* label : qAsConst(area.report_labels))
        if (label) {
            label->clear();
            label->hide();
        }
    if (area.current_handle)
        area.current_handle->set_name(QStringLiteral("-"));
}

} // namespace zv_report_areas
