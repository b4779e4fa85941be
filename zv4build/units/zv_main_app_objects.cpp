// Writers of the objects that carry no answer: text, shape, video, audio and picture.
#include "zv_build_text.h"
#include "zv_main_app.h"

using zv_build_text::bounded_int;
using zv_build_text::element_id;
using zv_build_text::number;

namespace {

// The fields are filled by position in box_of's braces, so their order here must stay left, top,
// width, height, layer. All five are ints: a swap would still compile and put pictures, texts and
// shapes in the wrong place.
struct s_box
{
    int left;
    int top;
    int width;
    int height;
    int layer;
};

s_box box_of(const zv_build_record& data)
{
    return {bounded_int(data, QStringLiteral("position.left"), 100),
            bounded_int(data, QStringLiteral("position.top"), 100),
            bounded_int(data, QStringLiteral("position.width"), 100),
            bounded_int(data, QStringLiteral("position.height"), 100),
            bounded_int(data, QStringLiteral("layer"), 1)};
}

// Types 1 to 3 open an unordered list and 4 to 6 an ordered one. Any other number, 0 included,
// gives an empty string, so a paragraph outside a list can go through the same call.
const char* list_opening(int type)
{
    switch (type) {
    case 1:
        return "<ul type=\"disc\">\n";
    case 2:
        return "<ul type=\"circle\">\n";
    case 3:
        return "<ul type=\"square\">\n";
    case 4:
        return "<ol type=\"1\">\n";
    case 5:
        return "<ol type=\"a\">\n";
    case 6:
        return "<ol type=\"A\">\n";
    default:
        return "";
    }
}

// The split between 3 and 4 repeats the one in list_opening, so a list type added or renumbered
// there has to be matched here. Type 0 yields a null string, which adds nothing when appended.
QString list_closing(int type)
{
    if (type >= 4) {
        return QStringLiteral("\n</ol>");
    }
    if (type >= 1) {
        return QStringLiteral("\n</ul>");
    }
    return QString();
}

} // namespace

// Turns stored text into HTML paragraph by paragraph. The zvb marker parts the paragraphs, and zvs
// parts each into a style number, a comma list of character styles and the text, whose runs are
// parted by zvf. With style 2, character styles 0,1 and the runs "plain" and "bold", paragraph
// style 2 encloses a bare "plain" and a "bold" wrapped in that style's character tags 1. An empty
// input has no three parts and gives an empty result.
QString zv_main_app::zvml_to_html(const QString& zvml) const
{
    const QStringList paragraphs = zvml.split(QLatin1String("<zvb>"));
    int open_list = 0;
    QString html;
    for (int i = 0; i < paragraphs.size(); ++i) {
        const QStringList parts = paragraphs.at(i).split(QLatin1String("<zvs>"));
        // A paragraph with too few parts, or below with an unreadable or unknown style number, is
        // dropped whole. It leaves open_list alone, so a list runs on across it.
        if (parts.size() < 3) {
            continue;
        }
        bool ok = false;
        const int style_number = parts.at(0).toInt(&ok, 10);
        if (!ok || style_number < 0 || style_number >= m_paragraph_styles.size()) {
            continue;
        }
        const s_build_style_setting& style = m_paragraph_styles.at(style_number);
        // The old list is closed before the line break and the new one opened after it. List types
        // 1, 1, 4 give one ul round the first two paragraphs, then an ol round the third, which
        // the call after the loop closes. At i = 0 no list can be open yet.
        if (i > 0) {
            if (style.list_type != open_list) {
                html += list_closing(open_list);
            }
            html += QLatin1Char('\n');
        }
        if (style.list_type != open_list) {
            html += QLatin1String(list_opening(style.list_type));
            open_list = style.list_type;
        }
        html += style.start_tag;
        const QStringList runs = parts.at(2).split(QLatin1String("<zvf>"));
        QStringList styles = parts.at(1).split(QLatin1Char(','));
        // Missing character styles count as 0, which keeps at(k) in range below: three runs with
        // the single style 2 become 2, 0, 0. Styles beyond the last run are ignored.
        while (styles.size() < runs.size()) {
            styles.append(QStringLiteral("0"));
        }
        for (int k = 0; k < runs.size(); ++k) {
            const int character = styles.at(k).toInt();
            // toInt gives 0 for unreadable text, so such a run is written without character tags,
            // like one with a number out of range. Just the start tags are measured here, so
            // cs_end_tags must be at least as long.
            if (character >= 1 && character < style.cs_start_tags.size()) {
                html += style.cs_start_tags.at(character) + zv_build_text::html_text(runs.at(k)) +
                        style.cs_end_tags.at(character);
            } else {
                html += zv_build_text::html_text(runs.at(k));
            }
        }
        html += style.end_tag;
    }
    html += list_closing(open_list);
    return html;
}

