// The module lumetra-web.so: the browser front end behind its one export.
#include "host/web/browser_front_end.h"

extern "C" [[gnu::visibility("default")]] luma::host::web::BrowserFrontEnd*
LumetraStartBrowserFrontEnd(const luma::host::web::BrowserFrontEndOptions& options) {
    return luma::host::web::StartBrowserFrontEnd(options).release();
}
