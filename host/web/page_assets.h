// The page of the browser front end, compiled into the program (no file is
// read and nothing is fetched from elsewhere): host/web/page/*.
#pragma once

#include <string_view>

namespace luma::host::web {

struct PageAsset {
    std::string_view name;  // "index.html", "app.js", "app.css"
    std::string_view contentType;
    std::string_view body;
};

// Nullptr for a name the page does not have.
const PageAsset* FindPageAsset(std::string_view name);

}  // namespace luma::host::web
