// Marking a screen in the preview with many answer objects, and the best drag assignment with many
// drags on as many targets: the time, and how it grows.
#include "zv_bench.h"
#include "zv_drag_pattern.h"
#include "zv_screen.h"

#include <QApplication>
#include <QGraphicsScene>

#include <memory>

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
                "<otype>7</otype><marks_array>a<q3m>0<z6v>b<q3m>100<z6v>c<q3m>50</marks_array>");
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

void mark_screen(benchmark::State& state)
{
    const int count = int(state.range(0));
    QGraphicsScene edit_scene(0, 0, 800, 600);
    QGraphicsScene preview_scene(0, 0, 800, 600);
    zv_screen screen(nullptr, answer_screen(count), QString(), QString(), &edit_scene, &preview_scene,
                     QStringLiteral("ref"), false);
    for (const QPointer<zv_object>& ob : screen.m_object_list) {
        if (ob && ob->m_type == zvob_button)
            ob->answer = 1;
        if (ob && ob->m_type == zvob_drag)
            ob->answer_text = QStringLiteral("zv_object-s");
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(screen.mark_call(true, ps_score_right, false, true, false));
    state.SetComplexityN(count);
}

// n drags, each with n targets of different marks, all wanting the same best ones.
void best_drag_assignment(benchmark::State& state)
{
    const int count = int(state.range(0));
    QList<s_ob_mark> drags;
    for (int d = 0; d < count; ++d) {
        QStringList records;
        for (int t = 0; t < count; ++t)
            records.append(
                QStringLiteral("<sid>t%1</sid><mk>%2</mk><tg>2</tg>").arg(t).arg((t * 37 + d * 11) % 500));
        drags.append(zv_drag_pattern::drag_record(nullptr, 0, records.join(QStringLiteral("<z6v>"))));
    }
    for (auto _ : state) {
        int highest = zv_drag_pattern::no_candidate;
        int lowest = -zv_drag_pattern::no_candidate;
        benchmark::DoNotOptimize(zv_drag_pattern::find(drags, highest, lowest, 0));
    }
    state.SetComplexityN(count);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::RegisterBenchmark("mark_screen", mark_screen)
        ->ArgsProduct({zv_bench_sizes({25, 50, 100, 200})})
        ->Unit(benchmark::kMicrosecond)
        ->Complexity();
    benchmark::RegisterBenchmark("best_drag_assignment", best_drag_assignment)
        ->ArgsProduct({zv_bench_sizes({5, 10, 20, 40})})
        ->Unit(benchmark::kMicrosecond)
        ->Complexity();
    return zv_bench_run(argc, argv);
}
