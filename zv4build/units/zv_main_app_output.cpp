// The screen data "screens_info" and the build_finished message with the file list or the pack.
#include "zv_build_text.h"
#include "zv_client.h"
#include "zv_local_message.h"
#include "zv_main_app.h"
#include "zv_marking_format.h"

#include <QCoreApplication>
#include <QFile>

namespace {

// Keys of the content record that stay out of the published copy, in order.
const char* const administrative_keys[] = {"name",
                                           "zvid",
                                           "account_id",
                                           "description",
                                           "c_type",
                                           "status",
                                           "proxy",
                                           "valid_for",
                                           "current_version",
                                           "guest_access",
                                           "candidate_access",
                                           "tutor_access",
                                           "learning_manager_access",
                                           "higher_access",
                                           "availability",
                                           "cuid",
                                           "advanced_borrow",
                                           "access_borrow",
                                           "availability_borrow",
                                           "options_and_buttons_borrow",
                                           "pass_categories_borrow",
                                           "pass_rules_borrow",
                                           "valid_from",
                                           "valid_until",
                                           "valid_for_type",
                                           "lend_settings",
                                           "availability_exception",
                                           "access_exception",
                                           "categories_exception",
                                           "pass_rules_exception",
                                           "pass_categories_exception"};

// Upper limit for the loop that strips versions in add_screens_info.
const int max_versions = 1000;
// The index's offsets count from the start of the pack and so include these bytes. The size must
// stay a multiple of 8, because send_output builds the header by repeating an eight-byte mark,
// here ten times.
const int pack_header_size = 80;
// The parts the finished message goes out in: small enough that the part being made and the one the
// system has not taken yet stay a small share of the built files.
const int part_size = 1 << 18;

QString joined(const QStringList& list, const QString& separator)
{
    return list.join(separator);
}

QString bracketed(const QStringList& list)
{
    return zv_build_text::array_literal(list);
}

// The tokens of the element-type entries as their numbers, brackets removed.
QStringList type_numbers(QStringList entries)
{
    // A type's number is its index in element_type_names, so reordering that list changes the
    // published data. Tokens are replaced wherever they occur, in list order, so no name may begin
    // with an earlier one. An entry with the first and third names in brackets, parted by a comma,
    // comes out as 0,2. The entries are a copy, and the run's own lists keep their tokens.
    for (int type = 0; type < zv_marking::element_type_names.size(); ++type) {
        const QString token = zv_marking::element_type_prefix + zv_marking::element_type_names.at(type);
        for (QString& entry : entries) {
            entry.replace(token, QString::number(type));
        }
    }
    for (QString& entry : entries) {
        entry.remove(QLatin1Char('['));
        entry.remove(QLatin1Char(']'));
    }
    return entries;
}

} // namespace

