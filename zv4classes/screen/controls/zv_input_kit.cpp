/*
 * Gives buttons and number boxes their key handling through event filters, so the controls need no
 * subclass. An s_key_answer sees each key press before its control and asks one function about it:
 * true ends the key there, false lets it go on to the control. The refusal words are kept once for
 * the whole program and read at each refused key, so words set later also reach boxes made
 * earlier.
 */
#include "zv_input_kit.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLocale>
#include <QPushButton>
#include <QToolTip>

namespace {

struct s_refusal_words
{
    QString decimals;
    QString whole;
};

s_refusal_words& refusal_words()
{
    static s_refusal_words words;
    return words;
}

// Key presses that reach the watched control go first to the answer; true when it took the key.
class s_key_answer : public QObject
{
public:
    using t_answer = bool (*)(QObject* watched, const QKeyEvent* key);
    // The watched control is the filter's parent and deletes it, so the callers below keep no
    // pointer to it.
    s_key_answer(QObject* watched, t_answer answer) : QObject(watched), m_answer(answer) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The type test must come first: the cast holds only for key events. Other events pass
        // through untouched.
        return event->type() == QEvent::KeyPress && m_answer(watched, static_cast<QKeyEvent*>(event));
    }

private:
    t_answer m_answer;
};

// Return and Enter press a button that has the focus, in a window as in a dialog.
bool press_on_return(QObject* watched, const QKeyEvent* key)
{
    // The keypad's Enter arrives with the keypad modifier, which is therefore ignored; Ctrl+Return
    // and the like are left to the control.
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
        (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (!button || !button->isEnabled())
        return false;
    button->click();
    return true;
}

// A separator the box does not take is answered at the key with the box's word.
bool refuse_separator(QObject* watched, const QKeyEvent* key)
{
    auto* box = qobject_cast<QAbstractSpinBox*>(watched);
    if (!box || box->isReadOnly())
        return false;
    // An empty word means that the key is not refused. As long as no words have been set,
    // separators therefore still reach the box.
    const QString word = zv_input_kit::refusal_for(box, key->text());
    if (word.isEmpty())
        return false;
    QToolTip::showText(box->mapToGlobal(QPoint(0, box->height())), word, box);
    return true;
}

// A double box set to 0 decimals counts as a whole number box.
bool takes_decimals(const QAbstractSpinBox* box)
{
    const auto* decimal = qobject_cast<const QDoubleSpinBox*>(box);
    return decimal && decimal->decimals() > 0;
}

} // namespace

namespace zv_input_kit {

void keyboard_button(QAbstractButton* button)
{
    if (!button)
        return;
    button->setFocusPolicy(Qt::TabFocus);
    if (auto* push = qobject_cast<QPushButton*>(button))
        push->setAutoDefault(false);
    button->installEventFilter(new s_key_answer(button, press_on_return));
}

void locale_numbers(QAbstractSpinBox* box)
{
    if (!box)
        return;
    // box->locale() gives a copy, so the changed one has to be set back. The other number options
    // are kept.
    QLocale locale = box->locale();
    locale.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator);
    box->setLocale(locale);
    box->installEventFilter(new s_key_answer(box, refuse_separator));
}

void set_refusal_words(const QString& decimals, const QString& whole)
{
    refusal_words() = {decimals, whole};
}

QString refusal_for(const QAbstractSpinBox* box, const QString& typed)
{
    // Keys without text, such as the arrows, and longer input are not judged here.
    if (!box || typed.size() != 1)
        return QString();
    const QLocale locale = box->locale();
    const QChar character = typed.at(0);
    const bool separator = character == QLatin1Char('.') || character == QLatin1Char(',') ||
                           character == locale.groupSeparator() || character == QLatin1Char('\'');
    if (!separator)
        return QString();
    const bool decimals = takes_decimals(box);
    // With a decimal comma, a box with two decimals takes "," and refuses "." with the decimals
    // word; a box for whole numbers refuses both with the other word.
    if (decimals && character == locale.decimalPoint())
        return QString();
    QString word = decimals ? refusal_words().decimals : refusal_words().whole;
    word.replace(QLatin1String("__point__"), QString(locale.decimalPoint()));
    word.replace(QLatin1String("__typed__"), QString(character));
    return word;
}

} // namespace zv_input_kit