// Fills up to three places: the text's entry in the results shell, an optional background shape,
// and the text's own element. The results entry comes before the early returns, so a text that is
// hidden or left out as a note still appears in the results.
void zv_main_app::write_text(s_screen_build& screen, const QString& id, const zv_build_record& data)
{
    const int place = screen.results_text_list.indexOf(id);
    // Place 0 in results_text_list is the screen's header and takes a header template; later
    // places take the plain one. The entry is stored under the same index, so results_text_shell
    // must already be long enough to hold it.
    if (place >= 0) {
        QString entry = m_run.results_template_record.get_string(
            place > 0 ? QStringLiteral("plain_text")
                      : (screen.is_prep() ? QStringLiteral("prep_screen_header")
                                          : QStringLiteral("screen_header")));
        QVector<QPair<QString, QString>> pairs{{QStringLiteral("__text__"), screen.text_by_id.value(id)}};
        add_screen_id(pairs, screen);
        zv_build_text::replace_in_order(entry, pairs);
        screen.results_text_shell[place] = entry;
        if (place == 0) {
            screen.results_header_placed = true;
        }
    }
    if (data.get_int(QStringLiteral("hidden")) == 2) {
        return;
    }
    const int kind = m_publish_type;
    // In these four publish types a text whose note value is 2 gets no element; in the others it
    // is written like any text.
    if ((kind == 5 || kind == 6 || kind == e_pub::export_files || kind == e_pub::publish_new_version) &&
        data.get_int(QStringLiteral("note")) == 2) {
        return;
    }
    const QString visibility =
        screen.is_feedback_target(id) ? QStringLiteral("hidden") : QStringLiteral("visible");
    const s_box box = box_of(data);
    // The stored number is one above the style's: 1 selects shape_styles.ss0, 2 selects ss1, and 0
    // means no background. Unlike write_shape, a style that isn't found has no fallback here, and
    // the text is written without a shape.
    const int background = bounded_int(data, QStringLiteral("background_style"), 0);
    if (background > 0) {
        const zv_string style(
            m_style_settings.get_string(QStringLiteral("shape_styles.ss") + number(background - 1)));
        if (!style.is_empty()) {
            // The shape grows outward with the line width. A 100 by 100 box at left 100, top 100
            // with lw = 2 gives an outer box of 106 by 112 at 93, 94 and an inner one of 102 by
            // 108 set in by 2, which leaves a line of 2 on all four sides.
            const int lw = bounded_int(style, QStringLiteral("line_width"), 0);
            QString shape = template_text(QStringLiteral("shape"));
            zv_build_text::replace_in_order(
                shape, {{QStringLiteral("__va_insert__"), QString()},
                        {QStringLiteral("__id__"), id + QStringLiteral("_shape")},
                        {QStringLiteral("__visibility__"), visibility},
                        {QStringLiteral("__height2__"), number(box.height + 10 - lw)},
                        {QStringLiteral("__width2__"), number(box.width + 4 - lw)},
                        {QStringLiteral("__left2__"), number(lw)},
                        {QStringLiteral("__top2__"), number(lw)},
                        {QStringLiteral("__height__"), number(box.height + lw + 10)},
                        {QStringLiteral("__width__"), number(box.width + lw + 4)},
                        {QStringLiteral("__left__"), number(box.left - lw - 5)},
                        {QStringLiteral("__top__"), number(box.top - lw - 4)},
                        {QStringLiteral("__line_colour__"), style.get_string(QStringLiteral("line_colour"))},
                        {QStringLiteral("__bg_colour__"), style.get_string(QStringLiteral("fill_colour"))},
                        {QStringLiteral("__z_index__"), number(box.layer)}});
            // The shape goes in ahead of the text because both carry the same layer number, and at
            // equal z-index the later element is painted on top.
            screen.screen_inner_html += shape;
        }
    }
    // The template's box takes no pointer events: a text runs past its box as it is (shown whole) and
    // may lie over an answer or the start button below, which must still take their clicks.
    QString html = template_text(QStringLiteral("text"));
    zv_build_text::replace_in_order(
        html, {{QStringLiteral("__id__"), id},
               {QStringLiteral("__visibility__"), visibility},
               {QStringLiteral("__text__"), zvml_to_html(data.get_string(QStringLiteral("zvml")))},
               {QStringLiteral("__z_index__"), number(box.layer)},
               {QStringLiteral("__height__"), number(box.height)},
               {QStringLiteral("__width__"), number(box.width)},
               {QStringLiteral("__left__"), number(box.left)},
               {QStringLiteral("__top__"), number(box.top)}});
    // element_html receives the text's element alone; a background shape is found just in
    // screen_inner_html.
    screen.element_html = html;
    screen.screen_inner_html += html;
}

