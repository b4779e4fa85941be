/*
 * Lets exams, surveys and lessons take over groups of settings from a lender, searches the record
 * list, and lays queued changes over a stored record. Each record is first read into borrow marks,
 * which note_lender collects into lender_positions; apply_borrowing may copy groups only once the
 * whole list is noted, since a lender can stand after its borrower. kept_marks holds a state for
 * each position and so has to follow the list's edits and removals. find, activation_allowed and
 * effective_record leave their input unchanged.
 */
#include "zv_content_records.h"

#include <QHash>

namespace zv_content_records {

namespace {

bool borrows(int c_type)
{
    return c_type >= 1 && c_type <= 3;
}

// The lender's zvcats with each category's screen list replaced by the borrower's own.
QString merged_categories(const zv_string& lender, const zv_string& borrower)
{
    // Starts from the lender's whole zvcats, so categories that only the borrower has are dropped.
    // With a cat_list of a,b and a borrower whose a lists screens 1,2 and whose b lists none, a
    // gets the lender's settings with screens 1,2 and b an empty list.
    zv_string lent(lender.get_string(QStringLiteral("zvcats")));
    const zv_string own(borrower.get_string(QStringLiteral("zvcats")));
    const QStringList ids =
        lent.get_string(QStringLiteral("cat_list")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& id : ids) {
        const zv_string own_category(own.get_string(id));
        const QStringList screens =
            own_category.get_string(QStringLiteral("s_list")).split(QLatin1Char(','), Qt::SkipEmptyParts);
        zv_string category(lent.get_string(id));
        category.set(QStringLiteral("s_list"), screens.join(QLatin1Char(',')));
        lent.set(id, category.m_text);
    }
    return lent.m_text;
}

bool contains_value(const QString& text, const QString& needle)
{
    // Values only: the text between tags is searched, never the tag names.
    int pos = 0;
    const int size = text.size();
    // A needle must lie within one run of text between tags: where a name tag holds Rail, rail is
    // found and name is not. A tag that is never closed ends the walk.
    while (pos < size) {
        const int open = text.indexOf(QLatin1Char('<'), pos);
        const int end = open < 0 ? size : open;
        if (end > pos && text.midRef(pos, end - pos).contains(needle, Qt::CaseInsensitive))
            return true;
        if (open < 0)
            break;
        const int close = text.indexOf(QLatin1Char('>'), open);
        if (close < 0)
            break;
        pos = close + 1;
    }
    return false;
}

} // namespace

bool lends(const s_content_record_details& content)
{
    return borrows(content.c_type) && content.record.get_int(QStringLiteral("lend_settings"), 0) == 1;
}

QStringList borrow_keys()
{
    return {QStringLiteral("availability_borrow"), QStringLiteral("access_borrow"),
            QStringLiteral("advanced_borrow"),     QStringLiteral("pass_categories_borrow"),
            QStringLiteral("pass_rules_borrow"),   QStringLiteral("options_and_buttons_borrow")};
}

QStringList borrowed_groups(const QString& borrow_key)
{
    if (borrow_key == QLatin1String("availability_borrow"))
        return {QStringLiteral("availability")};
    if (borrow_key == QLatin1String("access_borrow"))
        return {QStringLiteral("guest_access"), QStringLiteral("candidate_access"),
                QStringLiteral("tutor_access"), QStringLiteral("learning_manager_access"),
                QStringLiteral("higher_access")};
    if (borrow_key == QLatin1String("advanced_borrow"))
        return {QStringLiteral("resume"),    QStringLiteral("proxy"),       QStringLiteral("valid_for_type"),
                QStringLiteral("valid_for"), QStringLiteral("valid_until"), QStringLiteral("valid_from")};
    if (borrow_key == QLatin1String("pass_categories_borrow"))
        return {QStringLiteral("pass_category")};
    if (borrow_key == QLatin1String("pass_rules_borrow"))
        return {QStringLiteral("pass_rules")};
    if (borrow_key == QLatin1String("options_and_buttons_borrow"))
        return {QStringLiteral("options_and_buttons")};
    return {};
}

namespace {

// The borrow keys, then lend_settings: what borrow_marks reads in its walk.
const QStringList& marked_keys()
{
    // lend_settings must stay last: marks_from_values takes the last value as the lend setting and
    // the ones before it as borrow keys.
    static const QStringList keys = borrow_keys() << QStringLiteral("lend_settings");
    return keys;
}

// The first lender of each zvid, in list order.
lender_positions lenders_of(const QList<s_content_record_details>& list)
{
    lender_positions lenders;
    for (int i = 0; i < list.size(); ++i)
        note_lender(lenders, list.at(i), i);
    return lenders;
}

// Whether a record names a lender under any borrow key: one walk over its text.
bool names_lender(const s_content_record_details& content, const QStringList& keys)
{
    // A value shorter than four characters, such as 0, counts as naming nobody; borrow_named and
    // marks_from_values use the same limit, and the three must agree.
    for (const QString& value : content.record.get_strings(keys))
        if (value.size() >= 4)
            return true;
    return false;
}

// The borrowing of a record that may borrow (see borrow below).
void borrow_named(s_content_record_details& borrower, const QList<s_content_record_details>& list,
                  const lender_positions& lenders, const QStringList& keys)
{
    // Each key is read anew: the groups copied for one key may hold another.
    for (const QString& key : keys) {
        const QString value = borrower.record.get_string(key);
        if (value.size() < 4)
            continue;
        // A zvid that matches no lender leaves the borrower's own groups as they are.
        const int position = lenders.first.value(value, -1);
        if (position < 0)
            continue;
        const s_content_record_details& lender = list.at(position);
        const QStringList groups = borrowed_groups(key);
        for (const QString& group : groups)
            borrower.record.set(group, lender.record.get_string(group));
        // The pass rules bring the lender's categories with them, but merged and not copied, since
        // the screen lists must stay the borrower's own.
        if (key == QLatin1String("pass_rules_borrow"))
            borrower.record.set(QStringLiteral("zvcats"), merged_categories(lender.record, borrower.record));
    }
}

void borrow(s_content_record_details& borrower, const QList<s_content_record_details>& list,
            const lender_positions& lenders)
{
    const QStringList keys = borrow_keys();
    // A record that lends never borrows, so the groups it lends are its own and there are no
    // chains to resolve in order.
    if (borrows(borrower.c_type) && !lends(borrower) && names_lender(borrower, keys))
        borrow_named(borrower, list, lenders, keys);
}

} // namespace

namespace {

// The marks from the values of marked_keys, from first on.
s_borrow_marks marks_from_values(const s_content_record_details& content, const QStringList& values,
                                 int first)
{
    s_borrow_marks marks;
    const int count = marked_keys().size();
    // With seven keys and first at 0, values 0 to 5 belong to the borrow keys and value 6 is
    // lend_settings, which is why the loop stops one short of the count.
    for (int i = first; i + 1 < first + count; ++i)
        if (values.at(i).size() >= 4)
            marks.named << values.at(i);
    marks.names = !marks.named.isEmpty();
    bool ok = false;
    const long long lend_settings = values.at(first + count - 1).toLongLong(&ok, 10);
    marks.lends = borrows(content.c_type) && ok && lend_settings == 1;
    return marks;
}

} // namespace

s_borrow_marks borrow_marks(const s_content_record_details& content)
{
    return marks_from_values(content, content.record.get_strings(marked_keys()), 0);
}

s_content_record_details read_content(const zv_string& record, s_borrow_marks& marks)
{
    static const QStringList keys = content_record_keys() + marked_keys();
    // The values are used in key order, so the content_record_keys must stand first for
    // content_details_from_values, and the marks begin at that list's size.
    const QStringList values = record.get_strings(keys);
    s_content_record_details content = content_details_from_values(record, values);
    marks = marks_from_values(content, values, content_record_keys().size());
    return content;
}

void note_lender(lender_positions& lenders, const s_content_record_details& content, int position)
{
    note_lender(lenders, content, position, borrow_marks(content));
}

void note_lender(lender_positions& lenders, const s_content_record_details& content, int position,
                 const s_borrow_marks& marks)
{
    // A later lender with the same zvid does not replace the one noted before, so records must be
    // noted in list order for the first to win.
    if (marks.lends && !lenders.first.contains(content.zvid))
        lenders.first.insert(content.zvid, position);
    if (position < 0)
        return;
    // Slots skipped over are filled with 1, which makes apply_borrowing check those records
    // itself: noting position 3 first leaves 0 to 2 that way.
    if (size_t(position) >= lenders.may_borrow.size())
        lenders.may_borrow.resize(size_t(position) + 1, 1);
    lenders.may_borrow[position] = borrows(content.c_type) && marks.names && !marks.lends;
}

void note_unnamed(lender_positions& lenders, int position)
{
    if (position < 0)
        return;
    if (size_t(position) >= lenders.may_borrow.size())
        lenders.may_borrow.resize(size_t(position) + 1, 1);
    lenders.may_borrow[size_t(position)] = 0;
}

// Grows both vectors together, so that named_at has an entry wherever at() reads a stored state.
// The position must not be negative; keep and changed test that first.
void kept_marks::reach(int position)
{
    if (size_t(position) >= m_kept.size()) {
        m_kept.resize(size_t(position) + 1, unread);
        m_named.resize(size_t(position) + 1);
    }
}

void kept_marks::keep(int position, const s_borrow_marks& marks)
{
    if (position < 0)
        return;
    reach(position);
    // A record that names a lender is kept as named even if its own lend setting is on, so the
    // state lender means that it names nobody.
    m_kept[size_t(position)] = marks.names ? named : marks.lends ? lender : unnamed;
    m_named[size_t(position)] = marks.named;
}

void kept_marks::borrowed_at(int position)
{
    if (at(position) == named)
        m_kept[size_t(position)] = borrowed;
}

void kept_marks::changed(int position)
{
    if (position < 0)
        return;
    reach(position);
    // The reference must be taken after reach, which may move the vector's storage. From here
    // borrowed falls back to named, while lender and unnamed fall back to unread.
    char& kept = m_kept[size_t(position)];
    kept = kept == named || kept == borrowed ? named : unread;
}

void kept_marks::removed(int position)
{
    if (position < 0 || size_t(position) >= m_kept.size())
        return;
    // Later entries move down by one in both vectors, as the records do in the list.
    m_kept.erase(m_kept.begin() + position);
    m_named.erase(m_named.begin() + position);
}

void apply_borrowing(s_content_record_details& borrower, const QList<s_content_record_details>& list)
{
    borrow(borrower, list, lenders_of(list));
}

void apply_borrowing(QList<s_content_record_details>& list, int index, const lender_positions& lenders)
{
    // Lenders never borrow, so copying from the list while walking it reads unchanged lender texts.
    // A record noted as one that names no lender, or lends, has nothing to borrow.
    if (index >= 0 && size_t(index) < lenders.may_borrow.size() && !lenders.may_borrow[size_t(index)])
        return;
    if (index < 0 || index >= list.size() || !borrows(list.at(index).c_type))
        return;
    const QStringList keys = borrow_keys();
    if (!names_lender(list.at(index), keys) || lends(list.at(index)))
        return;
    // Works on a copy, so the list stays as it is while the lender is read from it. Only the
    // record's text is put back: fields read out of it earlier, such as name_lower or status, are
    // not made anew.
    s_content_record_details borrower = list.at(index);
    borrow_named(borrower, list, lenders, keys);
    list[index].record = borrower.record;
}

void apply_borrowing(QList<s_content_record_details>& list)
{
    const lender_positions lenders = lenders_of(list);
    for (int i = 0; i < list.size(); ++i)
        apply_borrowing(list, i, lenders);
}

QList<int> find(const QList<s_content_record_details>& list, const s_find& form)
{
    static const QStringList roles = {QStringLiteral("candidate_access"), QStringLiteral("tutor_access"),
                                      QStringLiteral("learning_manager_access")};
    static const QStringList required = {QStringLiteral("yes"), QStringLiteral("see_usergroup_membership"),
                                         QStringLiteral("see_individual_membership")};
    QString availability_key;
    QString availability_text;
    // The nine values are three roles with three settings each: 5 gives 4 / 3 = 1, tutor_access,
    // and 4 % 3 = 1, see_usergroup_membership. Anything outside 1 to 9 leaves the filter off.
    if (form.availability >= 1 && form.availability <= 9) {
        availability_key = roles.at((form.availability - 1) / 3) + QStringLiteral(".available");
        availability_text = required.at((form.availability - 1) % 3);
    }
    QList<int> found;
    for (int i = 0; i < list.size(); ++i) {
        const s_content_record_details& content = list.at(i);
        if (content.zvid.isEmpty())
            continue;
        // Here -1 is a status to search for, so only values below it mean any, whereas a c_type of
        // -1 already means any.
        if (form.status >= -1 && content.status != form.status)
            continue;
        if (form.c_type >= 0 && content.c_type != form.c_type)
            continue;
        if (!form.development_status.isEmpty() &&
            !content.record.get_string(QStringLiteral("development_status"))
                 .contains(form.development_status))
            continue;
        if (!availability_key.isEmpty() && content.record.get_string(availability_key) != availability_text)
            continue;
        if (!form.name.isEmpty() && !content.name_lower.contains(form.name))
            continue;
        if (!form.description.isEmpty() && !content.description.toLower().contains(form.description))
            continue;
        // Every organisation is no filter at all.
        if (!form.account.isEmpty() && form.account != QLatin1String("any_account") &&
            !content.account_id.contains(QStringLiteral("<a>") + form.account + QStringLiteral("</a>")))
            continue;
        // Coming last, the walk over the whole text is made only for records that pass every other
        // filter.
        if (!form.any_text.isEmpty() && !contains_value(content.record.m_text, form.any_text))
            continue;
        found << i;
    }
    return found;
}

bool activation_allowed(const s_content_record_details& content, int status)
{
    if (status != 1 && status != 2)
        return true;
    if (!borrows(content.c_type))
        return true;
    // A filled version0 is what marks the record as published.
    return !content.record.get_string(QStringLiteral("version0")).isEmpty();
}

zv_string effective_record(const s_content_record_details& content, const QList<s_change>& queue)
{
    zv_string record = content.record;
    for (const s_change& change : queue) {
        // Changes are laid over in queue order, so the last one wins: a name queued as A and then
        // as B reads B. Changes to other records are passed over.
        if (change.zvid != content.zvid)
            continue;
        const QStringList tags = change_tags(change);
        for (const QString& tag : tags)
            record.set(tag, change.change_data.get_string(tag));
    }
    return record;
}

} // namespace zv_content_records
