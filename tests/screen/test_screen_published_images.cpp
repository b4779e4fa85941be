// Publishing takes a screen's drag and picture images from the record, with a view only for an image
// that is a drawing, and then only the preview view. The list must stay the one that displaying every
// object with both views gives: compared over every screen of the case folders and over a table of
// screens that hold each kind of published image, on screens that are not shown (as publishing meets
// them) and on a shown screen, with the real item kinds and the default style.
#include "../answer_items/zv_answer_item_texts.h"
#include "../common/zv_test_home.h"
#include "zv_drawn_images.h"
#include "zv_screen_recorder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QtTest>

namespace {

const QString style_folder = QStringLiteral(ZV_SOURCE_DIR "/resources/pdb/styles/zovira_default/");

QString read_text(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString png_base64(int width, int height, const QColor& colour)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    painter.drawEllipse(image.rect().adjusted(2, 2, -2, -2));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

QString screen_of(const QString& objects, int screen_type = 0)
{
    return QStringLiteral("<zvid>scr-p</zvid><screen_type>%1</screen_type><object_list>").arg(screen_type) +
           objects + QStringLiteral("</object_list>");
}

QString drag(const QString& id, int left, int top, const QString& extra)
{
    return zv_object_element(id, zv_typed(9) + zv_place(left, top, 120, 30) +
                                     QStringLiteral("<zvml>0<zvs>0<zvs>Answer ") + id +
                                     QStringLiteral("</zvml>") + extra);
}

QString picture(const QString& id, int left, int top, int style, const QString& image,
                const QString& extra = QString())
{
    return zv_object_element(id, zv_typed(3) + zv_place(left, top, 90, 60) +
                                     QStringLiteral("<style>%1</style><image>").arg(style) + image +
                                     QStringLiteral("</image>") + extra);
}

// The screens of the build, preview and screen case folders.
QList<QPair<QString, QString>> case_screens()
{
    QList<QPair<QString, QString>> screens;
    const QString tests = QStringLiteral(ZV_SOURCE_DIR "/tests/");
    for (const QString& name : QDir(tests + "build/cases").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const zv_string start(read_text(tests + "build/cases/" + name + "/start.txt"));
        int n = 0;
        for (const QString& screen :
             start.get_string("zv_all_files").split(QStringLiteral("zvv66qk"), Qt::SkipEmptyParts)) {
            if (!screen.trimmed().isEmpty())
                screens.append({"build/" + name + "/" + QString::number(++n), screen});
        }
    }
    for (const char* folder : {"preview/cases", "screen/cases"}) {
        const QString base = tests + QLatin1String(folder) + QLatin1Char('/');
        for (const QString& name : QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QString text = read_text(base + name + "/screen.txt");
            if (!text.isEmpty())
                screens.append({QLatin1String(folder) + QLatin1Char('/') + name, text});
        }
    }
    return screens;
}

// A screen of each kind of published image: text answers without and with a background shape, a
// picture answer and one too short to be a picture, pictures in each size mode, one that does not load
// and one hidden, a picture lying over an answer, and the same answers on a preparation screen.
QList<QPair<QString, QString>> table_screens()
{
    const QString photo = png_base64(160, 100, QColor(40, 120, 200));
    const QString small = png_base64(40, 30, QColor(200, 80, 40));
    const QString answers = drag("zv_object-d1-0a", 20, 20, QString()) +
                            drag("zv_object-d2-0b", 20, 80, "<background_style>1</background_style>") +
                            drag("zv_object-d3-0c", 20, 140, "<background_style>2</background_style>") +
                            drag("zv_object-d4-0d", 20, 200, "<background_style>9</background_style>") +
                            drag("zv_object-d5-0e", 20, 260, "<image>" + small + "</image>") +
                            drag("zv_object-d6-0f", 20, 320, "<image>iVBORw0KGg</image>");
    const QString pictures = picture("zv_object-p0-1a", 300, 20, 0, photo) +
                             picture("zv_object-p1-1b", 300, 100, 1, photo) +
                             picture("zv_object-p2-1c", 300, 180, 2, small) +
                             picture("zv_object-p3-1d", 300, 260, 1, QStringLiteral("bm90IGEgcGljdHVyZQ==")) +
                             picture("zv_object-p4-1e", 300, 340, 2, photo, "<hidden>2</hidden>");
    const QString overlap = drag("zv_object-o1-2a", 100, 100, "<background_style>1</background_style>") +
                            picture("zv_object-o2-2b", 130, 90, 2, photo, "<layer>3</layer>");
    return {{"answers", screen_of(answers)},
            {"pictures", screen_of(pictures)},
            {"overlapping", screen_of(overlap)},
            {"preparation", screen_of(answers + pictures, 1)}};
}

// One text answer, and screens that each change one thing its drawing reads: its text, its width and
// place, its background shape and that shape's style, the screen's reference label under it, and the
// same answer on a shown screen.
struct s_look
{
    QString name;
    QString data;
    QString reference;
    bool other_style = false;
    bool shown = false;
};

QString answer(const QString& id, const QString& text, int left, int top, int width, const QString& extra)
{
    return zv_object_element(id, zv_typed(9) + zv_place(left, top, width, 30) +
                                     QStringLiteral("<zvml>0<zvs>0<zvs>") + text + QStringLiteral("</zvml>") +
                                     extra);
}

QList<s_look> looks()
{
    const QString id = QStringLiteral("zv_object-k1-0a");
    const QString plain = answer(id, "Answer", 20, 20, 120, QString());
    return {{"first", screen_of(plain), "S1"},
            {"the same look under another id",
             screen_of(answer("zv_object-k2-0b", "Answer", 20, 20, 120, QString())), "S1"},
            {"text", screen_of(answer(id, "Answer!", 20, 20, 120, QString())), "S1"},
            {"width", screen_of(answer(id, "Answer", 20, 20, 160, QString())), "S1"},
            {"place", screen_of(answer(id, "Answer", 300, 200, 120, QString())), "S1"},
            {"background shape",
             screen_of(answer(id, "Answer", 20, 20, 120, "<background_style>1</background_style>")), "S1"},
            {"style", screen_of(answer(id, "Answer", 20, 20, 120, "<background_style>1</background_style>")),
             "S1", true},
            {"other background shape",
             screen_of(answer(id, "Answer", 20, 20, 120, "<background_style>2</background_style>")), "S1"},
            {"reference label", screen_of(answer(id, "Answer", 700, 0, 120, QString())), "S1"},
            {"other reference label", screen_of(answer(id, "Answer", 700, 0, 120, QString())), "S22"},
            {"shown", screen_of(plain), "S1", false, true}};
}

} // namespace

class test_screen_published_images : public QObject
{
    Q_OBJECT