// Writes a plain shape, a video or an audio player from the one shape template. The kinds differ
// in what fills __va_insert__, in whether colours are set, and in how a hidden object is treated.
void zv_main_app::write_shape(s_screen_build& screen, const QString& id, const zv_build_record& data,
                              int type)
{
    const bool audio = type == e_zvob::audio;
    const bool media = audio || type == e_zvob::video;
    zv_string style(m_style_settings.get_string(QStringLiteral("shape_styles.ss") +
                                                data.get_string(QStringLiteral("style"))));
    // The style number is used as stored, without the shift by one that write_text applies, and an
    // unknown style falls back to ss0.
    if (style.is_empty()) {
        style = zv_string(m_style_settings.get_string(QStringLiteral("shape_styles.ss0")));
    }
    // Here the line is taken out of the box, not added round it: a width of 100 with lw = 3 keeps
    // the outer 100 and leaves 94 inside, set in by 3. The video element gets the same inner size.
    const int lw = bounded_int(style, QStringLiteral("line_width"), 0);
    const s_box box = box_of(data);
    // Each link stands in an attribute and goes in escaped: the video's as the source of an element of
    // ours, so that no typed text opens an element of the page, filling the shape's inner box.
    const QString typed_link = zv_string::typed_text(
        data.get_string(audio ? QStringLiteral("remote_audio") : QStringLiteral("remote_video")));
    const QString link =
        audio ? typed_link.toHtmlEscaped()
              : zv_build_text::video_element(typed_link, box.width - 2 * lw, box.height - 2 * lw);
    // A video or audio without a usable link writes nothing at all. A plain shape passes through
    // the link code as well, but its result isn't used.
    if (media && link.isEmpty()) {
        return;
    }
    // A hidden shape or video is left out, while hidden audio stays in the page without controls,
    // so that it can still play.
    const bool hidden = data.get_int(QStringLiteral("hidden")) == 2;
    if (hidden && !audio) {
        return;
    }
    const bool target = screen.is_feedback_target(id);
    const QString visibility = hidden || target ? QStringLiteral("hidden") : QStringLiteral("visible");
    // The replacements in their order, made in one fill of the template; the audio template's own
    // placeholders are filled by the ones after it.
    QVector<QPair<QString, QString>> pairs{{QStringLiteral("__id__"), id},
                                           {QStringLiteral("__visibility__"), visibility}};
    // The bit is the index the next pair will get: with two pairs in the list it is bit 2, value
    // 4. It tells replace_in_order which value is itself a template, so no pair may be put between
    // this line and the audio's __va_insert__.
    const quint64 audio_template = audio ? quint64(1) << pairs.size() : 0;
    if (audio) {
        const bool autostart = data.get_int(QStringLiteral("autostart")) == 2;
        // A feedback target doesn't start playing with the page, even when autostart is set. For
        // an object x the player's id is x_na if it is a target without autostart, and x_a in the
        // other cases, so the suffix keeps the setting that the missing autoplay no longer shows.
        // This second __id__ pair serves the inserted player, the first one the shape.
        pairs +=
            {{QStringLiteral("__va_insert__"), template_text(QStringLiteral("audio"))},
             {QStringLiteral("__audiofilename__"), link},
             {QStringLiteral("__controls__"), hidden ? QString() : QStringLiteral("controls")},
             {QStringLiteral("__autoplay__"), autostart && !target ? QStringLiteral("autoplay") : QString()},
             {QStringLiteral("__id__"),
              id + (target && !autostart ? QStringLiteral("_na") : QStringLiteral("_a"))}};
    }
    pairs += {{QStringLiteral("__va_insert__"), type == e_zvob::video ? link : QString()},
              {QStringLiteral("__height2__"), number(box.height - 2 * lw)},
              {QStringLiteral("__width2__"), number(box.width - 2 * lw)},
              {QStringLiteral("__left2__"), number(lw)},
              {QStringLiteral("__top2__"), number(lw)},
              {QStringLiteral("__height__"), number(box.height)},
              {QStringLiteral("__width__"), number(box.width)},
              {QStringLiteral("__left__"), number(box.left)},
              {QStringLiteral("__top__"), number(box.top)}};
    // For media the two colour declarations are removed whole, so neither line nor fill is painted
    // behind the player. The search texts must match the template's wording exactly, down to the
    // space and the semicolon.
    if (media) {
        pairs += {{QStringLiteral("background-color: #__line_colour__;"), QString()},
                  {QStringLiteral("background-color: #__bg_colour__;"), QString()}};
    } else {
        pairs += {{QStringLiteral("__line_colour__"), style.get_string(QStringLiteral("line_colour"))},
                  {QStringLiteral("__bg_colour__"), style.get_string(QStringLiteral("fill_colour"))}};
    }
    pairs += {{QStringLiteral("__z_index__"), number(box.layer)}};
    QString html = template_text(QStringLiteral("shape"));
    zv_build_text::replace_in_order(html, pairs, audio_template);
    screen.element_html = html;
    screen.screen_inner_html += html;
}

