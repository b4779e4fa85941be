// The last fill of a result page that the marking engine's results went into: shared by the editor's
// preview server and the browser tests' server, so that both show the same page.
#ifndef ZV_RESULT_PAGE_H
#define ZV_RESULT_PAGE_H

#include "zv_string.h"

#include <QString>

namespace zv_result_page {

// Takes the engine's data sections out of the page and puts the result texts ("ob_results_text.*" of
// the text store) in place of their markers.
void put_result_texts(QString& page, const zv_string& texts);

} // namespace zv_result_page

#endif // ZV_RESULT_PAGE_H
