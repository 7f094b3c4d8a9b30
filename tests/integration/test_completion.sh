#!/usr/bin/env bash
# The bash completion of corvina-cli offers computer names that other
# computers chose: a table of hostile names goes through it, and none of
# them may run anything; each comes back quoted as the command line needs.
#   test_completion.sh COMPLETION_SCRIPT
set -uo pipefail
script=$1
completion_library=/usr/share/bash-completion/bash_completion
[ -r "$completion_library" ] || { echo "FAIL: $completion_library is missing"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mark=$work/ran

names=(
    "BOSS-PC"
    "\$(touch $mark)"
    "\$(touch\${IFS}$mark)"
    "\`touch $mark\`"
    "a;touch $mark"
    "a|touch $mark"
    "*"
    "\$HOME"
    "two words"
    "BO'quote\"d"
)
# A stand-in for the real command line: its plain table of peers.
mkdir -p "$work/bin"
{
    echo '#!/usr/bin/env bash'
    echo "cat '$work/peers'"
} >"$work/bin/corvina-cli"
chmod +x "$work/bin/corvina-cli"
for name in "${names[@]}"; do printf 'OFFICE\t%s\t10.0.0.1\n' "$name"; done >"$work/peers"

failed=0
check() { # WHAT COMMAND...
    local what=$1
    shift
    if "$@"; then echo "ok: $what"; else echo "FAIL: $what"; failed=1; fi
}

# complete WORD: what the completion offers for "corvina-cli ls WORD".
complete_ls() {
    PATH="$work/bin:$PATH" bash -c '
        source "$1"
        source "$2"
        COMP_LINE="corvina-cli ls $3"
        COMP_POINT=${#COMP_LINE}
        COMP_WORDS=(corvina-cli ls "$3")
        COMP_CWORD=2
        _corvina_cli
        printf "%s\n" "${COMPREPLY[@]}"
    ' sh "$completion_library" "$script" "$1"
}

offered=$(complete_ls "")
expected=$(for name in "${names[@]}"; do printf '%q\n' "$name"; done)
check "no name ran a command" test ! -e "$mark"
check "every name is offered, quoted for the command line" test "$offered" = "$expected"
check "a prefix offers only what starts with it" test "$(complete_ls BO)" = "$(printf '%q\n%q' BOSS-PC "BO'quote\"d")"
check "a prefix is no pattern" test "$(complete_ls '*')" = '\*'
check "still nothing ran" test ! -e "$mark"
# Each offered word, read back by the shell, is the name itself.
while IFS= read -r word; do
    eval "back=$word"
    found=0
    for name in "${names[@]}"; do [ "$back" = "$name" ] && found=1; done
    check "the word $word reads back as a name" test "$found" -eq 1
done <<<"$offered"
check "reading them back ran nothing either" test ! -e "$mark"
exit $failed
