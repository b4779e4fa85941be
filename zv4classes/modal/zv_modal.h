// The one way in which the client asks the user something modal (questions, warnings, file and folder
// choices) or hands a link to the desktop, so that a test can give the answer instead of a person.
#pragma once

#include <QColor>
#include <QHash>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class QDialog;
class QPrinter;
class QWidget;

enum e_modal_kind
{
    modal_question = 0,
    modal_information = 1,
    modal_warning = 2,
    modal_critical = 3,
    modal_open_file = 4,
    modal_open_files = 5,
    modal_save_file = 6,
    modal_folder = 7,
    modal_open_url = 8,
    modal_colour = 9,
    modal_text = 10,
    modal_integer = 11,
    modal_print = 12,
    modal_print_preview = 13
};

struct s_modal_request
{
    e_modal_kind kind = modal_question;
    QWidget* parent = nullptr;
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton default_button = QMessageBox::NoButton;
    // A question's own labels for some of its buttons, by button.
    QHash<int, QString> button_texts;
    // A question's whole text where its text shows the start of it: shown by "Show Details...".
    QString details;
    QString folder;
    QString filter;
    QUrl url;
    // A web address: called when the browser that the desktop started for it ends in failure at once,
    // where that can be seen (on Linux, through xdg-open).
    std::function<void()> failed;
    QColor colour; // the colour a colour choice starts from
    // A one-line text: the text asked for, filled in beforehand.
    QString initial;
    // An integer question: the starting value and the range.
    int value = 0;
    int minimum = 0;
    int maximum = 0;
    int step = 1;
    // Printing: the printer set up by the dialog, and for a preview what paints its pages.
    QPrinter* printer = nullptr;
    std::function<void(QPrinter*)> paint;
};

struct s_modal_answer
{
    QMessageBox::StandardButton button = QMessageBox::NoButton;
    QStringList paths;
    // A link handed to the desktop: whether it opened.
    bool opened = false;
    // The chosen colour; invalid when the choice was cancelled.
    QColor colour;
    // A one-line text: the text entered; button is Ok when it was accepted.
    QString text;
    // An integer question: the number chosen, valid when the button is Ok.
    int value = 0;
};

class zv_modal
{
public:
    using handler = std::function<s_modal_answer(const s_modal_request&)>;

    // A test's handler answers every request until it is replaced; nullptr restores the real dialogs.
    static void set_handler(handler answer);

    static QMessageBox::StandardButton question(QWidget* parent, const QString& title, const QString& text,
                                                QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton default_button);
    // The same with the buttons labelled as given (by button) instead of their standard names.
    static QMessageBox::StandardButton question(QWidget* parent, const QString& title, const QString& text,
                                                QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton default_button,
                                                const QHash<int, QString>& button_texts);
    // The same with the whole of a long text to be read under "Show Details...".
    static QMessageBox::StandardButton question_with_details(QWidget* parent, const QString& title,
                                                             const QString& text, const QString& details,
                                                             QMessageBox::StandardButtons buttons,
                                                             QMessageBox::StandardButton default_button);
    static void information(QWidget* parent, const QString& title, const QString& text);
    static void warning(QWidget* parent, const QString& title, const QString& text);
    static void critical(QWidget* parent, const QString& title, const QString& text);

    static QString open_file_name(QWidget* parent, const QString& title, const QString& folder,
                                  const QString& filter);
    static QStringList open_file_names(QWidget* parent, const QString& title, const QString& folder,
                                       const QString& filter);
    static QString save_file_name(QWidget* parent, const QString& title, const QString& folder,
                                  const QString& filter);
    static QString folder_name(QWidget* parent, const QString& title, const QString& folder);
    // Where a file dialog starts: the folder given, or the user's home for none; a relative name (a
    // default file name) is taken in the home.
    static QString start_folder(const QString& folder);

    // A one-line text (title, label, text filled in); accepted tells whether OK was pressed.
    static QString text(QWidget* parent, const QString& title, const QString& label, const QString& initial,
                        bool* accepted);
    // Asks for a whole number in [minimum, maximum]; false when the user cancels.
    static bool integer(QWidget* parent, const QString& title, const QString& label, int value, int minimum,
                        int maximum, int step, int& chosen);

    // The print dialog on the printer, titled; true when the user chose to print.
    static bool print(QWidget* parent, QPrinter* printer, const QString& title);
    // The print preview of what paint draws on the printer, until the user closes it.
    static void print_preview(QWidget* parent, QPrinter* printer, std::function<void(QPrinter*)> paint);

    // A web link or a local file, opened with the desktop's default application; failed as in the request.
    static bool open_url(const QUrl& url, std::function<void()> failed = nullptr);

    // A colour chosen in the colour dialog, starting from initial; invalid when cancelled.
    static QColor colour(QWidget* parent, const QColor& initial);

    // What the real dialog or desktop answers, for a test's handler that lets one kind through.
    static s_modal_answer ask_in_person(const s_modal_request& request);

    // A dialog of the caller's own (a check with its own buttons) run as this seam runs its boxes: it
    // takes the keyboard, and no box stands over it while it waits. Its exec() result.
    static int exec(QDialog& dialog);
    // True while a dialog of this seam waits for an answer.
    static bool waiting();
    // For a box that stands on top without waiting for an answer (a message): whether it may show now.
    // While a dialog waits it may not, and it shows once the last dialog is answered; a box that keeps
    // on top is put aside so while a dialog waits, and back after. hide_on_top takes it out of that.
    static bool may_show_on_top(QWidget* box);
    static void hide_on_top(QWidget* box);

private:
    static s_modal_answer ask(const s_modal_request& request);
};