// Adds the image as a built file and writes the element that shows it. An object without a usable
// image leaves neither.
void zv_main_app::write_picture(s_screen_build& screen, const QString& id, const zv_build_record& data)
{
    // A picture that another picture links to starts hidden, as a feedback target does.
    const bool linked_to = screen.picture_link_targets.contains(id);
    const QString visibility =
        screen.is_feedback_target(id) || linked_to ? QStringLiteral("hidden") : QStringLiteral("visible");
    // The replacements in their order, made in one fill of the template; the link template's own
    // placeholders are filled by the ones after it.
    QVector<QPair<QString, QString>> pairs{{QStringLiteral("__id__"), id},
                                           {QStringLiteral("__visibility__"), visibility}};
    // Bit 2 again, since two pairs stand before it. All three branches below add __picture_link__
    // as their first pair, which keeps the index right.
    const quint64 link_template = quint64(1) << pairs.size();
    const QString link = data.get_string(QStringLiteral("display_link_0"));
    // A value shorter than six characters counts as no link. A picture's own link goes first: one
    // that has a link and is also linked to gets picture_link, not picture_hide.
    if (link.size() >= 6) {
        pairs += {{QStringLiteral("__picture_link__"), template_text(QStringLiteral("picture_link"))},
                  {QStringLiteral("__target__"), element_id(link)}};
    } else if (linked_to) {
        pairs += {{QStringLiteral("__picture_link__"), template_text(QStringLiteral("picture_hide"))},
                  {QStringLiteral("__target__"), id}};
    } else {
        pairs.append({QStringLiteral("__picture_link__"), QString()});
    }
    QByteArray image =
        QByteArray::fromBase64(screen.screen_data.get_bytes(id + QStringLiteral("_pic_image")));
    QString suffix = QStringLiteral(".png");
    // The image kept for this screen is preferred and named as PNG. If it decodes to fewer than 21
    // bytes, the object's own image is used and the suffix is worked out from its bytes.
    if (image.size() < 21) {
        image = QByteArray::fromBase64(data.get_bytes(QStringLiteral("image")));
        suffix = zv_build_text::image_suffix(image);
    }
    if (image.size() < 20) {
        return;
    }
    // The file's name is built from the same id and suffix that go into the template, so a change
    // to either has to reach both.
    add_file(id + suffix, image);
    const s_box box = box_of(data);
    pairs += {
        {QStringLiteral("__suffix__"), suffix},           {QStringLiteral("__height__"), number(box.height)},
        {QStringLiteral("__width__"), number(box.width)}, {QStringLiteral("__left__"), number(box.left)},
        {QStringLiteral("__top__"), number(box.top)},     {QStringLiteral("__z_index__"), number(box.layer)}};
    QString html = template_text(QStringLiteral("picture"));
    zv_build_text::replace_in_order(html, pairs, link_template);
    screen.element_html = html;
    screen.screen_inner_html += html;
}