// Gathers the run's lists into one record and adds it as the file screens_info. It also sets
// m_run.reduced_content_record, which send_output puts in the pack, so it has to run before
// send_output.
void zv_main_app::add_screens_info()
{
    // The keys are removed from a copy. The full record is still needed below for zvid,
    // current_version and status, which the reduced one no longer has.
    zv_string reduced(m_content_record.m_text);
    for (const char* key : administrative_keys) {
        reduced.remove(QLatin1String(key));
    }
    // Versions are expected to be numbered from 0 without a gap, since the first number that
    // removes nothing ends the loop. With version0 to version2 present, it stops at n = 3.
    for (int n = 0; n < max_versions; ++n) {
        if (reduced.remove(QStringLiteral("version") + QString::number(n)) == 0) {
            break;
        }
    }
    m_run.reduced_content_record = reduced;

    zv_string info;
    const QString comma = QStringLiteral(",");
    info.set(QStringLiteral("display_first_screens"), joined(m_run.display_first_screens, comma));
    info.set(QStringLiteral("display_last_screens"), joined(m_run.display_last_screens, comma));
    info.set(QStringLiteral("normal_screens"), joined(m_run.normal_screens, comma));

    const zv_string categories(m_content_record.get_string(QStringLiteral("zvcats")));
    // Starts as all normal pages and loses each one that a category claims: pages 1,2,3,4 with a
    // category holding 2 and 4 leave 1,3.
    QStringList non_category = m_run.normal_screens;
    QString cats;
    for (const QString& id : categories.get_clean_list(QStringLiteral("cat_list"), comma)) {
        const zv_string category(categories.get_string(id));
        // A listed category without a record is passed over, and its screens stay among the
        // non-category ones unless another category holds them.
        if (category.is_empty()) {
            continue;
        }
        QStringList numbers;
        for (const QString& screen : category.get_gap_list(QStringLiteral("s_list"), comma)) {
            // A screen without a page number still adds an empty entry, so the list may read 3,,5.
            // The test below keeps that empty text from being used to remove pages. A screen in
            // two categories is listed in both.
            const QString page = m_screen_numbers.value(screen);
            numbers.append(page);
            if (!page.isEmpty()) {
                non_category.removeAll(page);
            }
        }
        cats += QStringLiteral("<cat><cat_name>") + category.get_string(QStringLiteral("cat_name")) +
                QStringLiteral("</cat_name><cat_text>") + category.get_string(QStringLiteral("text")) +
                QStringLiteral("</cat_text><cat_type>") + category.get_string(QStringLiteral("cat_type")) +
                QStringLiteral("</cat_type><cat_force>") + category.get_string(QStringLiteral("force")) +
                QStringLiteral("</cat_force><cat_id>") + id + QStringLiteral("</cat_id><s_list>") +
                numbers.join(comma) + QStringLiteral("</s_list></cat>");
    }
    info.set(QStringLiteral("screen_cats"), cats);
    info.set(QStringLiteral("non_category_screens"), joined(non_category, comma));
    info.set(QStringLiteral("zvid"), m_content_record.get_string(QStringLiteral("zvid")));

    // A content version that was set wins. Otherwise the number goes up by one if there is a
    // current version or the status is 1: current 3 gives 4, current 0 with status 1 gives 1, and
    // current 0 with another status stays 0.
    int version = 0;
    if (!m_content_version.isEmpty()) {
        version = m_content_version.toInt();
    } else {
        const int current =
            zv_build_text::bounded(m_content_record.get_int(QStringLiteral("current_version")));
        const long long status = m_content_record.get_int(QStringLiteral("status"), -2);
        version = current > 0 || status == 1 ? current + 1 : current;
    }
    info.set(QStringLiteral("content_version"), version);
    info.set(QStringLiteral("c_record"), reduced.m_text);
    info.set(QStringLiteral("g_pre_screen_user_answers"), bracketed(m_run.g_pre_screen_user_answers));
    info.set(QStringLiteral("g_element_types_list"),
             joined(type_numbers(m_run.g_element_types_list), zv_marking::screen_separator));
    info.set(QStringLiteral("g_pre_screen_types_list"),
             joined(type_numbers(m_run.g_pre_screen_types_list), zv_marking::screen_separator));
    info.set(QStringLiteral("object_names_list"),
             joined(m_run.object_names_list, zv_marking::screen_separator));
    // Works on a copy, so m_run keeps the marks in their first form.
    QStringList marks = m_run.g_screen_marks_list;
    for (QString& entry : marks) {
        entry.replace(zv_marking::entry_separator, zv_marking::element_separator);
        // This has to come before the round brackets are removed: once "(" is gone, nothing would
        // tell a drag separator from a plain comma.
        entry.replace(QLatin1String(",("), zv_marking::drag_separator);
        entry.remove(QLatin1Char('['));
        entry.remove(QLatin1Char(']'));
        entry.remove(QLatin1Char('('));
    }
    info.set(QStringLiteral("g_screen_marks_list"), joined(marks, zv_marking::screen_separator));
    info.set(QStringLiteral("g_screen_max_min_list"), bracketed(m_run.g_screen_max_min_list));
    info.set(QStringLiteral("screen_info_feedback_criteria"),
             joined(m_run.screen_info_feedback_criteria, zv_marking::screen_separator));
    info.set(QStringLiteral("g_screen_max_selections"), bracketed(m_run.g_screen_max_selections));
    info.set(QStringLiteral("g_screen_initial_values"), bracketed(m_run.g_screen_initial_values));
    info.set(QStringLiteral("g_screen_correct_answers"), bracketed(m_run.g_screen_correct_answers));
    info.set(QStringLiteral("ob_results_text"),
             m_specification.get_string(QStringLiteral("ob_results_text")));
    info.set(QStringLiteral("results_pre_test_text"),
             joined(m_run.results_pre_test_text, zv_marking::text_separator));
    info.set(QStringLiteral("results_text"), joined(m_run.results_text, zv_marking::text_separator));
    const zv_string& results = m_run.results_template_record;
    info.set(QStringLiteral("feedback_template"), results.get_string(QStringLiteral("feedback_template")));
    info.set(QStringLiteral("confidence_template"),
             results.get_string(QStringLiteral("confidence_template")));
    // The placeholder takes the keep-result button if the option is exactly 1 and is emptied for
    // any other value.
    QString try_again = results.get_string(QStringLiteral("try_again_button"));
    try_again.replace(QLatin1String("__kr_option__"),
                      m_content_record.get_int(QStringLiteral("options_and_buttons.try_again_keep_result")) ==
                              1
                          ? results.get_string(QStringLiteral("keep_result_button"))
                          : QString());
    info.set(QStringLiteral("try_again_button_template"), try_again);
    if (e_pub::is_upload(m_publish_type)) {
        info.set(QStringLiteral("home_button_template"), results.get_string(QStringLiteral("home_button")));
    }
    // An export of files gets no screens_info file. What remains of the work above in that case is
    // the reduced record.
    if (m_publish_type != e_pub::export_files) {
        add_file(QStringLiteral("screens_info"), info.m_text.toUtf8());
    }
}