    zv_test_home m_home;
    zv_string m_style;

    std::unique_ptr<zv_screen_recorder> screen(const QString& data, bool shown)
    {
        auto r = std::make_unique<zv_screen_recorder>(data, zv_answer_item_texts());
        r->edit_scene.setSceneRect(0, -15, 800, 600);
        r->preview_scene.setSceneRect(0, -15, 800, 600);
        r->screen->update_style(style_folder, m_style.m_text);
        if (shown)
            r->screen->select(true);
        return r;
    }

    // The drag images, then the picture images, as a publish run takes them: a screen that is not shown
    // is left between the two.
    static QStringList published(zv_screen& screen, zv_screen::e_image_source source)
    {
        const bool shown = screen.m_selected;
        const QString drags = screen.get_drag_images(source);
        if (!shown) {
            screen.m_selected = true;
            screen.select(false);
        }
        return {drags, screen.get_resized_images(source)};
    }

    QString drag_images(const s_look& look)
    {
        auto r = std::make_unique<zv_screen_recorder>(look.data, zv_answer_item_texts());
        r->edit_scene.setSceneRect(0, -15, 800, 600);
        r->preview_scene.setSceneRect(0, -15, 800, 600);
        r->screen->m_screen_reference = look.reference;
        zv_string style = m_style;
        if (look.other_style)
            style.m_text.replace("e8eef5", "f0c040").replace("f5f7fa", "f0c040");
        r->screen->update_style(style_folder, style.m_text);
        if (look.shown)
            r->screen->select(true);
        return r->screen->get_drag_images();
    }

