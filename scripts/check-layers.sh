#!/usr/bin/env bash
# Checks that every folder of the core library includes only folders that
# come before it in the layer order, so the layers never form a cycle, and
# that the windows hold no protocol: no datagram, no send, no protocol wait.
set -euo pipefail
cd "$(dirname "$0")/../src/core"

order=(common messaging platform registry sharelists search browser peers channel downloads chat diagnostics app bus)
declare -A rank
for i in "${!order[@]}"; do rank[${order[$i]}]=$i; done

status=0
for dir in */; do
    dir=${dir%/}
    if [ -z "${rank[$dir]+x}" ]; then
        echo "src/core/$dir: a folder outside the layer order"
        status=1
        continue
    fi
    while IFS=: read -r file line include; do
        target=${include%%/*}
        [ "$target" = "$include" ] && continue # same-folder include
        if [ -z "${rank[$target]+x}" ]; then
            continue # not a core folder (Qt, src/common)
        fi
        if [ "${rank[$target]}" -gt "${rank[$dir]}" ]; then
            echo "$file:$line: $dir includes $include from a higher layer"
            status=1
        fi
    done < <(grep -n -o '#include "[^"]*"' -r "$dir" | sed 's/#include "\(.*\)"/\1/')
done
cd ../corvina
if grep -n -E '#include "messaging/|sendMessageTo|broadcastMessage|composeMessage|composeBroadcast|waitPumping|Code::' -- *.cpp *.h; then
    echo "src/corvina: the windows speak the protocol (above); that belongs to the core"
    status=1
fi

# Names say what a thing is or does: the core's API carries no widget and no
# click, and no class of the program is named like a form or a thread of a
# form designer.
cd ..
if grep -n -r -E '\b(BB|MI|SB|LV|TV|TVMI|PM|Timer)_[A-Za-z0-9_]*|\b[A-Za-z0-9_]*Click\b|\bForm(Show|Create|Activate|CloseQuery|KeyDown)\b|\b(Button|Edit)[0-9]+' \
    --include='*.cpp' --include='*.h' core; then
    echo "src/core: identifiers named after a control or a click (above); name them by what they do"
    status=1
fi
# The core never waits inside itself and never asks the user: its waits are
# timers, its questions the front ends'.
if grep -n -r -E 'processEvents|QEventLoop|waitPumping|#include "prompter.h"|\bPrompter\b' \
    --include='*.cpp' --include='*.h' core; then
    echo "src/core: a nested wait or a prompt (above); return a request or an outcome instead"
    status=1
fi
# Words for the user live in the texts tables (files named *texts.cpp or
# *texts.h), where they go through the translation system; the rest of the
# core holds values. A comment may quote a text. The autostart entry's
# Korean name is the content of a file, not a text shown by the program.
if perl -ne '
        next if $ARGV =~ m{(texts\.(cpp|h)|platform/autostart\.cpp)$};
        my $code = $_;
        $code =~ s{^((?:[^"/]|"(?:[^"\\]|\\.)*"|/(?!/))*)//.*}{$1};
        if ($code =~ /[\x{AC00}-\x{D7A3}\x{3131}-\x{318E}]/) { print "$ARGV:$.: $_"; $found = 1 }
        close ARGV if eof;
        END { exit($found ? 0 : 1) }' -CSD $(find core -name '*.cpp' -o -name '*.h'); then
    echo "src/core: Korean text outside a texts table (above); put it in the subsystem's texts table"
    status=1
fi
# The core holds values and tells their changes by signals of its own;
# item models, indexes and icons are what windows make of them.
if grep -n -r -E '\bQ(Abstract(Item|List|Table)Model|ModelIndex|PersistentModelIndex|StandardItemModel|Icon|Pixmap)\b' \
    --include='*.cpp' --include='*.h' core; then
    echo "src/core: an item model, index or icon (above); hold values, let the windows adapt them"
    status=1
fi
if grep -n -r -E '\b(class|struct)\s+T[A-Z][A-Za-z0-9_]*(Form|Thread)\b' --include='*.cpp' --include='*.h' .; then
    echo "src: a class named like a form or a form's thread (above); name it by what it is"
    status=1
fi
exit $status
