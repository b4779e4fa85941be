/*
 * Maps the numeric type of a field answer to its menu text key and to the input validator of the
 * entry box. The type number is both the position in menu_keys and the case in make_validator, so
 * the two must change together.
 */
#include "zv_field_types.h"

#include <QDoubleValidator>
#include <QIntValidator>
#include <QLineEdit>
#include <QRegExpValidator>

namespace {
constexpr double real_limit = 99999999999999.0;
constexpr int real_decimals = 20;
} // namespace

namespace zv_field_types {

const QStringList& menu_keys()
{
    // Position is the type: 0 and 1 are free text, 2 and 3 free text without spaces, 4 integer, 5
    // real.
    static const QStringList keys{QStringLiteral("ob_graphic_field.field_type_free_text_flexible"),
                                  QStringLiteral("ob_graphic_field.field_type_free_text_no_error"),
                                  QStringLiteral("ob_graphic_field.field_type_free_text_no_spaces_flexible"),
                                  QStringLiteral("ob_graphic_field.field_type_free_text_no_spaces_no_error"),
                                  QStringLiteral("ob_graphic_field.field_type_integer"),
                                  QStringLiteral("ob_graphic_field.field_type_real")};
    return keys;
}

QValidator* make_validator(int type, QObject* parent)
{
    switch (type) {
    case 2:
    case 3:
        // The whole entry must be non-space characters: "ab" is accepted, while "a b" is refused
        // at the space.
        return new QRegExpValidator(QRegExp(QStringLiteral("\\S+"), Qt::CaseSensitive, QRegExp::RegExp),
                                    parent);
    case 4:
        return new QIntValidator(parent);
    case 5:
        return new QDoubleValidator(-real_limit, real_limit, real_decimals, parent);
    default:
        return nullptr;
    }
}

void apply_validator(QLineEdit* box, int type)
{
    if (!box || type < 0 || type >= type_count)
        return;
    const QValidator* previous = box->validator();
    // Types 0 and 1 set a null validator, which lifts an earlier restriction.
    box->setValidator(make_validator(type, box));
    // Deleted only after the box has its new validator. Since whatever validator the box had is
    // destroyed here, it must not be shared with another box.
    delete previous;
}

} // namespace zv_field_types
