// The content records model's rules without widgets: visibility, lending and borrowing at log-on, the
// search over the list, the activation rule and the effective record. Used by the content page.
#pragma once

#include "zv_change.h"
#include "zv_rows.h"
#include "zv_string.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

namespace zv_content_records {

// A lender: an exam, survey or lesson whose lend_settings is exactly 1.
bool lends(const s_content_record_details& content);

// The groups that each borrow key takes from the lender, in copy order.
QStringList borrowed_groups(const QString& borrow_key);
// The six borrow keys, in the order they are applied.
QStringList borrow_keys();

// Copies into each borrowing exam, survey or lesson of the list the lent groups of the first lender
// whose zvid its borrow key names exactly; zvcats is taken from the lender but keeps, per category, the
// borrower's own screen list.
void apply_borrowing(QList<s_content_record_details>& list);
// The same for one borrower, against the lenders of the list.
void apply_borrowing(s_content_record_details& borrower, const QList<s_content_record_details>& list);

// Borrowing a record at a time, as a list read in slices does it: each record noted as it joins the list
// at position, then apply_borrowing(list, index, lenders) for every index once the list is whole gives
// what apply_borrowing(list) gives.
struct lender_positions
{
    // The first lender of each zvid.
    QHash<QString, int> first;
    // At each noted position, whether its record may borrow; positions not noted are checked anew.
    std::vector<char> may_borrow;
    void clear()
    {
        first.clear();
        may_borrow.clear();
    }
};
// What a record's text says about lending, read in one walk: whether it names anything under a borrow
// key, and whether it lends.
struct s_borrow_marks
{
    bool names = false;
    bool lends = false;
    // The zvids it names, in key order.
    QStringList named;
};
s_borrow_marks borrow_marks(const s_content_record_details& content);
// content_details_from_record, and marks = borrow_marks of it, read in one walk over the text.
s_content_record_details read_content(const zv_string& record, s_borrow_marks& marks);
void note_lender(lender_positions& lenders, const s_content_record_details& content, int position);
void note_lender(lender_positions& lenders, const s_content_record_details& content, int position,
                 const s_borrow_marks& marks);
void apply_borrowing(QList<s_content_record_details>& list, int index, const lender_positions& lenders);
// A position noted as naming no lender and not lending, its record unread.
void note_unnamed(lender_positions& lenders, int position);

// What each record of a list was found to be at its last reading, by position, so that borrowing again
// reads only the records changed since and those that named a lender. Every change of a record's text
// or of its place in the list is told to it; a borrowing only changes records that named a lender.
class kept_marks
{
public:
    enum e_kept : char
    {
        unread,   // read it anew
        unnamed,  // names no lender and does not lend
        lender,   // names no lender and lends
        named,    // named a lender: read anew, and it may have borrowed
        borrowed, // a borrower that borrowed from what it names, read and unchanged since
    };
    e_kept at(int position) const
    {
        return position >= 0 && size_t(position) < m_kept.size() ? e_kept(m_kept[size_t(position)]) : unread;
    }
    // The zvids that a borrowed record named when it was read.
    const QStringList& named_at(int position) const { return m_named.at(size_t(position)); }
    void keep(int position, const s_borrow_marks& marks);
    // The named record at position borrowed over its text as read.
    void borrowed_at(int position);
    // The record at position changed, or was appended there: a record that named a lender still counts
    // as one, for it may still hold what it borrowed.
    void changed(int position);
    void removed(int position);
    void clear()
    {
        m_kept.clear();
        m_named.clear();
    }

private:
    void reach(int position);
    std::vector<char> m_kept;
    std::vector<QStringList> m_named;
};

// The search form, as read from the find tab.
struct s_find
{
    QString name;               // lower case; empty = any
    QString description;        // lower case; empty = any
    int c_type = -1;            // -1 = any
    int status = -2;            // -2 = any
    QString development_status; // empty = any
    int availability = 0;       // 0 = any, 1 to 9
    QString account;            // account zvid; empty = any
    QString any_text;           // lower case; empty = any
};

// The positions of the found records, in list order. Any-text matches values only, never tag names.
QList<int> find(const QList<s_content_record_details>& list, const s_find& form);

// Whether status may be given to the record: an unpublished exam, survey or lesson is not activated.
bool activation_allowed(const s_content_record_details& content, int status);

// The record as the user sees it: the stored text with every queued value of its zvid set over it.
zv_string effective_record(const s_content_record_details& content, const QList<s_change>& queue);

} // namespace zv_content_records
