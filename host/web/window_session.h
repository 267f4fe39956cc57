// What the browser front end asks of the window model. Everything here runs
// on the UI thread with the model at rest (inside ThreadedInputSource::Run).
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "host/properties/ui_script.h"
#include "platform/ui_automation.h"

namespace luma::host::web {

// Every open window, bottom first: kind, handle, place, client size, tab
// rectangles, file-dialog folder and the same description `dump` prints.
nlohmann::json DescribeWindows();

// One line the person's page sent, checked before it reaches the UI thread:
// the actions a person gives (tab, click, type, select, spin, slide, key,
// mouse, ok, cancel, apply, yes, no, retry). Looking (dump, shot) and arming
// answers are the scripts' business. Throws luma::Error (Usage) otherwise.
ScriptAction ParsePersonAction(const std::string& line);

// Runs it through the scripts' executor; throws luma::Error when it was not
// taken. On a file dialog only Cancel (button or Escape) passes: a file is
// chosen with ChooseFile, which keeps to the allowed folders.
void RunPersonAction(const ScriptAction& action);

// The picture of the top window for the page. A file dialog's client area is
// left blank: it lists the model's own folder, which may lie outside what the
// page may show, and the page draws its own chooser there.
// `window` gets the window's name as DescribeWindows gives it.
bool RenderTopmostForPage(luma::windows::Picture& picture, std::string* window = nullptr);

// Types `path` (already checked against the allowed folders) into the top
// file dialog's name and confirms it; throws luma::Error when it cannot.
void ChooseFile(const std::filesystem::path& path);

}  // namespace luma::host::web
