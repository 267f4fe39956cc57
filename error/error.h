// How a failure travels above the platform: one type, thrown, with a kind
// and one line of text (the driver's or the printer's own words where they
// gave any). The platform and the plug-ins keep their conventions (BOOL and
// SetLastError, LONG codes); the host turns those into an Error where it
// calls them. Each edge translates the kind once: the program's line
// "lumetra: <text>" and exit code, the printer application's
// job-state-message and job-state-reasons, the browser front end's answer.
#pragma once

#include <stdexcept>
#include <string>

namespace luma {

enum class ErrorKind {
    Usage,      // the request names what is not there or asks what is not offered
    Input,      // an input that cannot be read or is damaged: a photo, a job stream, a file
    Refused,    // the driver or the window model would not take it (their text)
    Denied,     // the request reaches outside what it may: a file outside the shown folders
    Cancelled,  // the job was cancelled: by its user, at a printer message, over IPP
    Device,     // the printer or its port failed on the way
    System,     // this machine: a file that cannot be written, a library that is missing
};

class Error : public std::runtime_error {
  public:
    Error(ErrorKind kind, const std::string& text) : std::runtime_error(text), kind_(kind) {}

    static Error Usage(const std::string& text) { return {ErrorKind::Usage, text}; }
    static Error Input(const std::string& text) { return {ErrorKind::Input, text}; }
    static Error Refused(const std::string& text) { return {ErrorKind::Refused, text}; }
    static Error Denied(const std::string& text) { return {ErrorKind::Denied, text}; }
    static Error Cancelled(const std::string& text) { return {ErrorKind::Cancelled, text}; }
    static Error Device(const std::string& text) { return {ErrorKind::Device, text}; }
    static Error System(const std::string& text) { return {ErrorKind::System, text}; }

    ErrorKind Kind() const { return kind_; }
    std::string Text() const { return what(); }

  private:
    ErrorKind kind_;
};

}  // namespace luma
