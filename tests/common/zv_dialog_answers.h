// Answers for the modal seam in page tests: each question takes the next button (Yes when the list
// is empty), each file dialog the next path, and every request is kept.
#pragma once

#include "zv_modal.h"

#include <QList>
#include <QStringList>

struct zv_dialog_answers
{
    QList<QMessageBox::StandardButton> buttons;
    QStringList paths;
    QList<s_modal_request> asked;

    zv_dialog_answers()
    {
        zv_modal::set_handler([this](const s_modal_request& request) {
            asked << request;
            s_modal_answer answer;
            if (request.kind == modal_question)
                answer.button = buttons.isEmpty() ? QMessageBox::Yes : buttons.takeFirst();
            else if (!paths.isEmpty())
                answer.paths << paths.takeFirst();
            return answer;
        });
    }
    ~zv_dialog_answers() { zv_modal::set_handler(nullptr); }
    zv_dialog_answers(const zv_dialog_answers&) = delete;
    zv_dialog_answers& operator=(const zv_dialog_answers&) = delete;
};
