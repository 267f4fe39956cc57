// How a dialog shown in the browser ended, as the page tells the person once
// it is over: what became of the changes, in words of the page's language
// (host/web/page/app.js holds the sentences).
#pragma once

#include <string>

namespace luma::host::web {

struct SessionEnd {
    enum class Kind {
        Stored,      // detail: the printer whose printing preferences they became
        Written,     // detail: the file the settings record went to
        Configured,  // detail: what is stored for the port now
        Closed,      // nothing to save (the printer sheet; opened without permission)
        Cancelled,
        Failed,  // detail: why nothing was saved
    };
    Kind kind = Kind::Cancelled;
    std::string detail;
};

// "stored", "written", "configured", "closed", "cancelled", "failed": the
// page's names; the server adds "timeout" for a sheet that closed for want of use.
const char* SessionEndName(SessionEnd::Kind kind);

}  // namespace luma::host::web