// Builds the closing message, either a pack with an index or a plain run of named files, and sends
// it while it is being made or in one go at the end. built_file_names and built_file_data are read
// by the same index and must stay equally long and in step.
void zv_main_app::send_output()
{
    display_build_position("95", "build_msg_3");
    // Lets a waiting stop request be handled before the test below. That is the one place where
    // m_stopping is looked at here; after it the message is carried through to its end.
    QCoreApplication::processEvents();
    if (m_stopping) {
        return;
    }
    // The message is enciphered as its pieces come: the built files are the only whole copy of it.
    qint64 size = 256;
    // An estimate of the message's length. A UTF-16 unit takes at most 3 bytes in UTF-8, and (n +
    // 2) / 3 * 4 is the length of padded Base64: 10 bytes make 4 groups, so 16 characters.
    for (int i = 0; i < built_file_names.size(); ++i) {
        size += built_file_names.at(i).size() * 3 + (built_file_data.at(i).size() + 2) / 3 * 4 + 96;
    }
    // With the link up, the message goes out in parts as it is made.
    const bool in_parts = m_client->is_linked();
    // A part's ciphertext is about 2.4 times the bytes it enciphers.
    zv_encipher_stream message(m_encrypt, zv_local_message::frame_head(),
                               in_parts ? qMin<qint64>(size, part_size / 2) : size);
    // Without a link this does nothing and the ciphertext gathers in the stream until finish.
    // in_parts is read once, before the first byte, because a message begun in parts must also end
    // in parts, even if the link changes meanwhile.
    const auto pass_on = [&] {
        if (in_parts && message.ready_size() >= part_size) {
            m_client->send_part(message.take());
        }
    };
    // A long file in slices of whole Base64 groups, each passed on.
    const auto append_file = [&](const QByteArray& data) {
        // That is 3 * 32768 = 98304 bytes. As a multiple of 3 it becomes 131072 Base64 characters
        // without padding, so the slices join into the same text as the whole file would; padding
        // can occur in the last slice alone. An empty file adds nothing.
        const int slice = 3 * (part_size / 8);
        for (int at = 0; at < data.size(); at += slice) {
            // fromRawData makes a view, not a copy, so the file's bytes must not change or be
            // freed during the call.
            message.append_base64(
                QByteArray::fromRawData(data.constData() + at, qMin(slice, data.size() - at)));
            pass_on();
        }
    };
    if (e_pub::is_upload(m_publish_type)) {
        // The pack: its header with the index's place written over the start, each file's Base64 text,
        // then the index's. The places follow from the files' sizes.
        QByteArray header = QByteArray("zvpck653").repeated(pack_header_size / 8);
        QByteArray index;
        qint64 offset = header.size();
        // Places and lengths count Base64 characters, not file bytes. Files of 10 and 4 bytes get
        // place 80 with length 16 and place 96 with length 8, and the index then starts at 104.
        // The formula must agree with what append_file writes, or each later place is wrong.
        for (int i = 0; i < built_file_names.size(); ++i) {
            const QString& name = built_file_names.at(i);
            // The loop that writes the files applies the same limit on names. If the two tests
            // differed, files would be missing from the index or the places would shift.
            if (name.size() < 3) {
                continue;
            }
            const qint64 length = (qint64(built_file_data.at(i).size()) + 2) / 3 * 4;
            index += "<zvf><f>" + name.toUtf8() + "</f><s>" + QByteArray::number(offset) + "</s><l>" +
                     QByteArray::number(length) + "</l></zvf>";
            offset += length;
        }
        const QByteArray index_text = index.toBase64();
        // Gives the index's place and length as "place;length" in Base64, followed by a fixed
        // ending. Two numbers of 19 digits would make 39 bytes, 52 in Base64 and 65 with the
        // ending, so the locator fits into the 80 bytes.
        const QByteArray locator =
            (QByteArray::number(offset) + ";" + QByteArray::number(index_text.size())).toBase64() +
            "zvpckge281163";
        // Exactly as many bytes are replaced as are put in, so the header keeps its size and the
        // places worked out above stay true.
        header.replace(0, locator.size(), locator);

        // The record and the screen files go as they came; the two elements around them are marked
        // when one of them holds the element's closing tag (the pages are Base64 and the style files'
        // names hold no "/", so nothing else in the pack can).
        const QStringList parts = QStringList(m_all_files) << m_run.reduced_content_record.m_text;
        const QByteArray pack_tag =
            zv_local_message::field_tag(QStringLiteral("all_pack_files"), parts).toUtf8();
        const QByteArray edit_tag =
            zv_local_message::field_tag(QStringLiteral("edit_46files"), parts).toUtf8();
        // The order is fixed by the places: header, files, then the index at the offset that the
        // locator names.
        message.append("<cmd>build_finished</cmd><" + pack_tag + "><pack_zv287files>");
        message.append(header);
        for (int i = 0; i < built_file_names.size(); ++i) {
            if (built_file_names.at(i).size() >= 3) {
                append_file(built_file_data.at(i));
            }
        }
        message.append(index_text);
        message.append("</pack_zv287files><" + edit_tag + "><content_record>");
        message.append(m_run.reduced_content_record.m_text.toUtf8());
        message.append("</content_record><style_data>");
        // A style file that can't be opened is left out without an entry, and the build goes on.
        // The name is joined straight to m_style_folder, which must therefore end with a
        // separator.
        for (const QString& name : style_folder_files()) {
            QFile file(m_style_folder + name);
            if (file.open(QIODevice::ReadOnly)) {
                message.append("<zvf><zv_nme>" + name.toUtf8() + "</zv_nme><zv_fdata>");
                message.append_base64(file.readAll());
                message.append("</zv_fdata></zvf>");
                pass_on();
            }
        }
        message.append("</style_data><screen_list_data>");
        message.append(zv_local_message::screen_list_joined(m_all_files).toUtf8());
        message.append("</screen_list_data></" + edit_tag + "></" + pack_tag + '>');
    } else {
        // Here no index is needed: markers part the names from the contents, so names of any
        // length are written. The markers contain underscores, which the standard Base64 alphabet
        // lacks, so they can't turn up inside a file's text.
        message.append("<cmd>build_finished</cmd><all_zv792files>");
        for (int i = 0; i < built_file_names.size(); ++i) {
            message.append(built_file_names.at(i).toUtf8());
            message.append("zv392_f_name_mrker");
            append_file(built_file_data.at(i));
            message.append("zv954_f_marker");
        }
        message.append("</all_zv792files>");
    }
    // Closes the frame and returns what has not been taken yet: the last part if parts were sent,
    // otherwise the whole message. It has to run after the last append and be sent on the same
    // path as the parts before it.
    const QByteArray rest = message.finish(zv_local_message::frame_tail());
    if (in_parts) {
        m_client->send_part(rest);
    } else {
        send_framed(rest);
    }
    finish_sending();
}
