/*
 * Puts the final wording into a results page by dropping the section tags and then swapping
 * markers for texts looked up in the given zv_string.
 */
#include "zv_result_page.h"

#include <QList>
#include <QPair>

void zv_result_page::put_result_texts(QString& page, const zv_string& texts)
{
    // Only the tags go; what stands between them stays on the page.
    for (const char* tag :
         {"<zv_all_scores>", "</zv_all_scores>", "<zv_results_detail>", "</zv_results_detail>",
          "<zv_confidence_data>", "</zv_confidence_data>", "<zv_feedback_data>", "</zv_feedback_data>",
          "<zv_max_min_data>", "</zv_max_min_data>"})
        page.remove(QLatin1String(tag));
    const QList<QPair<const char*, const char*>> markers{
        {"__screen_score_mismatch__", "screen_score_mismatch"},
        {"__selected__", "selected_bold"},
        {"__true_selected__", "true_selected_bold"},
        {"__false_selected__", "false_selected_bold"},
        {"__not_selected__", "not_selected_italic"},
        {"__no_answer__", "no_answer"},
        {"__minimum__", "minimum"},
        {"__limited_to__", "limited_to"},
        {"__scaled_to__", "scaled_to"},
        {"__no_answer__", "no_answer_italic"},
        {"__confidence_text__", "confidence_text"},
        {"__not_rated__", "not_rated"}};
    // The markers are replaced in list order, so a text that contains a marker from further down
    // the list has that one replaced too.
    for (const auto& marker : markers)
        page.replace(QLatin1String(marker.first),
                     texts.get_string(QStringLiteral("ob_results_text.") + QLatin1String(marker.second)));
}
