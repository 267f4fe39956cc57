#include "host/web/session_end.h"

namespace luma::host::web {

const char* SessionEndName(SessionEnd::Kind kind) {
    switch (kind) {
        case SessionEnd::Kind::Stored:
            return "stored";
        case SessionEnd::Kind::Written:
            return "written";
        case SessionEnd::Kind::Configured:
            return "configured";
        case SessionEnd::Kind::Closed:
            return "closed";
        case SessionEnd::Kind::Cancelled:
            return "cancelled";
        case SessionEnd::Kind::Failed:
            return "failed";
    }
    return "failed";
}

}  // namespace luma::host::web
