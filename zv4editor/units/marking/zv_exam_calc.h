// The marking engine: chooses the screens of an exam attempt, marks a finished attempt from its answers
// and published screen data, and writes an attempt as stored records. Made for one request by the
// content editor's preview server, which owns it through the Qt parent.
#ifndef ZV_EXAM_CALC_H
#define ZV_EXAM_CALC_H

#include "s_individual_result.h"
#include "zv_rows.h"
#include "zv_string.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

// The limits of one screen, or the marks of one answer element; all marks in hundredths.
struct s_max_min
{
    int max_score = 0;
    int min_score = 0;
    // 1 limit, 2 scale; any other value changes nothing.
    int score_max_type = 0;
    int max_limit = 0;
    int min_limit = 0;
    int awarded = 0;
    QString object_name;
};

// One score summary of an attempt: the whole attempt (id "0") or one category.
struct s_result_summary
{
    QString name;
    QString id;
    QString text;
    QList<qint64> screens;
    qint64 max = 0;
    qint64 min = 0;
    qint64 score = 0;
    // Hundredths of a percent.
    qint64 percent = 0;
};

// One pool of the random screen selection.
struct s_category
{
    QStringList screens;
    int forced = 0;
};

struct s_marking_run;
struct s_screen_turn;

class zv_exam_calc : public QObject
{
    Q_OBJECT

public:
    explicit zv_exam_calc(QObject* parent);
    ~zv_exam_calc() override;

    // Marks the attempt in place; returns the identifier of the user the result is for, or "" after a
    // data fault (which is logged).
    QString calc_result(bool timed_out, s_individual_result& attempt, s_user_details user);
    // Writes the attempt's screen list from its published screen data.
    void select_screens(s_individual_result& attempt);
    // Replaces the results-text markers by the interface texts published with the content.
    void translate_text(QString& text, s_individual_result& attempt);
    // Fills the attempt from a plain exam record.
    void populate_result(s_individual_result& attempt, QString record);
    // The stored result record of a marked attempt; translates its three results texts first.
    QString prepare_for_database(s_individual_result& attempt);
    // One line of a results log: first name, last name, user name, account, date format.
    QString prepare_for_logging(s_individual_result& attempt, QString first_name, QString last_name,
                                QString username, QString account, QString date_format);

private:
    bool read_inputs(s_marking_run& run);
    void build_preparation_text(s_marking_run& run);
    bool mark_screen(s_marking_run& run, int position, const QString& entry);
    bool read_screen_scores(s_marking_run& run, int n, s_screen_turn& turn);
    bool mark_elements(s_marking_run& run, s_screen_turn& turn);
    bool finish_screen(s_marking_run& run, s_screen_turn& turn);
    void write_totals(s_marking_run& run);
    void write_attempt_fields(s_marking_run& run, const QString& uid);
    void apply_pass_rules(s_marking_run& run);

    bool fault(const s_marking_run& run, const QString& text);
    void log_critical(const s_marking_run& run, const QString& text);

    [[maybe_unused]] QObject* m_parent;
    zv_string m_log;
};

#endif // ZV_EXAM_CALC_H
