#!/usr/bin/env bash
# The completion that `lumetra --completion bash` writes, driven as bash
# drives it: the words of the line in COMP_WORDS, the word under the cursor
# last. Usage: bash_completion_test.sh LUMETRA
set -euo pipefail
program=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$program" --completion bash >"$work/lumetra.bash"
# shellcheck disable=SC1091
source "$work/lumetra.bash"
cd "$work"
touch photo.jpg photo.png
mkdir shots

passed=0 failed=0

# The completions offered for the words given (the last one is being typed),
# sorted, on one line.
completions() {
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    COMPREPLY=()
    _lumetra
    printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd ' '
}

expect() {
    local want=$1
    shift
    local got
    got=$(completions "$@")
    if [[ $got == "$want" ]]; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAIL: '$*' offers '$got', not '$want'"
    fi
}

# expected completions            the line, cursor on the last word
expect 'print printers properties' lumetra pr
expect 'print printers properties' lumetra --state /somewhere pr
expect 'print printers properties' lumetra -q pr
expect 'en ja'                     lumetra --lang ''
expect 'virtual'                   lumetra --clock = v
expect 'bash'                      lumetra --completion ''
expect 'check convert defaults show' lumetra devmode ''
expect 'configure'                 lumetra ports co
expect '--help --json'             lumetra devmode show --
expect '--scaling --scenario'      lumetra print --sc
expect 'fill fit'                  lumetra print --scaling f
expect 'photo.jpg photo.png'       lumetra print pho
expect 'photo.jpg photo.png'       lumetra print --landscape pho
expect 'shots'                     lumetra print --out sh
expect 'scsi usb'                  lumetra render --model ''
expect ''                          lumetra print --nothing-like-this

# Every verb and option that the program's help lists is offered, and
# nothing else, down to the subcommands' subcommands.
listed() {
    local section=$1
    shift
    "$program" "$@" --help | awk -v section="$section:" '
        /^[A-Za-z]+:$/ { on = ($0 == section); next }
        on && /^  [^ ]/ { n = split($1, names, ","); for (i = 1; i <= n; i++) print names[i] }' |
        sort | paste -sd ' '
}
check_command() {
    local sub
    expect "$(listed Options "$@")" lumetra "$@" -
    for sub in $(listed Subcommands "$@"); do
        check_command "$@" "$sub"
    done
}
verbs=$(listed Subcommands)
[[ -n $verbs ]] || { echo "FAIL: lumetra --help lists no subcommands"; exit 1; }
expect "$verbs" lumetra ''
check_command

echo "$passed passed, $failed failed"
[[ $failed -eq 0 ]]
