/*
 * Turns a CLI11 command tree into a bash script that completes it. The tree is first flattened
 * into one record per command, keyed by its path. That list is then written out as three shell
 * lookup functions (subcommands, options, option values) and a fourth that calls them while the
 * user types. The script is a snapshot: commands and options added to the program later appear
 * only when it is printed again.
 */
#include "host/completion/bash_completion.h"

#include <cctype>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace luma::host {
namespace {

// What the completion needs of one option that can be named on the line.
struct OptionEntry {
    // All spellings share one entry, so one case arm of the script can match any of them.
    std::vector<std::string> names;  // -x and --long forms
    bool takesValue = false;
    std::vector<std::string> choices;  // empty: any value, completed as a file name
};

struct CommandEntry {
    // Empty for the program itself, "devmode convert" for a nested command. It must equal what the
    // script gathers in its command variable, since the case arms are matched against that text.
    std::string path;  // the subcommand names from the program down, space-separated
    std::vector<std::string> subcommands;
    std::vector<OptionEntry> options;
};

// The choices of a set check ({a,b,c}) inside an option's type name such as
// "TEXT:{en,ja}".
std::vector<std::string> ChoicesOf(const CLI::Option& option) {
    std::vector<std::string> choices;
    const std::string type = option.get_type_name();
    // For "TEXT:{en,ja}" the braces are at 5 and 11, so the 5 characters from 6 on, "en,ja", are
    // split at the comma. Without an opening brace the second search starts at npos and finds
    // nothing either, and the list stays empty.
    const auto open = type.find('{');
    const auto close = type.find('}', open);
    if (open == std::string::npos || close == std::string::npos) return choices;
    std::istringstream list(type.substr(open + 1, close - open - 1));
    for (std::string choice; std::getline(list, choice, ',');)
        if (!choice.empty()) choices.push_back(choice);
    return choices;
}

// Options in a nameless subcommand (an option group) belong to its parent.
void AddOptions(const CLI::App& app, CommandEntry& entry) {
    for (const CLI::Option* option : app.get_options()) {
        if (option->get_group().empty()) continue;  // hidden
        OptionEntry item;
        for (const auto& name : option->get_snames()) item.names.push_back("-" + name);
        for (const auto& name : option->get_lnames()) item.names.push_back("--" + name);
        if (item.names.empty()) continue;  // positional only
        // A flag expects no items, so its maximum is 0 and the word after it is completed as an
        // ordinary word.
        item.takesValue = option->get_items_expected_max() > 0;
        if (item.takesValue) item.choices = ChoicesOf(*option);
        entry.options.push_back(std::move(item));
    }
    // The recursion passes the same entry on, so options of groups within groups also land in the
    // command that holds them.
    for (const CLI::App* group :
         app.get_subcommands([](const CLI::App* sub) { return sub->get_name().empty(); }))
        AddOptions(*group, entry);
}

// Adds the command first and then its subcommands, depth first. The program's path is empty, so
// its direct subcommands get their bare name, without a leading space.
void Collect(const CLI::App& app, const std::string& path, std::vector<CommandEntry>& out) {
    CommandEntry entry;
    entry.path = path;
    AddOptions(app, entry);
    // A subcommand with an empty group name is hidden: it is not offered, and nothing below it is
    // collected.
    const auto named = app.get_subcommands(
        [](const CLI::App* sub) { return !sub->get_name().empty() && !sub->get_group().empty(); });
    for (const CLI::App* sub : named) entry.subcommands.push_back(sub->get_name());
    out.push_back(std::move(entry));
    for (const CLI::App* sub : named)
        Collect(*sub, path.empty() ? sub->get_name() : path + " " + sub->get_name(), out);
}

// Single-quoted for the shell.
std::string Quote(const std::string& text) {
    // Single quotes cannot be escaped inside single quotes, so each one closes the string, adds an
    // escaped quote and opens it again: it's becomes 'it'\''s'.
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// The whole list becomes one quoted word, which the script's echo prints on one line and compgen
// -W splits again. An empty list gives '', so echo still has a valid argument.
std::string Words(const std::vector<std::string>& words) {
    std::string joined;
    for (const auto& word : words) joined += (joined.empty() ? "" : " ") + word;
    return Quote(joined);
}

// "my-tool" gives "_my_tool", which also prefixes the names of the helper functions. The cast is
// needed because isalnum is undefined for negative char values.
std::string FunctionName(const std::string& program) {
    std::string name = "_";
    for (char c : program) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

}  // namespace

std::string BashCompletion(const CLI::App& app, const std::string& program) {
    std::vector<CommandEntry> commands;
    Collect(app, "", commands);
    const std::string f = FunctionName(program);
    std::ostringstream out;
    out << "# bash completion for " << program << ", written by `" << program
        << " --completion bash`\n# from the program's own table of commands and options.\n\n";

    out << "# The subcommands of a command (\"\" is the program itself).\n"
        << f << "_commands() {\n    case $1 in\n";
    // A command without subcommands gets no arm. The lookup then prints nothing, which leads the
    // completion function to offer file names.
    for (const auto& command : commands)
        if (!command.subcommands.empty())
            out << "    " << Quote(command.path) << ") echo " << Words(command.subcommands)
                << " ;;\n";
    out << "    esac\n}\n\n";

    out << "# The options of a command.\n" << f << "_options() {\n    case $1 in\n";
    for (const auto& command : commands) {
        std::vector<std::string> names;
        for (const auto& option : command.options)
            names.insert(names.end(), option.names.begin(), option.names.end());
        out << "    " << Quote(command.path) << ") echo " << Words(names) << " ;;\n";
    }
    out << "    esac\n}\n\n";

    out << "# Succeeds when option $2 of command $1 takes a value, and prints its\n"
           "# choices (none: a file name).\n"
        << f << "_value() {\n    case \"$1 $2\" in\n";
    for (const auto& command : commands)
        for (const auto& option : command.options) {
            // Flags are left out, so they reach the final arm, which returns 1 and tells the
            // caller that no value follows.
            if (!option.takesValue) continue;
            std::string patterns;
            // Options -o and --out of a command print give 'print -o'|'print --out'. For the
            // program itself the pattern starts with the space, just as "$1 $2" does when $1 is
            // empty.
            for (const auto& name : option.names)
                patterns += (patterns.empty() ? "" : "|") + Quote(command.path + " " + name);
            out << "    " << patterns << ")";
            // An arm without echo still succeeds. Success with no output means that a value is due
            // but may be anything.
            if (!option.choices.empty()) out << " echo " << Words(option.choices);
            out << " ;;\n";
        }
    out << "    *) return 1 ;;\n    esac\n}\n\n";

    // The loop replays the words before the cursor to find the current command and whether an
    // option still waits for its value. In "print --out = x", print becomes the command, --out
    // sets expecting, the = leaves it set and x clears it. Subcommands are compared with spaces on
    // both sides, so that only whole names match. A cursor right after the = has "=" as its
    // current word, which is emptied so that every choice fits.
    out << f << "() {\n"
        << "    local cur=${COMP_WORDS[COMP_CWORD]} command= expecting= word i choices\n"
        << "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
        << "        word=${COMP_WORDS[i]}\n"
        << "        # An option's value, also after --option= (bash splits at the =).\n"
        << "        if [[ -n $expecting ]]; then\n"
        << "            [[ $word == = ]] || expecting=\n"
        << "            continue\n"
        << "        fi\n"
        << "        if [[ $word == -* ]]; then\n"
        << "            " << f << "_value \"$command\" \"$word\" >/dev/null && expecting=$word\n"
        << "        elif [[ \" $(" << f << "_commands \"$command\") \" == *\" $word \"* ]]; then\n"
        << "            command=${command:+$command }$word\n"
        << "        fi\n"
        << "    done\n"
        << "    [[ $cur == = ]] && cur=\n"
        << "    if [[ -n $expecting ]]; then\n"
        << "        choices=$(" << f << "_value \"$command\" \"$expecting\")\n"
        << "        if [[ -n $choices ]]; then\n"
        << "            mapfile -t COMPREPLY < <(compgen -W \"$choices\" -- \"$cur\")\n"
        << "        else\n"
        << "            mapfile -t COMPREPLY < <(compgen -f -- \"$cur\")\n"
        << "        fi\n"
        << "    elif [[ $cur == -* ]]; then\n"
        << "        mapfile -t COMPREPLY < <(compgen -W \"$(" << f
        << "_options \"$command\")\" -- \"$cur\")\n"
        << "    else\n"
        << "        mapfile -t COMPREPLY < <(compgen -W \"$(" << f
        << "_commands \"$command\")\" -- \"$cur\")\n"
        << "        # No subcommand fits: a command's arguments are files.\n"
        << "        ((${#COMPREPLY[@]})) || mapfile -t COMPREPLY < <(compgen -f -- \"$cur\")\n"
        << "    fi\n"
        << "}\n"
        << "complete -o filenames -F " << f << " " << program << "\n";
    return out.str();
}

// The callback keeps a reference to the app, which must therefore outlive parsing, but its own
// copy of the program name.
void AddCompletionOption(CLI::App& app, const std::string& program) {
    app.add_option_function<std::string>(
           "--completion",
           [&app, program](const std::string&) {
               // The tree is read when the option is met in parsing, not when it is added. The
               // flush comes before the check so that a failed write shows in the stream's state.
               std::cout << BashCompletion(app, program) << std::flush;
               if (!std::cout) throw std::runtime_error("cannot write the completion script");
               // CLI11 treats Success as a parse error with exit code 0, which ends parsing here.
               throw CLI::Success();
           },
           "print the shell completion script (bash) and exit")
        ->check(CLI::IsMember({"bash"}));
}

}  // namespace luma::host
