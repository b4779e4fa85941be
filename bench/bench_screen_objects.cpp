// Building, showing and restyling a screen of text objects in the editing and preview scenes, beside
// bare scene text items given the same text as HTML in both scenes, with ratios and growth over 5, 50
// and 500 objects.
#include "zv_bench_ratios.h"
#include "zv_object.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGraphicsScene>
#include <QGraphicsTextItem>

#include <memory>
#include <vector>

namespace {

// Makes paragraph styles 0 to 7, character styles 0 to 5 and shape styles 0 to 9. text_object
// picks its numbers by index % 8 and index % 3, which stay inside these ranges, so fewer styles
// here would leave objects naming missing ones.
QString style_settings(int variant)
{
    // The variant appears in nothing but a CSS comment: two variants give different strings with
    // the same rules, so a restyle changes the settings text without changing the look.
    QString settings = QStringLiteral("<editor_css>p { margin: 0; } /* %1 */</editor_css>").arg(variant);
    for (int n = 0; n < 8; ++n)
        settings += QStringLiteral(
                        "<ps%1><name>Paragraph %1</name><start_tag><p style=\"font-size:%2px\"></start_tag>"
                        "<end_tag></p></end_tag><list_type>%3</list_type></ps%1>")
                        .arg(n)
                        .arg(12 + n)
                        .arg(n % 3);
    // The colour is a decimal number padded to six digits, which also reads as a hex colour: n = 0
    // gives 000000 and n = 5 gives 555555.
    for (int n = 0; n < 6; ++n)
        settings +=
            QStringLiteral("<cs%1><name>Character %1</name><start_tag><span style=\"color:#%2\"></start_tag>"
                           "<end_tag></span></end_tag></cs%1>")
                .arg(n)
                .arg(n * 111111 % 1000000, 6, 10, QLatin1Char('0'));
    settings += QStringLiteral("<shape_styles>");
    for (int n = 0; n < 10; ++n)
        settings += QStringLiteral("<ss%1><name>Shape %1</name><line_colour>000000</line_colour>"
                                   "<fill_colour>f0f0f0</fill_colour></ss%1>")
                        .arg(n);
    return settings + QStringLiteral("</shape_styles>");
}

// Lays the objects out in four columns 200 apart, leaving 20 between texts 180 wide. Index 5 gives
// left 200, top 30, background style 2 and paragraph number 5. The anchor's build repeats this
// width and these positions, so change both together.
QString text_object(int index)
{
    return QStringLiteral(
               "<otype>1</otype><position><left>%1</left><top>%2</top><width>180</width></position>"
               "<background_style>%3</background_style><zvml>%4<zvs>0,1<zvs>Question %5 reads <zvf>"
               "like this</zvml>")
        .arg(index % 4 * 200)
        .arg(index / 4 * 30)
        .arg(index % 3)
        .arg(index % 8)
        .arg(index);
}

struct s_screen
{
    QGraphicsScene edit_scene;
    QGraphicsScene preview_scene;
    QObject owner;
    std::vector<zv_object*> objects;

