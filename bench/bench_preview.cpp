// Marking a screen in the preview with many answer objects, and the best drag assignment with many
// drags on as many targets: the time, and how it grows, each beside its anchor (the least the work
// must do: the same answers read and written as HTML lines, the same marks sorted).
#include "zv_bench_ratios.h"
#include "zv_drag_pattern.h"
#include "zv_marks_array.h"
#include "zv_screen.h"

#include <QApplication>
#include <QGraphicsScene>

#include <algorithm>
#include <memory>
#include <tuple>
#include <vector>

namespace {

QString element(const QString& id, const QString& data)
{
    return QLatin1String("\n<") + id + QLatin1Char('>') + data + QLatin1String("</") + id +
           QLatin1String(">\n");
}

// A title, then answer objects of every kind in turn, each linked to the title, and one feedback.
QString answer_screen(int count)
{
    QString list = element(QStringLiteral("zv_object-t"),
                           QStringLiteral("<otype>1</otype><zvml>0<zvs>0<zvs>Title</zvml>"));
    QStringList order{QStringLiteral("zv_object-t")};
    for (int i = 0; i < count; ++i) {
        const QString id = QStringLiteral("zv_object-%1").arg(i);
        QString data;
        switch (i % 5) {
        case 0:
            data = QStringLiteral("<otype>4</otype><mark_if_selected>%1</mark_if_selected>").arg(100 + i);
            break;
        case 1:
            data = QStringLiteral("<otype>6</otype><mark_if_true_selected>100</mark_if_true_selected>");
            break;
        case 2:
            data = QStringLiteral(
                "<otype>7</otype><marks_array>a<q3m>0<z6v>b<q3m>100<z6v>c &amp;lt; d<q3m>50</marks_array>");
            break;
        case 3:
            data = QStringLiteral("<otype>8</otype><marks_array>Paris<q3m>100<z6v>Lyon<q3m>50</marks_array>");
            break;
        default:
            data = QStringLiteral("<otype>9</otype><marks_array><sid>zv_object-s</sid><mk>%1</mk><tg>2</tg>"
                                  "</marks_array>")
                       .arg(i);
            break;
        }
        list += element(id, data + QStringLiteral("<text_link>zv_object-t</text_link>"));
        order.append(id);
    }
    list += element(QStringLiteral("zv_object-s"), QStringLiteral("<otype>2</otype><name>Box</name>"));
    list +=
        element(QStringLiteral("zv_object-fb"), QStringLiteral("<otype>10</otype><fb_target>2</fb_target>"));
    return QStringLiteral("<zvid>scr</zvid><max_selections>3</max_selections><results_text_list>") +
           order.join(QLatin1Char(';')) + QStringLiteral("</results_text_list><object_list>") + list +
           QStringLiteral("</object_list>");
}

struct s_marked_screen
{
    QGraphicsScene edit_scene{0, 0, 800, 600};
    QGraphicsScene preview_scene{0, 0, 800, 600};
    zv_screen screen;

    explicit s_marked_screen(int count)
        : screen(nullptr, answer_screen(count), QString(), QString(), &edit_scene, &preview_scene,
                 QStringLiteral("ref"), false)
    {
        for (const QPointer<zv_object>& ob : screen.objects()) {
            if (ob && ob->m_type == zvob_button)
                ob->answer = 1;
            if (ob && ob->m_type == zvob_drag)
                ob->answer_text = QStringLiteral("zv_object-s");
        }
    }
};

void mark_screen(benchmark::State& state)
{
    const int count = int(state.range(0));
    s_marked_screen marked(count);
    for (auto _ : state)
        benchmark::DoNotOptimize(marked.screen.mark_call(true, ps_score_right, false, true, false));
    state.SetComplexityN(count);
}

// The anchor of marking: every object's accepted answers read through the one reader and written as a
// line of HTML, the answers escaped.
void read_screen_answers(benchmark::State& state)
{
    const int count = int(state.range(0));
    s_marked_screen marked(count);
    const QString marks_key = QStringLiteral("marks_array");
    for (auto _ : state) {
        QString html;
        for (const QPointer<zv_object>& ob : marked.screen.objects()) {
            if (!ob)
                continue;
            const QString marks = ob->m_working_data.get_string(marks_key);
            html += QStringLiteral("<p>");
            if (ob->m_type == zvob_drag) {
                for (const zv_marks_array::s_drag_record& record : zv_marks_array::read_drag_records(marks))
                    html += record.sid.toHtmlEscaped() + QLatin1Char(' ') + QString::number(record.mk);
            } else {
                for (const zv_marks_array::s_answer_entry& entry :
                     zv_marks_array::read_entries(marks, ob->m_type == zvob_menu))
                    html += entry.answer.toHtmlEscaped() + QLatin1Char(' ') + QString::number(entry.mark);
            }
            html += QStringLiteral("</p>\n");
        }
        benchmark::DoNotOptimize(html);
    }
    state.SetComplexityN(count);
}

// n drags, each with n targets of different marks, all wanting the same best ones.
QList<s_ob_mark> contested_drags(int count)
{
    QList<s_ob_mark> drags;
    for (int d = 0; d < count; ++d) {
        QStringList records;
        for (int t = 0; t < count; ++t)
            records.append(
                QStringLiteral("<sid>t%1</sid><mk>%2</mk><tg>2</tg>").arg(t).arg((t * 37 + d * 11) % 500));
        drags.append(zv_drag_pattern::drag_record(nullptr, 0, records.join(QStringLiteral("<z6v>"))));
    }
    return drags;
}

void best_drag_assignment(benchmark::State& state)
{
    const int count = int(state.range(0));
    const QList<s_ob_mark> drags = contested_drags(count);
    for (auto _ : state) {
        int highest = zv_drag_pattern::no_candidate;
        int lowest = -zv_drag_pattern::no_candidate;
        benchmark::DoNotOptimize(zv_drag_pattern::find(drags, highest, lowest, 0));
    }
    state.SetComplexityN(count);
}

// The anchor of the assignment: the n * n marks of the same drags sorted, as any assignment weighs
// each drag on each target at least once.
void sort_drag_marks(benchmark::State& state)
{
    const int count = int(state.range(0));
    std::vector<int> marks;
    for (int d = 0; d < count; ++d)
        for (int t = 0; t < count; ++t)
            marks.push_back((t * 37 + d * 11) % 500);
    for (auto _ : state) {
        std::vector<int> sorted = marks;
        std::sort(sorted.begin(), sorted.end());
        benchmark::DoNotOptimize(sorted.data());
    }
    state.SetComplexityN(count);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    using run = void (*)(benchmark::State&);
    const std::vector<std::tuple<const char*, run, std::vector<int64_t>>> families{
        {"mark_screen", mark_screen, {25, 50, 100, 200}},
        {"read_screen_answers", read_screen_answers, {25, 50, 100, 200}},
        {"best_drag_assignment", best_drag_assignment, {5, 10, 20, 40}},
        {"sort_drag_marks", sort_drag_marks, {5, 10, 20, 40}}};
    for (const auto& family : families)
        benchmark::RegisterBenchmark(std::get<0>(family), std::get<1>(family))
            ->ArgsProduct({zv_bench_sizes(std::get<2>(family))})
            ->Unit(benchmark::kMicrosecond)
            ->Complexity();
    return zv_bench_run_with_ratios(
        argc, argv, {{"mark_screen", "read_screen_answers"}, {"best_drag_assignment", "sort_drag_marks"}});
}
