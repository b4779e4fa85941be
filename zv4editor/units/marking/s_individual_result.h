// The state of one exam attempt: content record, answers, marking result, screen data, results texts,
// times and status. A plain value; the content editor keeps one per preview and the marking engine
// fills it in place.
#ifndef S_INDIVIDUAL_RESULT_H
#define S_INDIVIDUAL_RESULT_H

#include "zv_string.h"

#include <QByteArray>
#include <QString>

struct s_individual_result
{
    QString verifier_id;
    QString verifier_username;
    QString verifier_first_name;
    QString verifier_last_name;
    QString verification_explanation;
    QString verification_form_of_id;
    int verification_needed = 0;
    QString unpause_verifier_id;
    QString unpause_verifier_username;
    QString unpause_verifier_first_name;
    QString unpause_verifier_last_name;
    int external_approval = 0;
    bool external_result_send = false;
    QByteArray external_response;
    zv_string content_record;
    // Read only for log texts of the screen selection when content_record lacks them.
    zv_string fallback_content_record;
    // The player's answer data.
    zv_string result;
    zv_string final_result;
    // The published screen data of the version.
    zv_string screens_info;
    zv_string pause_info;
    QString results_text_preparation;
    QString results_text_passed;
    QString results_text_failed;
    // Screen numbers in the order shown, joined by ",".
    QString screen_number_list;
    QString user_display_name;
    QString ip_address;
    QString ruid;
    QString failed_screen_list;
    QString try_again_screen_number_list;
    zv_string try_again_original_final_result;
    zv_string try_again_original_result;
    QString try_again_original_results_text_preparation;
    QString try_again_original_results_text_failed;
    QString try_again_original_results_text_passed;
    QString try_again_original_failed_screen_list;
    // 0 new, 1 answers received, 2 second try offered, 3 finished.
    int internal_exam_status = 0;
    // "yyyyMMddhhmmss" digits as a number; 0 while unset.
    qint64 start_time = 0;
    qint64 end_time = 0;
    QString completer;
    bool proxy_selected = false;
    QString proxy_zvid;
    QString proxy_first_name;
    QString proxy_last_name;
    QString proxy_username;
    QString proxy_account;
    // 1 finished by the candidate, 3 forced to finish; every other value is stored as timed out.
    int finish_type = 0;
    int agent = 0;
    int platform = 0;
};

#endif // S_INDIVIDUAL_RESULT_H