    // Meant for a fresh screen: ids start at zv_object-0, so a second call would repeat them.
    // Styles are set before display, so that an object is not first shown without them.
    void build(int count, const QString& settings)
    {
        for (int index = 0; index < count; ++index) {
            auto* object = new zv_object(&owner, QStringLiteral("zv_object-%1").arg(index),
                                         text_object(index), QString(), &edit_scene, &preview_scene, false);
            object->update_style(QString(), settings);
            object->display(animation_none, screen_ordinary);
            object->set_blocked_state(false);
            objects.push_back(object);
        }
    }
    // The body runs before any member is destroyed, so objects are hidden and deferred deletions
    // carried out while the scenes and the owner still exist.
    ~s_screen()
    {
        for (zv_object* object : objects)
            object->hide();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

// Constructing the scenes is timed together with building the objects. The settings string is made
// beforehand, and the teardown runs with the timer paused.
void show_text_screen(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const QString settings = style_settings(0);
    for (auto _ : state) {
        auto screen = std::make_unique<s_screen>();
        screen->build(count, settings);
        state.PauseTiming();
        screen.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(count);
    state.SetItemsProcessed(state.iterations() * count);
}

// One screen serves all iterations. The new settings string is made inside the timed loop, a cost
// that does not grow with count and so weighs most at the smallest size.
void restyle_text_screen(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    s_screen screen;
    screen.build(count, style_settings(0));
    // Starts at the variant that build was given. The increment comes before use, so the first
    // pass already applies variant 1 and no pass repeats an earlier string.
    int variant = 0;
    for (auto _ : state) {
        // A style set the objects have not seen, as when the author picks another visual style.
        const QString settings = style_settings(++variant);
        for (zv_object* object : screen.objects)
            object->update_style(QString(), settings);
    }
    state.SetComplexityN(count);
    state.SetItemsProcessed(state.iterations() * count);
}

// The anchor: one bare text item per object in each scene, placed as the object is and given its text
// as styled HTML.
QString anchor_html(int index, int variant)
{
    // Size and colour both depend on index + variant, so raising the variant by one changes both
    // for an item. Index 3 with variant 2 gives 17px and colour 555555; a sum of 10 gives 1111110
    // % 1000000 = 111110, still six digits.
    return QStringLiteral("<p style=\"font-size:%1px; margin:0\">Question %2 reads <span style=\"color:#%3\">"
                          "like this</span></p>")
        .arg(12 + (index + variant) % 8)
        .arg(index)
        .arg((index + variant) * 111111 % 1000000, 6, 10, QLatin1Char('0'));
}

// The scenes own the items that addText creates, so the vector holds plain pointers and no
// destructor is needed.
struct s_anchor_screen
{
    QGraphicsScene edit_scene;
    QGraphicsScene preview_scene;
    std::vector<QGraphicsTextItem*> items;

    void build(int count)
    {
        for (int index = 0; index < count; ++index) {
            // The edit item goes in before the preview item, so entries 2k and 2k + 1 of the
            // vector belong to object k. anchor_restyle_items relies on this pairing.
            for (QGraphicsScene* scene : {&edit_scene, &preview_scene}) {
                auto* item = scene->addText(QString());
                item->setTextWidth(180);
                item->setPos(index % 4 * 200, index / 4 * 30);
                item->setHtml(anchor_html(index, 0));
                items.push_back(item);
            }
        }
    }
};

void anchor_show_items(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        auto screen = std::make_unique<s_anchor_screen>();
        screen->build(count);
        state.PauseTiming();
        screen.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// A pass sets HTML on two items per object, yet the items processed count objects, which keeps the
// rate comparable with restyle_text_screen.
void anchor_restyle_items(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    s_anchor_screen screen;
    screen.build(count);
    int variant = 0;
    for (auto _ : state) {
        ++variant;
        // Halving the position gives the object's index: items 6 and 7 are both object 3 and get
        // the same HTML.
        for (std::size_t i = 0; i < screen.items.size(); ++i)
            screen.items[i]->setHtml(anchor_html(int(i / 2), variant));
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// Each benchmark is listed next to its anchor, and all take the same sizes, so every size has a
// counterpart to form a ratio with.
void register_benchmarks()
{
    const std::vector<int64_t> sizes = zv_bench_sizes({5, 50, 500});
    for (const auto& family : std::vector<std::pair<const char*, void (*)(benchmark::State&)>>{
             {"show_text_screen", show_text_screen},
             {"anchor_show_items", anchor_show_items},
             {"restyle_text_screen", restyle_text_screen},
             {"anchor_restyle_items", anchor_restyle_items}}) {
        auto* bench = benchmark::RegisterBenchmark(family.first, family.second);
        for (int64_t size : sizes)
            bench->Arg(size);
        bench->Unit(benchmark::kMillisecond);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    register_benchmarks();
    // These names have to match the ones given in register_benchmarks, with the measured benchmark
    // first and its anchor second.
    return zv_bench_run_with_ratios(
        argc, argv,
        {{"show_text_screen", "anchor_show_items"}, {"restyle_text_screen", "anchor_restyle_items"}});
}
