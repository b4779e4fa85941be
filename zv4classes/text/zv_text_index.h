// Look-ups in one large tagged text that is read many times and seldom changes (the system's own texts):
// the same answers as zv_string::get_string, from an index of the text's tags made once, instead of a
// scan of the whole text for every key.
#ifndef ZV_TEXT_INDEX_H
#define ZV_TEXT_INDEX_H

#include <QString>
#include <QStringView>

#include <memory>
#include <vector>

class zv_string;

class zv_text_index
{
public:
    // What text.get_string(key) gives. The index is made on the first call and made anew once the text
    // is another (or changed: the index holds the text's data, so a change detaches it). Indexes of the
    // same text on one thread share what they made.
    QString get_string(const zv_string& text, const QString& key);

    // What an index holds of one text: each distinct tag text (between "<" and the next ">") that does
    // not begin with "/", with its first opening tag and the first closing tag after it.
    struct s_tags
    {
        struct s_slot
        {
            int name_begin = -1; // -1: an empty slot
            int name_size = 0;
            int open = -1;
            int close = -1;
        };
        QString text;
        std::vector<s_slot> table; // open addressing, a power of two in size
    };

private:
    std::shared_ptr<const s_tags> m_tags;
};

#endif