    void compare(const QString& data, bool shown)
    {
        const auto from_record = screen(data, shown);
        const auto from_views = screen(data, shown);
        const QStringList record = published(*from_record->screen, zv_screen::images_from_record);
        const QStringList views = published(*from_views->screen, zv_screen::images_from_views);
        QCOMPARE(record.at(0), views.at(0));
        QCOMPARE(record.at(1), views.at(1));
        // Neither way leaves anything of a screen that is not shown in its scenes.
        if (!shown) {
            QVERIFY(from_record->edit_scene.items().isEmpty());
            QVERIFY(from_record->preview_scene.items().isEmpty());
        }
    }

private slots:
    void initTestCase()
    {
        m_style.load_file(style_folder + "style.txt");
        QVERIFY(!m_style.get_string("shape_styles").isEmpty());
        // The reference label is drawn where a style turns it on.
        m_style.set("screen_reference.display", QStringLiteral("1"));
    }

    void the_record_gives_the_list_the_views_give_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<bool>("shown");
        QList<QPair<QString, QString>> screens = table_screens() + case_screens();
        QVERIFY(screens.size() > 20);
        for (const auto& entry : qAsConst(screens)) {
            QTest::newRow(qPrintable(entry.first)) << entry.second << false;
            QTest::newRow(qPrintable(entry.first + " shown")) << entry.second << true;
        }
    }
    void the_record_gives_the_list_the_views_give()
    {
        QFETCH(QString, data);
        QFETCH(bool, shown);
        compare(data, shown);
    }

    // A drawing is kept for the same look only: each screen publishes after the others what it
    // publishes drawn alone, and the same look under another id is found, with that id.
    void keeps_a_drawing_for_the_same_look_only()
    {
        const QList<s_look> all = looks();
        QStringList alone;
        for (const s_look& look : all) {
            zv_drawn_images::clear();
            alone.append(drag_images(look));
            QVERIFY2(alone.last().contains("_drag_image>"), qPrintable(look.name));
        }
        // Each look draws a picture of its own, but the second, the first under another id.
        QCOMPARE(QString(alone.at(1)).replace("zvk20b", "zvk10a"), alone.at(0));
        // A shown screen with nothing else on it draws the answer as the first.
        QCOMPARE(all.last().name, QStringLiteral("shown"));
        QCOMPARE(alone.last(), alone.at(0));
        for (int i = 2; i < all.size() - 1; ++i)
            QVERIFY2(alone.at(i) != alone.at(0) && alone.at(i) != alone.at(i - 1),
                     qPrintable(all.at(i).name));
        zv_drawn_images::clear();
        for (int i = 0; i < all.size(); ++i)
            QCOMPARE(drag_images(all.at(i)), alone.at(i));
        QVERIFY(zv_drawn_images::found_count() >= 1);
        QVERIFY(alone.at(1).contains("<zvk20b_drag_image>"));
        const int found = zv_drawn_images::found_count();
        QCOMPARE(drag_images(all.first()), alone.first());
        QCOMPARE(zv_drawn_images::found_count(), found + 1);
    }

    // The table holds every kind of fragment, so that the comparison above compares drawings.
    void the_table_publishes_each_kind_of_image()
    {
        const auto r = screen(table_screens().first().second + QString(), false);
        const auto answers = published(*r->screen, zv_screen::images_from_record);
        QCOMPARE(answers.at(0).count("_drag_image>") / 2, 6);
        QCOMPARE(answers.at(0).count("_drag_adjustment>") / 2, 5);
        QVERIFY(answers.at(0).contains("<zvd20b_drag_adjustment>2</zvd20b_drag_adjustment>"));
        QVERIFY(answers.at(0).contains("<zvd30c_drag_adjustment>3</zvd30c_drag_adjustment>"));
        const auto p = screen(table_screens().at(1).second, false);
        const auto pictures = published(*p->screen, zv_screen::images_from_record);
        QCOMPARE(pictures.at(1).count("_pic_image>") / 2, 3);
        QVERIFY(!pictures.at(1).contains("zvp01a_pic_image"));
        QVERIFY(!pictures.at(1).contains("zvp31d_pic_image"));
        const auto prep = screen(table_screens().at(3).second, false);
        QCOMPARE(published(*prep->screen, zv_screen::images_from_record).at(0), QString());
    }
};

QTEST_MAIN(test_screen_published_images)
#include "test_screen_published_images.moc"
